/*
 * Builds a centred panel with a title, a row per entry of the mode table and a closing hint, all
 * on a full-screen card. Each row pairs a mode's title with the best score asked of the
 * leaderboard, and an absent score becomes words. The card is opened last, once its content and
 * tap handler are in place.
 */
#include "app/desktop/LeaderboardPanel.h"

#include <array>

#include "engine/Director.h"

using namespace engine;

namespace app::desktop {
namespace {

// The game's own palette: cream panel, brown-grey text.
constexpr Color4B kDim{0, 0, 0, 160};
constexpr Color4B kPanel{240, 228, 202, 255};
constexpr Color4B kRule{214, 200, 172, 255};
constexpr Color3B kText{114, 108, 96};
constexpr Color3B kMuted{160, 150, 132};
constexpr Size kPanelSize{620, 560};
// Measured from the panel's bottom edge; with the step below, the three rows land at y = 370, 270
// and 170.
constexpr float kRowTop = 370;
constexpr float kRowStep = 100;

struct ModeRow {
    int mode;
    const char* title;
};
constexpr std::array<ModeRow, 3> kRows{{{1, "Endless"}, {2, "Moves"}, {3, "Timed"}}};

void addRow(Node* panel, const ModeRow& row, float y, const std::optional<int>& best, bool ruleBelow) {
    addCardText(panel, row.title, {false, 40, kText}, {60, y}, {0, 0.5f});
    const TextStyle scoreStyle = best ? TextStyle{true, 40, kText} : TextStyle{false, 30, kMuted};
    // Anchored at its right edge, so a score of any length ends at x = 560, mirroring the title's
    // margin of 60.
    addCardText(panel, leaderboardScoreText(best), scoreStyle, {kPanelSize.width - 60, y}, {1, 0.5f},
                std::string("leaderboard_") + Leaderboard::modeKey(row.mode));
    if (!ruleBelow) return;
    LayerColor* rule = LayerColor::create(kRule, kPanelSize.width - 120, 2);
    if (!rule) return;
    // Halfway to the next row: under the row at 370 the rule sits at 320.
    rule->setPosition(60, y - kRowStep / 2);
    panel->addChild(rule);
}

}  // namespace

std::string leaderboardScoreText(const std::optional<int>& best) {
    return best ? std::to_string(*best) : "No score yet";
}

OverlayCard* openLeaderboardPanel(Leaderboard& leaderboard) {
    OverlayCard* card = OverlayCard::create(kLeaderboardPanelName, kDim);
    LayerColor* panel = LayerColor::create(kPanel, kPanelSize.width, kPanelSize.height);
    if (!card || !panel) return nullptr;
    const Size visible = Director::getInstance()->getVisibleSize();
    panel->setName("leaderboard_box");
    panel->setPosition((visible.width - kPanelSize.width) / 2, (visible.height - kPanelSize.height) / 2);
    card->addChild(panel);

    addCardText(panel, "Leaderboard", {true, 50, kText}, {kPanelSize.width / 2, kPanelSize.height - 70});
    for (size_t i = 0; i < kRows.size(); ++i)
        addRow(panel, kRows[i], kRowTop - kRowStep * static_cast<float>(i), leaderboard.best(kRows[i].mode),
               i + 1 < kRows.size());
    addCardText(panel, "Click anywhere to close", {false, 28, kMuted}, {kPanelSize.width / 2, 45});

    // The card stores this callback itself, so capturing a counted reference here would keep the
    // card alive through its own member.
    card->onTap = [card](Vec2) { card->close(); };
    card->open();
    return card;
}

}  // namespace app::desktop
