#include "app/Options.h"

#include <charconv>
#include <filesystem>

namespace app {
namespace {

// Whole decimal number, nothing before or after it.
template <typename T>
std::optional<T> parseWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<engine::Size> parseFrameSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto w = parseWhole<int>(text.substr(0, x));
    const auto h = parseWhole<int>(text.substr(x + 1));
    // A frame beyond this would ask for gigabytes of offscreen pixels.
    constexpr int kMaxSide = 16384;
    if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

OptionsResult parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            return &args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--no-ads") {
            options.noAds = true;
        } else if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--size" || arg == "--data-dir" || arg == "--assets" || arg == "--seed" ||
                   arg == "--trace" || arg == "--script") {
            const std::string* v = value();
            if (!v || v->empty()) return {std::nullopt, arg + " needs a value"};
            if (arg == "--size") {
                options.framePixels = parseFrameSize(*v);
                if (!options.framePixels) return {std::nullopt, "--size wants WxH in pixels, e.g. 720x1280, not '" + *v + "'"};
            } else if (arg == "--seed") {
                options.seed = parseWhole<uint32_t>(*v);
                if (!options.seed) return {std::nullopt, "--seed wants a whole number from 0 to 4294967295, not '" + *v + "'"};
            } else if (arg == "--data-dir") {
                options.dataDir = *v;
            } else if (arg == "--assets") {
                options.assetsDir = *v;
            } else if (arg == "--trace") {
                options.traceFile = *v;
            } else {
                options.scriptFile = *v;
            }
        } else {
            return {std::nullopt, "unknown argument '" + arg + "' (try --help)"};
        }
    }
    return {options, {}};
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

Options withAbsolutePaths(Options options) {
    for (std::string* path : {&options.dataDir, &options.assetsDir, &options.traceFile, &options.scriptFile})
        *path = absolutePath(*path);
    return options;
}

std::string usageText() {
    return "usage: tallowbrine [--headless] [--size WxH] [--data-dir DIR] [--assets DIR] [--seed N]\n"
           "                   [--mute] [--no-ads] [--trace FILE] [--script FILE]\n"
           "  --headless       no window: time moves only by the script, 1/60 s a frame\n"
           "  --size WxH       frame in pixels (default 720x1280 headless, else the largest 9:16\n"
           "                   frame within 90% of the display's height)\n"
           "  --data-dir DIR   store, screenshots, analytics (default $XDG_DATA_HOME/tallowbrine,\n"
           "                   else ~/.local/share/tallowbrine); one program a folder at a time\n"
           "  --assets DIR     assets folder (default: the first that holds the atlas of\n"
           "                   $TALLOWBRINE_ASSETS, the installed <executable dir>/../share/\n"
           "                   tallowbrine/assets, ./assets, <executable dir>/../../../assets)\n"
           "  --seed N         seed of the shared random generator\n"
           "  --mute           play no sound (sounds asked for are still recorded)\n"
           "  --no-ads         no banner or interstitials; videos reward at once\n"
           "  --trace FILE     append every platform call, url and sound as JSON lines\n"
           "  --script FILE    run a script of commands; in a window too, one 1/60 s frame a step\n"
           "exit codes: 0 done, 2 bad arguments, script line, assets or data folder, 3 a script\n"
           "command that failed\n";
}

}  // namespace app
