// Tickets and submissions through the API, on both stores.
#include "support/ApiFixture.h"

#include "server/Secrets.h"

namespace scores::testing {
namespace {

using SubmissionTest = ApiFixture;

// Follows one game from ticket to score. The first request carries no secret, so the reply has to
// introduce a new player, and the later calls reuse that secret, id and seed. The seed matters
// because a record with any other seed is refused with 422.
TEST_P(SubmissionTest, ANewPlayerGetsATicketAndASecretAndTheScoreIsTheReplays) {
    const Reply created = call("POST", "/v1/games", R"({"mode":"moves"})");
    ASSERT_EQ(created.status, 201) << created.raw.body;
    for (const char* field : {"id", "seed", "expires", "player", "secret", "name"})
        EXPECT_TRUE(created.json.HasMember(field)) << field;
    // The fixture's clock starts at 2027-01-01T00:00:00Z and has not moved, so this ticket runs
    // for exactly one day.
    EXPECT_EQ(std::string(created.json["expires"].GetString()), "2027-01-02T00:00:00Z");
    // rfind with position 0 can only match at the very start, which makes this a prefix test; the
    // rest of the name is left open.
    EXPECT_EQ(std::string(created.json["name"].GetString()).rfind("Player ", 0), 0u);
    const std::string secret = created.json["secret"].GetString();
    const std::string id = created.json["id"].GetString();
    const uint32_t seed = created.json["seed"].GetUint();

    // A known player's ticket carries no new secret.
    const Reply again = call("POST", "/v1/games", R"({"mode":"endless"})", secret);
    ASSERT_EQ(again.status, 201);
    EXPECT_FALSE(again.json.HasMember("secret"));

    // Kept in a variable because the resend below has to be byte for byte the same body.
    const std::string record = scriptedRecord("moves", seed, 340, 1);
    const Reply scored = call("POST", "/v1/games/" + id, record, secret);
    ASSERT_EQ(scored.status, 200) << scored.raw.body;
    EXPECT_EQ(scored.json["score"].GetInt(), 340);
    // Each case gets an empty store, so the only scored game must be first.
    EXPECT_EQ(scored.json["rank"].GetInt(), 1);

    // Idempotent: the same body is the same answer; another body for it is a conflict.
    const Reply resent = call("POST", "/v1/games/" + id, record, secret);
    EXPECT_EQ(resent.status, 200);
    // The raw text is compared, not single fields, so a change in score, rank or even field order
    // between the two answers fails here.
    EXPECT_EQ(resent.raw.body, scored.raw.body);
    // Same game and seed, but the score is 350 instead of 340 and the hints fall back to 0, so
    // this body differs from the one already taken.
    const Reply other = call("POST", "/v1/games/" + id, scriptedRecord("moves", seed, 350), secret);
    EXPECT_EQ(other.status, 409) << other.raw.body;
}

// Sends a table of bad requests and checks the status and the reason of each. Most rows change one
// thing in an otherwise good submission for the same ticket, so the refusal can be traced to that
// one change.
TEST_P(SubmissionTest, EveryRefusalNamesItsReason) {
    // Asking without a secret creates a new player each time, so these two tickets belong to
    // different players and the 403 row can pair one's game with the other's secret.
    const Ticket mine = ticket("moves");
    const Ticket theirs = ticket("moves");
    const std::string good = scriptedRecord("moves", mine.seed, 100);
    // An empty secret means no Authorization header is sent at all, which is how the 401 for a
    // missing secret differs from the 401 for an unknown one. In the "broken" row the verifier
    // passes its text on, and the API must repeat it after "does not replay: ".
    struct Case {
        const char* what;
        std::string target, body, secret, contentType;
        int status;
        const char* error;
    } cases[] = {
        {"no secret", "/v1/games/" + mine.id, good, "", "application/json", 401, "no bearer secret"},
        {"a wrong secret", "/v1/games/" + mine.id, good, "f00d", "application/json", 401, "unknown secret"},
        {"another player's game", "/v1/games/" + mine.id, good, theirs.secret, "application/json", 403, "another player"},
        {"no such game", "/v1/games/0123", good, mine.secret, "application/json", 404, "no such game"},
        {"a text body", "/v1/games/" + mine.id, good, mine.secret, "text/plain", 415, "application/json"},
        {"not JSON", "/v1/games/" + mine.id, "{\"mode\":", mine.secret, "application/json", 400, "not JSON"},
        {"JSON and more", "/v1/games/" + mine.id, good + "x", mine.secret, "application/json", 400, "not JSON"},
        {"not an object", "/v1/games/" + mine.id, "[1]", mine.secret, "application/json", 400, "not a JSON object"},
        {"another mode", "/v1/games/" + mine.id, scriptedRecord("endless", mine.seed, 100), mine.secret,
         "application/json", 422, "mode is not its ticket's"},
        {"another seed", "/v1/games/" + mine.id, scriptedRecord("moves", mine.seed + 1, 100), mine.secret,
         "application/json", 422, "seed is not its ticket's"},
        {"a record that does not replay", "/v1/games/" + mine.id,
         R"({"mode":"moves","seed":)" + std::to_string(mine.seed) + R"(,"broken":"event 3 (place): no fit"})",
         mine.secret, "application/json", 422, "does not replay: event 3 (place): no fit"},
        {"a ticket without a mode", "/v1/games", R"({"daily":true})", "", "application/json", 400, "mode must be"},
        {"a ticket of an unknown mode", "/v1/games", R"({"mode":"zen"})", "", "application/json", 400, "mode must be"},
        {"a daily endless game", "/v1/games", R"({"mode":"endless","daily":true})", "", "application/json", 400,
         "only the moves mode"},
        {"a ticket for a wrong secret", "/v1/games", R"({"mode":"moves"})", "beef", "application/json", 401,
         "unknown secret"},
        {"a ticket as form data", "/v1/games", "mode=moves", "", "application/x-www-form-urlencoded", 415,
         "application/json"},
    };
    for (const auto& c : cases) {
        const Reply r = call("POST", c.target, c.body, c.secret, c.contentType);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.body;
        // Looks for part of the message, so the table holds only the telling words. A reply
        // without an "error" member yields an empty string, in which no expected text is found, so
        // the row fails.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.raw.body;
    }
    // None of them scored the game.
    EXPECT_EQ(call("POST", "/v1/games/" + mine.id, good, mine.secret).status, 200);
}

// Checks both sides of the time limit for a timed game: too early is 425 with the seconds left to
// wait, and the same record is taken once they have passed.
TEST_P(SubmissionTest, ATimedGameComesNoSoonerThanItsClockAllows) {
    const Ticket t = ticket("timed");
    const std::string record = scriptedRecord("timed", t.seed, 90);
    clock.advanceMs(100'000);
    const Reply early = call("POST", "/v1/games/" + t.id, record, t.secret);
    EXPECT_EQ(early.status, 425) << early.raw.body;
    // A timed game needs 150 s from its ticket; 100 s have gone by, so 150 - 100 = 50 remain.
    EXPECT_EQ(early.header("Retry-After"), "50");
    // Brings the total to exactly 150 s, so the limit itself already counts as late enough.
    clock.advanceMs(50'000);
    EXPECT_EQ(call("POST", "/v1/games/" + t.id, record, t.secret).status, 200);
}

TEST_P(SubmissionTest, AFinishedGameIsTakenLongAfterItsTicketExpired) {
    const Ticket t = ticket("endless");
    // Time moves between ticket and submission only, so a record that arrives ten days late must
    // still score.
    clock.advanceMs(10 * kMsPerDay);
    EXPECT_EQ(call("POST", "/v1/games/" + t.id, scriptedRecord("endless", t.seed, 30), t.secret).status, 200);
}

// Covers the life of a daily ticket: the shared seed, the repeat before play, the refusal after it
// and the new game next day.
TEST_P(SubmissionTest, TodaysMovesGameHasOneSeedForEveryoneAndOneRankedGameAPlayer) {
    // Neither call sends a secret, so two separate players ask for the same day's game.
    const Reply a = call("POST", "/v1/games", R"({"mode":"moves","daily":true})");
    const Reply b = call("POST", "/v1/games", R"({"mode":"moves","daily":true})");
    ASSERT_EQ(a.status, 201);
    ASSERT_EQ(b.status, 201);
    EXPECT_EQ(a.json["seed"].GetUint(), b.json["seed"].GetUint());
    EXPECT_TRUE(a.json["daily"].GetBool());
    EXPECT_EQ(std::string(a.json["expires"].GetString()), "2027-01-02T00:00:00Z");
    const std::string secret = a.json["secret"].GetString();
    const std::string id = a.json["id"].GetString();

    // Asking again gives the same ticket until it is played, then a refusal.
    const Reply same = call("POST", "/v1/games", R"({"mode":"moves","daily":true})", secret);
    // 200 instead of 201 marks a ticket that already existed, and the id confirms it is the same
    // one.
    EXPECT_EQ(same.status, 200);
    EXPECT_EQ(std::string(same.json["id"].GetString()), id);
    EXPECT_EQ(call("POST", "/v1/games/" + id, scriptedRecord("moves", a.json["seed"].GetUint(), 70), secret).status, 200);
    const Reply played = call("POST", "/v1/games", R"({"mode":"moves","daily":true})", secret);
    EXPECT_EQ(played.status, 409) << played.raw.body;

    // Tomorrow is another game.
    clock.advanceMs(kMsPerDay);
    const Reply tomorrow = call("POST", "/v1/games", R"({"mode":"moves","daily":true})", secret);
    EXPECT_EQ(tomorrow.status, 201);
    EXPECT_NE(std::string(tomorrow.json["id"].GetString()), id);
}

// Goes past the API to the store: looking up the plain secret finds no player, while its SHA-256
// in hex does.
TEST_P(SubmissionTest, TheSecretIsStoredHashed) {
    const Ticket t = ticket("moves");
    EXPECT_FALSE(store->playerForSecret(t.secret));
    EXPECT_TRUE(store->playerForSecret(sha256Hex(t.secret)));
}

// Runs each test above once per store kind. The value reaches freshStore() through GetParam(), and
// storeName() turns it into the case's name, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, SubmissionTest, ::testing::Values("sqlite", "postgresql"), storeName);

} // namespace
} // namespace scores::testing
