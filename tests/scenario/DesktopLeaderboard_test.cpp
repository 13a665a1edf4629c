// The desktop's leaderboard: the ten best scores of each mode kept in leaderboard.json, a damaged
// file kept aside rather than overwritten, and the panel showLeaderboard opens over any scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "DesktopFixture.h"
#include "app/desktop/AdStandIns.h"
#include "app/desktop/Leaderboard.h"
#include "app/desktop/LeaderboardPanel.h"
#include "engine/Director.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/HomeScene.h"

namespace fs = std::filesystem;
using app::desktop::Leaderboard;
using app::desktop::LeaderboardEntry;
using app::desktop::kLeaderboardPanelName;
using engine::Director;

namespace {

// Tests the score store on its own and then the panel that shows it. The store tests build a
// Leaderboard over the test's data directory, and a second one over the same directory to see what
// a restart would read. Others go in through the bridge calls, which reach the platform's store,
// and look at the file or at the open card. The panel tests add a running home scene to the
// store's fixture, so they can tell whether a key or click stopped at the panel or went on to the
// scene below.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Leaves out the times, so a test can compare the scores and their order alone.
std::vector<int> scoresOf(const std::vector<LeaderboardEntry>& entries) {
    std::vector<int> scores;
    for (const auto& e : entries) scores.push_back(e.score);
    return scores;
}

class DesktopLeaderboardTest : public desktoptest::DesktopFixture {
protected:
    fs::path file() const { return fs::path(dataDir()) / "leaderboard.json"; }
    void writeFile(const std::string& text) const { std::ofstream(file()) << text; }
    // Goes by the start of the name, as what follows "corrupt-" is up to the store. Directory
    // order is unspecified, so callers check the count before they use the front entry.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dataDir()))
            if (entry.path().filename().string().rfind("leaderboard.json.corrupt-", 0) == 0) kept.push_back(entry.path());
        return kept;
    }
};

TEST_F(DesktopLeaderboardTest, EachModeKeepsItsTenBestScoresBestFirst) {
    Leaderboard board;
    // Twelve scores compete for ten places. 10 gets in while there is room; 5 comes when ten
    // better ones are held, and submit must still return true; 65 then pushes out 10.
    for (int score : {50, 10, 70, 30, 90, 20, 80, 40, 60, 100, 5, 65}) ASSERT_TRUE(board.submit(2, score, score));
    EXPECT_EQ(scoresOf(board.entries(2)), (std::vector<int>{100, 90, 80, 70, 65, 60, 50, 40, 30, 20}));
    EXPECT_TRUE(board.entries(1).empty());
    EXPECT_TRUE(board.entries(3).empty());
    EXPECT_EQ(board.best(2), 100);
    EXPECT_EQ(board.best(1), std::nullopt);

    // The first to reach a score keeps its place.
    ASSERT_TRUE(board.submit(3, 40, 111));
    ASSERT_TRUE(board.submit(3, 40, 222));
    ASSERT_TRUE(board.submit(3, 40, 333));
    // The times serve to tell equal scores apart: a later 40 must go behind the earlier ones, not
    // before them.
    EXPECT_EQ(board.entries(3), (std::vector<LeaderboardEntry>{{40, 111}, {40, 222}, {40, 333}}));
}

TEST_F(DesktopLeaderboardTest, ScoresOutsideTheThreeModesOrBelowZeroAreRefused) {
    Leaderboard board;
    struct Case {
        int mode;
        int score;
    };
    // The first three fail on the mode, just outside 1 to 3 or negative; the last two have a good
    // mode and fail on the score.
    const Case refused[] = {{0, 10}, {4, 10}, {-1, 10}, {1, -1}, {2, INT32_MIN}};
    for (const Case& c : refused) EXPECT_FALSE(board.submit(c.mode, c.score, 1)) << c.mode << " " << c.score;
    for (int mode = 1; mode <= 3; ++mode) EXPECT_TRUE(board.entries(mode).empty());
    // Reading a mode outside the range gives an empty list rather than an error.
    EXPECT_TRUE(board.entries(0).empty());
    EXPECT_TRUE(board.submit(1, 0, 1)) << "a zero score is a score";
}

