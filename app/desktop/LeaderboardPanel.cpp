/*
 * Shows the leaderboard on an overlay card, in one of two forms. Without a scores client it is a
 * fixed list of the best local score of each mode, closed by a tap anywhere. With one, a
 * SharedPanel draws boards from the service: a tap runs the action of the label it hits, asks for
 * the chosen board and redraws, and an answer arriving later redraws again. Each redraw throws the
 * rows away and builds them anew from the panel's fields and what the client holds. The card's tap
 * handler owns the panel; longer-lived callbacks hold weak pointers to it.
 */
#include "app/desktop/LeaderboardPanel.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/desktop/DailyShare.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/TextInput.h"
#include "game/model/Game.h"
#include "game/platform/PlatformBridge.h"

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
constexpr float kRowTop = 370;
constexpr float kRowStep = 100;

struct ModeRow {
    int mode;
    const char* title;
};
// The order here is the order on screen, for the local list as well as for the shared panel's mode
// switches and offline lines.
constexpr std::array<ModeRow, 3> kRows{{{1, "Endless"}, {2, "Moves"}, {3, "Timed"}}};

// Draws the title at the left edge and the score at the right, both centred on y. The rule goes
// half a step lower: for the row at 370 it lies at 320, midway to the next row at 270.
void addRow(Node* panel, const ModeRow& row, float y, const std::optional<int>& best, bool ruleBelow) {
    addCardText(panel, row.title, {false, 40, kText}, {60, y}, {0, 0.5f});
    const TextStyle scoreStyle = best ? TextStyle{true, 40, kText} : TextStyle{false, 30, kMuted};
    addCardText(panel, leaderboardScoreText(best), scoreStyle, {kPanelSize.width - 60, y}, {1, 0.5f},
                std::string("leaderboard_") + Leaderboard::modeKey(row.mode));
    if (!ruleBelow) return;
    LayerColor* rule = LayerColor::create(kRule, kPanelSize.width - 120, 2);
    if (!rule) return;
    rule->setPosition(60, y - kRowStep / 2);
    panel->addChild(rule);
}

}  // namespace

// A best score of 0 is still a score and reads "0"; the words appear only when nothing was
// recorded.
std::string leaderboardScoreText(const std::optional<int>& best) {
    return best ? std::to_string(*best) : "No score yet";
}

namespace {

constexpr Color3B kHighlight{196, 120, 60};
constexpr float kSharedWidth = 720;
constexpr float kSharedRowStep = 38;
constexpr int kTopRows = 10;
constexpr ptrdiff_t kAroundRows = 2;

struct Period {
    const char* key;
    const char* title;
};
constexpr std::array<Period, 3> kPeriods{{{"all", "All time"}, {"week", "This week"}, {"day", "Today"}}};

// What the shared panel shows now; owned by the card's callbacks.
struct SharedPanel : std::enable_shared_from_this<SharedPanel> {
    SharedPanel(Leaderboard& localBoard, ScoresClient& client) : local(localBoard), scores(client) {}
    Leaderboard& local;
    ScoresClient& scores;
    OverlayCard* card = nullptr;
    LayerColor* box = nullptr;
    Node* rows = nullptr;
    float height = 0;
    int mode = 2;
    std::string period = "all";
    // The labels that react to a tap, with their actions, for the rows now on screen. The label
    // pointers are valid only as long as those rows, so both are cleared together.
    std::vector<std::pair<Label*, std::function<void()>>> switches;

