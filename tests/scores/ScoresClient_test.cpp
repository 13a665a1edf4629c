// The desktop program against a real scores service on loopback: a game played by the driver is
// ranked by the service's own replay, and a game finished while the service is down arrives
// once, at a later start.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"
#include "support/ProgramChild.h"
#include "support/ServiceProcess.h"

namespace fs = std::filesystem;
using scores::testing::ServiceProcess;

namespace {

class ScoresClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tallowbrine-scores-client-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<std::string> serviceArgs() const { return {"--db", (root_ / "scores.sqlite").string()}; }

    static std::string url(const ServiceProcess& service) { return "http://127.0.0.1:" + std::to_string(service.port()); }

    /// Runs the program headless on the data folder with `script`, against `scoresUrl`.
    programchild::Outcome play(const std::string& scoresUrl, const std::string& script, const std::string& data = "data") {
        const fs::path scriptFile = root_ / "script.txt";
        std::ofstream(scriptFile) << script;
        programchild::Launch launch;
        launch.args = {"--headless", "--mute", "--no-ads", "--data-dir", (root_ / data).string(),
                       "--scores", scoresUrl, "--script", scriptFile.string()};
        launch.cwd = root_;
        return programchild::run(launch);
    }

    /// The store as the driver's `store` line wrote it.
    rapidjson::Document store() const {
        rapidjson::Document doc;
        const std::string text = programchild::slurp(root_ / "store.json");
        doc.Parse(text.c_str(), text.size());
        return doc;
    }

    std::string storeFile() const { return (root_ / "store.json").string(); }

    fs::path root_;
};

// A moves game: three pieces dropped on the board's middle row, then left through the leave popup.
// At 720x1280 the pieces wait at (290, 267.5) and (510, 267.5); a lifted piece rides 150 above the finger.
const char* const kMovesGame =
    "press moves\nwait 0.5\n"
    "drag 290 267.5 180 604.2 0.3\nwait 1.5\n"
    "drag 510 267.5 400 604.2 0.3\nwait 1.5\n"
    "drag 290 267.5 620 604.2 0.3\nwait 1.5\n"
    "key back\nwait 0.5\npress yes\nwait 1.5\n";

const char* const kStart = "set tutorial_completed true\nwait 1\n";

// The same moves game, started from the panel's "Today's game" once the service has answered.
const std::string kDailyGame = std::string("press leaderboard\nscores-sync\nwait 0.1\npress leaderboard_daily\n"
                                           "scores-sync\nwait 1\n") + (kMovesGame + std::strlen("press moves\nwait 0.5\n"));

/// The seeds of the games in a data folder's records, one per game played.
std::vector<uint32_t> recordSeeds(const fs::path& data) {
    std::vector<uint32_t> seeds;
    for (const auto& file : fs::directory_iterator(data / "records"))
        if (const auto record = model::readRecord(programchild::slurp(file.path()))) seeds.push_back(record->seed);
    return seeds;
}

