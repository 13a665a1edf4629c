// Display names, rate limits and the page's origins.
#include "support/ApiFixture.h"

namespace scores::testing {
namespace {

using PlayerTest = ApiFixture;

// Sets names, uses up rate limits and sends page origins through the fixture's API, on both
// stores. nameBody puts the name between the quotes without escaping it, so a test can pass JSON
// escapes or raw bytes and decide exactly what the parser sees. The limits are tested on a fixture
// with small buckets and a clock that moves only when the test advances it, which makes the counts
// and waits exact.
std::string nameBody(const std::string& name) { return "{\"name\":\"" + name + "\"}"; }

TEST_P(PlayerTest, ANameIsNormalisedTrimmedAndShownOnTheBoards) {
    const Ticket t = play("moves", 10);
    // "Zoe" with a combining diaeresis becomes the one precomposed character.
    const Reply r = call("PUT", "/v1/players/" + t.player, nameBody("  Zoe\xCC\x88 the 2nd "), t.secret);
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(std::string(r.json["name"].GetString()), "Zo\xC3\xAB the 2nd");
    // The game was scored before the name was set, so the board has to show the player's current
    // name.
    EXPECT_EQ(std::string(get("/v1/boards/moves").json["top"][0]["name"].GetString()), "Zo\xC3\xAB the 2nd");
}

TEST_P(PlayerTest, NamesTheGameCannotShowAreRefused) {
    const Ticket t = ticket("moves");
    const Ticket other = ticket("moves");
    // The doubled backslashes send JSON escapes, which the parser decodes before the name rules
    // apply; the \x bytes go out as raw UTF-8. The private-use literal is split because a
    // following c would be read as part of the hex escape. Three spaces count as empty, so
    // trimming comes before that check.
    struct Case {
        const char* what;
        std::string name;
        const char* error;
    } cases[] = {
        {"empty", "   ", "empty"},
        {"17 characters", "abcdefghijklmnopq", "longer than 16"},
        {"a control character", "ab\\u0007c", "control"},
        {"a format character", "ab\\u200Bc", "format"},
        {"a private-use character", "ab\xEE\x80\x80" "c", "private-use"},
        {"an unassigned character", "ab\\uFFFEc", "unassigned"},
        {"a character the fonts lack", "ab\xE6\xBC\xA2", "cannot draw"},
        {"a lone surrogate", "ab\\uD800c", "not JSON"},
        {"ill-formed UTF-8", "ab\xC3(", "not JSON"},
    };
    for (const auto& c : cases) {
        const Reply r = call("PUT", "/v1/players/" + t.player, nameBody(c.name), t.secret);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.raw.body;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.raw.body;
    }
    // 16 characters, one of them two bytes, is fine; another player's name is not ours to set.
    EXPECT_EQ(call("PUT", "/v1/players/" + t.player, nameBody("abcdefghijklmno\xC3\xA9"), t.secret).status, 200);
    // A valid secret for the wrong player gives 403, while no secret at all gives 401.
    EXPECT_EQ(call("PUT", "/v1/players/" + other.player, nameBody("Mallory"), t.secret).status, 403);
    EXPECT_EQ(call("PUT", "/v1/players/" + t.player, nameBody("Mallory")).status, 401);
    EXPECT_EQ(call("PUT", "/v1/players/" + t.player, "{\"name\":7}", t.secret).status, 400);
}

TEST_P(PlayerTest, TheNameRulesComeFromTheFontsCharacterMaps) {
    for (char32_t c : {U'a', U'Z', U'0', U' ', U'\u00e9'}) EXPECT_TRUE(names->drawable(c)) << uint32_t(c);
    for (char32_t c : {U'\u6f22', U'\U0001F600'}) EXPECT_FALSE(names->drawable(c)) << uint32_t(c);
}

class LimitedTest : public ApiFixture {
protected:
    // Keeps the fixture's settings and changes only the two rates. A burst is a quarter of the
    // rate per minute: 40 / 4 = 10 and 8 / 4 = 2.
    ApiConfig config() const override {
        ApiConfig c = ApiFixture::config();
        c.perAddressPerMinute = 40;  // bursts of 10
        c.perPlayerPerMinute = 8;    // bursts of 2
        return c;
    }
};

TEST_P(LimitedTest, TooManyRequestsWaitTheirTurn) {
    const Ticket t = ticket("moves");
    // An address's bucket counts every request from it: the ticket took one of its ten.
    int refused = 0;
    // Nine of the twelve use up the address's bucket and three are refused. The clock stands
    // still, so nothing is refilled during the loop.
    for (int i = 0; i < 12; ++i) refused += get("/v1/boards/moves").status == 429;
    EXPECT_EQ(refused, 3);
    const Reply limited = get("/v1/boards/moves");
    EXPECT_EQ(limited.status, 429);
    // At 40 a minute a place comes free every 1.5 s, and the header rounds that up to whole
    // seconds.
    EXPECT_EQ(limited.header("Retry-After"), "2");
    EXPECT_EQ(call("GET", "/v1/boards/moves", "", "", "", "10.9.9.9").status, 200);

    // A player's bucket holds two, whatever the address.
    const std::string body = R"({"mode":"moves"})";
    // Each of these calls comes from a fresh address, so only the player's bucket can refuse one.
    EXPECT_EQ(call("POST", "/v1/games", body, t.secret, "application/json", "10.0.0.2").status, 201);
    EXPECT_EQ(call("POST", "/v1/games", body, t.secret, "application/json", "10.0.0.3").status, 201);
    const Reply tooMany = call("POST", "/v1/games", body, t.secret, "application/json", "10.0.0.4");
    EXPECT_EQ(tooMany.status, 429) << tooMany.raw.body;
    EXPECT_EQ(tooMany.header("Retry-After"), "8");
    // 60 s / 8 = 7.5 s, exactly one place refilled; the header's 8 is the same wait rounded up.
    clock.advanceMs(7'500);
    EXPECT_EQ(call("POST", "/v1/games", body, t.secret, "application/json", "10.0.0.5").status, 201);
}

TEST_P(PlayerTest, OnlyTheConfiguredOriginsMayCallFromAPage) {
    ApiRequest pre{"OPTIONS", "/v1/games", "", "", "https://play.example", "127.0.0.1", ""};
    const ApiResponse ok = api->handle(pre);
    EXPECT_EQ(ok.status, 204);
    // Compares header names with their exact case and lets the first match decide.
    const auto has = [](const ApiResponse& r, const std::string& name, const std::string& value) {
        for (const auto& [n, v] : r.headers)
            if (n == name) return v == value;
        return false;
    };
    EXPECT_TRUE(has(ok, "Access-Control-Allow-Origin", "https://play.example"));
    EXPECT_TRUE(has(ok, "Access-Control-Allow-Headers", "Authorization, Content-Type"));

    pre.origin = "https://evil.example";
    EXPECT_EQ(api->handle(pre).status, 403);
    // A plain read from a foreign origin is still answered. Without the allow header, the browser
    // keeps the answer from the page.
    ApiRequest read{"GET", "/v1/boards/moves", "", "", "https://evil.example", "127.0.0.1", ""};
    const ApiResponse served = api->handle(read);
    EXPECT_EQ(served.status, 200);
    for (const auto& [n, v] : served.headers) EXPECT_NE(n, "Access-Control-Allow-Origin");
    read.origin = "https://play.example";
    EXPECT_TRUE(has(api->handle(read), "Access-Control-Allow-Origin", "https://play.example"));
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerTest, ::testing::Values("sqlite", "postgresql"), storeName);
// A fixture class of its own needs its own instantiation, or its tests would not run.
INSTANTIATE_TEST_SUITE_P(Stores, LimitedTest, ::testing::Values("sqlite", "postgresql"), storeName);

} // namespace
} // namespace scores::testing
