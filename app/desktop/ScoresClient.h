#pragma once
// The client of the scores service, the desktop's and the page's. It holds one unused ticket per
// mode, so a game starts at once on a ticket's seed, and sends each finished game's record,
// keeping it in the store until the service has answered for it. Its requests travel by the
// build's transport; their results come back on the main thread, where all of its state lives.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/HttpClient.h"
#include "app/desktop/ScoresTransport.h"
#include "app/desktop/ScoresKeys.h"
#include "app/desktop/ScoresStore.h"
#include "game/model/Game.h"

namespace app::desktop {

/// The service's address: `option` when given, else TALLOWBRINE_SCORES; empty: none. An address
/// that is not http(s) is refused with a log line (empty).
std::string scoresServiceUrl(const std::string& option);
/// True for an http:// or https:// address with a host.
bool isScoresUrl(const std::string& url);

class ScoresClient {
public:
    /// `baseUrl` like "http://127.0.0.1:8080"; starts at once: tickets for every mode, and the
    /// games a previous run could not send.
    explicit ScoresClient(std::string baseUrl, HttpTimeouts timeouts = {});
    /// The same over the given transport.
    ScoresClient(std::string baseUrl, std::unique_ptr<ScoresTransport> transport);
    ~ScoresClient();
    ScoresClient(const ScoresClient&) = delete;
    ScoresClient& operator=(const ScoresClient&) = delete;

    /// The seed of the mode's held ticket, which is then used up (and another asked for); none
    /// when none is on hand (or it is too old to start on), and the game is not ranked.
    std::optional<uint32_t> takeTicket(int mode);
    /// A game's record is finished: queued in the store and sent when it was played on a ticket.
    void recordFinished(const std::string& recordText);
    /// Asks for today's game; `ready(seed)` runs on the main thread once the service answered.
    /// Once today's ranked try is played, a game on today's seed (when this device was given it)
    /// starts unranked: nothing of it is sent.
    void requestDailyGame(std::function<void(uint32_t)> ready);

    /// Runs the results handed over since the last call (main thread; each frame does it too).
    void pump();
    /// True when nothing is queued, in flight or waiting to be handed over.
    bool idle() const;
    /// Sends the games still waiting in the store.
    void sendPending();
    /// The network is back (the page's `online`): what waits is sent, missing tickets asked for.
    void reconnect();
    /// Pumps until idle or until `timeout` of wall-clock time has passed; false when it ran out
    /// (at once where the transport cannot be waited for and something is outstanding).
    bool waitUntilIdle(std::chrono::milliseconds timeout);

    /// One line of a board: the service's rank (ties share one), name, score and hints used.
    struct BoardEntry {
        int rank = 0;
        std::string name;
        int score = 0;
        int hints = 0;
        std::string player;
    };
    struct Board {
        std::vector<BoardEntry> top;
        /// This device's player on the board, and the entries just above and below it.
        std::optional<BoardEntry> own;
        std::vector<BoardEntry> around;
        /// How many players the board holds.
        int64_t entries = 0;
    };
    /// Asks for a board ("all", "week" or "day"); `onBoards` runs when an answer (or a failure) came.
    void fetchBoard(int mode, const std::string& period);
    /// The last board fetched; null before any answer.
    const Board* board(int mode, const std::string& period) const;
    /// True when the last fetch of that board failed (the panel says it is offline).
    bool boardFailed(int mode, const std::string& period) const;
    std::function<void()> onBoards;
    /// True when this run's last game of the mode started without a ticket (it is not ranked).
    bool lastGameUnranked(int mode) const { return model::isValidMode(mode) && lastUnranked_[mode]; }
    /// This device's player id on the service; empty before the first ticket.
    std::string player() const;
    /// The name the boards show for this device's player: one still waiting to be sent, else the
    /// service's; empty before the service gave one.
    std::string displayName() const;
    /// Asks the service to show this device's player as `name`. It waits in the store until the
    /// service answered (sent at the next start or when online again, as games are); once taken,
    /// the boards fetched so far are fetched again and `onBoards` runs.
    void rename(const std::string& name);
    /// Why the service refused the last name asked for; empty when it did not.
    const std::string& nameRefusal() const { return nameRefusal_; }

    /// The last score and rank the service gave a game of ours (0 and 0: none yet).
    struct Scored {
        std::string gameId;
        int score = 0;
        int rank = 0;
    };
    const Scored& lastScored() const { return lastScored_; }

private:
    struct Ticket {
        std::string id;
        uint32_t seed = 0;
        int mode = 0;
        bool daily = false;
    };
    void enqueue(HttpRequest request, std::function<void(const HttpResponse&)> done);
    std::string url(const std::string& path) const;

    void fetchTicket(int mode);
    void onTicket(int mode, const HttpResponse& response);
    void send(const std::string& gameId, const std::string& record);
    void onSent(const std::string& gameId, const HttpResponse& response);
    void dropPending(const std::string& gameId);
    bool hasCredentials() const { return !secret_.empty(); }

    void onBoard(const std::string& key, const HttpResponse& response);
    void sendName();
    void onRenamed(const std::string& name, const HttpResponse& response);

    std::map<std::string, Board> boards_;
    std::set<std::string> failedBoards_;
    std::set<std::string> fetchingBoards_;
    // Each board asked for, by key: its mode and period, to ask again after a rename.
    std::map<std::string, std::pair<int, std::string>> askedBoards_;
    bool renaming_ = false;
    std::string nameRefusal_;
    std::string baseUrl_;
    std::string secret_;
    HeldTickets tickets_{};
    std::array<bool, 4> fetching_{};
    // Tickets handed to games whose records have not come back yet.
    std::vector<Ticket> playing_;
    std::vector<std::string> sending_;
    std::array<bool, 4> lastUnranked_{};
    Scored lastScored_;
    // Main thread: requests queued or in flight, results not yet handed over.
    int outstanding_ = 0;
    // Last: destroyed first, so no result comes back to a client half gone.
    std::unique_ptr<ScoresTransport> transport_;
};

}  // namespace app::desktop
