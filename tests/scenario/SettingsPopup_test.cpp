// The settings popup: the sound switch with its events and its click after the switch, support
// and share staying open, the credits opening only once the popup has left, and the settings
// button of any screen opening it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopupFixture.h"
#include "engine/KeyValueStore.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/SoundManager.h"
#include "game/screens/CreditScene.h"
#include "game/screens/SettingsPopup.h"
#include "game/ui/CButton.h"

using engine::KeyCode;

namespace {

// Opens the settings popup over a host screen, presses its rows by name, and reads the outcome
// from the row labels, the key-value store, the played sounds and the recorded platform calls.
// SetUp starts the host, which open() needs because the popup is created for it. Played sounds and
// tracked events pile up during a test, so a test either clears the sounds before a step or
// expects running totals. Closing takes time, so tests call runSeconds before they look at what
// the popup leaves behind.
class SettingsPopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        // This override replaces the base version, so the base has to be called by hand, and
        // before the host is started.
        PopupFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with a null host.
        ASSERT_NE(startHost(), nullptr);
    }
    SettingsPopup* open() { return showAndSettle(SettingsPopup::createPopup(host)); }
    // A missing button yields a marker text, so the test fails on a readable mismatch and does not
    // crash on a null pointer.
    std::string soundText(SettingsPopup* popup) const {
        engine::Node* button = popup->getChildByName("sound");
        return button ? textOf(button->getChildByName(SettingsPopup::kSoundTextName)) : "(no sound button)";
    }
};

TEST_F(SettingsPopupTest, TheSoundSwitchClicksOnlyWhenItHasJustBeenSwitchedOn) {
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(soundText(popup), "Sound On");

    struct Step {
        const char* text;
        bool enabled;
        const char* event;
        long clicks;
    };
    // The steps run in order on one popup that starts switched on, so the first press turns the
    // sound off and the second turns it back on. The trailing blank is part of the recorded event
    // text.
    const Step steps[] = {{"Sound Off", false, "sound_off ", 0}, {"Sound On", true, "sound_on ", 1}};
    // Events are not cleared between steps, so the expected list grows too: after the second press
    // it holds sound_off and then sound_on.
    std::vector<std::string> expectedEvents;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        engine::AudioEngine::clearPlayedFiles();
        ASSERT_TRUE(press("sound"));
        expectedEvents.push_back(step.event);
        EXPECT_EQ(soundText(popup), step.text);
        EXPECT_EQ(SoundManager::getInstance()->isSoundEnabled(), step.enabled);
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check.
        EXPECT_EQ(engine::KeyValueStore::getInstance()->getBoolForKey("sound_enabled", !step.enabled), step.enabled);
        EXPECT_EQ(trackedEvents(), expectedEvents);
        EXPECT_EQ(timesPlayed("click.mp3"), step.clicks);
        EXPECT_EQ(engine::AudioEngine::getPlayedFiles().size(), size_t(step.clicks)) << "nothing else is heard";
        EXPECT_TRUE(popup->getIsShown());
    }
}

TEST_F(SettingsPopupTest, TheColourMarksRowSitsBelowTheOthersOnATallerPanel) {
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    const char* order[] = {"sound", "credits", "support", "share", "marks"};
    // With a panel side of S the height is 1.18 S. The first row then sits at 1.18 S - 0.3 S =
    // 0.88 S, and the fifth, four steps lower, at 0.16 S.
    const float step = SettingsPopup::kPanelSide * 0.18f;
    EXPECT_FLOAT_EQ(popup->getContentSize().height, SettingsPopup::kPanelSide + step) << "one row step taller";
    for (size_t i = 0; i < std::size(order); ++i) {
        engine::Node* row = popup->getChildByName(order[i]);
        ASSERT_NE(row, nullptr) << order[i];
        // The first row as far below the top as on the square panel, the rest one step apart.
        EXPECT_NEAR(row->getPositionY(), popup->getContentSize().height - SettingsPopup::kPanelSide * 0.3f - i * step, 0.01)
            << order[i];
        EXPECT_EQ(row->getContentSize(), engine::Size(540, 96)) << order[i];
    }
}

TEST_F(SettingsPopupTest, TheColourMarksSwitchIsStoredAndOffAtFirst) {
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    // The row is looked up on each call, so the text is the current one. The label has the same
    // child name as the one in the sound row.
    const auto marksText = [popup] {
        engine::Node* row = popup->getChildByName("marks");
        return row ? textOf(row->getChildByName(SettingsPopup::kSoundTextName)) : "(no marks row)";
    };
    EXPECT_EQ(marksText(), "Colour marks Off");
    for (bool on : {true, false}) {
        engine::AudioEngine::clearPlayedFiles();
        ASSERT_TRUE(press("marks"));
        EXPECT_EQ(marksText(), on ? "Colour marks On" : "Colour marks Off");
        EXPECT_EQ(engine::KeyValueStore::getInstance()->getBoolForKey("colour_marks", !on), on);
        // Unlike the sound switch, this one clicks in both directions. The count is 1 on each pass
        // because the list was cleared above.
        EXPECT_EQ(timesPlayed("click.mp3"), 1);
        EXPECT_TRUE(popup->getIsShown());
    }
}

