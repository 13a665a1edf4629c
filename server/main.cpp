// tallowbrine-scores: the shared scores service.
#include "server/Api.h"
#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/Options.h"
#include "server/ReplayVerifier.h"
#include "server/SqlStore.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace scores;

namespace {

// The installed fonts sit beside the program (../share/tallowbrine-scores/fonts); a build tree
// uses the source tree's.
std::vector<std::string> fontFiles(const std::string& chosen) {
    // A chosen folder is the only one searched, with no fallback if it holds no fonts. Otherwise
    // the first folder with a .ttf file wins, and files from two folders are not mixed.
    std::vector<fs::path> folders;
    if (!chosen.empty()) folders.emplace_back(chosen);
    else {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        // Two steps up from the program: /opt/x/bin/prog gives /opt/x, and share/ is looked up
        // below that.
        if (!ec) folders.push_back(self.parent_path().parent_path() / "share/tallowbrine-scores/fonts");
        folders.emplace_back(TALLOWBRINE_SOURCE_FONTS);
    }
    for (const auto& folder : folders) {
        std::vector<std::string> files;
        std::error_code ec;
        // With the error code, a missing folder gives an empty loop instead of a throw, so the
        // next folder is tried.
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".ttf") files.push_back(entry.path().string());
        if (!files.empty()) return files;
    }
    return {};
}

constexpr int kGraceSeconds = 10;

} // namespace

// Exits with 0 after a stop by signal, 1 when an exception reaches the handler below and 2 when
// there are no fonts.
int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    std::string address;
    unsigned short port = 0;
    splitListen(options.listen, address, port);
    try {
        const auto fonts = fontFiles(options.fontsDir);
        if (fonts.empty()) {
            logLine(LogLevel::Error, "no fonts found: give --fonts DIR");
            return 2;
        }
        const NameRules names = NameRules::fromFonts(fonts);
        // One connection for each service thread.
        auto store = openStore(options.db, options.threads);
        const SystemClock systemClock;
        const FastClock testClock(systemClock, options.testClockRate);
        // The cast gives both arms the common type Clock, so the result binds to an existing
        // clock. A rate of 1 or less picks the system clock.
        const Clock& clock = options.testClockRate > 1 ? static_cast<const Clock&>(testClock) : systemClock;
        if (options.testClockRate > 1)
            logLine(LogLevel::Warning, "test clock: time runs fast; this service is for tests only",
                    {{"rate", (long long)options.testClockRate}});
        const ReplayVerifier verifier(options.http.maxBodyBytes);
        Api api(*store, verifier, clock, names, options.api);

        boost::asio::io_context io;
        const boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address(address), port);
        HttpServer server(io, at, [&api](const ApiRequest& r) { return api.handle(r); }, options.http);
        // Asked of the server, not the options: with port 0 the system chooses the port.
        const auto bound = server.boundAt();
        const std::string where = bound.address().to_string() + ":" + std::to_string(bound.port());
        std::printf("listening on %s\n", where.c_str());
        // Piped output is buffered, so without the flush a program waiting for this line would not
        // see it.
        std::fflush(stdout);
        logLine(LogLevel::Info, "started",
                {{"listen", std::string_view(where)}, {"store", std::string_view(store->kind())},
                 {"threads", (long long)options.threads}, {"drawable_characters", (long long)names.size()}});

        // A signal starts a graceful stop; requests in flight get kGraceSeconds to finish.
        std::mutex stopMutex;
        std::condition_variable stopped;
        bool done = false;
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        std::thread watchdog;
        signals.async_wait([&](const boost::system::error_code& ec, int signal) {
            // A cancelled wait also calls this handler, with an error, and must not start a stop.
            if (ec) return;
            logLine(LogLevel::Info, "stopping", {{"signal", (long long)signal}});
            server.shutdown();
            // Has a thread of its own because the pool's threads may all be busy with requests. If
            // done is still false after the grace period, io.stop() makes the run() calls return
            // without waiting for the remaining work.
            watchdog = std::thread([&] {
                std::unique_lock lock(stopMutex);
                if (!stopped.wait_for(lock, std::chrono::seconds(kGraceSeconds), [&] { return done; })) io.stop();
            });
        });
        // The main thread is part of the pool: with 4 threads, three are started here and the
        // fourth is the io.run() below.
        std::vector<std::thread> threads;
        for (int i = 1; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });
        io.run();
        for (auto& t : threads) t.join();
        {
            // Changing done under the mutex keeps the watchdog from missing the notification
            // between its check and its sleep, which would cost the full grace period.
            const std::lock_guard lock(stopMutex);
            done = true;
        }
        stopped.notify_all();
        // The pool is joined by now, so the signal handler can no longer be assigning watchdog. It
        // is joinable only if a signal came.
        if (watchdog.joinable()) watchdog.join();
        logLine(LogLevel::Info, "stopped");
        return 0;
    } catch (const std::exception& e) {
        logLine(LogLevel::Error, "cannot start", {{"detail", std::string_view(e.what())}});
        return 1;
    }
}
