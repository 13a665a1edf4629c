#pragma once
// The game's push button: an atlas image that may be tinted, carries text and icon decorations,
// gives press feedback (tint, scale, image) and reports clicks. Owners tell buttons apart by name.
#include <functional>
#include <string>
#include <vector>

#include "engine/ImageView.h"
#include "engine/Label.h"
#include "engine/Ref.h"

class CButton : public engine::ImageView {
public:
    /// The side of the smallest touch area, in design units.
    static constexpr float kMinimumTouchSide = 96;
    using ClickCallback = std::function<void(engine::Ref* sender)>;

    /// `color` is a packed 0xRRGGBB tint, or −1 for none: an int, so the one value a 24-bit colour
    /// never takes can say "untinted" (callers pass −1 literally). Null when the widget cannot
    /// initialise.
    static CButton* create(const std::string& name, int color, engine::TextureResType source);
    ~CButton() override;

    using engine::ImageView::init;
    virtual bool init(const std::string& name, int color, engine::TextureResType source);

    /// Press feedback; registered as the widget's touch callback by init.
    void handleTouch(engine::Ref* sender, engine::ImageView::TouchEventType phase);
    /// Replaces the click callback and renames the button to `name`.
    void addClickListener(const ClickCallback& callback, const std::string& name);

    /// A text label at a position given as fractions of the button's size; size 0 → half its height.
    void addText(const std::string& text, unsigned color, float fontSize, const std::string& fontFile,
                 engine::Vec2 relativePosition, engine::Vec2 anchor, engine::TextHAlignment alignment);
    /// A text label at a position in the button's own coordinates.
    void addText2(const std::string& text, unsigned color, float fontSize, const std::string& fontFile,
                  engine::Vec2 position, engine::Vec2 anchor, engine::TextHAlignment alignment);
    /// An atlas-frame sprite at a normalised position; `color` kNoTint leaves it untinted.
    void addIcon(const std::string& frameName, unsigned color, engine::Vec2 normalizedPosition, engine::Vec2 anchor);

    void setOverStateColor(unsigned color);
    /// The pressed scale is `factor` times the scale at this call, which is also what release restores.
    void setOverStateScale(float factor);
    void setOverStateSpriteFrame(std::string frameName);

    /// The decorations in the order added. Each entry carries an extra reference for the caller,
    /// who must release() every one of them, even those it does not use; callers rely on that
    /// shape, so it stays. C++ code of ours that keeps a decoration holds a RefPtr instead.
    virtual std::vector<engine::Node*> getVtrChildren() const;

protected:
    CButton() = default;

private:
    void addDecoration(engine::Node* node);

    int normalColor = -1;
    unsigned overColor = 0;
    bool hasOverColor = false;
    bool hasOverScale = false;
    bool hasOverFrame = false;
    float overScale = 1.0f;
    float normalScale = 1.0f;
    std::string overFrameName;
    std::string normalImageName;
    std::vector<engine::RefPtr<engine::Node>> decorations;
};
