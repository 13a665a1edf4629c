#pragma once
// A piece offered below the board: one to three sticks on distinct slots, or one magic stick.
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Node.h"

class Stick;

/// Colour index → number of non-magic sticks of that colour on the board.
using ColorCounts = std::unordered_map<int, int>;

/// The dealing weights: entry i is chosen for a roll r in 1..100 when r ≤ bounds[i] and r is
/// above every earlier bound. Colour −1 stands for a random colour.
struct ColorTable {
    std::vector<int> colors;
    std::vector<int> bounds;
};

class SticksGroup : public engine::Node {
public:
    static constexpr float kSize = 200.0f;
    static constexpr int kRandomColor = -1;

    /// Deals a new piece from the board's colour census, placed at `startPos`.
    static SticksGroup* create(const ColorCounts& colorCounts, const engine::Vec2& startPos, int gameMode);
    /// One magic stick in a random slot.
    static SticksGroup* createMagicStick(const engine::Vec2& startPos);
    /// Rebuilds a saved piece from its {"a", "c"} records. Null when the entry is not an array or
    /// holds no usable record: an empty piece would fit everywhere and never let the game end.
    static SticksGroup* restore(const rapidjson::Value& records, const engine::Vec2& startPos);

    // The dealing rules, exposed so they can be checked on their own.
    /// Sticks in a piece for a roll r in 1..100 (10 % one, 55 % two, 35 % three).
    static int stickCountForRoll(int roll);
    /// Highest colour index a random colour may take.
    static int maxDealtColor(int gameMode, int curGameXP);
    /// Counts in the order given; the last bound is always 100.
    static ColorTable buildColorTable(const std::vector<std::pair<int, int>>& counts);
    /// The colour of the first entry whose bound is ≥ roll (kRandomColor for the random share).
    /// The table for a board's census, in colour order whatever the map's order.
    static ColorTable censusTable(const ColorCounts& colorCounts);
    static int pickColor(const ColorTable& table, int roll);

    /// Turns the piece by the fitting test's step count; 3 is done as one step anticlockwise.
    void rotateWhileMove(int steps);
    /// Flies back to `startPos` after a failed drop.
    void moveToStartPos();

    Stick* getStick(int angle) const;
    /// Four flags by slot: 1 where the piece has a stick.
    std::vector<int> getFilledAngles() const;
    bool containsMagicStick() const;

    engine::Vec2 startPos;
    /// Slot → stick; the sticks are children of the piece.
    std::unordered_map<int, Stick*> sticks;
    bool isLifted = false;
    bool isIdle = true;

protected:
    SticksGroup() = default;
    bool initPiece(const engine::Vec2& position, bool tintedDot);
    bool initDealt(const ColorCounts& colorCounts, const engine::Vec2& position, int gameMode);
    bool initMagic(const engine::Vec2& position);
    bool initRestored(const rapidjson::Value& records, const engine::Vec2& position);
    void putStick(Stick* stick);
    void rekey(int offset);
    void unlockAfter(float seconds);
};
