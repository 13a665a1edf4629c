#include "sdl/SdlImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ImageHeader.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kMaxImageSide = kMaxTextureSide;
// The atlas is about 1 MB; a file far beyond that is refused before it is read whole.
constexpr size_t kMaxImageFileBytes = 64 * 1024 * 1024;

// IMG_Init is not thread-safe and the loader thread decodes too.
void initImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file, or nothing when it cannot be read or is larger than the limit.
std::optional<std::vector<unsigned char>> readImageFile(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot open it";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxImageFileBytes) {
        *why = "larger than " + std::to_string(kMaxImageFileBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        *why = "read error";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool tryDecodeImageFile(const std::string& path, Image& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!isRegularFile(path)) return fail("no such file (or not a plain file)");
    std::string why;
    const auto bytes = readImageFile(path, &why);
    if (!bytes) return fail(why);
    // Checked before decoding: a 32 KB file may declare a picture of gigabytes.
    const auto declared = declaredImageSize(bytes->data(), bytes->size(), &why);
    if (!declared) return fail(why);
    if (declared->width <= 0 || declared->height <= 0 || declared->width > kMaxImageSide ||
        declared->height > kMaxImageSide) {
        return fail(format("it declares %lldx%lld pixels; a texture holds at most %dx%d", declared->width,
                           declared->height, kMaxImageSide, kMaxImageSide));
    }
    initImageLibrary();
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!loaded) return fail(IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxImageSide || rgba->h > kMaxImageSide) {
        SDL_FreeSurface(rgba);
        return fail("unsupported size");
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t rowBytes = size_t(image.width) * 4;
    image.pixels.resize(rowBytes * size_t(image.height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(image.pixels.data() + rowBytes * size_t(y),
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * size_t(y), rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    out = std::move(image);
    return true;
}

bool decodeImageFile(const std::string& path, Image& out) {
    std::string why;
    if (tryDecodeImageFile(path, out, &why)) return true;
    logError("image", "cannot decode '" + path + "': " + why);
    return false;
}

bool writePngFile(const std::string& path, const Image& image) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        logError("image", "cannot write '" + path + "': pixels do not match the image size");
        return false;
    }
    // SDL only reads through this pointer while saving.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logError("image", "cannot write '" + path + "': " + SDL_GetError());
        return false;
    }
    initImageLibrary();
    // Into a fresh file of our own (0600, never an existing file or link), then renamed over the
    // name: a link there is replaced, not written through, and no half picture is left behind.
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        SDL_FreeSurface(surface);
        logError("image", "cannot write '" + path + "': " + why);
        return false;
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    bool ok = out && IMG_SavePNG_RW(surface, out, 1) == 0;
    std::string why = ok ? "" : IMG_GetError();
    if (!out) std::fclose(file);
    SDL_FreeSurface(surface);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        logError("image", "cannot write '" + path + "': " + why);
    }
    return ok;
}

void releaseDecoderThreadState() { SDL_TLSCleanup(); }

}  // namespace engine
