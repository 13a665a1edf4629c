// The service against the game itself: records the plain player makes are taken with their own
// scores, and the same records changed by one event, one dealt piece or one point are refused.
#include "support/ApiFixture.h"

#include "server/ReplayVerifier.h"

#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"

#include <functional>

namespace scores::testing {
namespace {

constexpr int kModes[] = {model::kModeEndless, model::kModeMoves, model::kModeTimed};
constexpr uint32_t kPolicies[] = {1, 7, 19, 33, 58, 91, 140, 202};

class ReplayTest : public ApiFixture {
protected:
    const RecordVerifier& recordVerifier() const override { return replay; }

    // A ticket for a game of the mode on a seed of the test's (so every run plays the same games),
    // and that game played.
    std::pair<Ticket, model::Record> played(int mode, uint32_t policy) {
        Ticket t = ticket(modeName(mode));
        GameRow g;
        g.id = "fixed" + std::to_string(++games);
        g.playerId = t.player;
        g.mode = mode;
        g.seed = 7919 * policy + static_cast<uint32_t>(mode);
        g.createdMs = clock.nowMs();
        g.expiresMs = g.createdMs + 3'600'000;
        store->createGame(g);
        t.id = g.id;
        t.seed = g.seed;
        model::Record record = model::playGame(mode, t.seed, policy);
        if (mode == model::kModeTimed) clock.advanceMs(150'000);
        return {t, record};
    }

    Reply submit(const Ticket& t, const model::Record& record) {
        return call("POST", "/v1/games/" + t.id, model::writeRecord(record), t.secret);
    }

    ReplayVerifier replay;
    int games = 0;
};

TEST_P(ReplayTest, ThePlayersRecordsAreTakenWithTheirOwnScores) {
    for (int mode : kModes)
        for (uint32_t policy : kPolicies) {
            auto [t, record] = played(mode, policy);
            ASSERT_TRUE(record.end);
            const Reply r = submit(t, record);
            ASSERT_EQ(r.status, 200) << modeName(mode) << " policy " << policy << ": " << r.raw.body;
            EXPECT_EQ(r.json["score"].GetInt(), record.end->score);
        }
}

TEST_P(ReplayTest, ARecordChangedByOneEventOneDealOrOnePointIsRefused) {
    using Change = std::function<bool(model::Record&)>;
    // Each returns false when the record has nothing to change that way.
    const std::pair<const char*, Change> changes[] = {
        {"one point more", [](model::Record& r) { return ++r.end->score, true; }},
        {"one point less", [](model::Record& r) { return --r.end->score, true; }},
        // The last placement: an early one may be undone later (a grenade, a clear along
        // another line, taps that turn its cell round), and a record that plays out the same is
        // the same game.
        {"the last placement from the other slot", [](model::Record& r) {
             for (auto e = r.events.rbegin(); e != r.events.rend(); ++e)
                 if (e->kind == model::EventKind::Place) return e->slot = 1 - e->slot, true;
             return false;
         }},
        {"the last placement on the next cell", [](model::Record& r) {
             for (auto e = r.events.rbegin(); e != r.events.rend(); ++e)
                 if (e->kind == model::EventKind::Place) return e->cell = (e->cell + 1) % 9, true;
             return false;
         }},
        {"the last tap dropped", [](model::Record& r) {
             for (auto it = r.events.rbegin(); it != r.events.rend(); ++it)
                 if (it->kind == model::EventKind::Tap) return r.events.erase(std::next(it).base()), true;
             return false;
         }},
        {"a dealt piece of another colour", [](model::Record& r) {
             for (auto& e : r.events)
                 if (e.kind == model::EventKind::Deal && e.frame > 0)
                     for (int& color : e.piece.colors)
                         if (color >= 0 && color < 6) return ++color, true;
             return false;
         }},
    };
    for (int mode : kModes)
        for (uint32_t policy : {kPolicies[0], kPolicies[1], kPolicies[2]})
            for (const auto& [what, change] : changes) {
                auto [t, record] = played(mode, policy);
                if (!change(record)) continue;
                const Reply r = submit(t, record);
                EXPECT_EQ(r.status, 422) << modeName(mode) << " policy " << policy << ", " << what << ": " << r.raw.body;
                EXPECT_NE(r.error().find("does not replay"), std::string::npos) << what << ": " << r.raw.body;
            }
}

TEST_P(ReplayTest, AResumedEndlessSessionIsRefused) {
    const model::Record first = model::playGame(model::kModeEndless, 5, 1);
    ASSERT_TRUE(first.end);
    model::Game resumedFrom = model::Game::fresh(model::kModeEndless);
    resumedFrom.board = first.end->board;
    resumedFrom.pieces = first.end->pieces;
    resumedFrom.score = first.end->score;
    model::PlayerOptions options;
    options.start = &resumedFrom;
    Ticket t = ticket("endless");
    const model::Record resumed = model::playGame(model::kModeEndless, t.seed, 2, options);
    ASSERT_TRUE(resumed.start);
    const Reply r = submit(t, resumed);
    EXPECT_EQ(r.status, 422) << r.raw.body;
    EXPECT_NE(r.error().find("resumed"), std::string::npos) << r.raw.body;
}

INSTANTIATE_TEST_SUITE_P(Stores, ReplayTest, ::testing::Values("sqlite", "postgresql"), storeName);

} // namespace
} // namespace scores::testing
