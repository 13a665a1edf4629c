// The leave popup: "Yes" goes home once the popup has left; "No", the close button and the back
// key close it and the game goes on; the first answer stands.
#include <gtest/gtest.h>

#include <string>

#include "PopupFixture.h"
#include "game/screens/HomeScene.h"
#include "game/screens/LeavePopup.h"

using engine::KeyCode;

namespace {

class LeavePopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        ASSERT_NE(startHost(), nullptr);
    }
    LeavePopup* open() { return showAndSettle(LeavePopup::createPopup(host)); }
};

TEST_F(LeavePopupTest, OnlyYesLeavesAndOnlyOnceThePopupHasGone) {
    struct Case {
        const char* way;  // a button name, or "back key"
        bool goesHome;
        const char* clicked;
    };
    const Case cases[] = {{"yes", true, "yes"}, {"no", false, "no"}, {"close", false, "close"}, {"back key", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The "yes" case ends on a HomeScene, so each case starts on its own host.
        ASSERT_NE(startHost(), nullptr);
        LeavePopup* popup = open();
        ASSERT_NE(popup, nullptr);
        // The extra reference lets the pointer be used after the answer, whatever the host does
        // with the popup.
        engine::RefPtr<LeavePopup> keep(popup);
        if (std::string(c.way) == "back key")
            keyRelease(KeyCode::Back);
        else
            ASSERT_TRUE(press(c.way));
        EXPECT_FALSE(popup->getIsShown());
        EXPECT_EQ(popup->getClickedButtonName(), c.clicked);

        runSeconds(0.5);
        EXPECT_EQ(runningScene(), host) << "still sliding out";
        EXPECT_EQ(popupOnTop(), popup);

        runSeconds(0.2);
        EXPECT_EQ(popupOnTop(), nullptr);
        EXPECT_EQ(running<HomeScene>() != nullptr, c.goesHome);
        if (!c.goesHome) {
            EXPECT_EQ(runningScene(), host);
            EXPECT_EQ(host->backPresses, 0);
        }
    }
}

TEST_F(LeavePopupTest, ASecondTapWhileSlidingOutChangesNothing) {
    LeavePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(press("no"));
    runSeconds(0.05);
    ASSERT_TRUE(press("yes"));
    keyRelease(KeyCode::Back);
    runSeconds(kExit);
    // Had the later "yes" replaced the "no", a HomeScene would be running by now.
    EXPECT_EQ(runningScene(), host);
    EXPECT_EQ(host->backPresses, 0) << "the back key waited for the popup, which was still on top";
}

}  // namespace
