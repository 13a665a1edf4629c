/*
 * Turns the command line into an Options value and checks it. parseOptions binds each flag to a
 * field of Options, whose initial values are the defaults, and either returns the result or ends
 * the process. splitListen does the ADDRESS:PORT check there and hands its caller the two parts.
 */
#include "server/Options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace scores {

// The last colon separates the port, so "[::1]:8080" gives "::1" and 8080. On false, address may
// already have been overwritten, so the outputs count only when it returns true.
bool splitListen(const std::string& listen, std::string& address, unsigned short& port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    address = listen.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
    const std::string digits = listen.substr(colon + 1);
    // At most five digits keeps std::stol in range and leaves no sign or space for it to accept;
    // "70000" gets past this line and fails the 65535 check.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long value = std::stol(digits);
    if (value > 65535) return false;
    port = static_cast<unsigned short>(value);
    return true;
}

Options parseOptions(int argc, char** argv) {
    // capture_default_str reads a field when it is called, so the help shows the values set in
    // Options.h.
    Options o;
    CLI::App app{"tallowbrine-scores: the shared scores service; every score is proven by replaying its game."};
    // The last --db and --listen count, so a wrapper's defaults can be overridden after them.
    app.add_option("--db", o.db, "SQLite file, or a postgresql:// URL")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--listen", o.listen, "ADDRESS:PORT to listen on (port 0: any free port, printed)")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--threads", o.threads, "request threads (each with its own store connection)")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--cors-origin", o.api.corsOrigins, "a page origin allowed to call the API (repeatable)");
    app.add_option("--fonts", o.fontsDir, "folder of the game's fonts; names may use only what they draw");
    app.add_option("--max-body", o.http.maxBodyBytes, "largest request body in bytes")->capture_default_str();
    app.add_option("--board-size", o.api.boardSize, "entries in a board's top")->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_option("--limit-address", o.api.perAddressPerMinute,
                   "requests a minute from one address, per process (0: no limit)")
        ->capture_default_str();
    app.add_option("--limit-player", o.api.perPlayerPerMinute,
                   "authenticated requests a minute from one player, per process (0: no limit)")
        ->capture_default_str();
    app.add_option("--test-clock-rate", o.testClockRate,
                   "TESTS ONLY: the service's time runs N times as fast as the wall clock (a timed game's "
                   "150 s, the days and weeks of the boards); never on a real service")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
        std::string address;
        unsigned short port = 0;
        // The parts are dropped here: only o.listen is kept, and the call just makes a bad value
        // fail like any other option. ValidationError is a ParseError, so the catch below prints
        // it and exits with 2.
        if (!splitListen(o.listen, address, port))
            throw CLI::ValidationError("--listen", "must be ADDRESS:PORT, e.g. 127.0.0.1:8080");
    } catch (const CLI::ParseError& e) {
        // Help is a success; anything else a usage error, as the game's own program has it.
        std::exit(app.exit(e) == 0 ? 0 : 2);
    }
    return o;
}

} // namespace scores
