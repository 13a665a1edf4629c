/*
 * Accepts connections and runs one Session for each, which loops through read, onRead, the handler
 * and respond until an error, the peer or a shutdown ends it. Each session's work runs on its own
 * strand, so its fields need no lock, while the session set is shared between threads and guarded
 * by a mutex. The server must outlive its sessions and the pending accept, as they hold a plain
 * reference or pointer to it.
 */
#include "server/HttpServer.h"

#include "server/Log.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <optional>

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Kept alive by the server's set and by the `self` captured in each pending handler, so it can
// leave the set in close() while a handler is still running.
class HttpServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)) {
        beast::error_code ec;
        const auto peer = stream_.socket().remote_endpoint(ec);
        // The peer may already have gone, in which case there is no address to ask for and
        // "unknown" stands in.
        remote_ = ec ? "unknown" : peer.address().to_string();
    }

    void start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

    /// From shutdown: an idle connection closes now, a busy one after its answer.
    void closeWhenIdle() {
        // Posted to the session's own strand because shutdown runs on another thread's behalf, and
        // `busy_` and `closing_` are plain bools.
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            self->closing_ = true;
            if (!self->busy_) self->close();
        });
    }

private:
    void read() {
        // A Beast parser reads a single message, so each request needs a new one with its limits
        // set again. `buffer_` is kept, as it may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(server_.limits_.maxBodyBytes);
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits_.maxHeaderBytes));
        stream_.expires_after(std::chrono::seconds(server_.limits_.idleSeconds));
        busy_ = false;
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        busy_ = true;
        // The peer has left, the wait timed out or the socket was closed here, so there is nobody
        // to answer.
        if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted || ec == beast::error::timeout ||
            ec == asio::error::connection_reset || ec == asio::error::eof) {
            close();
            return;
        }
        if (ec) {
            // The request cannot be read to its end, so the connection cannot be reused.
            ApiResponse refusal;
            if (ec == http::error::body_limit) refusal = bare(413, "the body is over its size limit");
            else if (ec == http::error::header_limit) refusal = bare(431, "the request's headers are over their size limit");
            else refusal = bare(400, "the request is not HTTP/1.1");
            // 11 is Beast's number for HTTP/1.1, used because no complete request gives a version
            // to echo.
            respond(refusal, 11, false);
            return;
        }
        const auto& req = parser_->get();
        ApiRequest request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.contentType = std::string(req[http::field::content_type]);
        request.authorization = std::string(req[http::field::authorization]);
        request.origin = std::string(req[http::field::origin]);
        request.remote = remote_;
        request.body = req.body();
        const auto started = std::chrono::steady_clock::now();
        // Runs to its end on this thread; other connections go on only on the io_context's other
        // threads.
        ApiResponse response = server_.handler_(request);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        // Leaves the query out of the log: "/v1/a?b=c" is logged as "/v1/a". Without a "?", find
        // returns npos and substr keeps the whole target.
        const auto path = std::string_view(request.target).substr(0, request.target.find('?'));
        logLine(response.status >= 500 ? LogLevel::Error : LogLevel::Info, "request",
                {{"method", std::string_view(request.method)}, {"path", path}, {"status", (long long)response.status},
                 {"ms", ms}, {"remote", std::string_view(remote_)},
                 {"error", std::string_view(response.error)}});
        respond(response, req.version(), req.keep_alive() && !closing_ && !server_.stopping_);
    }

    // The reason is pasted into the JSON unescaped, so it must hold no quote, backslash or control
    // character.
    static ApiResponse bare(int status, const char* reason) {
        ApiResponse r;
        r.status = status;
        r.body = std::string("{\"error\":\"") + reason + "\"}";
        r.error = reason;
        return r;
    }

    void respond(const ApiResponse& response, unsigned version, bool keepAlive) {
        // async_write only refers to the response, so the handler's captured pointer must keep it
        // alive until the write is done.
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status),
                                                                       version);
        res->set(http::field::server, "tallowbrine-scores");
        if (!response.body.empty()) res->set(http::field::content_type, "application/json");
        res->set(http::field::cache_control, "no-store");
        for (const auto& [name, value] : response.headers) res->set(name, value);
        res->body() = response.body;
        res->keep_alive(keepAlive);
        // Sets the length header from the body, so it has to follow the body's assignment.
        res->prepare_payload();
        stream_.expires_after(std::chrono::seconds(server_.limits_.idleSeconds));
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
            if (ec || !keepAlive) self->close();
            else if (self->closing_) self->close();
            else self->read();
        });
    }

    // May run twice: closing an idle session ends its pending read, whose handler calls close()
    // again. Socket errors are ignored, and the second erase finds nothing.
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
        const std::lock_guard lock(server_.sessionsMutex_);
        server_.sessions_.erase(shared_from_this());
    }

    HttpServer& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string remote_;
    bool busy_ = false;
    bool closing_ = false;
};

// A failure to open, bind or listen throws from here. The first accept is queued at once but
// completes only when the io_context runs.
HttpServer::HttpServer(asio::io_context& io, const tcp::endpoint& at, Handler handler, HttpLimits limits)
    : io_(io), acceptor_(io), handler_(std::move(handler)), limits_(limits) {
    acceptor_.open(at.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    accept();
}

HttpServer::~HttpServer() = default;

// With port 0 in the requested endpoint, this tells which port the system chose.
tcp::endpoint HttpServer::boundAt() const { return acceptor_.local_endpoint(); }

void HttpServer::accept() {
    acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
        if (stopping_) return;
        if (!ec) {
            auto session = std::make_shared<Session>(*this, std::move(socket));
            {
                const std::lock_guard lock(sessionsMutex_);
                sessions_.insert(session);
            }
            session->start();
        }
        // Accepts again even after an error, so one failed connection does not stop the server.
        accept();
    });
}

void HttpServer::shutdown() {
    // The exchange lets only the first call through.
    if (stopping_.exchange(true)) return;
    asio::post(acceptor_.get_executor(), [this] {
        beast::error_code ec;
        // Closing completes the pending accept with an error; its handler sees `stopping_` and
        // does not accept again.
        acceptor_.close(ec);
    });
    std::set<std::shared_ptr<Session>> open;
    {
        const std::lock_guard lock(sessionsMutex_);
        // Copied so that the mutex is not held while the sessions are told; the copies keep them
        // alive meanwhile.
        open = sessions_;
    }
    for (const auto& s : open) s->closeWhenIdle();
}

} // namespace scores
