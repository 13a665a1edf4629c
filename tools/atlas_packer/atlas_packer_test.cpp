// Runs the real atlas_packer binary on generated frames and checks what the
// game relies on: every pixel lands where the plist says, neighbours keep
// their transparent gap, rebuilds are byte-identical, and bad input fails
// with a message instead of a crash.
//
//   atlas_packer_test PATH_TO_ATLAS_PACKER

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared by the whole program: expect updates both, and main derives the summary and the exit code
// from them.
int failures = 0;
int checks = 0;

// Records a failure and carries on, so one run reports as many problems as possible. A caller
// whose next steps depend on the condition must test it again and leave.
void expect(bool ok, const std::string& what) {
    ++checks;
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    }
}

// The zero defaults matter: looking up a name absent from the plist yields an empty rect, which
// then fails the size check.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Each frame gets a pattern unique to it, with partial alpha, so a wrong
// offset, a swapped frame or a blended copy all show up as a mismatch.
Uint32 pattern(int frame, int x, int y) {
    // The casts wrap modulo 256. For frame 1 at (2,3) the channels are red 39, green 20, blue 1
    // and alpha 31.
    Uint8 r = static_cast<Uint8>(frame * 37 + x);
    Uint8 g = static_cast<Uint8>(frame * 11 + y * 3);
    Uint8 b = static_cast<Uint8>(x ^ y);
    // The remainder applies before the 1 is added, so alpha runs from 1 to 255 and is never 0. A
    // frame pixel therefore cannot pass for the transparent gap.
    Uint8 a = static_cast<Uint8>(1 + (x * 7 + y * 5 + frame) % 255);
    return static_cast<Uint32>(r) | (static_cast<Uint32>(g) << 8) | (static_cast<Uint32>(b) << 16) |
           (static_cast<Uint32>(a) << 24);
}

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, since SDL may pad them beyond four bytes a pixel. The surface
    // must be 32-bit and the point inside it; nothing is checked here.
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

