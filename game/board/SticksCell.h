#pragma once
// One of the nine round cells of the board: up to four sticks, one per slot, on a tinted plate.
// The cell's sticks are a board::Cell; the node draws them and animates their changes.
#include <array>
#include <map>
#include <vector>

#include "engine/Node.h"
#include "game/board/Board.h"

class Stick;

class SticksCell : public engine::Node {
public:
    static constexpr float kSize = 160.0f;
    static constexpr float kRotateDuration = 0.1f;
    static constexpr const char* kDotName = "dot";

    /// `cellColor` is packed 0xRRGGBB for the plate; 0xFFFFFFFF leaves it untinted.
    static SticksCell* create(unsigned cellColor);
    using Node::init;
    bool init(unsigned cellColor);

    /// Fills the free slots of the cell from saved sticks, without animation; sticks for a slot
    /// already filled are skipped.
    void restoreSticks(const board::Cell& saved);
    /// Takes a stick (normally from an offered piece) into the slot its angle names. A stick for
    /// a slot already filled is refused with one log line.
    void addStick(Stick* stick);
    /// The stick leaves the slot at once and fades out; the dot hides at once if the cell is empty.
    void removeStick(int angle);

    /// What the cell holds, for the rules.
    const board::Cell& getModel() const { return model; }
    Stick* getStick(int angle) const;
    /// The drawn sticks by slot (a copy of the list; the node keeps them).
    std::map<int, Stick*> getSticks() const;
    /// −1 for an empty slot.
    int getStickColor(int angle) const { return model.colorAt(angle); }
    /// Colours present, in slot order (empty slots skipped).
    std::vector<int> getStickColors() const { return model.presentColors(); }
    /// Four flags by slot: 1 empty, 0 filled.
    std::vector<int> getUnfilledAngles() const;
    int getStickCount() const { return model.count(); }
    bool isEmpty() const { return model.empty(); }

    /// One step clockwise, with the jelly and the placing sound; taps wait until it is idle again.
    void rotate();
    /// Whether the cell takes taps (no turn under way).
    bool isIdle() const { return idle; }
    /// Arms a cell that holds sticks (it starts to tremble); false always disarms.
    void setGrenadeEnabled(bool enabled);
    /// Whether a tap on the cell uses the grenade instead of turning it.
    bool isGrenadeArmed() const { return grenadeArmed; }

protected:
    SticksCell() = default;
    void putStick(Stick* stick);
    void turnToSlot(Stick* stick);
    void shakeSticks();
    void updateDot();

    board::Cell model;
    /// The drawn sticks by slot; children of the cell, which keeps them alive.
    std::array<Stick*, board::kSlotCount> sprites{};
    bool idle = true;
    bool grenadeArmed = false;
    engine::Node* dot = nullptr;
};