    void build();
    void refresh();
    void fetch() { scores.fetchBoard(mode, period); }
    float addLine(const std::string& text, TextStyle style, float y, const std::string& name);
    /// The switch's label, null when it could not be made.
    Label* addSwitch(const std::string& text, bool chosen, Vec2 at, const std::string& name, std::function<void()> pick);
    float addDailyRow(float y);
    float addNameRow(float y);
    void editName(Rect area);
    bool editingName = false;
    // What the last tap on "Share" did, said on the button; a share still waiting for its answer
    // takes no second one (the page's sheet allows one at a time).
    std::string shared;
    bool sharing = false;
};

// Takes the height of its row and returns that of the next, 50 lower on every path, so the rows
// below do not shift when the rank or the share button appears.
float SharedPanel::addDailyRow(float y) {
    // Today's deal comes from the service: out of its reach, the panel says so rather than close
    // on a tap that cannot start anything.
    if (scores.boardFailed(model::kModeMoves, "day")) {
        addCardText(rows, "Today's game: the service is out of reach", {false, 28, kMuted}, {50, y}, {0, 0.5f},
                    "leaderboard_daily_offline");
        return y - 50;
    }
    addSwitch("Today's game", true, {kSharedWidth * 0.19f, y}, "leaderboard_daily", [this] {
        // The game starts when the service has answered; the panel is out of its way.
        card->close();
        PCRequestDailyGame();
    });
    const ScoresClient::Board* today = scores.board(model::kModeMoves, "day");
    if (!today || !today->own) return y - 50;
    const ScoresClient::BoardEntry own = *today->own;
    // The count is never shown below the player's own rank: with 11 entries and rank 12 the text
    // says "12 of 12".
    const int64_t entries = std::max<int64_t>(today->entries, own.rank);
    addCardText(rows, std::to_string(own.score) + " points, " + ordinalText(own.rank) + " of " + std::to_string(entries),
                {false, 26, kText}, {kSharedWidth * 0.55f, y}, {0.5f, 0.5f}, "leaderboard_daily_rank");
    const std::string line = dailyShareText(engine::Platform::currentTimeMillis(), own.score, own.rank, entries);
    // The answer may come after the panel is gone.
    auto answered = [weak = weak_from_this()](ShareOutcome outcome) {
        const auto panel = weak.lock();
        if (!panel) return;
        panel->sharing = false;
        panel->shared = shareOutcomeText(outcome);
        panel->refresh();
    };
    // The label says "Share" until an answer has come; from then on it shows the last outcome for
    // as long as this panel lives.
    Label* share = addSwitch(shared.empty() ? "Share" : shared, true, {kSharedWidth * 0.86f, y}, "leaderboard_share",
                             [this, line, answered] {
                                 if (sharing) return;
                                 sharing = true;
                                 shareLine(line, answered);
                             });
    // The button is offered again on every redraw, because refresh() withdraws the previous one
    // and the label may have moved.
    if (share) offerShareButton(Director::getInstance()->toFrameFraction(share->getWorldBoundingBox()), line, answered);
    return y - 50;
}

// The longest name the service takes.
constexpr size_t kMaxNameCharacters = 16;

float SharedPanel::addNameRow(float y) {
    TextInput* input = Director::getInstance()->getTextInput();
    // The flag alone is not enough: if the text input has stopped being active, the row goes back
    // to showing the stored name.
    editingName = editingName && input->isActive();
    std::string shown = editingName ? input->text() + "|" : scores.displayName();
    if (shown.empty()) shown = "not given yet";
    const float left = 50;
    Label* name = addCardText(rows, "Name: " + shown, {editingName, 30, kText}, {left, y}, {0, 0.5f}, "leaderboard_name");
    // The field covers the row up to the button: where the page puts its input, and the desktop
    // its input method's window.
    const Vec2 corner = rows->convertToWorldSpace({left - 10, y - 24});
    // Starts 10 left of the text and is 482.8 wide (0.74 of 720, less 50), so it ends well short
    // of the button centred at 619.2.
    const Rect area{corner.x, corner.y, kSharedWidth * 0.74f - left, 48};
    // While the name is being edited its label takes no taps, so tapping the field does not start
    // the edit over.
    if (name && !editingName) switches.emplace_back(name, [this, area] { editName(area); });
    addSwitch(editingName ? "Done" : "Change", true, {kSharedWidth * 0.86f, y}, "leaderboard_rename", [this, area] {
        if (editingName) Director::getInstance()->getTextInput()->submit();
        else editName(area);
    });
    y -= 44;
    // The refusal line pushes the rest down: from y = 500 the next row is at 450 without it, and
    // at 418 with it (drawn at 462, then 38 and 6 lower). It is hidden during an edit.
    if (!scores.nameRefusal().empty() && !editingName)
        y = addLine("Name not taken: " + scores.nameRefusal(), {false, 24, kHighlight}, y + 6, "leaderboard_name_refused");
    return y - 6;
}

void SharedPanel::editName(Rect area) {
    TextField field;
    field.area = area;
    field.text = scores.displayName();
    field.maxCharacters = kMaxNameCharacters;
    // What the panel cannot draw, the service refuses too.
    field.accepts = cardFontsDraw;
    // The text input belongs to the Director and can outlast the panel, so its callbacks must
    // neither keep the panel alive nor assume it still exists.
    std::weak_ptr<SharedPanel> weak = weak_from_this();
    editingName = true;
    Director::getInstance()->getTextInput()->begin(
        std::move(field),
        [weak](const std::string&) {
            if (auto p = weak.lock()) p->refresh();
        },
        [weak](const std::string& text, bool submitted) {
            auto p = weak.lock();
            if (!p) return;
            // Cleared for a cancelled edit as well as a submitted one, and before the redraw, so
            // the row shows the stored name and "Change" again.
            p->editingName = false;
            // Blanks at the ends are the service's to trim; a name of nothing but blanks is no name.
            if (submitted && text.find_first_not_of(' ') != std::string::npos) p->scores.rename(text);
            p->refresh();
        });
}

// Returns y unchanged when the line does not fit, so the lines after it are left out too. At y =
// 100 a line is drawn and 62 returned; at 62 nothing more is.
float SharedPanel::addLine(const std::string& text, TextStyle style, float y, const std::string& name) {
    // A squat screen has no room for every line: what does not fit above the closing hint is left out.
    if (y < 75) return y;
    addCardText(rows, text, style, {50, y}, {0, 0.5f}, name);
    return y - kSharedRowStep;
}

Label* SharedPanel::addSwitch(const std::string& text, bool chosen, Vec2 at, const std::string& name,
                              std::function<void()> pick) {
    Label* label = addCardText(rows, text, {chosen, 32, chosen ? kHighlight : kMuted}, at, {0.5f, 0.5f}, name);
    if (label) switches.emplace_back(label, std::move(pick));
    return label;
}

// Rebuilds every row. Once the card is closed it does nothing, so a late answer draws nothing. The
// share button, the rows and the switches have to go together: each refers to labels of the
// previous drawing.
void SharedPanel::refresh() {
    if (!card->isOpen()) return;
    withdrawShareButton();
    rows->removeAllChildren();
    switches.clear();
    // With the full height of 1120 the modes stand at 980, the periods at 930, the daily row at
    // 875 and the name at 825; the board's lines begin at 775 when no refusal is shown.
    float y = height - 140;
    for (size_t i = 0; i < kRows.size(); ++i) {
        const int m = kRows[i].mode;
        // The three centres fall at 144, 360 and 576 of the 720 width. The action only changes the
        // choice; the tap handler then fetches and redraws.
        addSwitch(kRows[i].title, m == mode, {kSharedWidth * (0.2f + 0.3f * static_cast<float>(i)), y},
                  std::string("leaderboard_mode_") + Leaderboard::modeKey(m), [this, m] { mode = m; });
    }
    y -= 50;
    for (size_t i = 0; i < kPeriods.size(); ++i) {
        const std::string key = kPeriods[i].key;
        addSwitch(kPeriods[i].title, key == period, {kSharedWidth * (0.2f + 0.3f * static_cast<float>(i)), y},
                  "leaderboard_period_" + key, [this, key] { period = key; });
    }
    y -= 55;
    y = addDailyRow(y);
    y = addNameRow(y);

    if (scores.lastGameUnranked(mode))
        y = addLine("Your last game here was not ranked: no ticket was on hand", {false, 26, kHighlight}, y,
                    "leaderboard_unranked");
    const ScoresClient::Board* board = scores.board(mode, period);
    const std::optional<int> best = local.best(mode);
    if (!board) {
        const bool offline = scores.boardFailed(mode, period);
        y = addLine(offline ? "Offline: your scores on this device" : "Fetching the board...", {false, 30, kMuted}, y,
                    "leaderboard_status");
        // While the answer is still on its way the status line stands alone; the local scores take
        // the board's place only after a failure.
        if (!offline) return;
        for (const ModeRow& row : kRows)
            y = addLine(std::string(row.title) + ": " + leaderboardScoreText(local.best(row.mode)),
                        {row.mode == mode, 32, kText}, y, std::string("leaderboard_local_") + Leaderboard::modeKey(row.mode));
        return;
    }
    const std::string me = scores.player();
    if (board->top.empty()) y = addLine("No games on this board yet", {false, 30, kMuted}, y, "leaderboard_empty");
    bool mineInTop = false;
    for (size_t i = 0; i < board->top.size() && i < static_cast<size_t>(kTopRows); ++i) {
        // An empty player id matches no entry, so nothing is highlighted before the client knows
        // who the player is.
        const bool mine = !me.empty() && board->top[i].player == me;
        mineInTop = mineInTop || mine;
        y = addLine(boardEntryText(board->top[i]), {mine, 30, mine ? kHighlight : kText}, y,
                    "leaderboard_top_" + std::to_string(i + 1));
    }
    y -= 20;
    if (board->own) {
        y = addLine("Your rank: " + std::to_string(board->own->rank), {true, 32, kText}, y, "leaderboard_own");
        // Below the top rows, the player among the entries just around them, in rank order: a
        // few on either side, so the player's own line fits on a squat screen too.
        std::vector<ScoresClient::BoardEntry> around = board->around;
        // The service's neighbours and the player's own entry are merged and sorted, so the
        // player's place in the list can be searched for.
        around.push_back(*board->own);
        std::stable_sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
        const auto own = std::find_if(around.begin(), around.end(), [&](const auto& e) { return e.player == me; });
        const ptrdiff_t at = own == around.end() ? 0 : own - around.begin();
        // Up to five lines remain. With ranks 39, 40, 41, 42, 43, 44, 45 and the player at 42, the
        // position is 3, the range runs from 1 up to but not including 6, and ranks 40 to 44 are
        // shown. At either end of the list the range is cut short.
        const ptrdiff_t first = std::max<ptrdiff_t>(0, at - kAroundRows);
        const ptrdiff_t last = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(around.size()), at + kAroundRows + 1);
        int n = 0;
        // When the player is already highlighted among the top rows this loop does not run at all.
        for (ptrdiff_t i = first; !mineInTop && i < last; ++i) {
            const ScoresClient::BoardEntry& entry = around[static_cast<size_t>(i)];
            const bool mine = entry.player == me;
            y = addLine(boardEntryText(entry), {mine, 28, mine ? kHighlight : kText}, y,
                        "leaderboard_around_" + std::to_string(++n));
        }
    } else {
        y = addLine("Not ranked yet: a game on a fresh ticket counts", {false, 28, kMuted}, y, "leaderboard_status");
    }
    addLine("Best on this device: " + leaderboardScoreText(best), {false, 28, kMuted}, y, "leaderboard_local");
}

