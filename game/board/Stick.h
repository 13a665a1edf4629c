#pragma once
// One coloured bar in a slot of a board cell or an offered piece.
#include <optional>

#include <rapidjson/document.h>

#include "engine/Sprite.h"

class Stick : public engine::Sprite {
public:
    static constexpr int kMagicColor = 100;
    static constexpr int kNoColor = -1;
    static constexpr int kPaletteSize = 7;
    static constexpr int kAngleCount = 4;
    static constexpr float kDegreesPerAngle = 45.0f;
    /// What a shatter or trail shows for a magic stick, which has no palette colour.
    static constexpr engine::Color3B kMagicEffectColor{228, 133, 5};

    /// Null (one log line) for a colour that is neither 0..6 nor 100, an angle outside 0..3, or a
    /// missing atlas frame.
    static Stick* create(int color, int angle);
    static bool isValidColor(int color) { return (color >= 0 && color < kPaletteSize) || color == kMagicColor; }
    static bool isValidAngle(int angle) { return angle >= 0 && angle < kAngleCount; }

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

/// A saved stick record {"a": angle, "c": colour}.
struct StickRecord {
    int angle = 0;
    int color = 0;
};

/// Reads a saved record; a missing key reads as 0. Nothing for a record that is not an object or
/// holds a non-integer or out-of-range value, so hostile saves never reach Stick::create.
std::optional<StickRecord> readStickRecord(const rapidjson::Value& record);
