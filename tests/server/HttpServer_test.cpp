// The HTTP layer: size limits, bad requests, keep-alive, and a graceful stop that lets a request
// in flight finish.
#include "server/HttpServer.h"
#include "server/Log.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace scores::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Runs a real HttpServer on a loopback port and talks to it over plain blocking sockets. Requests
// pass from a socket through the server, whose io_context runs on two threads, into handle, which
// echoes what it received so that the tests can check it. The client sockets have an io_context of
// their own that nobody runs, as blocking calls do not need it. Shutting the server down must let
// io.run() return, or the joins that follow would hang.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        HttpLimits limits;
        limits.maxBodyBytes = 1000;
        limits.maxHeaderBytes = 2000;
        // Port 0 lets the system pick a free port, so connect has to ask boundAt for the real one.
        server = std::make_unique<HttpServer>(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0),
                                              [this](const ApiRequest& r) { return handle(r); }, limits);
        // The threads start after the server exists, because io.run() returns at once when the
        // context has no work.
        for (int i = 0; i < 2; ++i) threads.emplace_back([this] { io.run(); });
    }
    void TearDown() override {
        // The stop test has already shut the server down when it gets here, so a second shutdown
        // must be harmless.
        server->shutdown();
        for (auto& t : threads) t.join();
    }

    ApiResponse handle(const ApiRequest& r) {
        if (r.target == "/slow") {
            // Set before the sleep, so a test that sees the flag knows the request is inside the
            // handler. It is atomic because another thread polls it.
            slowStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ApiResponse out;
        out.body = "{\"bytes\":" + std::to_string(r.body.size()) + ",\"remote\":\"" + r.remote + "\"}";
        return out;
    }

    tcp::socket connect() {
        tcp::socket s(client);
        s.connect(server->boundAt());
        return s;
    }

    http::response<http::string_body> send(tcp::socket& s, http::request<http::string_body> req) {
        req.set(http::field::host, "127.0.0.1");
        // Fills in Content-Length from the body.
        req.prepare_payload();
        http::write(s, req);
        // The buffer lives for one response only, which works because the next request is not sent
        // until this response has been read.
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(s, buffer, res);
        return res;
    }

    asio::io_context io;
    asio::io_context client;
    std::unique_ptr<HttpServer> server;
    std::vector<std::thread> threads;
    std::atomic<bool> slowStarted{false};
};

TEST_F(HttpServerTest, AConnectionCarriesSeveralRequests) {
    auto s = connect();
    for (int i = 0; i < 3; ++i) {
        http::request<http::string_body> req{http::verb::post, "/v1/x", 11};
        req.body() = std::string(100, 'a');
        const auto res = send(s, req);
        EXPECT_EQ(res.result_int(), 200);
        EXPECT_EQ(res.body(), "{\"bytes\":100,\"remote\":\"127.0.0.1\"}");
        EXPECT_TRUE(res.keep_alive());
    }
}

TEST_F(HttpServerTest, OversizedAndMalformedRequestsAreRefused) {
    struct Case {
        const char* what;
        std::string raw;
        int status;
    } cases[] = {
        {"a body over its limit", "POST /v1/x HTTP/1.1\r\nHost: a\r\nContent-Length: 1001\r\n\r\n" + std::string(1001, 'a'), 413},
        {"headers over their limit", "GET /v1/x HTTP/1.1\r\nHost: a\r\nX-Pad: " + std::string(3000, 'a') + "\r\n\r\n", 431},
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"a bad length", "POST /v1/x HTTP/1.1\r\nHost: a\r\nContent-Length: -4\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        auto s = connect();
        // Written as raw bytes, since prepare_payload would correct the very lengths under test.
        // The body is one byte over the limit of 1000.
        asio::write(s, asio::buffer(c.raw));
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        beast::error_code ec;
        http::read(s, buffer, res, ec);
        ASSERT_FALSE(ec) << c.what << ": " << ec.message();
        EXPECT_EQ(res.result_int(), c.status) << c.what;
        // After a request it could not read to its end, the server cannot tell where the next one
        // begins, so the connection must close.
        EXPECT_FALSE(res.keep_alive()) << c.what;
        EXPECT_NE(res.body().find("\"error\""), std::string::npos) << c.what;
    }
}

TEST_F(HttpServerTest, AStopFinishesTheRequestInFlightAndTakesNoMore) {
    auto busy = connect();
    auto idle = connect();
    auto answer = std::async(std::launch::async, [&] {
        return send(busy, http::request<http::string_body>{http::verb::get, "/slow", 11});
    });
    while (!slowStarted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the shutdown, for the late connection attempt below.
    const auto at = server->boundAt();
    server->shutdown();
    const auto res = answer.get();
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_FALSE(res.keep_alive());

    // The idle connection was closed, and no new one is taken.
    beast::flat_buffer buffer;
    http::response<http::string_body> none;
    beast::error_code ec;
    http::read(idle, buffer, none, ec);
    EXPECT_TRUE(ec);
    // Joining here proves that the server's work has run out. The list is then cleared, because
    // TearDown would otherwise join the same threads again, which throws.
    for (auto& t : threads) t.join();
    threads.clear();
    tcp::socket late(client);
    late.connect(at, ec);
    EXPECT_TRUE(ec);
}

} // namespace
} // namespace scores::testing
