// Packs a folder of PNG frames into one RGBA atlas plus an XML plist of frame rects.
//
//   atlas_packer [--padding N] [--max-size N] OUT_BASENAME IN_DIR
//
// Frames are never rotated or trimmed, so the game can use the rects as-is.
// Output is a pure function of the input files: rebuilding an unchanged art
// folder gives byte-identical results and clean diffs.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Carries a message meant for the user: main prints it after the program name and exits with 1.
// Other standard exceptions end in the same exit code but are labelled unexpected.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lets unique_ptr free SDL surfaces, so a Failure thrown halfway through loading or composing
// still releases the surfaces already held.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// loadFrames sets the size; x and y stay 0 until pack stores the top-left corner of the picture
// itself, padding excluded. The owned surface makes a Frame movable but not copyable, so later
// steps work through references and pointers.
struct Frame {
    std::string name;
    Surface pixels;
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
};

struct Options {
    int padding = 2;
    int maxSize = 2048;
    std::string outBase;
    fs::path inDir;
};

void usage() {
    std::fprintf(stderr,
                 "usage: atlas_packer [--padding N] [--max-size N] OUT_BASENAME IN_DIR\n"
                 "  packs every *.png in IN_DIR into OUT_BASENAME.png and OUT_BASENAME.plist\n");
}

// Accepts lo and hi themselves. A number too large for long is clamped by strtol to the end of its
// range, which the range test then rejects like other values outside lo to hi.
int parseInt(const std::string& flag, const char* text, int lo, int hi) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The first test catches text with no digits, such as "x" or an empty string; the second
    // catches leftovers, as in "12px".
    if (end == text || *end != '\0' || v < lo || v > hi)
        throw Failure(flag + " wants a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ", got '" + text + "'");
    return static_cast<int>(v);
}

// An empty result means "show the usage text": main then exits with 2. A bad option throws instead
// and ends in exit code 1.
std::optional<Options> parseArgs(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") return std::nullopt;
        if (a == "--padding" || a == "--max-size") {
            if (i + 1 >= argc) throw Failure(a + " needs a value");
            // The value is consumed here whatever it looks like, so "--padding -1" gets a range
            // message, not an unknown option. Padding may be 0 to 64 and the size limit 1 to
            // 16384.
            int v = parseInt(a, argv[++i], a == "--padding" ? 0 : 1, a == "--padding" ? 64 : 16384);
            (a == "--padding" ? o.padding : o.maxSize) = v;
        } else if (a.size() > 1 && a[0] == '-') {
            throw Failure("unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return std::nullopt;
    o.outBase = positional[0];
    o.inDir = positional[1];
    return o;
}

// Returns at least one frame, in path order, each converted to 32-bit RGBA; a single unreadable
// file stops the whole run.
std::vector<Frame> loadFrames(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw Failure("input folder '" + dir.string() + "' does not exist");

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // Subfolders are not searched, and the extension must be lower case, so "A.PNG" is
        // skipped.
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    }
    if (ec) throw Failure("cannot list '" + dir.string() + "': " + ec.message());
    if (files.empty()) throw Failure("no .png files in '" + dir.string() + "'");
    // Directory order is unspecified and can differ between machines. Sorting here fixes the order
    // that pack falls back on for frames of equal size, which keeps the output reproducible.
    std::sort(files.begin(), files.end());

    std::vector<Frame> frames;
    for (const auto& file : files) {
        Surface loaded(IMG_Load(file.string().c_str()));
        if (!loaded) throw Failure("cannot read '" + file.string() + "': " + IMG_GetError());
        // One fixed byte order for every frame, whatever the source PNG's colour type.
        Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!rgba) throw Failure("cannot convert '" + file.string() + "': " + SDL_GetError());
        Frame f;
        f.name = file.filename().string();
        f.w = rgba->w;
        f.h = rgba->h;
        f.pixels = std::move(rgba);
        frames.push_back(std::move(f));
    }
    return frames;
}

// Skyline bottom-left: each frame goes where its top edge ends up lowest,
// leftmost on ties. Frames arrive tallest first.
class Skyline {
public:
    explicit Skyline(int width) : width_(width) { segs_.push_back({0, 0, width}); }

    // Returns false when the frame is wider than the bin.
    bool place(int w, int h, int& outX, int& outY) {
        // The segments cover the bin from x = 0 to width_ in order, without gaps or overlap, and
        // both loops rely on that. Only the left ends of segments are tried as positions.
        int bestTop = -1, bestIndex = -1, bestX = 0;
        for (size_t i = 0; i < segs_.size(); ++i) {
            int x = segs_[i].x;
            // Segments are sorted by x, so once one start leaves too little room on the right, the
            // later ones do too.
            if (x + w > width_) break;
            int top = 0, covered = 0;
            // The frame rests on the highest of the segments beneath it, so their largest y
            // becomes its top. With segments (x 0, y 32, w 22) and (x 22, y 0, w 40), a 22-wide
            // frame gets top 32 at x 0 and top 0 at x 22, so it goes to x 22.
            for (size_t j = i; j < segs_.size() && covered < w; ++j) {
                top = std::max(top, segs_[j].y);
                covered = segs_[j].x + segs_[j].w - x;
            }
            // The strict comparison keeps the earlier, more leftward candidate when two tops are
            // equal.
            if (bestIndex < 0 || top < bestTop) {
                bestTop = top;
                bestIndex = static_cast<int>(i);
                bestX = x;
            }
        }
        if (bestIndex < 0) return false;
        raise(bestX, w, bestTop + h);
        outX = bestX;
        outY = bestTop;
        return true;
    }

