/*
 * Builds the store panel on top of CPopup and keeps its balance text current. The base init
 * attaches the popup and sets panelSize, then the three add methods lay out title, video row and
 * balance from it; an image or label that cannot be made is left out without failing the popup.
 * Clicks from the row and the inherited close button meet in onClick, which tells them apart by
 * node name. Earned coins are not added here: they come back as a custom event that redraws the
 * balance.
 */
#include "game/screens/StorePopup.h"

#include <cstdio>
#include <new>

#include "engine/ImageView.h"
#include "engine/Sprite.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kTextColor{114, 108, 96};
constexpr Color3B kCream{240, 228, 202};
constexpr Color3B kTagColor{224, 123, 0};
constexpr Color3B kCoinColor{220, 101, 57};
constexpr int kRowTint = 0xE5993B;  // 229, 153, 59
constexpr Size kRowSize{600, 105};
constexpr Size kTagSize{280, 105};
constexpr float kBalanceY = 118.75f;
}  // namespace

StorePopup* StorePopup::createPopup(BaseScene* scene) { return createAndInit(new (std::nothrow) StorePopup(), scene); }

std::string StorePopup::rewardText(int coins) {
    // The longest int, -2147483648, takes 11 characters, " Coins" 6 and the terminator 1, so 18 of
    // the 32 bytes are the most ever used.
    char text[32];
    std::snprintf(text, sizeof text, "%d Coins", coins);
    return text;
}

bool StorePopup::init(BaseScene* owner) {
    // Must come first: it sets panelSize, which all three add methods read, and it puts the popup
    // under the scene's overlay and adds the close button.
    if (!CPopup::init(owner, kPanelWidth, kPanelHeight)) return false;
    addTitle();
    addVideoRow();
    addBalance();
    return true;
}

void StorePopup::addTitle() {
    CLabel* title = CLabel::create("Store", 50, kBoldFont);
    if (!title) return;
    title->setColor(kTextColor);
    title->setPosition(panelSize.width * 0.54f, panelSize.height - 70);
    addChild(title);

    if (Sprite* icon = Sprite::createWithSpriteFrameName("store.png")) {
        const Rect box = title->getBoundingBox();
        icon->setColor(kTextColor);
        icon->setPosition(box.getMinX() - 40, box.getMidY());
        addChild(icon);
    }
}

void StorePopup::addVideoRow() {
    CButton* row = CButton::create("round_rect_2.png", kRowTint, TextureResType::Plist);
    if (!row) return;
    row->setScale9Enabled(true);
    row->setContentSize(kRowSize);
    row->setPosition(panelSize.width * 0.5f, 247);
    // The button takes its current scale as the one to restore on release, so any setScale on the
    // row belongs above this call.
    row->setOverStateScale(1.05f);
    row->setCascadeOpacityEnabled(true);
    row->addClickListener([this](Ref* sender) { onClick(sender); }, "watch_ad");
    addChild(row);
    // Children of the row are placed in its own coordinates, so the shared centre line is 105 *
    // 0.5 = 52.5, not a panel height.
    const float midY = kRowSize.height * 0.5f;

    if (ImageView* video = ImageView::create("video.png", TextureResType::Plist)) {
        video->setColor(kCream);
        video->setPosition(60, midY);
        video->setScale(0.85f);
        row->addChild(video);
    }
    if (CLabel* reward = CLabel::create(rewardText(kRewardedVideoCoins), 38, kBoldFont)) {
        reward->setColor(kCream);
        // Anchored at its left edge, so the text starts at x 100 next to the video icon however
        // many digits the reward has.
        reward->setAnchorPoint({0, 0.5f});
        reward->setHorizontalAlignment(TextHAlignment::Left);
        reward->setAdditionalKerning(2);
        reward->setPosition(100, midY);
        row->addChild(reward);
    }

    ImageView* tag = ImageView::create("round_rect_2.png", TextureResType::Plist);
    if (!tag) return;
    tag->setColor(kTagColor);
    // The right-edge anchor with x 600 makes the 280 wide tag cover x 320 to 600, flush with the
    // end of the row.
    tag->setAnchorPoint({1, 0.5f});
    tag->setPosition(kRowSize.width, midY);
    tag->setScale9Enabled(true);
    // The insets follow the frame's own size, so a re-packed atlas keeps the same cut.
    if (SpriteFrame* frame = tag->getSpriteFrame()) {
        const Size px = frame->getRectInPixels().size;
        // The stretchable part is a 0.1 pixel cell near the middle: a 100 by 60 frame gives a cut
        // at (49, 29.4). Nearly all of the picture therefore belongs to the unstretched borders,
        // which keeps the round corners intact.
        tag->setCapInsets(Rect(px.width * 0.49f, px.height * 0.49f, 0.1f, 0.1f));
    }
    tag->setContentSize(kTagSize);
    row->addChild(tag);

    if (CLabel* caption = CLabel::create("Watch Ad", 36, kBoldFont)) {
        caption->setColor(kCream);
        caption->setAdditionalKerning(2);
        caption->setPosition(kTagSize.width * 0.5f, kTagSize.height * 0.5f);
        tag->addChild(caption);
    }
}

void StorePopup::addBalance() {
    // Fallback start of the balance text, 360 - 280 = 80, used when the coin picture is missing.
    // With the coin present, the text starts 5 units right of its edge instead.
    float balanceX = panelSize.width * 0.5f - 280;
    if (Sprite* coin = Sprite::createWithSpriteFrameName("coin.png")) {
        coin->setColor(kCoinColor);
        coin->setPosition(panelSize.width * 0.5f - 280, kBalanceY);
        addChild(coin);
        // Read after setPosition, since the bounding box is in the panel's coordinates and moves
        // with the coin.
        balanceX = coin->getBoundingBox().getMaxX() + 5;
    }
    if (CLabel* balance = CLabel::create(std::to_string(GameManager::getInstance()->getCoins()), 38, kBoldFont)) {
        balance->setColor(kTextColor);
        balance->setAnchorPoint({0, 0.5f});
        balance->setHorizontalAlignment(TextHAlignment::Left);
        balance->setPosition(balanceX, kBalanceY);
        balance->setName(kCoinLabelName);
        addChild(balance);
    }
}

void StorePopup::onClick(Ref* sender) {
    // hide() clears isShown as soon as the popup starts to leave, so taps during the slide out are
    // dropped. The same test drops taps before show().
    if (!isShown) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    clickedButtonName = node->getName();
    if (clickedButtonName == "close") {
        hide();
    } else if (clickedButtonName == "watch_ad") {
        // Whether a video is there, and watched to the end, is the platform side's business.
        SoundManager::getInstance()->playSound("click.mp3");
        PCWatchVideoAd();
    }
}

void StorePopup::onNewCustomEvent(std::string name) {
    if (name != GameManager::kNotifCoinsChanged) return;
    // The event brings only a name, so the amount is read from GameManager. The label is looked up
    // by the name addBalance gave it among the popup's direct children; if it was never created,
    // the cast gives null and nothing is redrawn.
    if (auto* balance = dynamic_cast<Label*>(getChildByName(kCoinLabelName)))
        balance->setString(std::to_string(GameManager::getInstance()->getCoins()));
}

void StorePopup::onHide() {}