// The index selects the pattern, so the later comparison must use the same index for this file.
void writeFrame(const fs::path& file, int index, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 v = pattern(index, x, y);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Just enough of a reader for the layout the packer writes.
std::map<std::string, Rect> readFrames(const std::string& text, std::vector<std::string>& order, int& atlasW,
                                       int& atlasH, std::string& texture) {
    // Returns rects by file name and fills order with the names as they appear, which a map would
    // lose by sorting its keys.
    std::map<std::string, Rect> out;
    size_t pos = text.find("<key>frames</key>");
    size_t meta = text.find("<key>metadata</key>");
    while (true) {
        size_t k = text.find("<key>", pos + 1);
        // The frame entries come before the metadata key, so the scan stops there.
        if (k == std::string::npos || k >= meta) break;
        size_t ke = text.find("</key>", k);
        std::string key = text.substr(k + 5, ke - k - 5);
        if (key == "frame") {
            size_t s = text.find("<string>", ke) + 8;
            Rect r;
            std::sscanf(text.c_str() + s, "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h);
            // A file name precedes its own frame key in the text, so the last name pushed is the
            // owner of this rect.
            out[order.back()] = r;
        } else if (key != "offset" && key != "rotated" && key != "sourceColorRect" && key != "sourceSize") {
            // Any key that is not one of the known per-frame fields is taken as a file name.
            order.push_back(key);
        }
        pos = ke;
    }
    // Searching from the metadata key keeps these lookups out of the frame entries. The added 8
    // skips the opening string tag.
    size_t s = text.find("<key>size</key>", meta);
    s = text.find("<string>", s) + 8;
    std::sscanf(text.c_str() + s, "{%d,%d}", &atlasW, &atlasH);
    size_t t = text.find("<key>textureFileName</key>", meta);
    t = text.find("<string>", t) + 8;
    texture = text.substr(t, text.find("</string>", t) - t);
    return out;
}

// The shell splits args into separate arguments. Standard error replaces the contents of errFile,
// so each call leaves only its own messages there.
int runPacker(const std::string& packer, const std::string& args, const fs::path& errFile) {
    std::string cmd = "\"" + packer + "\" " + args + " 2>\"" + errFile.string() + "\" >/dev/null";
    int rc = std::system(cmd.c_str());
    // system returns a wait status, not an exit code, so it must be unpacked before comparing with
    // 0, 1 or 2.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void testPacking(const std::string& packer, const fs::path& root) {
    fs::path in = root / "frames";
    fs::create_directories(in);
    // Mixes tall, wide, tiny and equal frames; the two of 880x220 exercise the tie in the sort.
    // Index i links a size, a name and a pattern throughout this test.
    const std::vector<std::pair<int, int>> sizes = {{48, 380}, {400, 400}, {1, 1},   {300, 20}, {20, 300},
                                                    {112, 96}, {112, 112}, {64, 64}, {880, 220}, {17, 33},
                                                    {220, 260}, {880, 220}};
    std::vector<std::string> names;
    for (size_t i = 0; i < sizes.size(); ++i) {
        char name[32];
        // With 12 sizes, index 0 becomes f12.png and index 11 becomes f01.png.
        std::snprintf(name, sizeof name, "f%02zu.png", sizes.size() - i); // written out of name order
        names.push_back(name);
        writeFrame(in / name, static_cast<int>(i), sizes[i].first, sizes[i].second);
    }
    // Checks the extension filter: this file must not appear in the plist or stop the run.
    std::ofstream(in / "notes.txt") << "not a frame";

    fs::path err = root / "err.txt";
    // The "out" folder does not exist yet, so the packer has to create it.
    fs::path out = root / "out" / "atlas";
    expect(runPacker(packer, out.string() + " " + in.string(), err) == 0, "packer succeeds: " + slurp(err));

    std::vector<std::string> order;
    int aw = 0, ah = 0;
    std::string texture;
    auto rects = readFrames(slurp(out.string() + ".plist"), order, aw, ah, texture);
    expect(texture == "atlas.png", "textureFileName is the png's own name, got " + texture);
    expect(rects.size() == sizes.size(), "every png listed once and nothing else");
    expect(std::is_sorted(order.begin(), order.end()), "frames sorted by name");

    SDL_Surface* loaded = IMG_Load((out.string() + ".png").c_str());
    expect(loaded != nullptr, "atlas png loads");
    // The remaining checks read the atlas pixels, so they cannot go on without it.
    if (!loaded) return;
    SDL_Surface* atlas = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    expect(atlas->w == aw && atlas->h == ah, "metadata size matches the png");

    // One flag per atlas pixel, set while the frames are compared and used afterwards to find
    // colour outside them.
    std::vector<bool> covered(static_cast<size_t>(atlas->w) * atlas->h, false);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Rect r = rects[names[i]];
        expect(r.w == sizes[i].first && r.h == sizes[i].second, names[i] + " keeps its size");
        // The 2 here and in the gap check is the packer's default padding, as the command passes
        // no --padding. Changing that default means changing both.
        expect(r.x >= 2 && r.y >= 2 && r.x + r.w <= atlas->w - 2 && r.y + r.h <= atlas->h - 2,
               names[i] + " is inside the atlas with a margin");
        // A rect reaching past the atlas has already failed the check above; reading its pixels
        // would go outside the surface.
        if (r.x < 0 || r.y < 0 || r.x + r.w > atlas->w || r.y + r.h > atlas->h) continue;
        int bad = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                if (pixelAt(atlas, r.x + x, r.y + y) != pattern(static_cast<int>(i), x, y)) ++bad;
                covered[static_cast<size_t>(r.y + y) * atlas->w + r.x + x] = true;
            }
        expect(bad == 0, names[i] + " pixels copied exactly (" + std::to_string(bad) + " differ)");
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            const Rect a = rects[names[i]], b = rects[names[j]];
            // A gap along one axis is enough. A frame at x 2 with width 20 ends at 22, so a
            // neighbour starting at x 24 just passes.
            bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
            expect(apart, names[i] + " and " + names[j] + " keep a 2px gap");
        }
    int stray = 0;
    for (int y = 0; y < atlas->h; ++y)
        for (int x = 0; x < atlas->w; ++x)
            if (!covered[static_cast<size_t>(y) * atlas->w + x] && (pixelAt(atlas, x, y) >> 24) != 0) ++stray;
    expect(stray == 0, "everything between frames is transparent");
    SDL_FreeSurface(atlas);

    // A different base name keeps the first result for comparison. The PNGs must match fully, but
    // the plists differ in the texture name, so only the text before it is compared.
    fs::path again = root / "out" / "again";
    expect(runPacker(packer, again.string() + " " + in.string(), err) == 0, "second run succeeds");
    expect(slurp(out.string() + ".png") == slurp(again.string() + ".png"), "rebuild gives the same png bytes");
    std::string p1 = slurp(out.string() + ".plist"), p2 = slurp(again.string() + ".plist");
    size_t t1 = p1.find("atlas.png"), t2 = p2.find("again.png");
    expect(t1 != std::string::npos && t2 != std::string::npos && p1.substr(0, t1) == p2.substr(0, t2),
           "rebuild gives the same frame list");
}

