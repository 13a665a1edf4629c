#pragma once
// The real tallowbrine-scores program, started on a free loopback port and stopped by a signal,
// with a small HTTP client for it.
#include <string>
#include <vector>

namespace scores::testing {

struct HttpReply {
    int status = 0;
    std::string body;
    std::string retryAfter;
};

class ServiceProcess {
public:
    /// Starts the program with these arguments and `--listen 127.0.0.1:0`, and waits for the
    /// address it prints.
    explicit ServiceProcess(std::vector<std::string> args);
    ~ServiceProcess();

    bool started() const { return port_ != 0; }
    int port() const { return port_; }
    /// One request on a connection of its own.
    HttpReply request(const std::string& method, const std::string& target, const std::string& body = "",
                      const std::string& secret = "") const;
    /// Sends the signal and waits; the exit status (or 128 + signal).
    int stop(int signal);
    /// What the program wrote to stderr so far.
    std::string log() const;

private:
    int pid_ = -1;
    int port_ = 0;
    std::string logPath_;
};

/// The program's path (set by the build).
std::string serviceBinary();

} // namespace scores::testing