TEST_F(DesktopLeaderboardTest, ScoresSurviveARestartAsValidJson) {
    PCUpdateHighScore(1, 120);
    PCUpdateHighScore(3, 45);
    PCUpdateHighScore(1, 300);

    rapidjson::Document doc;
    const std::string text = slurp(file());
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc["endless"].IsArray());
    EXPECT_EQ(doc["endless"].Size(), 2u);
    // Mode 1 is stored under "endless", best first, so the 300 sent last comes before the 120.
    EXPECT_EQ(doc["endless"][0]["score"].GetInt(), 300);
    EXPECT_TRUE(doc["endless"][0]["time"].IsInt64());
    // A mode without scores is still written, as an empty list; rapidjson would assert here if the
    // key were absent.
    EXPECT_EQ(doc["moves"].Size(), 0u);

    // A fresh board has nothing but the file to go by, so it stands in for the restarted program.
    Leaderboard reread;
    EXPECT_EQ(scoresOf(reread.entries(1)), (std::vector<int>{300, 120}));
    EXPECT_EQ(scoresOf(reread.entries(3)), (std::vector<int>{45}));
    for (const auto& entry : fs::directory_iterator(dataDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary is left";
}

TEST_F(DesktopLeaderboardTest, ADamagedFileIsKeptAsideAndItsReadableScoresCarryOn) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> endless;
    };
    // The last column is what can still be read. {"score": 9} is dropped for want of a time, and
    // 99999999999 because an int ends at 2147483647, while its neighbour 4 stays. The file with
    // 300 KiB of padding holds a good 8, but at that size none of it is taken.
    const Case cases[] = {
        {"not JSON", "{\"endless\": [{\"score\": 5", {}},
        {"a list", "[1, 2, 3]", {}},
        {"empty", "", {}},
        {"a bad record", R"({"endless": [{"score": 70, "time": 1}, {"score": "x", "time": 2}, {"score": 9}]})", {70}},
        {"a mode that is no list", R"({"endless": [{"score": 30, "time": 1}], "moves": 12})", {30}},
        {"a score past int", R"({"endless": [{"score": 99999999999, "time": 1}, {"score": 4, "time": 1}]})", {4}},
        // Parsing these once overflowed the stack, on every run and every new high score.
        {"200,000 open brackets", std::string(200000, '['), {}},
        {"deep inside a mode", R"({"endless": )" + std::string(5000, '[') + std::string(5000, ']') + "}", {}},
        {"far too large", R"({"endless": [{"score": 8, "time": 1}], "pad": ")" + std::string(300 * 1024, 'x') + "\"}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies left by the case before would spoil the count of one below.
        for (const auto& old : keptAside()) fs::remove(old);
        writeFile(c.text);
        // Building the board is what reads the file and keeps the damaged one aside, so the text
        // must be in place before this line.
        Leaderboard board;
        EXPECT_EQ(scoresOf(board.entries(1)), c.endless);
        const auto kept = keptAside();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(slurp(kept.front()), c.text) << "the damaged file is kept as it was";

        // Submitting writes the file anew with the rescued scores beside the new one. The next
        // board must find both and have no cause to keep a second copy aside.
        ASSERT_TRUE(board.submit(2, 10, 1));
        Leaderboard reread;
        EXPECT_EQ(scoresOf(reread.entries(2)), std::vector<int>{10});
        EXPECT_EQ(scoresOf(reread.entries(1)), c.endless);
        EXPECT_EQ(keptAside().size(), 1u) << "the new file reads cleanly";
    }
}

TEST_F(DesktopLeaderboardTest, TheScoreTextShowsTheBestOrThatThereIsNone) {
    // No score and a score of zero must read differently, hence an optional rather than a plain
    // number.
    EXPECT_EQ(app::desktop::leaderboardScoreText(std::nullopt), "No score yet");
    EXPECT_EQ(app::desktop::leaderboardScoreText(0), "0");
    EXPECT_EQ(app::desktop::leaderboardScoreText(1234), "1234");
}

