// The credits scene: its panel for the room between header and bottom margin, the lines in
// their places and within the width, the fade one line after another, and the ways home.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PopupFixture.h"
#include "engine/Scene.h"
#include "game/progress/GameManager.h"
#include "game/screens/CreditScene.h"
#include "game/screens/HomeScene.h"

using engine::KeyCode;

namespace {

// Opens the credits scene at a chosen frame size and checks its layout, its fade timing and what
// happens on leaving. openCredits sets the frame size before it creates the scene, keeps the
// pointer in credits for the test body, and empties the list of played sounds last, so that a
// later count covers only what the test itself triggers. The expected panel heights belong to
// particular rooms, which available works out from the live scene, so a changed header or margin
// is reported as a broken assumption and not as a wrong panel.
class CreditsTest : public popuptest::PopupFixture {
protected:
    // Can be called again within one test: credits then points at the newest scene, so nodes of
    // the one before must not be used any more. The result is null when the scene could not be
    // created, which is why callers assert on it first.
    CreditScene* openCredits(engine::Size frame = {720, 1280}) {
        setFrameSize(frame);
        credits = CreditScene::createScene();
        if (credits) runScene(credits);
        engine::AudioEngine::clearPlayedFiles();
        return credits;
    }
    static float available(const CreditScene* scene) {
        return scene->getVisibleSize().height - scene->getBottomMargin() - scene->getHeaderHeight();
    }
    CreditScene* credits = nullptr;
};

TEST_F(CreditsTest, ThePanelFitsTheRoomBetweenHeaderAndBottomMargin) {
    struct Case {
        engine::Size frame;  // 800 wide: one pixel a unit
        float room;
        float height;
        float scale;
    };
    // The height is 1000 plus 90 % of the room beyond 1000, at most 1300. A room of 1100 gives
    // 1000 + 0.9 * 100 = 1090; 1500.2 would give about 1450 and is cut to 1300. Below 1000 the
    // height stays and the scale drops instead: 900 / 1000 = 0.9.
    const Case cases[] = {
        {{800, 1136}, 900, 1000, 0.9f},     // squat: the whole panel shrinks
        {{800, 1374}, 1100, 1090, 1.0f},    // 90 % of the extra room
        {{800, 2113}, 1500.2f, 1300, 1.0f}, // capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        ASSERT_NE(openCredits(c.frame), nullptr);
        ASSERT_NEAR(available(credits), c.room, 0.5f) << "the frame no longer gives the room this case is about";
        engine::LayerColor* panel = credits->getPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_NEAR(panel->getContentSize().height, c.height, 0.5f);
        EXPECT_FLOAT_EQ(panel->getScale(), c.scale);
        EXPECT_EQ(panel->getContentSize().width, 800);
        // Centred in the room: its drawn edges sit within the header and the bottom margin.
        const engine::Rect box = panel->getWorldBoundingBox();
        EXPECT_NEAR(box.getMidY(), credits->getBottomMargin() + c.room * 0.5f, 0.5f);
        // Only a shrunk panel fills its room exactly (1000 * 0.9 = 900); the 1090 high one leaves
        // 10 units of its 1100 free.
        if (c.scale < 1) { EXPECT_NEAR(box.size.height, c.room, 0.5f); }
    }
}

TEST_F(CreditsTest, APanelForNoRoomAtAllIsEmptyNotMirrored) {
    // NaN compares false with everything, so a plain "room <= 0" test would let it through; it has
    // to end up with the same layout as a negative room.
    const float rooms[] = {0, -40, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    for (float room : rooms) {
        const CreditScene::PanelLayout layout = CreditScene::panelLayout(room);
        // The height keeps its minimum and the scale alone hides the panel. Dividing -40 by 1000
        // would give -0.04, a small panel drawn upside down.
        EXPECT_EQ(layout.height, 1000) << room;
        EXPECT_EQ(layout.scale, 0) << room;
    }
    EXPECT_EQ(CreditScene::panelLayout(std::numeric_limits<float>::infinity()).height, 1300);
}

TEST_F(CreditsTest, LinesStandInTheirGroupsAndFitTheWidth) {
    // Fractions of the panel's height, in four groups of 2, 3, 4 and 3 lines: 0.10 between groups,
    // 0.06 below a group's first line and 0.045 between the rest. The table has twelve entries and
    // is indexed up to kLineCount, so a new line needs a new entry here.
    const float expectedY[] = {0.85f, 0.79f, 0.69f, 0.63f, 0.585f, 0.485f, 0.425f, 0.38f, 0.335f, 0.235f, 0.175f, 0.13f};
    for (engine::Size frame : {engine::Size{768, 1024}, engine::Size{720, 1280}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height);
        ASSERT_NE(openCredits(frame), nullptr);
        // Lines are placed in the panel's own units, before its scale, so their positions are
        // divided by the unscaled content height.
        const float p = credits->getPanel()->getContentSize().height;
        const float scale = credits->getPanel()->getScale();
        for (size_t i = 0; i < CreditScene::kLineCount; ++i) {
            engine::Node* line = credits->getLine(i);
            ASSERT_NE(line, nullptr) << i;
            EXPECT_NEAR(line->getPositionY() / p, expectedY[i], 1e-4f) << "line " << i + 1;
            EXPECT_FLOAT_EQ(line->getPositionX(), 400) << "line " << i + 1;
            EXPECT_GT(line->getContentSize().width, 0) << "line " << i + 1 << " draws nothing";
            // The label's width is in panel units too; times the scale it is the drawn width,
            // which the limit of 760 applies to.
            EXPECT_LE(line->getContentSize().width * scale, 760) << textOf(line);
        }
    }
}

TEST_F(CreditsTest, TheLinesFadeInOneAfterAnotherAndTheTitleIsThereAtOnce) {
    ASSERT_NE(openCredits(), nullptr);
    engine::Node* title = credits->getPanel()->getChildByName("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_EQ(textOf(title), "Credits");

    // Frames since the scene was entered (runScene stepped the first).
    int frames = 1;
    // Takes a time since entry and runs only the frames still missing: 0.53 s is frame 32, so 31
    // more after the first, and 0.6 s is frame 36, so 4 more. Times must therefore ascend within a
    // test.
    auto runTo = [&](double seconds) {
        const int target = static_cast<int>(std::lround(seconds * 60));
        runFrames(target - frames);
        frames = target;
    };
    // The delays are 0.09 s apart and the twelfth is 1.53 s, so the first line starts at 1.53 - 11
    // * 0.09 = 0.54 s, just after this check.
    runTo(0.53);
    for (size_t i = 0; i < CreditScene::kLineCount; ++i) EXPECT_EQ(credits->getLine(i)->getOpacity(), 0) << i;
    runTo(0.6);
    EXPECT_GT(credits->getLine(0)->getOpacity(), 0);
    EXPECT_EQ(credits->getLine(1)->getOpacity(), 0) << "the second waits another 0.09 s";

    runTo(2.0);
    // The last line but one starts at 1.44 s and is full at 1.94 s, so at 2.0 s one line alone is
    // still fading.
    for (size_t i = 0; i + 1 < CreditScene::kLineCount; ++i) EXPECT_EQ(credits->getLine(i)->getOpacity(), 255) << i;
    engine::Node* last = credits->getLine(CreditScene::kLineCount - 1);
    EXPECT_GT(last->getOpacity(), 200);
    EXPECT_LT(last->getOpacity(), 255) << "1.53 s delay and a 0.5 s fade end at 2.03 s";
    runTo(2.04);
    EXPECT_EQ(last->getOpacity(), 255);
}

TEST_F(CreditsTest, BackButtonAndBackKeyGoHomeWithOneClick) {
    for (const char* way : {"close", "back key", "back key twice"}) {
        SCOPED_TRACE(way);
        ASSERT_NE(openCredits(), nullptr);
        const std::string w = way;
        if (w == "close") {
            ASSERT_TRUE(press("close"));
        } else {
            // A queued key is delivered in the next frame, hence the extra step in this branch.
            // Two releases in that one frame must still give a single click.
            engine::Director::getInstance()->queueKeyReleased(KeyCode::Back);
            if (w == "back key twice") engine::Director::getInstance()->queueKeyReleased(KeyCode::Back);
            stepFrame();
        }
        stepFrame();
        EXPECT_NE(running<HomeScene>(), nullptr);
        EXPECT_EQ(timesPlayed("click.mp3"), 1);
    }
}

TEST_F(CreditsTest, LeavingShowsAnInterstitialWhenThePacingAllows) {
    ASSERT_NE(openCredits(), nullptr);
    platform().boolResults["isAdAvailable"] = true;
    runSeconds(121);
    // Makes sure that the pacing is open before leaving, so that a missing call can only come from
    // the scene.
    ASSERT_TRUE(GameManager::getInstance()->canShowInterstitialAd());
    ASSERT_NE(startHost(), nullptr);  // not home, which asks for one itself
    EXPECT_EQ(callsTo("showInterstitialAd").size(), 1u);

    // The pacing starts again: going back to the credits and leaving once more shows nothing.
    platform().calls.clear();
    // The platform still reports an advert as available, so only the restarted pacing can hold it
    // back this time.
    ASSERT_NE(openCredits(), nullptr);
    ASSERT_NE(startHost(), nullptr);
    EXPECT_TRUE(callsTo("showInterstitialAd").empty());
}

}  // namespace