void testBadInput(const std::string& packer, const fs::path& root) {
    fs::path err = root / "err.txt";
    // Shared by the failing runs below, none of which may leave a plist here; the last check
    // depends on that.
    fs::path out = (root / "bad" / "atlas");

    int rc = runPacker(packer, out.string() + " " + (root / "missing").string(), err);
    expect(rc == 1 && slurp(err).find("does not exist") != std::string::npos, "missing folder is reported");

    fs::path empty = root / "empty";
    fs::create_directories(empty);
    rc = runPacker(packer, out.string() + " " + empty.string(), err);
    expect(rc == 1 && slurp(err).find("no .png") != std::string::npos, "empty folder is reported");

    fs::path broken = root / "broken";
    fs::create_directories(broken);
    // The valid PNG signature gets the file recognised as a PNG, so the failure comes from the
    // data after it.
    std::ofstream(broken / "half.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    rc = runPacker(packer, out.string() + " " + broken.string(), err);
    expect(rc == 1 && slurp(err).find("half.png") != std::string::npos, "corrupt png is named in the error");

    fs::path big = root / "big";
    fs::create_directories(big);
    // With the default padding the frame needs 104 pixels, over the limit of 64 passed below.
    writeFrame(big / "wide.png", 0, 100, 10);
    rc = runPacker(packer, "--max-size 64 " + out.string() + " " + big.string(), err);
    expect(rc == 1 && slurp(err).find("wide.png") != std::string::npos, "oversized frame is named in the error");

    // The option is rejected while the arguments are parsed, before the folder is read.
    rc = runPacker(packer, "--padding x " + out.string() + " " + big.string(), err);
    expect(rc == 1 && !slurp(err).empty(), "bad option value is reported");
    // Wrong usage exits with 2, unlike the 1 of the failures above.
    rc = runPacker(packer, "", err);
    expect(rc == 2 && slurp(err).find("usage") != std::string::npos, "no arguments prints usage");
    expect(!fs::exists(out.string() + ".plist"), "failed runs write no plist");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: atlas_packer_test PATH_TO_ATLAS_PACKER\n");
        return 2;
    }
    // The process id keeps simultaneous runs apart, and the folder is cleared first in case an
    // earlier run with the same id left files. It must exist before the tests, since error output
    // is redirected into it.
    fs::path root = fs::temp_directory_path() / ("atlas_packer_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);

    testPacking(argv[1], root);
    testBadInput(argv[1], root);

    fs::remove_all(root);
    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