/// How many records the service was sent.
int submissions(const std::string& log) {
    const std::regex line(R"("path":"/v1/games/[0-9a-f]+")");
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

std::string member(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

/// How often the service answered 200 to a record of game `id`.
int acceptedSubmissions(const std::string& log, const std::string& id) {
    const std::regex line("\"path\":\"/v1/games/" + id + "\",\"status\":200");
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

TEST_F(ScoresClientTest, AGamePlayedByTheDriverIsRankedByTheService) {
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    const std::string dumpFile = (root_ / "panel.json").string();
    const auto run = play(url(service), std::string(kStart) + "scores-sync\n" + kMovesGame + "scores-sync\nstore " +
                                            storeFile() + "\npress leaderboard\nscores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(run.code, 0) << run.err;

    std::smatch scored;
    ASSERT_TRUE(std::regex_search(run.err, scored, std::regex(R"(\[scores\] game ([0-9a-f]+) scored (\d+), rank (\d+))")))
        << run.err;
    const rapidjson::Document kept = store();
    ASSERT_TRUE(kept.IsObject());
    EXPECT_EQ(member(kept, "scores_secret"), "***");
    EXPECT_FALSE(kept.HasMember("scores_pending")) << "a game still waits to be sent";
    const std::string player = member(kept, "scores_player");
    ASSERT_FALSE(player.empty());

    // The service's board holds the game under this device's player, with the score it replayed.
    const auto board = service.request("GET", "/v1/boards/moves?period=all&player=" + player);
    ASSERT_EQ(board.status, 200) << board.body;
    rapidjson::Document doc;
    doc.Parse(board.body.c_str());
    const auto& entry = doc["player"]["entry"];
    ASSERT_TRUE(entry.IsObject()) << board.body;
    EXPECT_EQ(entry["score"].GetInt(), std::stoi(scored[2])) << board.body;
    EXPECT_EQ(entry["rank"].GetInt(), std::stoi(scored[3])) << board.body;
    EXPECT_EQ(acceptedSubmissions(service.log(), scored[1]), 1);

    // The panel shows the service's board: the player's name in the top rows and the rank.
    const std::string name = entry["name"].GetString();
    const std::string panel = programchild::slurp(dumpFile);
    const std::string ownLine = "\"" + std::string(scored[3]) + ". " + name + "  " + std::string(scored[2]) + "\"";
    EXPECT_NE(panel.find("\"name\":\"leaderboard_top_1\""), std::string::npos) << panel;
    EXPECT_NE(panel.find(ownLine), std::string::npos) << ownLine << " not in " << panel;
    EXPECT_NE(panel.find("\"Your rank: " + std::string(scored[3]) + "\""), std::string::npos) << panel;
    EXPECT_EQ(service.log().find(member(kept, "scores_secret")), std::string::npos);

    // A second player's better game moves ours down, in the panel too.
    const auto ticket = service.request("POST", "/v1/games", R"({"mode":"moves"})");
    ASSERT_EQ(ticket.status, 201) << ticket.body;
    rapidjson::Document other;
    other.Parse(ticket.body.c_str());
    const model::Record better = model::playGame(model::kModeMoves, other["seed"].GetUint(), 3);
    ASSERT_GT(better.end->score, std::stoi(scored[2]));
    ASSERT_EQ(service.request("POST", std::string("/v1/games/") + other["id"].GetString(), model::writeRecord(better),
                              other["secret"].GetString()).status, 200);
    const auto again = play(url(service), std::string(kStart) + "press leaderboard\nscores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(again.code, 0) << again.err;
    const std::string moved = programchild::slurp(dumpFile);
    const std::string otherTop = "\"1. " + std::string(other["name"].GetString()) + "  ";
    EXPECT_NE(moved.find(otherTop), std::string::npos) << otherTop << " not in " << moved;
    EXPECT_NE(moved.find("\"Your rank: 2\""), std::string::npos) << moved;
}

TEST_F(ScoresClientTest, AGameFinishedOfflineArrivesOnceAtALaterStart) {
    std::string firstUrl;
    {
        // The first start fetches the tickets on hand, and the service stops.
        ServiceProcess service(serviceArgs());
        ASSERT_TRUE(service.started()) << service.log();
        firstUrl = url(service);
        const auto run = play(firstUrl, std::string(kStart) + "scores-sync\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(service.stop(SIGTERM), 0);
    }
    // Offline: the game is played on a held ticket, cannot be sent, and waits in the store.
    const auto offline = play(firstUrl, std::string(kStart) + kMovesGame + "scores-sync\nstore " + storeFile() + "\n");
    ASSERT_EQ(offline.code, 0) << offline.err;
    EXPECT_NE(offline.err.find("is sent again at the next start"), std::string::npos) << offline.err;
    const rapidjson::Document waiting = store();
    const std::string pending = member(waiting, "scores_pending");
    std::smatch id;
    ASSERT_TRUE(std::regex_search(pending, id, std::regex(R"re("id":"([0-9a-f]+)")re"))) << pending;

    // Restarted offline, still nothing is lost; the panel says it is offline and shows the
    // device's own bests, on whichever mode is switched to.
    const std::string dumpFile = (root_ / "panel.json").string();
    const auto stillOffline = play(firstUrl, std::string(kStart) + "scores-sync\nstore " + storeFile() +
                                                 "\npress leaderboard\nscores-sync\npress leaderboard_mode_timed\n"
                                                 "scores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(stillOffline.code, 0) << stillOffline.err;
    EXPECT_EQ(member(store(), "scores_pending"), pending);
    const std::string panel = programchild::slurp(dumpFile);
    EXPECT_NE(panel.find("Offline: your scores on this device"), std::string::npos) << panel;
    EXPECT_NE(panel.find("\"name\":\"leaderboard_local_timed\""), std::string::npos) << panel;
    // Today's game needs the service: not offered, and the panel says why.
    EXPECT_NE(panel.find("\"name\":\"leaderboard_daily_offline\""), std::string::npos) << panel;
    EXPECT_EQ(panel.find("\"name\":\"leaderboard_daily\""), std::string::npos) << panel;

    // The service back (on another port, the same store): the next start sends it, and the one
    // after sends nothing more.
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    for (int start = 0; start < 2; ++start) {
        const auto online = play(url(service), std::string(kStart) + "scores-sync\nstore " + storeFile() + "\n");
        ASSERT_EQ(online.code, 0) << online.err;
        EXPECT_FALSE(store().HasMember("scores_pending")) << "start " << start;
    }
    EXPECT_EQ(acceptedSubmissions(service.log(), id[1]), 1) << service.log();
    const auto board = service.request("GET", "/v1/boards/moves?period=all");
    EXPECT_NE(board.body.find("\"rank\":1"), std::string::npos) << board.body;
}

TEST_F(ScoresClientTest, AQueuedGameRefusedForGoodIsDroppedWithALogLine) {
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    // A game the service never handed out, queued by an earlier run.
    const std::string queue = R"(set scores_pending "[{\"id\":\"0123abcd\",\"record\":\"{}\"}]")";
    ASSERT_EQ(play(url(service), queue + "\n").code, 0);
    const auto run = play(url(service), "scores-sync\nstore " + storeFile() + "\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("[scores] game 0123abcd is refused (status 40"), std::string::npos) << run.err;
    EXPECT_FALSE(store().HasMember("scores_pending"));
    EXPECT_EQ(acceptedSubmissions(service.log(), "0123abcd"), 0);
}

TEST_F(ScoresClientTest, WithNoTicketOnHandAGameStartsAtOnceUnrankedAndThePanelSaysSo) {
    ServiceProcess gone(serviceArgs());
    ASSERT_TRUE(gone.started()) << gone.log();
    const std::string deadUrl = url(gone);
    // Stopped at once: no port answers any more (its exit status does not matter here).
    gone.stop(SIGKILL);

    const std::string dumpFile = (root_ / "panel.json").string();
    const auto run = play(deadUrl, std::string(kStart) + kMovesGame + "scores-sync\nstore " + storeFile() +
                                       "\npress leaderboard\npress leaderboard_mode_moves\nscores-sync\nwait 0.1\ndump " +
                                       dumpFile + "\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("no ticket on hand for a moves game"), std::string::npos) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "data" / "records"), fs::directory_iterator()), 1)
        << "the game was not played";
    EXPECT_FALSE(store().HasMember("scores_pending")) << "an unranked game has nothing to send";
    const std::string panel = programchild::slurp(dumpFile);
    EXPECT_NE(panel.find("\"name\":\"leaderboard_unranked\""), std::string::npos) << panel;
    EXPECT_NE(panel.find("Offline: your scores on this device"), std::string::npos) << panel;
}

TEST_F(ScoresClientTest, TodaysGameDealsAlikeForEveryoneAndRanksOneTryAPlayer) {
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    const std::string dumpFile = (root_ / "panel.json").string();
    for (const char* data : {"data", "other"}) {
        fs::create_directories(root_ / data);
        const auto run = play(url(service), std::string(kStart) + "scores-sync\n" + kDailyGame + "scores-sync\n", data);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.err.find("[scores] game "), std::string::npos) << data << " was not scored: " << run.err;
    }
    // The same deal: both games are on the service's seed of the day.
    const auto ticket = service.request("POST", "/v1/games", R"({"mode":"moves","daily":true})");
    ASSERT_EQ(ticket.status, 201) << ticket.body;
    rapidjson::Document daily;
    daily.Parse(ticket.body.c_str());
    const uint32_t seed = daily["seed"].GetUint();
    EXPECT_EQ(recordSeeds(root_ / "data"), std::vector<uint32_t>{seed});
    EXPECT_EQ(recordSeeds(root_ / "other"), std::vector<uint32_t>{seed});

    // A second try that day is played on the same deal, and nothing of it is sent.
    const int sent = submissions(service.log());
    const auto again = play(url(service), std::string(kStart) + kDailyGame + "scores-sync\nstore " + storeFile() +
                                              "\npress leaderboard\nscores-sync\nwait 0.1\npress leaderboard_share\n"
                                              "scores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.err.find("today's game is already played; this try is not ranked"), std::string::npos) << again.err;
    EXPECT_EQ(recordSeeds(root_ / "data"), (std::vector<uint32_t>{seed, seed}));
    EXPECT_EQ(submissions(service.log()), sent) << service.log();
    EXPECT_FALSE(store().HasMember("scores_pending"));

    // The panel shows today's rank among the two players, and "Share" gives the line of it.
    const std::string panel = programchild::slurp(dumpFile);
    EXPECT_NE(panel.find("\"name\":\"leaderboard_daily_rank\""), std::string::npos) << panel;
    EXPECT_TRUE(std::regex_search(panel, std::regex(R"(\d+ points?, (1st|2nd) of 2)"))) << panel;
    EXPECT_TRUE(std::regex_search(again.err, std::regex(R"((copied to the clipboard|the line): Tallowbrine, \d{1,2} [A-Z][a-z]+: \d+ points?, (1st|2nd) of 2\n)")))
        << again.err;
    // Headless there is no clipboard, and the button says so once the answer has come.
    EXPECT_TRUE(std::regex_search(panel, std::regex(R"("name":"leaderboard_share"[^}]*"text":"Not copied")"))) << panel;
}

TEST_F(ScoresClientTest, ATimedGameRunOutByTheDriverIsRankedOnTheServicesTestClock) {
    // The game's 150 s pass at once headless; the service's test clock lets its record in as soon.
    std::vector<std::string> args = serviceArgs();
    args.insert(args.end(), {"--test-clock-rate", "1000"});
    ServiceProcess service(args);
    ASSERT_TRUE(service.started()) << service.log();
    const auto run = play(url(service), std::string(kStart) + "scores-sync\npress timed\nwait 0.5\n"
                                                               "drag 290 267.5 180 604.2 0.3\nwait 160\nscores-sync\nstore " +
                                            storeFile() + "\n");
    ASSERT_EQ(run.code, 0) << run.err;
    std::smatch scored;
    ASSERT_TRUE(std::regex_search(run.err, scored, std::regex(R"(\[scores\] game ([0-9a-f]+) scored)"))) << run.err;
    EXPECT_FALSE(store().HasMember("scores_pending")) << run.err;
    const auto board = service.request("GET", "/v1/boards/timed?period=all");
    EXPECT_NE(board.body.find(member(store(), "scores_player")), std::string::npos) << board.body;
}

}  // namespace

TEST_F(ScoresClientTest, TheNameTypedInThePanelReachesTheBoardsAndWaitsWhileTheServiceIsDown) {
    const std::string dumpFile = (root_ / "panel.json").string();
    // The field opens on the service's name ("Player 1234"): erased, then typed. A character the
    // fonts do not draw (中) is not taken, and the field holds 16 at most.
    std::string rename = "press leaderboard\nscores-sync\nwait 0.1\npress leaderboard_rename\n";
    for (int i = 0; i < 11; ++i) rename += "type backspace\n";
    rename += "type \"Zo\\u00eb\\u4e2dx\"\ntype backspace\ntype \" Quill of the Brine\"\ntype enter\nscores-sync\nwait 0.1\n";
    const std::string typed = "Zo\xC3\xAB Quill of the";
    std::string firstUrl;
    {
        ServiceProcess service(serviceArgs());
        ASSERT_TRUE(service.started()) << service.log();
        firstUrl = url(service);
        const auto run = play(firstUrl, std::string(kStart) + "scores-sync\n" + kMovesGame + "scores-sync\n" + rename +
                                            "dump " + dumpFile + "\nstore " + storeFile() + "\n");
        ASSERT_EQ(run.code, 0) << run.err;
        const rapidjson::Document kept = store();
        EXPECT_EQ(member(kept, "scores_name"), typed);
        EXPECT_FALSE(kept.HasMember("scores_new_name"));
        const std::string panel = programchild::slurp(dumpFile);
        EXPECT_NE(panel.find("\"Name: " + typed + "\""), std::string::npos) << panel;
        // The boards were fetched again: the top row carries the new name.
        EXPECT_NE(panel.find("\"1. " + typed + "  "), std::string::npos) << panel;
        const auto board = service.request("GET", "/v1/boards/moves?period=all");
        EXPECT_NE(board.body.find("\"name\":\"" + typed + "\""), std::string::npos) << board.body;
        ASSERT_EQ(service.stop(SIGTERM), 0);
    }
    // Renamed while the service is down (a first try cancelled): the name waits in the store,
    // and the panel shows it.
    const auto offline = play(firstUrl, std::string(kStart) +
                                            "press leaderboard\nwait 0.1\npress leaderboard_rename\ntype backspace\n"
                                            "type escape\npress leaderboard_rename\ntype backspace\ntype backspace\n"
                                            "type backspace\ntype \"x\"\ntype enter\nscores-sync\nwait 0.1\ndump " + dumpFile +
                                            "\nstore " + storeFile() + "\n");
    ASSERT_EQ(offline.code, 0) << offline.err;
    const std::string later = "Zo\xC3\xAB Quill of x";
    EXPECT_EQ(member(store(), "scores_new_name"), later);
    EXPECT_NE(programchild::slurp(dumpFile).find("\"Name: " + later + "\""), std::string::npos);

    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    const auto online = play(url(service), "scores-sync\nstore " + storeFile() + "\n");
    ASSERT_EQ(online.code, 0) << online.err;
    EXPECT_EQ(member(store(), "scores_name"), later);
    EXPECT_FALSE(store().HasMember("scores_new_name"));
    const auto board = service.request("GET", "/v1/boards/moves?period=all");
    EXPECT_NE(board.body.find("\"name\":\"" + later + "\""), std::string::npos) << board.body;
}

TEST_F(ScoresClientTest, ANameTheServiceRefusesIsDroppedAndThePanelSaysWhy) {
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    // Queued by an earlier run, with a character no panel may show.
    ASSERT_EQ(play(url(service), std::string(kStart) + "scores-sync\nset scores_new_name \"Ann\\u0007\"\n").code, 0);
    const std::string dumpFile = (root_ / "panel.json").string();
    const auto run = play(url(service), std::string(kStart) + "scores-sync\nstore " + storeFile() +
                                            "\npress leaderboard\nscores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("is refused (status 400: name has a control character)"), std::string::npos) << run.err;
    EXPECT_FALSE(store().HasMember("scores_new_name"));
    EXPECT_NE(programchild::slurp(dumpFile).find("Name not taken: name has a control character"), std::string::npos);
}

TEST_F(ScoresClientTest, BelowTheTopRowsThePanelShowsThePlayerAmongTheEntriesAroundThem) {
    ServiceProcess service(serviceArgs());
    ASSERT_TRUE(service.started()) << service.log();
    // Twelve players ahead: each a bot's moves game, which scores above ours of three pieces.
    for (uint32_t i = 0; i < 12; ++i) {
        const auto ticket = service.request("POST", "/v1/games", R"({"mode":"moves"})");
        ASSERT_EQ(ticket.status, 201) << ticket.body;
        rapidjson::Document other;
        other.Parse(ticket.body.c_str());
        const model::Record game = model::playGame(model::kModeMoves, other["seed"].GetUint(), i + 3);
        ASSERT_EQ(service.request("POST", std::string("/v1/games/") + other["id"].GetString(), model::writeRecord(game),
                                  other["secret"].GetString()).status, 200);
    }
    const std::string dumpFile = (root_ / "panel.json").string();
    const auto run = play(url(service), std::string(kStart) + "scores-sync\n" + kMovesGame + "scores-sync\n" +
                                            "press leaderboard\nscores-sync\nwait 0.1\ndump " + dumpFile + "\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string panel = programchild::slurp(dumpFile);
    EXPECT_NE(panel.find("\"Your rank: 13\""), std::string::npos) << panel;
    // Ten top rows, then the two just above the player and the player's own, which is last.
    EXPECT_NE(panel.find("\"leaderboard_top_10\""), std::string::npos);
    EXPECT_EQ(panel.find("\"leaderboard_top_11\""), std::string::npos);
    const std::regex aroundRow("\"name\":\"leaderboard_around_(\\d)\"[^}]*\"text\":\"(\\d+)\\. ");
    std::vector<std::string> ranks;
    for (auto it = std::sregex_iterator(panel.begin(), panel.end(), aroundRow); it != std::sregex_iterator(); ++it)
        ranks.push_back((*it)[2]);
    EXPECT_EQ(ranks.size(), 3u) << panel;
    ASSERT_FALSE(ranks.empty());
    EXPECT_EQ(ranks.back(), "13");
}
