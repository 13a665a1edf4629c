#pragma once
// HTTP/1.1 on Boost.Beast: reads each request within its size limits, hands it to the API on one
// of the service's threads, writes the answer, keeps the connection for the next. It does not do
// TLS (a reverse proxy does) or HTTP/2.
#include "server/Api.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace scores {

struct HttpLimits {
    size_t maxBodyBytes = 1 << 20;
    size_t maxHeaderBytes = 8 << 10;
    int idleSeconds = 30;  // a connection that sends nothing this long is closed
};

class HttpServer {
public:
    using Handler = std::function<ApiResponse(const ApiRequest&)>;
    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, Handler handler,
               HttpLimits limits);
    ~HttpServer();

    boost::asio::ip::tcp::endpoint boundAt() const;
    /// Stops accepting, closes idle connections and lets requests in flight finish; the
    /// io_context runs out of work once they have.
    void shutdown();

    class Session;

private:
    void accept();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    Handler handler_;
    HttpLimits limits_;
    std::atomic<bool> stopping_{false};
    std::mutex sessionsMutex_;
    std::set<std::shared_ptr<Session>> sessions_;
    friend class Session;
};

} // namespace scores
