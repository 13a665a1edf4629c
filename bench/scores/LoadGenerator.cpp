/*
 * Drives a timed HTTP load from one thread per client and merges what the threads measured.
 * runLoad fixes a common end time, and each thread loops in readBoards or submitGames until it
 * passes, sending through a Client of its own and writing to a Tally of its own. The threads share
 * just the read-only options, so nothing is locked; the tallies are read after every thread has
 * joined.
 */
#include "LoadGenerator.h"

#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace scores::bench {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// One client: a keep-alive connection that moves to the next process when its own fails.
class Client {
public:
    // The modulo spreads clients over the targets: with two, clients 0, 2, 4 start on the first
    // and 1, 3, 5 on the second. The target list must not be empty.
    Client(const LoadOptions& o, int index) : options_(o), target_(index % static_cast<int>(o.targets.size())) {}

    // Returns any HTTP answer, error statuses included; nullopt means that no answer was read. It
    // doesn't resend: the caller decides whether to repeat the request, which then goes to the
    // next target.
    std::optional<http::response<http::string_body>> send(http::verb verb, const std::string& target,
                                                          const std::string& body, const std::string& secret) {
        try {
            if (!socket_) connect();
            http::request<http::string_body> req{verb, target, 11};
            req.set(http::field::host, "127.0.0.1");
            if (!body.empty()) req.set(http::field::content_type, "application/json");
            if (!secret.empty()) req.set(http::field::authorization, "Bearer " + secret);
            req.body() = body;
            req.prepare_payload();
            http::write(*socket_, req);
            http::response<http::string_body> res;
            http::read(*socket_, buffer_, res);
            // The server is closing this connection, so the next send opens a new one to the same
            // target.
            if (!res.keep_alive()) socket_.reset();
            return res;
        } catch (const std::exception&) {
            socket_.reset();
            target_ = (target_ + 1) % static_cast<int>(options_.targets.size());
            return std::nullopt;
        }
    }

private:
    void connect() {
        const auto& [host, port] = options_.targets[target_];
        socket_.emplace(io_);
        socket_->connect(tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port)));
        // Bytes left over from the previous connection would otherwise be parsed as the start of
        // the next response.
        buffer_.clear();
    }

    const LoadOptions& options_;
    int target_;
    // Declared before the socket, so it is destroyed after the socket that uses it.
    asio::io_context io_;
    std::optional<tcp::socket> socket_;
    boost::beast::flat_buffer buffer_;
};

const char* kModes[] = {"endless", "moves", "timed"};

struct Tally {
    std::vector<double> ms;
    long ok = 0, failed = 0;
    std::vector<std::pair<std::string, int>> acknowledged;
};

void readBoards(const LoadOptions& o, int index, Clock::time_point end, Tally& t) {
    Client client(o, index);
    // A fixed seed per client repeats the same sequence of requests from run to run.
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1);
    while (Clock::now() < end) {
        std::string target = std::string("/v1/boards/") + kModes[random() % 3] + "?period=all";
        if (o.kind == LoadKind::Around) {
            char id[17];
            // Sixteen hex digits, the form in which fillStore writes player ids 1 to players: 255
            // becomes 00000000000000ff.
            std::snprintf(id, sizeof id, "%016lx", 1 + static_cast<long>(random() % static_cast<unsigned>(o.players)));
            target += std::string("&player=") + id;
        }
        const auto start = Clock::now();
        const auto res = client.send(http::verb::get, target, "", "");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (res && res->result_int() == 200) {
            ++t.ok;
            // Times of 200 answers alone enter the percentiles; failures are just counted.
            t.ms.push_back(ms);
        } else ++t.failed;
    }
}

// Ticket, play on its seed, submit; a submission without an answer is sent again (to another
// process if this one is gone) until one comes: the same body is the same answer.
void submitGames(const LoadOptions& o, int index, Clock::time_point end, Tally& t) {
    Client client(o, index);
    std::string secret;
    // Incremented before each game, so client 0 plays with 1, 2, 3 and client 1 with 1001, 1002,
    // 1003.
    uint32_t policy = static_cast<uint32_t>(index) * 1000u;
    while (Clock::now() < end) {
        // The time kept for a game runs from the ticket request to the accepted score, so it
        // includes playing, resends and their pauses.
        const auto start = Clock::now();
        const auto ticket = client.send(http::verb::post, "/v1/games", R"({"mode":"moves"})", secret);
        if (!ticket || (ticket->result_int() != 201)) {
            ++t.failed;
            continue;
        }
        rapidjson::Document doc;
        doc.Parse(ticket->body().c_str());
        // The first ticket is requested without a secret; the one it returns goes with all this
        // client's later requests.
        if (secret.empty()) secret = doc["secret"].GetString();
        const std::string id = doc["id"].GetString();
        const std::string record = model::writeRecord(model::playGame(model::kModeMoves, doc["seed"].GetUint(), ++policy));
        for (int attempt = 0; attempt < 20; ++attempt) {
            const auto res = client.send(http::verb::post, "/v1/games/" + id, record, secret);
            if (!res) {
                // Counts attempts, not games: two lost answers and then a 200 add two failures and
                // one ok.
                ++t.failed;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (res->result_int() == 200) {
                rapidjson::Document answer;
                answer.Parse(res->body().c_str());
                t.acknowledged.emplace_back(id, answer["score"].GetInt());
                ++t.ok;
                t.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            } else ++t.failed;
            // Any answer ends the attempts, an error status too; just a missing answer is worth
            // repeating.
            break;
        }
    }
}

// Reorders v in place. For 200 values and p 0.99 it picks index 198 of the sorted order; the min
// keeps p = 1 inside the vector.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

} // namespace

LoadResult runLoad(const LoadOptions& o) {
    // Sized before the threads start, since each holds a reference to its element and a
    // reallocation would invalidate it.
    std::vector<Tally> tallies(static_cast<size_t>(o.clients));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    for (int i = 0; i < o.clients; ++i)
        threads.emplace_back([&, i] {
            if (o.kind == LoadKind::Submit) submitGames(o, i, end, tallies[i]);
            else readBoards(o, i, end, tallies[i]);
        });
    for (auto& t : threads) t.join();
    LoadResult r;
    // Taken after the joins: requests begun before the end still finish, so this can exceed the
    // requested seconds.
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& t : tallies) {
        r.ok += t.ok;
        r.failed += t.failed;
        all.insert(all.end(), t.ms.begin(), t.ms.end());
        r.acknowledged.insert(r.acknowledged.end(), t.acknowledged.begin(), t.acknowledged.end());
    }
    r.p50Ms = percentile(all, 0.50);
    r.p99Ms = percentile(all, 0.99);
    return r;
}

} // namespace scores::bench