// Makes the parts that stay for the panel's whole life; refresh() changes only what is under rows.
// A screen 1280 high gives the full 1120, one 960 high gives 900 with 30 left above and below.
void SharedPanel::build() {
    const Size visible = Director::getInstance()->getVisibleSize();
    height = std::min(1120.0f, visible.height - 60);
    box = LayerColor::create(kPanel, kSharedWidth, height);
    rows = Node::create();
    // Leaves at least one of the two null, which openSharedPanel checks before it opens the card.
    if (!box || !rows) return;
    box->setName("leaderboard_box");
    box->setPosition((visible.width - kSharedWidth) / 2, (visible.height - height) / 2);
    card->addChild(box);
    addCardText(box, "Leaderboard", {true, 50, kText}, {kSharedWidth / 2, height - 65});
    rows->setName("leaderboard_rows");
    box->addChild(rows);
    addCardText(box, "Click outside to close", {false, 26, kMuted}, {kSharedWidth / 2, 35});
}

// Both references are kept by the panel and the card's callbacks, so the leaderboard and the
// client must outlive the card. Returns null, with nothing opened, when a part could not be made.
OverlayCard* openSharedPanel(Leaderboard& leaderboard, ScoresClient& scores) {
    OverlayCard* card = OverlayCard::create(kLeaderboardPanelName, kDim);
    if (!card) return nullptr;
    auto panel = std::make_shared<SharedPanel>(leaderboard, scores);
    panel->card = card;
    panel->build();
    if (!panel->box || !panel->rows) return nullptr;
    // This handler holds the only lasting shared pointer to the panel, which therefore lives as
    // long as the handler does.
    card->onTap = [panel](Vec2 at) {
        if (!panel->box->getWorldBoundingBox().containsPoint(at)) {
            panel->card->close();
            return;
        }
        for (auto& [label, pick] : panel->switches) {
            if (!label->getWorldBoundingBox().containsPoint(at)) continue;
            pick();
            // An action may close the card, as "Today's game" does; then there is nothing left to
            // fetch or draw.
            if (!panel->card->isOpen()) return;
            panel->fetch();
            panel->refresh();
            // The loop must end here: refresh() has cleared and refilled the list it was walking.
            return;
        }
    };
    std::weak_ptr<SharedPanel> weak = panel;
    // The client has a single slot for this callback, and closing the card empties it.
    scores.onBoards = [weak] {
        if (auto p = weak.lock()) p->refresh();
    };
    card->onClosed = [&scores, weak] {
        scores.onBoards = nullptr;
        withdrawShareButton();
        // Closing in the middle of an edit ends the text input too, so it does not stay active
        // without a field on screen.
        if (auto p = weak.lock(); p && p->editingName) Director::getInstance()->getTextInput()->end();
    };
    // Opened before the first refresh(), which returns at once on a card that is not open.
    card->open();
    panel->fetch();
    // Today's rank, which the panel shows on every board.
    scores.fetchBoard(model::kModeMoves, "day");
    panel->refresh();
    return card;
}

}  // namespace

