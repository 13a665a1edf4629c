/*
 * Runs one private PostgreSQL server for the whole test program and hands out databases on it. The
 * first call to instance() creates a temporary folder, sets up a cluster there and starts the
 * server. A failure on the way is stored as text, so callers ask running() before they ask for a
 * database. At exit the server is stopped first and its folder deleted after.
 */
#include "support/PostgresServer.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace scores::testing {
namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
constexpr const char* kUser = "nobody";

// Binding without a port makes the kernel pick a free one, which getsockname reads back. The
// socket is closed again so the server can bind that port. Returns 0 when either call fails.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

} // namespace

PostgresServer& PostgresServer::instance() {
    static PostgresServer server;
    return server;
}

// The exception is caught so that construction completes. Otherwise the destructor would not run
// to remove the folder, and each later instance() call would try the whole start again.
PostgresServer::PostgresServer() {
    try {
        start();
    } catch (const std::exception& e) {
        error_ = e.what();
    }
}

int PostgresServer::run(const std::string& command) const {
    // As root, the commands run as an unprivileged user; folder and port are ours, not outside input.
    const std::string as = geteuid() == 0 ? std::string("runuser -u ") + kUser + " -- " : "";
    // The result is 0 only when the command ran and succeeded. The redirection belongs to the
    // outer shell, so the log is opened by the test's own user, even when runuser switches the
    // command to another.
    return std::system((as + command + " >>" + folder_ + "/log.txt 2>&1").c_str());
}

void PostgresServer::start() {
    char pattern[] = "/tmp/tallowbrine-pg.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    // mkdtemp gives the folder to root with access for its owner alone, so initdb running as the
    // other user could not write there without this change of owner.
    if (geteuid() == 0) {
        const passwd* user = getpwnam(kUser);
        if (!user || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error(std::string("cannot hand the folder to ") + kUser);
    }
    if (run(std::string(kBin) + "/initdb -D " + folder_ + "/data -U tallowbrine --auth=trust -E UTF8 --locale=C.UTF-8 "
            "--no-sync --no-instructions") != 0)
        throw std::runtime_error("initdb failed; see " + folder_ + "/log.txt");
    // Another process may take the port between the probe and the server's start, so each attempt
    // asks for a new one.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freeLoopbackPort();
        // The tests' server needs no durability: fsync off keeps them quick.
        const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) + " -k " + folder_ +
                                    " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
        // With -w, pg_ctl waits up to 30 s for the server to be ready, so running_ means that
        // connections are accepted. The escaped quotes keep the options together as the single
        // argument of -o.
        running_ = run(std::string(kBin) + "/pg_ctl -D " + folder_ + "/data -l " + folder_ + "/server.log -w -t 30 -o \"" +
                       options + "\" start") == 0;
    }
    if (!running_) throw std::runtime_error("the PostgreSQL server did not start; see " + folder_ + "/server.log");
}

PostgresServer::~PostgresServer() {
    // Immediate mode skips the final checkpoint, which is no loss as the data is deleted next; -w
    // waits until the server has gone.
    if (running_) run(std::string(kBin) + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop");
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string PostgresServer::url(const std::string& database) const {
    return "postgresql://tallowbrine@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresServer::freshDatabase() {
    // Process 4711 gets t4711_1, then t4711_2. The leading letter and plain characters let the
    // name stand unquoted in the SQL.
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    // CREATE DATABASE needs a connection to an existing database, and initdb always makes
    // "postgres".
    PGconn* conn = PQconnectdb(url("postgres").c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // Copied before PQfinish, which frees the connection and the message buffer with it.
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    if (!ok) throw std::runtime_error("cannot create a database: " + message);
    return url(name);
}

} // namespace scores::testing