TEST_F(SettingsPopupTest, AnotherPopupShowsTheSwitchAsItWasLeft) {
    // The switch is set before the popup exists, so the label has to be built from the stored
    // state and not from a default of on.
    SoundManager::getInstance()->setSoundEnabled(false);
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(soundText(popup), "Sound Off");
}

TEST_F(SettingsPopupTest, SupportAndShareClickAndStayOpen) {
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);

    ASSERT_TRUE(press("support"));
    EXPECT_EQ(timesPlayed("click.mp3"), 1);
    EXPECT_EQ(platform().urls, std::vector<std::string>{supportPageUrl()});
    EXPECT_TRUE(trackedEvents().empty()) << "support sends no event";

    ASSERT_TRUE(press("share"));
    EXPECT_EQ(timesPlayed("click.mp3"), 2);
    EXPECT_EQ(callsTo("shareApp").size(), 1u);
    EXPECT_EQ(trackedEvents(), std::vector<std::string>{"share_app "});

    // Waiting as long as an exit takes would expose a popup that had begun to close after either
    // press.
    runSeconds(kExit);
    EXPECT_EQ(popupOnTop(), popup);
    EXPECT_TRUE(popup->getIsShown());
}

TEST_F(SettingsPopupTest, CreditsOpenWithAClickOnlyOnceThePopupHasLeft) {
    SettingsPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(press("credits"));
    // The popup counts as not shown from the press on, although the scene changes only later.
    EXPECT_FALSE(popup->getIsShown());
    EXPECT_EQ(timesPlayed("click.mp3"), 0);
    EXPECT_EQ(timesPlayed("popup.mp3"), 1) << "the exit sound";

    // The two waits bracket the change: at 0.5 seconds the host is still running, and at 0.7
    // seconds the credits are, with the click heard in between.
    runSeconds(0.5);
    EXPECT_EQ(runningScene(), host);
    EXPECT_EQ(timesPlayed("click.mp3"), 0);

    runSeconds(0.2);
    EXPECT_NE(running<CreditScene>(), nullptr);
    EXPECT_EQ(timesPlayed("click.mp3"), 1);
}

TEST_F(SettingsPopupTest, CloseAndBackKeyJustClose) {
    for (const char* way : {"close", "beside close", "back key"}) {
        SCOPED_TRACE(way);
        // Each way starts on a new host, since the previous pass closed its popup and the
        // back-press count below must start afresh.
        ASSERT_NE(startHost(), nullptr);
        // A click on a row before does not change where the popup leads.
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(press("support"));
        if (std::string(way) == "back key") {
            keyRelease(KeyCode::Back);
        } else if (std::string(way) == "beside close") {
            // The cross is 50 units across; a fingertip lands a little off it.
            engine::Node* close = findByName("close");
            ASSERT_NE(close, nullptr);
            const engine::Rect box = close->getWorldBoundingBox();
            ASSERT_LT(box.size.width, 60);
            // The point is 12 units right of the cross and 10 below it, outside its box, so the
            // popup closes only if the touch area reaches beyond the picture.
            tap({box.getMaxX() + 12, box.getMinY() - 10});
        } else {
            ASSERT_TRUE(press(way));
        }
        runSeconds(kExit);
        EXPECT_EQ(popupOnTop(), nullptr);
        EXPECT_EQ(runningScene(), host);
        // The popup must use up the back key itself; if the key also reached the host, this count
        // would rise.
        EXPECT_EQ(host->backPresses, 0);
    }
}

TEST_F(SettingsPopupTest, TheSettingsButtonOfAnyScreenOpensIt) {
    CButton* button = CButton::create("settings.png", -1, engine::TextureResType::Plist);
    ASSERT_NE(button, nullptr);
    button->setPosition(400, 200);
    // The listener only forwards the sender to the host, so it is the host's own click handling
    // that has to open the popup. The name "settings" is also what press looks for.
    button->addClickListener([this](engine::Ref* sender) { host->onClick(sender); }, "settings");
    host->getLayer()->addChild(button);
    ASSERT_TRUE(press("settings"));
    EXPECT_NE(dynamic_cast<SettingsPopup*>(popupOnTop()), nullptr);
    EXPECT_EQ(timesPlayed("popup.mp3"), 1);
}

}  // namespace
