/*
 * Starts the service as a child process, learns its port from the first line it prints, and sends
 * it HTTP requests. The child's stdout comes through a pipe, while its stderr goes to a file that
 * log() reads. If the launch fails, the port stays 0 and started() is false, so check that before
 * request(). stop() ends and reaps the child, and the destructor kills one that is still running.
 */
#include "support/ServiceProcess.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace scores::testing {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

std::string serviceBinary() { return TALLOWBRINE_SCORES_BINARY; }

ServiceProcess::ServiceProcess(std::vector<std::string> args) {
    static int count = 0;
    logPath_ = "/tmp/tallowbrine-scores-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".log";
    int out[2];
    if (pipe(out) != 0) return;
    args.insert(args.begin(), serviceBinary());
    args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change before the spawn; the
    // null entry after them ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copy of the write end, or the read below would wait forever on a
    // child that exits without printing.
    close(out[1]);
    // posix_spawn returns its error code directly. Resetting pid_ to -1 turns stop() and the
    // destructor's kill into no-ops.
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // "listening on 127.0.0.1:PORT"; an early exit closes the pipe.
    FILE* f = fdopen(out[0], "r");
    char line[256];
    if (f && std::fgets(line, sizeof line, f)) {
        const std::string text(line);
        const size_t colon = text.rfind(':');
        // For a line ending in ":40123" and a newline, the text after the last colon converts to
        // 40123, as stoi stops at the newline. A different first line leaves the port at 0.
        if (text.rfind("listening on ", 0) == 0 && colon != std::string::npos) port_ = std::stoi(text.substr(colon + 1));
    }
    if (f) std::fclose(f);
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) stop(SIGKILL);
    std::remove(logPath_.c_str());
}

// An exit with status 0 returns 0 and a SIGKILL returns 128 + 9 = 137. Clearing pid_ makes a
// second call return -1 instead of signalling an id that may by then belong to another process.
int ServiceProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServiceProcess::log() const {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

HttpReply ServiceProcess::request(const std::string& method, const std::string& target, const std::string& body,
                                  const std::string& secret) const {
    boost::asio::io_context io;
    tcp::socket socket(io);
    // These Asio and Beast calls block and throw on error, so a refused connection reaches the
    // test as an exception.
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)));
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) req.set(http::field::content_type, "application/json");
    if (!secret.empty()) req.set(http::field::authorization, "Bearer " + secret);
    req.body() = body;
    // Sets Content-Length from the body, so it must follow the assignment above.
    req.prepare_payload();
    http::write(socket, req);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(socket, buffer, res);
    // A response without Retry-After gives an empty string here.
    return {static_cast<int>(res.result_int()), res.body(), std::string(res[http::field::retry_after])};
}

} // namespace scores::testing
