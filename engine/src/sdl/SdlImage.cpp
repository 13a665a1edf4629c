/*
 * Decodes image files into RGBA pixels and encodes such pixels as PNG, in memory or to a file.
 * Decoding goes from cheap checks to costly ones: file type, file size, the dimensions the header
 * declares, and only then SDL_image, whose result is measured again. Encoding lets SDL_image write
 * into a string through a custom stream. The try and encode functions hand back a reason for a
 * failure, while decodeImageFile and writePngFile log it.
 */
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
#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "engine/Quoted.h"

namespace engine {
namespace {

// Applies to decoding and encoding alike, so a picture that encodePng accepts is also within the
// size limit for reading back.
constexpr int kMaxImageSide = kMaxTextureSide;
// The atlas is about 1 MB; a file far beyond that is refused before it is read whole.
constexpr size_t kMaxImageFileBytes = 64 * 1024 * 1024;

// IMG_Init is not thread-safe and the loader thread decodes too.
void initImageLibrary() {
    // Threads that arrive while the first is still inside IMG_Init wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// stat follows symbolic links, so a link to a plain file passes; a directory, pipe or device does
// not.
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
    // tellg gives -1 on failure, which has to be caught before the cast turns it into a huge size.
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

// `out` is assigned only on success, so a caller keeps its earlier image after a failure. `error`
// may be null.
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
    // The stream reads `bytes` in place, so the vector must outlive this call; the final 1 makes
    // SDL_image close the stream even on failure. The file size limit keeps the length within an
    // int.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!loaded) return fail(IMG_GetError());
    // Brings palette, grey and RGB pictures to one layout of four bytes per pixel in the order R,
    // G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    // The earlier check trusted the header; this one measures what was really decoded.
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
    // Copied row by row because SDL may pad its rows, while Image has none: a 5x3 picture takes 20
    // bytes a row and 60 in all.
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

namespace {

// SDL's own memory streams have a fixed size; a PNG's size is known only once it is written.
struct GrowingBuffer {
    std::string* bytes;
    size_t at = 0;
};

// The stream and its GrowingBuffer are released by the close callback, so whoever receives the
// stream must close it. The string must live until then.
SDL_RWops* openGrowingBuffer(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = new GrowingBuffer{&bytes};
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<GrowingBuffer*>(ctx->hidden.unknown.data1)->bytes->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        auto* b = static_cast<GrowingBuffer*>(ctx->hidden.unknown.data1);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(b->at) : Sint64(b->bytes->size());
        // The position may go past the end, and the next write fills the hole with zeros, but not
        // below zero. With 100 bytes, RW_SEEK_END and -10 lead to 90. SDL_SetError returns -1, the
        // failure value of a seek.
        if (base + offset < 0) return SDL_SetError("seek before the start");
        b->at = static_cast<size_t>(base + offset);
        return Sint64(b->at);
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        auto* b = static_cast<GrowingBuffer*>(ctx->hidden.unknown.data1);
        const size_t n = size * count;
        // Grows only when the write passes the end: with 100 bytes, 8 written at 40 overwrite in
        // place, and 8 written at 96 make it 104.
        if (b->bytes->size() < b->at + n) b->bytes->resize(b->at + n);
        std::memcpy(b->bytes->data() + b->at, data, n);
        b->at += n;
        // SDL expects the number of objects written, not the number of bytes.
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        delete static_cast<GrowingBuffer*>(ctx->hidden.unknown.data1);
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

}  // namespace

// The pixel count must match exactly, because SDL reads height rows of width * 4 bytes straight
// from the vector. After a failure `out` may be empty or hold part of a PNG.
bool encodePng(const Image& image, std::string& out, std::string* why) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        if (why) *why = "pixels do not match the image size";
        return false;
    }
    // SDL only reads through this pointer while saving.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (why) *why = SDL_GetError();
        return false;
    }
    initImageLibrary();
    out.clear();
    SDL_RWops* rw = openGrowingBuffer(out);
    // The final 1 hands the stream to SDL_image, which closes it on success and failure alike.
    const bool ok = rw && IMG_SavePNG_RW(surface, rw, 1) == 0;
    if (!ok && why) *why = IMG_GetError();
    // The surface only borrowed the pixels, so freeing it leaves the image intact.
    SDL_FreeSurface(surface);
    return ok;
}

// The PNG is complete in memory before the path is touched, so an encoding failure leaves an
// existing file as it was.
bool writePngFile(const std::string& path, const Image& image) {
    std::string png, why;
    if (!encodePng(image, png, &why)) {
        logError("image", "cannot write " + quotedPath(path) + ": " + why);
        return false;
    }
    const FileWriteResult written = writeFileWhole(path, png);
    if (!written.ok) logError("image", written.error);
    return written.ok;
}

// Frees what SDL keeps for the calling thread, such as its error text. A thread that SDL did not
// create must call this itself, after its last decode.
void releaseDecoderThreadState() { SDL_TLSCleanup(); }

}  // namespace engine
