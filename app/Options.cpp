/*
 * Turns an argument list into an Options value or a one-line error, and builds the help and
 * version texts. Arguments are first joined into "--name=value" form, then CLI11 sorts them into
 * fields, and the checks it does not make (empty values, frame size, seed, scores address) follow.
 * Size and seed pass through local strings, so their own parsers decide what is valid and word the
 * error. Making paths absolute is a separate step that the caller runs on the result.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <utility>

#include "app/ScriptParser.h"
#include "app/desktop/ScoresClient.h"
#include "engine/Quoted.h"
#include "engine/Renderer.h"

namespace app {
namespace {

// Whole decimal number, nothing before or after it.
template <typename T>
std::optional<T> parseWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars skips no spaces, takes no leading "+", and for an unsigned T no "-" either. It
    // stops at the first character that does not fit, so "12a" leaves ptr short of end; a number
    // too big for T sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<engine::Size> parseFrameSize(const std::string& text) {
    // Splits at the first "x": "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2"
    // for the height, which is not a whole number.
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto w = parseWhole<int>(text.substr(0, x));
    const auto h = parseWhole<int>(text.substr(x + 1));
    // What a texture and a capture can hold; a frame of 16384x16384 took gigabytes.
    constexpr int kMaxSide = engine::kMaxTextureSide;
    // The sign is checked here because parseWhole<int> accepts "-5".
    if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

OptionsResult parseOptions(const std::vector<std::string>& args) {
    // The option after one that takes a value is always its value, even one that starts with a
    // dash ("--seed -1" is a bad seed, not an unknown option), so each pair reaches CLI11 joined.
    static const std::set<std::string> kTakesValue = {"--size", "--data-dir", "--assets", "--seed", "--trace", "--script", "--replay", "--scores"};
    std::vector<std::string> joined;
    for (size_t i = 0; i < args.size(); ++i) {
        // Flags, stray words and pairs already written as "--seed=5" are not in the set and pass
        // through unchanged.
        if (!kTakesValue.count(args[i])) {
            joined.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) return {std::nullopt, args[i] + " needs a value"};
        // The next argument is taken whatever it is: "--size --headless" becomes
        // "--size=--headless" and fails later as a bad size, with headless left unset.
        joined.push_back(args[i] + "=" + args[i + 1]);
        ++i;
    }

    Options options;
    std::string size, seed;
    CLI::App cli("Tallowbrine", "tallowbrine");
    cli.set_help_flag();  // our own text, printed by the caller
    // Unknown arguments are collected instead of thrown, so the check after parsing can name the
    // first one in our own words.
    cli.allow_extras();
    // Must come before the options are added, as each copies the defaults when it is created. A
    // repeated option is then no error: "--seed 1 --seed 2" leaves 2.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    cli.add_flag("--headless", options.headless);
    cli.add_flag("--mute", options.mute);
    cli.add_flag("--no-ads", options.noAds);
    cli.add_flag("-h,--help", options.showHelp);
    cli.add_flag("--version", options.showVersion);
    // A new option with a value also belongs in kTakesValue, or a value starting with a dash is
    // read as an option, and in the table of empty values below.
    cli.add_option("--size", size);
    cli.add_option("--data-dir", options.dataDir);
    cli.add_option("--assets", options.assetsDir);
    cli.add_option("--seed", seed);
    cli.add_option("--trace", options.traceFile);
    cli.add_option("--script", options.scriptFile);
    cli.add_option("--replay", options.replayFile);
    cli.add_option("--scores", options.scoresUrl);

    std::vector<std::string> reversed(joined.rbegin(), joined.rend());  // CLI11 reads from the back
    try {
        cli.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--size=": CLI11 says "--size: 1 required TEXT missing".
        const std::string what = e.what();
        // Keeps the part before the colon, here "--size"; without a colon find() gives npos and
        // the whole text stays.
        return {std::nullopt, what.substr(0, what.find(':')) + " needs a value"};
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // OptionsResult promises an error of one line.
        std::replace(what.begin(), what.end(), '\n', ' ');
        return {std::nullopt, what};
    }
    if (const auto extras = cli.remaining(); !extras.empty())
        return {std::nullopt, "unknown argument " + engine::quoted(extras.front()) + " (try --help)"};
    // An empty string in Options means "not given", so an option given with an empty value would
    // quietly fall back to its default. count() tells the two apart.
    for (const auto& [name, value] : {std::pair{"--size", &size}, {"--data-dir", &options.dataDir},
                                      {"--assets", &options.assetsDir}, {"--seed", &seed},
                                      {"--trace", &options.traceFile}, {"--script", &options.scriptFile},
                                      {"--replay", &options.replayFile}, {"--scores", &options.scoresUrl}}) {
        if (cli.count(name) && value->empty()) return {std::nullopt, std::string(name) + " needs a value"};
    }
    if (cli.count("--size")) {
        options.framePixels = parseFrameSize(size);
        if (!options.framePixels) {
            return {std::nullopt, "--size wants WxH in pixels, each from 1 to " + std::to_string(engine::kMaxTextureSide) +
                                      ", e.g. 720x1280, not " + engine::quoted(size)};
        }
    }
    if (cli.count("--seed")) {
        // uint32_t sets the range: 4294967295 passes, while 4294967296 and -1 give nullopt.
        options.seed = parseWhole<uint32_t>(seed);
        if (!options.seed)
            return {std::nullopt, "--seed wants a whole number from 0 to 4294967295, not " + engine::quoted(seed)};
    }
    // Only an address from the command line is checked here; without the option scoresUrl stays
    // empty.
    if (cli.count("--scores") && !desktop::isScoresUrl(options.scoresUrl))
        return {std::nullopt, "--scores wants an http:// or https:// address, not " + engine::quoted(options.scoresUrl)};
    return {options, {}};
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    // The error_code overload does not throw; if the working directory cannot be read, the path is
    // returned as it was. The file need not exist: "run.txt" in /home/u gives "/home/u/run.txt".
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// Works on its own copy. scoresUrl is left out because it is an address, not a path; a new option
// that names a file or folder belongs in this list. A second call changes nothing, since absolute
// paths are kept.
Options withAbsolutePaths(Options options) {
    for (std::string* path :
         {&options.dataDir, &options.assetsDir, &options.traceFile, &options.scriptFile, &options.replayFile})
        *path = absolutePath(*path);
    return options;
}

std::string versionText() { return std::string("tallowbrine ") + TALLOWBRINE_VERSION + "\n"; }

std::string usageText() {
    // The limits come from the constants the code uses, so the text follows them; the shifts by 20
    // and 10 turn bytes into MB and KiB, dropping any remainder.
    return std::string("usage: tallowbrine [--headless] [--size WxH] [--data-dir DIR] [--assets DIR] [--seed N]\n") +
           "                   [--mute] [--no-ads] [--trace FILE] [--script FILE] [--scores URL] [--version]\n"
           "       tallowbrine --replay FILE\n"
           "  --headless       no window: time moves only by the script, 1/60 s a frame\n"
           "  --size WxH       frame in pixels, at most " + std::to_string(engine::kMaxTextureSide) +
           " a side (default 720x1280 headless,\n"
           "                   else the largest 9:16 frame within 90% of the display's height)\n"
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
           "                   (at most " + std::to_string(kMaxScriptBytes >> 20) + " MB, lines of at most " +
           std::to_string(kMaxScriptLineBytes >> 10) + " KiB)\n"
           "  --scores URL     the scores service (default $TALLOWBRINE_SCORES; none: every game\n"
           "                   stays local)\n"
           "  --version        print the version and exit\n"
           "  --replay FILE    replay a game's record (records/ of the data folder) and print\n"
           "                   its mode, score and reason as JSON; exit 2 when it does not add up\n"
           "exit codes: 0 done, 2 bad arguments, script line, assets or data folder, 3 a script\n"
           "command that failed\n";
}

}  // namespace app