class DesktopLeaderboardPanelTest : public DesktopLeaderboardTest {
protected:
    void SetUp() override {
        DesktopLeaderboardTest::SetUp();
        GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
        stepFrame();
        ASSERT_NE(home(), nullptr);
    }
    // The cast gives null once some other scene is running, which is how a test notices that a
    // click got through and left home.
    static HomeScene* home() { return dynamic_cast<HomeScene*>(Director::getInstance()->getRunningScene()); }
    static bool panelOnScreen() { return card(kLeaderboardPanelName) != nullptr; }
    // Walks down by name from the card to its box to the row of the mode. Without a panel it
    // returns a text of its own, so a failed comparison says why.
    static std::string row(const char* mode) {
        auto* panel = card(kLeaderboardPanelName);
        engine::Node* box = panel ? panel->getChildByName("leaderboard_box") : nullptr;
        return box ? textOf(box->getChildByName(std::string("leaderboard_") + mode)) : "(no panel)";
    }
};

TEST_F(DesktopLeaderboardPanelTest, TheHomeButtonOpensThePanelWithEachModesBest) {
    PCUpdateHighScore(1, 120);
    PCUpdateHighScore(1, 480);
    PCUpdateHighScore(3, 75);
    ASSERT_TRUE(press("leaderboard"));
    ASSERT_TRUE(panelOnScreen());
    EXPECT_EQ(row("endless"), "480");
    EXPECT_EQ(row("moves"), "No score yet");
    EXPECT_EQ(row("timed"), "75");

    PCShowLeaderboard();
    int panels = 0;
    // Looking the card up by name gives one pointer even if two were open, so the overlay's
    // children are counted instead.
    for (engine::Node* child : Director::getInstance()->getOverlayRoot()->getChildren())
        panels += child->getName() == kLeaderboardPanelName;
    EXPECT_EQ(panels, 1) << "asked again while open";
}

TEST_F(DesktopLeaderboardPanelTest, TheBackKeyClosesThePanelAndNeverReachesTheScene) {
    PCShowLeaderboard();
    ASSERT_TRUE(panelOnScreen());
    keyRelease(engine::KeyCode::Back);
    EXPECT_FALSE(panelOnScreen());
    // Leaving home shows up as this platform call, which the fixture's observer records.
    EXPECT_EQ(countCalls("handleGameExit"), 0u) << "home would have asked to leave";
    EXPECT_FALSE(Director::getInstance()->isEndPending());

    // Closed, it takes no key any more: the next back press is the scene's again.
    keyRelease(engine::KeyCode::Back);
    EXPECT_EQ(countCalls("handleGameExit"), 1u);
}

TEST_F(DesktopLeaderboardPanelTest, AClickAnywhereClosesThePanelAndGoesNoFurther) {
    PCShowLeaderboard();
    ASSERT_TRUE(press("infinite")) << "the home scene's button, under the panel";
    // Half a second of frames gives a scene change time to happen, had the button received the
    // click.
    runSeconds(0.5);
    EXPECT_FALSE(panelOnScreen());
    EXPECT_NE(home(), nullptr) << "the click stayed on the panel";

    PCShowLeaderboard();
    tap({5, 5});
    EXPECT_FALSE(panelOnScreen());
}

TEST_F(DesktopLeaderboardPanelTest, StackedCardsHearTheBackKeyNewestFirst) {
    using app::desktop::kInterstitialName;
    using app::desktop::kRewardedVideoName;
    PCShowLeaderboard();
    // The interstitial is loaded first and given 2.1 s of game time, so that it is ready when it
    // is asked to show.
    desktop->ads().loadInterstitial();
    runSeconds(2.1);
    desktop->ads().showInterstitial();
    // The panel closes before the video opens. If the place in the key order came from the number
    // of open cards, the interstitial would have place 2, and the video, opened with one card
    // left, would get 2 as well; the order must not tie like that.
    card(kLeaderboardPanelName)->close();  // the oldest goes first, from under the others
    PCWatchVideoAd();
    ASSERT_NE(card(kInterstitialName), nullptr);
    ASSERT_NE(card(kRewardedVideoName), nullptr);

    keyRelease(engine::KeyCode::Back);
    EXPECT_EQ(card(kRewardedVideoName), nullptr) << "the video, opened last, is on top";
    EXPECT_NE(card(kInterstitialName), nullptr);
    keyRelease(engine::KeyCode::Back);
    EXPECT_EQ(card(kInterstitialName), nullptr);
    // Both presses were used up by cards, so home heard neither.
    EXPECT_EQ(countCalls("handleGameExit"), 0u);
}

}  // namespace
