#pragma once
// The headless game with the desktop platform side installed in place of the recorder: calls
// and web addresses are observed on their way through, and nothing is ever spawned.
#include <memory>
#include <string>
#include <vector>

#include "PopupFixture.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/desktop/OverlayCard.h"
#include "engine/Platform.h"

namespace desktoptest {

class DesktopFixture : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        installDesktop(headlessSettings());
    }

    static app::desktop::DesktopSettings headlessSettings() {
        app::desktop::DesktopSettings settings;
        settings.headless = true;
        return settings;
    }

    /// Replaces the platform side.
    app::desktop::DesktopPlatform& installDesktop(app::desktop::DesktopSettings settings) {
        auto backend = std::make_unique<app::desktop::DesktopPlatform>(std::move(settings));
        desktop = backend.get();
        engine::Platform::setBackend(std::move(backend));
        calls.clear();
        urls.clear();
        engine::Platform::setObserver([this](const engine::PlatformCall& call) { calls.push_back(call); });
        engine::Platform::setUrlObserver([this](const std::string& url) { urls.push_back(url); });
        return *desktop;
    }

    size_t countCalls(const std::string& method) const {
        size_t n = 0;
        for (const auto& call : calls) n += call.method == method;
        return n;
    }

    static app::desktop::OverlayCard* card(const std::string& name) { return app::desktop::findOpenCard(name); }

    app::desktop::DesktopPlatform* desktop = nullptr;
    std::vector<engine::PlatformCall> calls;
    std::vector<std::string> urls;
};

}  // namespace desktoptest