    // The lowest edge reached by the frames placed so far, or 0 for an empty bin; there is no
    // upper limit here, so pack checks the height itself.
    int height() const {
        int h = 0;
        for (const auto& s : segs_) h = std::max(h, s.y);
        return h;
    }

private:
    struct Seg {
        int x, y, w;
    };

    // Sets the skyline to y over the span from x to x + w. Segments outside are kept, and those
    // partly inside are cut to what sticks out. Raising x 0, w 22 to 32 in a flat bin 62 wide
    // leaves (0, 32, 22) and (22, 0, 40).
    void raise(int x, int w, int y) {
        std::vector<Seg> next;
        for (const auto& s : segs_) {
            int end = s.x + s.w;
            if (end <= x || s.x >= x + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < x) next.push_back({s.x, s.y, x - s.x});
            if (end > x + w) next.push_back({x + w, s.y, end - (x + w)});
        }
        next.push_back({x, y, w});
        std::sort(next.begin(), next.end(), [](const Seg& a, const Seg& b) { return a.x < b.x; });
        segs_.clear();
        // Joins neighbours of equal height, so that a later frame has fewer segments to try and to
        // span.
        for (const auto& s : next) {
            if (!segs_.empty() && segs_.back().y == s.y)
                segs_.back().w += s.w;
            else
                segs_.push_back(s);
        }
    }

    int width_;
    std::vector<Seg> segs_;
};

// Tries each power-of-two width and keeps the layout with the smallest area.
// Every frame is padded on its right and bottom, and the bin starts at
// (padding, padding), so neighbours and the atlas edge are all at least
// `padding` pixels of transparency away: linear filtering never picks up a
// neighbour's colour.
std::pair<int, int> pack(std::vector<Frame>& frames, int padding, int maxSize) {
    // Sorts pointers, leaving the frames where they are. They stay valid because the vector is not
    // resized here. The stable sort keeps frames of equal size in their incoming order, so the
    // layout is repeatable.
    std::vector<Frame*> order;
    for (auto& f : frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        if (a->h != b->h) return a->h > b->h;
        return a->w > b->w;
    });

    // Checked before any layout so that the message can name the frame at fault. A frame needs
    // padding on both sides: 100 pixels wide with padding 2 takes 104.
    for (const auto* f : order) {
        if (f->w + 2 * padding > maxSize || f->h + 2 * padding > maxSize)
            throw Failure("frame '" + f->name + "' (" + std::to_string(f->w) + "x" + std::to_string(f->h) +
                          ") does not fit an atlas of at most " + std::to_string(maxSize) + " pixels");
    }

    long bestArea = -1;
    int bestW = 0, bestH = 0;
    std::vector<std::pair<int, int>> bestPos;
    for (int width = 64; width <= maxSize; width *= 2) {
        // Worked example for width 64 and padding 2: the bin is 62 wide. A 20x30 frame takes a
        // 22x32 cell at (0,0) and is drawn at (2,2), ending at x 22. A 20x20 frame takes the cell
        // at (22,0) and is drawn at (24,2), leaving the gap of 2. The skyline height of 32 plus
        // the padding gives 34.
        Skyline sky(width - padding);
        std::vector<std::pair<int, int>> pos;
        bool ok = true;
        for (const auto* f : order) {
            int x, y;
            if (!sky.place(f->w + padding, f->h + padding, x, y)) {
                ok = false;
                break;
            }
            pos.push_back({x + padding, y + padding});
        }
        if (!ok) continue;
        int height = sky.height() + padding;
        if (height > maxSize) continue;
        long area = static_cast<long>(width) * height;
        // On equal areas the narrower width stays, because it was tried first.
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            bestW = width;
            bestH = height;
            bestPos = pos;
        }
    }
    if (bestArea < 0)
        throw Failure("the frames do not fit in " + std::to_string(maxSize) + "x" + std::to_string(maxSize) +
                      "; split them over two atlases or raise --max-size");

    // bestPos follows the sorted order, not the order of frames, so positions must be written back
    // through the same pointers.
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->x = bestPos[i].first;
        order[i]->y = bestPos[i].second;
    }
    // Heights are kept to a multiple of 4 so the texture rows stay aligned for
    // uploaders that want it; the extra rows are transparent.
    bestH = (bestH + 3) / 4 * 4;
    // Rounding turns 34 into 36. The size limit wins over the rounding when the two conflict.
    return {bestW, std::min(bestH, maxSize)};
}

