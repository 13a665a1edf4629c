/*
 * Shows the credits as a centred panel of text lines that fade in from top to bottom, with a
 * button leading home. init() runs in a fixed order: the base scene supplies the sizes, the panel
 * is fitted between header and bottom margin, and the lines are then placed as shares of the
 * panel's height. The back button and the back key meet in onActionBack(), which lets the scene be
 * left only once. An ad is requested whenever the scene exits.
 */
#include "game/screens/CreditScene.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Actions.h"
#include "engine/Scene.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/progress/SoundManager.h"
#include "game/screens/HomeScene.h"
#include "game/ui/CButton.h"
#include "game/ui/CLabel.h"
#include "game/ui/GameFonts.h"

using namespace engine;

namespace {
constexpr Color3B kTextColor{114, 108, 96};
constexpr int kBackTint = 0xCBC0A8;  // 203, 192, 168
constexpr float kBasePanelHeight = 1000;
constexpr float kMaxPanelHeight = 1300;
constexpr const char* kLineNamePrefix = "credit_line_";

std::string lineName(size_t i) { return kLineNamePrefix + std::to_string(i + 1); }

// In multiples of the panel height.
float gapAbove(CreditScene::LineKind kind) {
    switch (kind) {
        case CreditScene::LineKind::Heading: return 0.1f;
        case CreditScene::LineKind::Name: return 0.06f;
        case CreditScene::LineKind::Web: return 0.045f;
    }
    return 0.06f;
}
}  // namespace

const std::array<CreditScene::Line, CreditScene::kLineCount>& CreditScene::lines() {
    using K = LineKind;
    // The game has no music, so that group credits the fonts instead. Names are Bold 50 and
    // must stay within 760 wide, which is why some are shorter than one would write them.
    static const std::array<Line, kLineCount> kLines = {{
        {"A Production By", K::Heading},
        {"Corvalune Games", K::Name},
        {"Music by", K::Heading},
        {"Nunito Sans \u00B7 V. Adams \u00B7 OFL", K::Name},
        {"fonts.google.com/specimen/Nunito+Sans", K::Web},
        {"Sound Effects By", K::Heading},
        {"Synthesised with SoX & LAME", K::Name},
        {"sox.sourceforge.net", K::Web},
        {"lame.sourceforge.io", K::Web},
        {"Special Credits", K::Heading},
        {"SDL, SQLite and RapidJSON", K::Name},
        {"libsdl.org", K::Web},
    }};
    return kLines;
}

// Room of 800 gives height 1000 at scale 0.8, so the contents shrink as a whole. Room of 1200
// gives 1000 + 200 * 0.9 = 1180 at full scale, and 1500 would give 1450 but is held at 1300.
CreditScene::PanelLayout CreditScene::panelLayout(float available) {
    // The negated test sends NaN into this branch too, where it ends up with scale 0.
    if (!(available > kBasePanelHeight)) {
        // No room, or a broken figure, gives an empty panel rather than a mirrored one.
        const float scale = available > 0 ? available / kBasePanelHeight : 0.0f;
        return {kBasePanelHeight, std::isfinite(scale) ? scale : 0.0f};
    }
    return {std::min(kBasePanelHeight + (available - kBasePanelHeight) * 0.9f, kMaxPanelHeight), 1.0f};
}

CreditScene* CreditScene::createScene() { return createAndInit(new (std::nothrow) CreditScene()); }

bool CreditScene::init() {
    if (!BaseScene::init()) return false;
    addPanel();
    addBackButton();
    addLines();
    return true;
}

void CreditScene::addPanel() {
    const float available = visibleSize.height - bottomMargin - headerHeight;
    const PanelLayout layout = panelLayout(available);
    panel = LayerColor::create({0, 0, 0, 0}, visibleSize.width, layout.height);
    // Without a panel the scene still opens with its back button; addLines() and getLine() check
    // for the null.
    if (!panel) return;
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    // The centre of the free space, which starts above the bottom margin rather than at the
    // screen's edge.
    panel->setPosition(visibleSize.width * 0.5f, bottomMargin + available * 0.5f);
    panel->setScale(layout.scale);
    mainLayer->addChild(panel);
}

