#pragma once
// A full-screen card on the director's overlay root, the base of the desktop's stand-ins for the
// phone's own screens (leaderboard, adverts): drawn above every scene, it swallows every touch
// and takes the back key before any scene does.
#include <functional>
#include <string>

#include "engine/Events.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace app::desktop {

class OverlayCard : public engine::LayerColor {
public:
    /// Cards sit above the banner on the overlay root.
    static constexpr int kCardZOrder = 100;
    /// Fixed key priorities below zero are asked before any scene; the newest card goes first.
    static constexpr int kBackKeyPriority = -100;

    /// A card covering the visible area in `backdrop` (dimmed when its alpha is low).
    static OverlayCard* create(const std::string& name, const engine::Color4B& backdrop);

    bool initCard(const std::string& name, const engine::Color4B& backdrop);

    /// Puts the card on the overlay root and starts taking the back key; does nothing if open.
    void open();
    /// Takes the card down (safe twice, and from inside its own callbacks).
    void close();
    bool isOpen() const { return getParent() != nullptr; }

    /// A touch lifted on the card, in world coordinates.
    std::function<void(engine::Vec2)> onTap;
    /// The back key while the card is the newest one open; closes the card when empty.
    std::function<void()> onBack;
    /// After the card was taken down, whoever did it.
    std::function<void()> onClosed;

    void onExit() override;
    ~OverlayCard() override;

protected:
    OverlayCard() = default;

private:
    void stopTakingKeys();
    engine::RefPtr<engine::EventListenerKeyboard> keys_;
};

struct TextStyle {
    bool bold;
    float size;
    engine::Color3B color;
};

/// A Nunito Sans label added to `parent`; null only when the label cannot be made.
engine::Label* addCardText(engine::Node* parent, const std::string& text, TextStyle style, engine::Vec2 position,
                           engine::Vec2 anchor = {0.5f, 0.5f}, const std::string& name = {});

/// Whether both of the cards' fonts draw the character, so a text typed for one shows in either.
bool cardFontsDraw(char32_t c);

/// The open card of that name on the overlay root, or null.
OverlayCard* findOpenCard(const std::string& name);

}  // namespace app::desktop