// Rank 3, name "Ann", one hint and 540 points give "3. Ann  1 hint  540"; with no hints that part
// is dropped.
std::string boardEntryText(const ScoresClient::BoardEntry& entry) {
    std::string text = std::to_string(entry.rank) + ". " + entry.name + "  ";
    if (entry.hints > 0) text += std::to_string(entry.hints) + (entry.hints == 1 ? " hint  " : " hints  ");
    return text + std::to_string(entry.score);
}

OverlayCard* openLeaderboardPanel(Leaderboard& leaderboard, ScoresClient* scores) {
    if (scores) return openSharedPanel(leaderboard, *scores);
    OverlayCard* card = OverlayCard::create(kLeaderboardPanelName, kDim);
    LayerColor* panel = LayerColor::create(kPanel, kPanelSize.width, kPanelSize.height);
    if (!card || !panel) return nullptr;
    const Size visible = Director::getInstance()->getVisibleSize();
    panel->setName("leaderboard_box");
    panel->setPosition((visible.width - kPanelSize.width) / 2, (visible.height - kPanelSize.height) / 2);
    card->addChild(panel);

    addCardText(panel, "Leaderboard", {true, 50, kText}, {kPanelSize.width / 2, kPanelSize.height - 70});
    // The rows stand at 370, 270 and 170; the last has no rule below it.
    for (size_t i = 0; i < kRows.size(); ++i)
        addRow(panel, kRows[i], kRowTop - kRowStep * static_cast<float>(i), leaderboard.best(kRows[i].mode),
               i + 1 < kRows.size());
    addCardText(panel, "Click anywhere to close", {false, 28, kMuted}, {kPanelSize.width / 2, 45});

    card->onTap = [card](Vec2) { card->close(); };
    card->open();
    return card;
}

}  // namespace app::desktop
