#pragma once
// One of the nine round cells of the board: up to four sticks, one per slot, on a tinted plate.
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Node.h"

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

    /// Fills an empty cell from a saved list of {"a", "c"} records, without animation. Records
    /// that are not objects, hold bad values or repeat a filled slot are skipped.
    void restoreSticks(const rapidjson::Value& records);
    /// Takes a stick (normally from an offered piece) into the slot its angle names.
    void addStick(Stick* stick);
    /// The stick leaves the slot at once and fades out; the dot hides at once if the cell is empty.
    void removeStick(int angle);

    Stick* getStick(int angle) const;
    /// −1 for an empty slot.
    int getStickColor(int angle) const;
    /// Colours present, in slot order (empty slots skipped).
    std::vector<int> getStickColors() const;
    /// Four flags by slot: 1 empty, 0 filled.
    std::vector<int> getUnfilledAngles() const;
    bool isEmpty() const { return sticks.empty(); }

    /// One step clockwise, with the jelly and the placing sound; taps wait until it is idle again.
    void rotate();
    /// Arms a cell that holds sticks (it starts to tremble); false always disarms.
    void setGrenadeEnabled(bool enabled);

    /// Slot → stick; the sticks are children of the cell, which keeps them alive.
    std::unordered_map<int, Stick*> sticks;
    bool isIdle = true;
    bool isGrenadeArmed = false;

protected:
    SticksCell() = default;
    void putStick(Stick* stick);
    void turnToSlot(Stick* stick);
    void shakeSticks();
    void updateDot();

    engine::Node* dot = nullptr;
};
