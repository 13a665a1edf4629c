/*
 * Puts a full-screen card on the director's overlay root and routes touches and the back key to
 * its callbacks. After create, open adds the card to the tree and registers two listeners: one for
 * touches bound to the card, one for keys, held in keys_ at a fixed priority. close, onExit and
 * the destructor all pass through stopTakingKeys, which gives up the key listener once and then
 * finds nothing left to do.
 */
#include "app/desktop/OverlayCard.h"

#include <new>

#include "engine/Director.h"

using namespace engine;

namespace app::desktop {
namespace {

constexpr const char* kBoldFont = "fonts/NunitoSans-Bold.ttf";
constexpr const char* kRegularFont = "fonts/NunitoSans-Regular.ttf";

bool anyCardOnOverlay() {
    for (Node* child : Director::getInstance()->getOverlayRoot()->getChildren())
        if (dynamic_cast<OverlayCard*>(child)) return true;
    return false;
}

// Each card opened goes below every open one in priority, so the newest hears the back key first.
int nextBackKeyPriority() {
    // With no card up the count starts over, so the first card gets -100 - 1 = -101 and a second
    // opened over it -102. Closing one of several leaves the count alone, so a later card still
    // goes below the open ones.
    static int opened = 0;
    if (!anyCardOnOverlay()) opened = 0;
    return OverlayCard::kBackKeyPriority - ++opened;
}

}  // namespace

OverlayCard* OverlayCard::create(const std::string& name, const Color4B& backdrop) {
    auto* card = new (std::nothrow) OverlayCard();
    if (card && card->initCard(name, backdrop)) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

bool OverlayCard::initCard(const std::string& name, const Color4B& backdrop) {
    const Size visible = Director::getInstance()->getVisibleSize();
    if (!initWithColor(backdrop, visible.width, visible.height)) return false;
    setName(name);
    return true;
}

void OverlayCard::open() {
    if (isOpen()) return;
    Director* director = Director::getInstance();
    // Taken before addChild: once this card is on the overlay root, anyCardOnOverlay would count
    // it and the numbering would not start over.
    const int priority = nextBackKeyPriority();
    director->getOverlayRoot()->addChild(this, kCardZOrder);

    // Bound to the card, so taking it down (cleanup) drops the listener with it.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Every touch is the card's: nothing under a phone's own screen reacts either.
    touches->onTouchBegan = [this](Touch*, Event*) { return isVisibleInHierarchy(); };
    touches->onTouchEnded = [this](Touch* touch, Event*) {
        // onTap may close the card and drop the overlay root's reference; this one keeps the card
        // alive until the call returns.
        const RefPtr<OverlayCard> hold(this);
        if (onTap) onTap(touch->getLocation());
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    keys_.reset(EventListenerKeyboard::create());
    keys_->onKeyReleased = [this](KeyCode key, Event* event) {
        if (key != KeyCode::Back) return;
        // Taken here, so the scene below never hears it.
        event->stopPropagation();
        const RefPtr<OverlayCard> hold(this);
        if (onBack) {
            onBack();
        } else {
            close();
        }
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys_.get(), priority);
}

void OverlayCard::close() {
    if (!isOpen()) return;
    const RefPtr<OverlayCard> hold(this);
    removeFromParentAndCleanup(true);
    stopTakingKeys();
    // A copy: the callback may drop the card's last other owner.
    if (auto closed = onClosed) closed();
}

// A card taken off the running tree without close() gives up the back key here too.
void OverlayCard::onExit() {
    stopTakingKeys();
    LayerColor::onExit();
}

OverlayCard::~OverlayCard() { stopTakingKeys(); }

// The key listener hangs on no node, so it is removed by hand. When the director is already gone,
// just the reference is dropped.
void OverlayCard::stopTakingKeys() {
    if (!keys_) return;
    if (Director* director = Director::getInstanceIfExists())
        if (keys_->isRegistered()) director->getEventDispatcher()->removeEventListener(keys_.get());
    keys_.reset();
}

Label* addCardText(Node* parent, const std::string& text, TextStyle style, Vec2 position, Vec2 anchor,
                   const std::string& name) {
    if (!parent) return nullptr;
    Label* label = Label::createWithTTF(text, style.bold ? kBoldFont : kRegularFont, style.size);
    if (!label) return nullptr;
    label->setTextColor(Color4B(style.color, 255));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    if (!name.empty()) label->setName(name);
    parent->addChild(label);
    return label;
}

bool cardFontsDraw(char32_t c) { return Label::fontDrawsCharacter(kRegularFont, c) && Label::fontDrawsCharacter(kBoldFont, c); }

OverlayCard* findOpenCard(const std::string& name) {
    Director* director = Director::getInstanceIfExists();
    if (!director || !director->getOverlayRoot()) return nullptr;
    return dynamic_cast<OverlayCard*>(director->getOverlayRoot()->getChildByName(name));
}

}  // namespace app::desktop