Surface compose(const std::vector<Frame>& frames, int w, int h) {
    Surface atlas(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!atlas) throw Failure(std::string("cannot allocate the atlas: ") + SDL_GetError());
    // Zero is fully transparent here, so the gaps and the rows added by rounding carry no colour.
    SDL_FillRect(atlas.get(), nullptr, 0);
    for (const auto& f : frames) {
        // A plain copy: blending would darken the soft edges.
        SDL_SetSurfaceBlendMode(f.pixels.get(), SDL_BLENDMODE_NONE);
        SDL_Rect dst{f.x, f.y, f.w, f.h};
        if (SDL_BlitSurface(f.pixels.get(), nullptr, atlas.get(), &dst) != 0)
            throw Failure("cannot copy '" + f.name + "': " + SDL_GetError());
    }
    return atlas;
}

// Works in one pass over the input, so the ampersands it inserts are not escaped again. Bytes of
// UTF-8 names pass through unchanged.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the pointer list by value and sorts only its own copy by name, so entries do not move when
// the layout changes.
std::string plistText(std::vector<const Frame*> frames, int w, int h, const std::string& textureName) {
    std::sort(frames.begin(), frames.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    auto sz = [](int a, int b) {
        std::string t(1, '{');
        t += std::to_string(a);
        t += ',';
        t += std::to_string(b);
        t += '}';
        return t;
    };
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    s += "<plist version=\"1.0\">\n<dict>\n";
    s += "  <key>frames</key>\n  <dict>\n";
    for (const auto* f : frames) {
        s += "    <key>" + xmlEscape(f->name) + "</key>\n    <dict>\n";
        // A 20x20 frame at (24,2) is written as {{24,2},{20,20}}. The zero offset and the source
        // size equal to the frame size below follow from frames not being trimmed.
        s += "      <key>frame</key>\n      <string>{" + sz(f->x, f->y) + "," + sz(f->w, f->h) + "}</string>\n";
        s += "      <key>offset</key>\n      <string>{0,0}</string>\n";
        s += "      <key>rotated</key>\n      <false/>\n";
        s += "      <key>sourceColorRect</key>\n      <string>{{0,0}," + sz(f->w, f->h) + "}</string>\n";
        s += "      <key>sourceSize</key>\n      <string>" + sz(f->w, f->h) + "</string>\n";
        s += "    </dict>\n";
    }
    s += "  </dict>\n";
    s += "  <key>metadata</key>\n  <dict>\n";
    s += "    <key>format</key>\n    <integer>2</integer>\n";
    s += "    <key>size</key>\n    <string>" + sz(w, h) + "</string>\n";
    s += "    <key>textureFileName</key>\n    <string>" + xmlEscape(textureName) + "</string>\n";
    s += "  </dict>\n";
    s += "</dict>\n</plist>\n";
    return s;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing first flushes the buffer, so an error that only appears then, such as a full disk,
    // is also seen by the test below.
    out.close();
    if (!out) throw Failure("cannot write '" + path.string() + "'");
}

int run(const Options& opt) {
    std::vector<Frame> frames = loadFrames(opt.inDir);
    auto [w, h] = pack(frames, opt.padding, opt.maxSize);
    Surface atlas = compose(frames, w, h);

    // The suffix is appended as text, so a dot in the base name survives: "ui.v2" gives
    // "ui.v2.png".
    fs::path png = opt.outBase + ".png";
    fs::path plist = opt.outBase + ".plist";
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, saving the PNG fails and
    // reports it.
    if (png.has_parent_path()) fs::create_directories(png.parent_path(), ec);
    if (IMG_SavePNG(atlas.get(), png.string().c_str()) != 0)
        throw Failure("cannot write '" + png.string() + "': " + IMG_GetError());

    std::vector<const Frame*> refs;
    for (const auto& f : frames) refs.push_back(&f);
    // The plist comes last, after the PNG is saved, so a run that fails earlier writes none. It
    // names the texture without its folder.
    writeFile(plist, plistText(refs, w, h, png.filename().string()));

    std::printf("%s: %zu frames, %dx%d\n", png.string().c_str(), frames.size(), w, h);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        auto opt = parseArgs(argc, argv);
        if (!opt) {
            usage();
            return 2;
        }
        // Only the image codecs are needed; no video or audio device.
        if (IMG_Init(IMG_INIT_PNG) == 0) throw Failure(std::string("SDL_image has no PNG support: ") + IMG_GetError());
        int rc = run(*opt);
        IMG_Quit();
        return rc;
    } catch (const Failure& e) {
        std::fprintf(stderr, "atlas_packer: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "atlas_packer: unexpected error: %s\n", e.what());
        return 1;
    }
}