void CreditScene::addBackButton() {
    CButton* back = CButton::create("back.png", kBackTint, TextureResType::Plist);
    if (!back) return;
    // BaseScene::init() has already stored this height in the layout config, so the button must be
    // added after it.
    back->setPosition(90, GameManager::getInstance()->getLayoutConfig().headerButtonY);
    back->setOverStateScale(1.05f);
    back->addClickListener([this](Ref* sender) { onClick(sender); }, "close");
    // Added to the scene and not to the panel, so the panel's scale doesn't shrink or move it.
    addChild(back);
}

void CreditScene::addLines() {
    if (!panel) return;
    // This is the unscaled height. Positions are in the panel's own units, and its scale is
    // applied on top when drawn.
    const float p = panel->getContentSize().height;
    const float x = visibleSize.width * 0.5f;
    auto makeLabel = [this, x](const std::string& text, const char* font, float size, float kerning, float y) {
        CLabel* label = CLabel::create(text, size, font);
        if (!label) return label;
        label->setColor(kTextColor);
        label->setAdditionalKerning(kerning);
        label->setPosition(x, y);
        panel->addChild(label);
        return label;
    };

    if (CLabel* title = makeLabel("Credits", kRegularFont, 80, 3, p * 0.98f)) title->setName("title");

    // The gap above a line depends on its kind: a heading opens a new group.
    float y = p * 0.85f;
    for (size_t i = 0; i < kLineCount; ++i) {
        const Line& line = lines()[i];
        // The first line stays at the starting height. On a panel of 1000 the first five lines
        // land at 850, 790, 690, 630 and 585.
        if (i > 0) y -= p * gapAbove(line.kind);

        const char* font = line.kind == LineKind::Name ? kBoldFont : kRegularFont;
        const float size = line.kind == LineKind::Heading ? 40.0f : line.kind == LineKind::Name ? 50.0f : 30.0f;
        CLabel* label = makeLabel(line.text, font, size, 1, y);
        // The step down has already been taken, so a label that fails to build leaves a gap and
        // the others keep their places.
        if (!label) continue;
        label->setName(lineName(i));
        // Starts invisible because the delay below only postpones the fade; otherwise the line
        // would show at full strength until its turn.
        label->setOpacity(0);
        // The first line starts at 0.54 s and the twelfth at 0.54 + 11 * 0.09 = 1.53 s. As a fade
        // takes 0.5 s, neighbouring lines overlap.
        const float delay = kFirstLineDelay + kLineDelayStep * static_cast<float>(i);
        label->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(kLineFade, 255)));
    }
}

Node* CreditScene::getLine(size_t i) const {
    // The range check comes before the name lookup, and a label that could not be built also gives
    // null.
    return panel && i < kLineCount ? panel->getChildByName(lineName(i)) : nullptr;
}

void CreditScene::onExit() {
    // Tied to leaving the scene rather than to the button, so it runs by whatever route the scene
    // is replaced.
    PCShowFullscreenAd();
    BaseScene::onExit();
}

void CreditScene::onClick(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (node && node->getName() == "close") {
        onActionBack();
        return;
    }
    // Names this scene doesn't know go to the base class, which keeps the shared "settings"
    // handling working.
    BaseScene::onClick(sender);
}

void CreditScene::onNewCustomEvent(std::string) {}

void CreditScene::onBackButtonPressed() { onActionBack(); }

void CreditScene::onActionBack() {
    // The home scene takes over only at the next frame; a second press meanwhile must not
    // click again or build a second home scene.
    if (leaving) return;
    // Nothing here resets the flag, so a scene object can start the way home just once.
    leaving = true;
    SoundManager::getInstance()->playSound("click.mp3");
    GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
}
