#pragma once
// One coloured bar in a slot of a board cell or an offered piece.
#include "engine/Sprite.h"
#include "game/board/Board.h"

class Stick : public engine::Sprite {
public:
    static constexpr int kMagicColor = board::kMagicColor;
    static constexpr int kNoColor = board::kNoColor;
    static constexpr int kPaletteSize = board::kPaletteSize;
    static constexpr int kAngleCount = board::kSlotCount;
    static constexpr float kDegreesPerAngle = 45.0f;
    /// What a shatter or trail shows for a magic stick, which has no palette colour.
    static constexpr engine::Color3B kMagicEffectColor{228, 133, 5};

    /// Null (one log line) for a colour that is neither 0..6 nor 100, an angle outside 0..3, or a
    /// missing atlas frame.
    static Stick* create(int color, int angle);
    static bool isValidColor(int color) { return board::isValidColor(color); }
    static bool isValidAngle(int angle) { return board::isValidSlot(angle); }

    bool init() override;

    virtual int getStickColor() const { return stickColor; }
    virtual int getAngle() const { return angle; }
    /// Stores the slot only; whoever moves the stick animates its rotation.
    virtual void setAngle(int newAngle);

    /// A burst in `color` left in the stick's parent where the stick is; it removes itself once
    /// its particles are gone.
    void showShatterEffect(const engine::Color3B& color);

protected:
    Stick(int color, int angleIndex) : stickColor(color), angle(angleIndex) {}
    void describeExtra(engine::JsonWriter& writer) const override;

    int stickColor;
    int angle;
};
