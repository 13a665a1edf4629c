#pragma once
// A piece offered below the board: one to three sticks on distinct slots, or one magic stick.
// Its sticks are a board::Piece; the node draws them, turns them and flies them home.
#include <array>
#include <map>
#include <vector>

#include "engine/Node.h"
#include "game/board/Board.h"
#include "game/board/Dealing.h"

class Stick;
class SticksCell;

using board::ColorCounts;
using board::ColorTable;

class SticksGroup : public engine::Node {
public:
    static constexpr float kSize = 200.0f;
    static constexpr int kRandomColor = board::kRandomColor;

    /// Deals a new piece from the board's colour census, placed at `startPos`.
    static SticksGroup* create(const ColorCounts& colorCounts, const engine::Vec2& startPos, int gameMode);
    /// A piece the game has dealt, placed at `startPos`; null for an empty piece.
    static SticksGroup* createDealt(const board::Piece& piece, const engine::Vec2& startPos);
    /// One magic stick in a random slot.
    static SticksGroup* createMagicStick(const engine::Vec2& startPos);
    /// Rebuilds a saved piece. Null (one log line) when it holds no stick: an empty piece would
    /// fit everywhere and never let the game end.
    static SticksGroup* restore(const board::Piece& saved, const engine::Vec2& startPos);

    /// Turns the piece by the fitting test's step count; 3 is done as one step anticlockwise.
    void rotateWhileMove(int steps);
    /// Flies back to `startPos` after a failed drop.
    void moveToStartPos();
    /// Hands every stick to the cell (each into its slot) and is left empty.
    void dropSticksInto(SticksCell* cell);

    /// What the piece holds, for the rules.
    const board::Piece& getModel() const { return model; }
    Stick* getStick(int angle) const;
    /// The drawn sticks by slot (a copy of the list; the node keeps them).
    std::map<int, Stick*> getSticks() const;
    /// Four flags by slot: 1 where the piece has a stick.
    std::vector<int> getFilledAngles() const;
    int getStickCount() const { return model.count(); }
    bool containsMagicStick() const { return model.isMagic(); }

    const engine::Vec2& getStartPos() const { return startPos; }
    /// Whether the drag has lifted the piece clear of the finger.
    bool isLifted() const { return lifted; }
    void setLifted(bool value) { lifted = value; }
    /// Whether the piece takes a touch (no turn or flight under way).
    bool isIdle() const { return idle; }

protected:
    SticksGroup() = default;
    bool initPiece(const engine::Vec2& position, bool tintedDot);
    bool initWith(const board::Piece& piece, const engine::Vec2& position, bool tintedDot);
    void putStick(Stick* stick);
    void unlockAfter(float seconds);

    board::Piece model;
    /// The drawn sticks by slot; children of the piece.
    std::array<Stick*, board::kSlotCount> sprites{};
    engine::Vec2 startPos;
    bool lifted = false;
    bool idle = true;
};
