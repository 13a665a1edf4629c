#pragma once
// A real PostgreSQL 15 for the tests: Debian's own initdb and server in a temporary folder, on a
// loopback port, run as an unprivileged user when the tests run as root (initdb refuses root).
// Started on first use, stopped when the test program ends.
#include <string>

namespace scores::testing {

class PostgresServer {
public:
    /// The one server of this test program; fails the calling test when it cannot start.
    static PostgresServer& instance();
    ~PostgresServer();

    /// A fresh, empty database's URL.
    std::string freshDatabase();
    std::string url(const std::string& database) const;
    bool running() const { return running_; }
    const std::string& error() const { return error_; }

private:
    PostgresServer();
    void start();
    int run(const std::string& command) const;

    std::string folder_;
    int port_ = 0;
    bool running_ = false;
    std::string error_;
    int databases_ = 0;
};

} // namespace scores::testing
