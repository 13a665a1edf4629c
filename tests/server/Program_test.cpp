// The program as it is run: started on a free port, a whole game through it, its log, and a
// signal that stops it cleanly.
#include "support/ApiFixture.h"
#include "support/ServiceProcess.h"

#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"

#include <rapidjson/document.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace scores::testing {
namespace {

// Starts the service as a separate process, talks to it over HTTP and judges it by its replies,
// its exit status and its log. The main test follows one game from ticket to board on each store,
// then stops the program and searches the log. The others cover start options: a fast test clock,
// and arguments with which the program must refuse to run.
class ProgramTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramTest, AGamePlayedThroughTheProgramIsRankedAndItsSecretNeverLogged) {
    ServiceProcess service({"--db", freshLocation(GetParam())});
    ASSERT_TRUE(service.started()) << service.log();
    EXPECT_EQ(service.request("GET", "/healthz").status, 200);

    const HttpReply created = service.request("POST", "/v1/games", R"({"mode":"moves"})");
    ASSERT_EQ(created.status, 201) << created.body;
    rapidjson::Document ticket;
    ticket.Parse(created.body.c_str());
    const std::string secret = ticket["secret"].GetString();
    // Played on the seed the service handed out, so that the record belongs to this ticket's game.
    const model::Record record = model::playGame(model::kModeMoves, ticket["seed"].GetUint(), 3);
    const HttpReply scored =
        service.request("POST", std::string("/v1/games/") + ticket["id"].GetString(), model::writeRecord(record), secret);
    ASSERT_EQ(scored.status, 200) << scored.body;
    const HttpReply board = service.request("GET", "/v1/boards/moves?period=week");
    EXPECT_EQ(board.status, 200);
    EXPECT_NE(board.body.find("\"score\":" + std::to_string(record.end->score)), std::string::npos) << board.body;
    // Presents a recognisable false secret that the log check below can look for. The answer is
    // 401 although the game is already scored and the body is no record, so the secret is checked
    // first.
    EXPECT_EQ(service.request("POST", std::string("/v1/games/") + ticket["id"].GetString(), "{}", "wrong").status, 401);

    // Stops the program before the log is read, since the "stopped" line is written only on the
    // way out.
    EXPECT_EQ(service.stop(SIGTERM), 0);
    const std::string log = service.log();
    // These two finds also show that the log was captured; on an empty log the two checks for
    // absence would pass for nothing.
    EXPECT_NE(log.find("\"msg\":\"request\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"msg\":\"stopped\""), std::string::npos) << log;
    EXPECT_EQ(log.find(secret), std::string::npos) << "the secret is in the log";
    // A log message that used the word "wrong" for any other reason would fail this too.
    EXPECT_EQ(log.find("wrong"), std::string::npos) << "a presented secret is in the log";
}

INSTANTIATE_TEST_SUITE_P(Stores, ProgramTest, ::testing::Values("sqlite", "postgresql"), storeName);

TEST(ProgramOptionsTest, ATestClockLetsATimedGameInWithoutItsWallClockWait) {
    // 150 s of the service's time pass in 0.15 s of the wall clock's.
    ServiceProcess service({"--db", freshLocation("sqlite"), "--test-clock-rate", "1000"});
    ASSERT_TRUE(service.started()) << service.log();
    const HttpReply created = service.request("POST", "/v1/games", R"({"mode":"timed"})");
    ASSERT_EQ(created.status, 201) << created.body;
    rapidjson::Document ticket;
    ticket.Parse(created.body.c_str());
    const model::Record record = model::playGame(model::kModeTimed, ticket["seed"].GetUint(), 3);
    // 0.4 s at a rate of 1000 is 400 s of the service's time, well past the 150 s a timed game
    // takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const HttpReply scored = service.request("POST", std::string("/v1/games/") + ticket["id"].GetString(),
                                             model::writeRecord(record), ticket["secret"].GetString());
    EXPECT_EQ(scored.status, 200) << scored.body;
    EXPECT_NE(service.log().find("test clock: time runs fast"), std::string::npos) << service.log();
}

TEST(ProgramOptionsTest, BadStartsSayWhyAndExitNonZero) {
    // Exit status 1 stands for a database that cannot be opened or reached, 2 for options or fonts
    // the program cannot start with.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--db", "/nonexistent/folder/scores.sqlite"}, 1, "cannot open"},
        {{"--db", "postgresql://nobody@127.0.0.1:1/none"}, 1, "cannot connect"},
        {{"--fonts", "/nonexistent"}, 2, "no fonts"},
        {{"--threads", "0"}, 2, ""},
        {{"--test-clock-rate", "0"}, 2, ""},
    };
    for (const auto& c : cases) {
        ServiceProcess service(c.args);
        EXPECT_FALSE(service.started());
        // The program has ended by itself, so no stop signal is needed and the status is the one
        // it chose.
        EXPECT_EQ(service.stop(0), c.status);
        EXPECT_NE(service.log().find(c.says), std::string::npos) << service.log();
    }
}

} // namespace
} // namespace scores::testing
