#pragma once
// A plain screen of the scene base to show popups on, so popup tests depend on no other screen,
// plus the look-ups they share.
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "ScreensFixture.h"
#include "engine/Director.h"
#include "engine/ImageView.h"
#include "engine/Label.h"
#include "game/screens/BaseScene.h"
#include "game/ui/CPopup.h"

namespace popuptest {

/// Counts the back presses that reach the scene (none while a popup is on top).
class HostScene : public BaseScene {
public:
    static HostScene* createScene() { return engine::createAndInit(new (std::nothrow) HostScene()); }
    void onBackButtonPressed() override { ++backPresses; }
    int backPresses = 0;

protected:
    HostScene() = default;
};

class PopupFixture : public screenstest::ScreensFixture {
protected:
    // The panel drops in over 0.6 s; touches wait until it has settled.
    static constexpr double kEntrance = 0.7;
    // onHide runs 0.6 s after hide(); a scene it loads takes over a frame later.
    static constexpr double kExit = 0.7;

    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
    }

    void TearDown() override {
        keptHosts.clear();
        ScreensFixture::TearDown();
    }

    HostScene* startHost(engine::Size frame = {720, 1280}) {
        setFrameSize(frame);
        host = HostScene::createScene();
        if (host) {
            // Kept past its replacement, so a test may still ask it after leaving it.
            keptHosts.emplace_back(host);
            runScene(host);
        }
        return host;
    }

    /// Shows the popup and lets its entrance finish; the sounds played so far are forgotten.
    template <typename P>
    P* showAndSettle(P* popup) {
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        popup->show();
        runSeconds(kEntrance);
        engine::AudioEngine::clearPlayedFiles();
        return popup;
    }

    /// The popup on top of the host's overlay, if any.
    CPopup* popupOnTop() const {
        if (!host) return nullptr;
        engine::ImageView* overlay = host->getOverlayLayer();
        return overlay->getChildrenCount() ? dynamic_cast<CPopup*>(overlay->getChildren().back()) : nullptr;
    }

    static std::string textOf(const engine::Node* node) {
        auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : "(not a label)";
    }

    std::vector<std::string> trackedEvents() const {
        std::vector<std::string> events;
        auto text = [](const engine::PlatformCall& call, size_t i) {
            const std::string* s = i < call.args.size() ? std::get_if<std::string>(&call.args[i]) : nullptr;
            return s ? *s : std::string("(none)");
        };
        for (const auto& call : callsTo("trackEvent")) events.push_back(text(call, 0) + " " + text(call, 1));
        return events;
    }

    HostScene* host = nullptr;
    std::vector<engine::RefPtr<HostScene>> keptHosts;
};

}  // namespace popuptest
