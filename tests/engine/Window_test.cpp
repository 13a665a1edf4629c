// The desktop frame: touch mapping, the window and its events (SDL's dummy video driver), the
// offscreen frame, and the SDL_mixer audio backend (SDL's dummy audio driver).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "sdl/SdlVideoStart.h"
#include "sdl/StderrCapture.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Director;
using engine::KeyCode;
using engine::Size;
using engine::Vec2;
using engine::Window;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, because setenv may overwrite
        // or move the storage that getenv's pointer refers to.
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_.empty())
            unsetenv(name_.c_str());
        else
            setenv(name_.c_str(), old_.c_str(), 1);
    }

private:
    std::string name_, old_;
};

// With FixedWidth the design is 800 units wide whatever the frame, and its height follows the
// frame's shape: 720x1280 gives 800 * 1280 / 720 = 1422.22, and 768x1024 gives 1066.67. The height
// of 1280 passed here does not show up in the expected values.
engine::RefPtr<engine::RenderView> viewFor(Size frame) {
    engine::RefPtr<engine::RenderView> view(engine::RenderView::create("test", frame));
    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
    return view;
}

TEST(WindowMapping, WindowPixelsBecomeDesignUnits) {
    struct Case {
        const char* name;
        Size frame, window;
        Vec2 pixel, design;
    };
    // Pixels count down from the window's top left and design units up from the frame's bottom
    // left, so y flips. When the shapes differ, the frame is scaled to fit and centred. A
    // 1440x1280 window holds a 720x1280 frame at scale 1 with bars of 360, so pixel x 720 is 360
    // in the frame and 400 in the design. A 360x1280 window halves the frame to 360x640 with bars
    // of 320 above and below, so pixel y 960 is its bottom edge.
    const Case cases[] = {
        {"720x1280 top-left", {720, 1280}, {720, 1280}, {0, 0}, {0, 1422.22f}},
        {"720x1280 centre", {720, 1280}, {720, 1280}, {360, 640}, {400, 711.11f}},
        {"720x1280 bottom-right", {720, 1280}, {720, 1280}, {720, 1280}, {800, 0}},
        {"1080x1920 centre", {1080, 1920}, {1080, 1920}, {540, 960}, {400, 711.11f}},
        {"1080x1920 a quarter in", {1080, 1920}, {1080, 1920}, {270, 1440}, {200, 355.56f}},
        {"768x1024 centre", {768, 1024}, {768, 1024}, {384, 512}, {400, 533.33f}},
        {"768x1024 bottom-left", {768, 1024}, {768, 1024}, {0, 1024}, {0, 0}},
        {"doubled window", {720, 1280}, {1440, 2560}, {720, 1280}, {400, 711.11f}},
        {"wide window, side bars", {720, 1280}, {1440, 1280}, {720, 640}, {400, 711.11f}},
        {"wide window, frame's left edge", {720, 1280}, {1440, 1280}, {360, 0}, {0, 1422.22f}},
        {"tall window, bars above and below", {720, 1280}, {360, 1280}, {180, 640}, {400, 711.11f}},
        {"tall window, frame's bottom", {720, 1280}, {360, 1280}, {0, 960}, {0, 0}},
        {"square window", {720, 1280}, {1000, 1000}, {219 + 281, 500}, {400, 711.11f}},
    };
    for (const Case& c : cases) {
        const Vec2 got = Window::windowToDesign(c.pixel, c.window, c.frame, *viewFor(c.frame));
        // Half a design unit of slack covers the expected values, which are rounded to two
        // decimals.
        EXPECT_NEAR(got.x, c.design.x, 0.5f) << c.name;
        EXPECT_NEAR(got.y, c.design.y, 0.5f) << c.name;
    }
    // No director drains the pool here; the views would outlive the test as leaks.
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(WindowMapping, DefaultFrameIsTheLargestExactPortraitFit) {
    struct Case {
        Size usable, frame;
    };
    // A frame is a whole number of 9x16 steps, as many as fit the usable width and nine tenths of
    // the usable height. For 1920x1040 the height allows 936, so 58 steps give 522x928. For
    // 400x2000 the width allows only 44 steps, which gives 396x704.
    const Case cases[] = {
        {{1920, 1040}, {522, 928}},     // 936 high allowed: 58 steps of 16
        {{2560, 1400}, {702, 1248}},    // 1260 allowed
        {{1080, 1920}, {972, 1728}},    // a portrait display
        {{400, 2000}, {396, 704}},      // narrow: the width limits
        {{3840, 2160}, {1089, 1936}},   // 1944 allowed
    };
    for (const Case& c : cases) {
        const Size got = Window::largestPortraitFrame(c.usable);
        EXPECT_EQ(got, c.frame) << c.usable.width << "x" << c.usable.height;
        // Multiplying crosswise checks the 9:16 shape exactly, where comparing quotients would
        // bring in rounding.
        EXPECT_EQ(got.width * 16, got.height * 9);
        EXPECT_LE(got.height, c.usable.height * 0.9f);
    }
}

TEST(WindowCreate, BadFrameSizesAreRefusedWithAReason) {
    // One size for each way to be wrong: zero, negative, a fraction of a pixel, too large, and not
    // a number. NAN needs its own case because every ordered comparison with it is false, so a
    // plain test for "too small" or "too large" would let it through.
    const Size bad[] = {{0, 1280}, {720, -1}, {720.5f, 1280}, {100000, 100}, {NAN, 100}};
    for (Size frame : bad) {
        for (bool headless : {true, false}) {
            // A new string each time round, so a reason left by an earlier size cannot satisfy the
            // check below.
            std::string error;
            EXPECT_FALSE(Window::create({headless, frame, "t"}, &error)) << frame.width << "x" << frame.height;
            EXPECT_NE(error.find("frame size"), std::string::npos) << error;
        }
    }
}

TEST(WindowCreate, WithoutADisplayAWindowIsRefusedButHeadlessWorks) {
    // SDL picks its video driver by this variable, and a name it does not know makes video
    // start-up fail even on a machine that has a screen.
    ScopedEnv noDisplay("SDL_VIDEODRIVER", "no-such-video-driver");
    EXPECT_FALSE(Window::hasDisplay());
    std::string error;
    EXPECT_FALSE(Window::create({false, {72, 128}, "t"}, &error));
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with "no display".
    EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
    // With no display to measure, the default is a fixed portrait frame, not one worked out by
    // largestPortraitFrame.
    EXPECT_EQ(Window::defaultWindowFrame(), Size(720, 1280));

    auto headless = Window::create({true, {72, 128}, "t"}, &error);
    ASSERT_TRUE(headless) << error;
    EXPECT_TRUE(headless->isHeadless());
    EXPECT_EQ(headless->getFramePixels(), Size(72, 128));
    EXPECT_TRUE(headless->getBackend());
    EXPECT_TRUE(headless->pollEvents());
}

TEST(WindowCreate, TheDisplayDriverIsNamedFromTheEnvironment) {
    using Drivers = std::vector<std::string>;
    // A null pointer stands for a variable that is not set. An empty string is set but names no
    // display, and both must give an empty list.
    const struct {
        const char* wayland;
        const char* x11;
        Drivers drivers;
    } cases[] = {
        {nullptr, ":99", {"x11"}},
        {"wayland-0", nullptr, {"wayland"}},
        {"wayland-0", ":0", {"x11", "wayland"}},  // XWayland: X first, as SDL itself prefers
        {"", "", {}},
        {nullptr, nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::displayDrivers(c.wayland, c.x11), c.drivers)
            << (c.wayland ? c.wayland : "-") << " " << (c.x11 ? c.x11 : "-");
}

// A real window on SDL's dummy video driver: events pushed into SDL's queue travel the same way
// as the OS's, in window coordinates, through the window's own letterbox mapping.
class WindowEvents : public testsupport::HeadlessFixture {
protected:
    // The fixture's frame matches the window's, so both share one design size. At 72 pixels for
    // 800 units, one window pixel is about 11.1 design units.
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.frame = {72, 128};
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string error;
        ASSERT_TRUE(Window::hasDisplay());
        window_ = Window::create({false, {72, 128}, "events"}, &error);
        ASSERT_TRUE(window_) << error;
        EXPECT_FALSE(window_->isHeadless());
        // From here on the director draws through the window's backend, which is what lets a test
        // read the picture back from the window.
        Director::getInstance()->setRenderBackend(window_->getBackend());
        sdlWindow_ = SDL_GetWindowFromID(1);
        // SDL numbers its windows, and the number need not be 1 if others were made earlier in the
        // process, so the next few ids are tried as well.
        for (Uint32 id = 1; !sdlWindow_ && id < 16; ++id) sdlWindow_ = SDL_GetWindowFromID(id);
        ASSERT_TRUE(sdlWindow_);
        // Creating a window produces events of its own. They are pumped into the queue first and
        // then dropped, since a flush removes only what is already queued; otherwise a test would
        // meet them among the events it pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        scene_ = engine::Scene::create();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // The comma operator records the touch and still gives true as the callback's answer, as
        // record itself returns nothing.
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return record("began", t), true; };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { record("moved", t); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { record("ended", t); };
        touches->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { record("cancelled", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene_);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode key, engine::Event*) { keys_.push_back(key); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene_);
        runScene(scene_);
    }
    // Taken down in the reverse order of SetUp: the window goes while the fixture beneath it is
    // still up.
    void TearDown() override {
        window_.reset();
        HeadlessFixture::TearDown();
    }
    // What a listener saw, copied out during the callback so that no test holds on to a Touch
    // after its event is over.
    struct Seen {
        std::string phase;
        int id;
        Vec2 at;
    };
    void record(const std::string& phase, engine::Touch* t) { touches_.push_back({phase, t->getId(), t->getLocation()}); }

    Uint32 windowId() const { return SDL_GetWindowID(sdlWindow_); }
    // Coordinates are window pixels from the top left. The event starts zeroed, so fields not set
    // here are 0, and SDL_PushEvent copies it, so the local may go out of scope at once. The which
    // argument is the mouse's id, with SDL_TOUCH_MOUSEID marking a mouse event that SDL made from
    // a finger.
    void pushMouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = windowId();
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // The event's own button state stays zero, so whether a motion counts as a touch move depends
    // on the press that came before it, not on this field.
    void pushMouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, not pixels: 0.5 across a window 72
    // wide is pixel 36.
    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.windowID = windowId();
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void pushKeyUp(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = windowId();
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Events reach listeners at the start of the next frame, as the OS's do.
    void pump() {
        // pollEvents hands SDL's events on and stepFrame delivers them. The expected true means
        // the window is still open, so a test that closes it has to call pollEvents itself.
        EXPECT_TRUE(window_->pollEvents());
        stepFrame();
    }

    std::unique_ptr<Window> window_;
    SDL_Window* sdlWindow_ = nullptr;
    engine::Scene* scene_ = nullptr;
    std::vector<Seen> touches_;
    std::vector<KeyCode> keys_;
};

void expectAt(const std::vector<std::pair<std::string, Vec2>>& want, const std::vector<std::string>& phases,
              const std::vector<Vec2>& at) {
    // The sizes are checked first because a failed ASSERT leaves this function before the loop can
    // index past the end. It does not end the calling test.
    ASSERT_EQ(phases.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(phases[i], want[i].first) << i;
        // The slack of 12 is just over one window pixel, which is 800 / 72 = 11.1 design units in
        // these small windows.
        EXPECT_NEAR(at[i].x, want[i].second.x, 12) << i;
        EXPECT_NEAR(at[i].y, want[i].second.y, 12) << i;
    }
}

// Only three of the six events may come through. Pixel (36, 64) of 72x128 is (400, 711), pixel
// (18, 96) is (200, 356), and the corner (72, 128) is (800, 0). The right button must not start a
// second touch, and a mouse press made from a finger must not count that finger twice.
TEST_F(WindowEvents, LeftMouseButtonIsTouchZeroInDesignUnits) {
    pushMouseMotion(10, 10);                              // no button: not a touch
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 36, 64);         // the centre
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    pushMouseMotion(18, 96);                              // a quarter in from the bottom-left
    pushMouseButton(SDL_MOUSEBUTTONUP, 72, 128);          // the bottom-right corner
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 36, 64, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // made up from a finger
    pump();
    std::vector<std::string> phases;
    std::vector<Vec2> at;
    for (const Seen& s : touches_) {
        phases.push_back(s.phase);
        at.push_back(s.at);
        EXPECT_EQ(s.id, 0);
    }
    expectAt({{"began", {400, 711}}, {"moved", {200, 356}}, {"ended", {800, 0}}}, phases, at);
}

TEST_F(WindowEvents, AResizedWindowLetterboxesAndTouchesStillLandOnTheFrame) {
    SDL_SetWindowSize(sdlWindow_, 144, 128);  // side bars of 36 pixels
    // The resize has to be handled before the clicks are pushed, so that they are mapped with the
    // new bars.
    pump();
    // The frame keeps scale 1 between the bars, so window pixel 72 is 72 - 36 = 36 in the frame,
    // its centre. Pixel (36, 128) is the frame's bottom-left corner, design (0, 0).
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 72, 64);
    pushMouseButton(SDL_MOUSEBUTTONUP, 36, 128);
    pump();
    ASSERT_EQ(touches_.size(), 2u);
    EXPECT_NEAR(touches_[0].at.x, 400, 12);
    EXPECT_NEAR(touches_[0].at.y, 711, 12);
    EXPECT_NEAR(touches_[1].at.x, 0, 12);
    EXPECT_NEAR(touches_[1].at.y, 0, 12);

    // The picture read back is the frame, not the window with its bars.
    scene_->addChild(engine::LayerColor::create({200, 40, 40, 255}));
    ASSERT_TRUE(Director::getInstance()->rasterize());
    engine::Image image;
    ASSERT_TRUE(window_->getBackend()->readPixels(image));
    EXPECT_EQ(image.width, 72);
    EXPECT_EQ(image.height, 128);
    // A pixel beside the corner tells the two pictures apart: in one that included the bars this
    // spot would be bar, not the layer's red. The slack of 3 allows for rounding of the colour.
    const engine::Color4B corner = image.pixel(1, 1);
    EXPECT_NEAR(corner.r, 200, 3);
    EXPECT_NEAR(corner.g, 40, 3);
}

// The finger's id goes through to the touch unchanged, unlike the mouse's, which is 0. The
// fractions run down from the top: 0.25 across is 200 units, and 0.75 down leaves a quarter of
// 1422, about 356.
TEST_F(WindowEvents, FingersKeepTheirIds) {
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 3, 0.25f, 0.75f);
    pushFinger(SDL_FINGERUP, 3, 0.25f, 0.75f);
    pump();
    ASSERT_EQ(touches_.size(), 3u);
    const char* phases[] = {"began", "moved", "ended"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(touches_[i].phase, phases[i]);
        EXPECT_EQ(touches_[i].id, 3);
    }
    EXPECT_NEAR(touches_[0].at.x, 400, 12);
    EXPECT_NEAR(touches_[0].at.y, 711, 12);
    EXPECT_NEAR(touches_[2].at.x, 200, 12);
    EXPECT_NEAR(touches_[2].at.y, 356, 12);
}

// All three events wait in the queue together, so this also checks their order: the cancel comes
// between the press and the release, and the release then finds no touch to end.
TEST_F(WindowEvents, LosingFocusMidTouchCancelsIt) {
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 36, 64);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    pushMouseButton(SDL_MOUSEBUTTONUP, 36, 64);  // the release of a cancelled touch is not a touch
    pump();
    ASSERT_EQ(touches_.size(), 2u);
    EXPECT_EQ(touches_[0].phase, "began");
    EXPECT_EQ(touches_[1].phase, "cancelled");
}

TEST_F(WindowEvents, BackAndAltKeysAreReportedOnRelease) {
    // Escape and the system's Back key both become Back, and the left Alt becomes LeftAlt. The
    // letter, the right Alt and Return must leave no trace, so six releases give three keys in the
    // order they were pushed.
    const SDL_Keycode pressed[] = {SDLK_ESCAPE, SDLK_a, SDLK_AC_BACK, SDLK_RALT, SDLK_LALT, SDLK_RETURN};
    for (SDL_Keycode key : pressed) pushKeyUp(key);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&down);  // presses do nothing
    pump();
    EXPECT_EQ(keys_, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back, KeyCode::LeftAlt}));
}

TEST_F(WindowEvents, F11TogglesFullScreenAndKeepsTheFrame) {
    // F11 acts on the press, while the keys the game hears of are reported on release. A nonzero
    // repeat marks the presses SDL sends while a key is held down.
    const auto pressF11 = [this](Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId();
        e.key.keysym.sym = SDLK_F11;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
        pump();
    };
    // The desktop full-screen flag includes the bit of plain full screen, so the test against zero
    // is true in either mode.
    const auto full = [this] { return (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    ASSERT_FALSE(full());
    pressF11(0);
    EXPECT_TRUE(full());
    pressF11(1);  // a held key's repeats change nothing
    EXPECT_TRUE(full());
    pressF11(0);
    EXPECT_FALSE(full());
    // Full screen changes the window's size only; the frame that touches and drawing are mapped to
    // stays as created.
    EXPECT_EQ(window_->getFramePixels(), Size(72, 128));
    EXPECT_TRUE(keys_.empty()) << "F11 is not a game key";
}

TEST_F(WindowEvents, TheIconIsReadFromAPngAndAMissingOneIsRefused) {
    EXPECT_TRUE(window_->setIcon(std::string(TALLOWBRINE_ASSETS_DIR) + "/icons/tallowbrine-64.png"));
    EXPECT_FALSE(window_->setIcon(std::string(TALLOWBRINE_ASSETS_DIR) + "/icons/no-such-icon.png"));
}

TEST_F(WindowEvents, ClosingTheWindowEndsTheDirectorOnce) {
    int ends = 0;
    Director::getInstance()->setOnEnd([&] { ++ends; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->pollEvents());
    // The second quit checks that closing again is harmless: pollEvents still answers false and
    // the end callback has run just once by the time the next frame is done. Pushing the same
    // struct twice is fine, as SDL copies it.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->pollEvents());
    stepFrame();
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(ends, 1);
}

// --- audio ---------------------------------------------------------------------------------

class MixerAudio : public testsupport::HeadlessFixture {
protected:
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dataDir() + name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk when the path is returned. The name is appended directly, so dataDir() has to end
        // with a separator.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::vector<std::string> assetSounds() {
        std::vector<std::string> paths;
        // Directory order is unspecified, so the first entry is simply some sound, and no test may
        // count on which one.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TALLOWBRINE_ASSETS_DIR) + "/soundFiles"))
            if (entry.path().extension() == ".mp3") paths.push_back(entry.path().string());
        return paths;
    }
};

TEST_F(MixerAudio, LoadsAndPlaysTheGamesMp3s) {
    // Set before the backend is made, since SDL reads the variable when audio starts. Being
    // declared first, it is also put back only after the backend has been destroyed.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Window::createMixerAudioBackend();
    const std::vector<std::string> sounds = assetSounds();
    // Without this check an empty folder would let the loop below pass having tested nothing.
    ASSERT_FALSE(sounds.empty());
    for (const std::string& path : sounds) {
        EXPECT_TRUE(audio->preload(path)) << path;
        EXPECT_GE(audio->play(path, false, 1.0f), 0) << path;
    }
    // The log has to stay empty, and logLines()[0] is evaluated only when the check fails, that
    // is, when there is a first line to show.
    EXPECT_TRUE(logLines().empty()) << logLines()[0];
    audio->shutdown();
}

TEST_F(MixerAudio, PlayGivesAChannelAtTheRequestedVolume) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Window::createMixerAudioBackend();
    // at(0) throws when no sound is found, which fails the test, where [0] would read past the
    // end.
    const std::string sound = assetSounds().at(0);
    struct Case {
        float volume;
        int mixVolume;
    };
    // The volume is held to the range 0 to 1 and scaled to the mixer's 0 to MIX_MAX_VOLUME, which
    // is 128: 0.5 becomes 64, 3 counts as 1, and -1 and NAN are silent.
    const Case cases[] = {{1.0f, MIX_MAX_VOLUME}, {0.5f, 64}, {0.0f, 0}, {3.0f, MIX_MAX_VOLUME}, {-1.0f, 0}, {NAN, 0}};
    std::vector<int> channels;
    for (const Case& c : cases) {
        const int channel = audio->play(sound, true, c.volume);
        ASSERT_GE(channel, 0) << c.volume;
        // Passing -1 asks Mix_Volume for the channel's volume without changing it.
        EXPECT_EQ(Mix_Volume(channel, -1), c.mixVolume) << c.volume;
        EXPECT_EQ(std::count(channels.begin(), channels.end(), channel), 0) << "a channel still playing is not reused";
        channels.push_back(channel);
    }
    // Looping sounds hold their channels: once every channel is busy nothing more starts.
    int last = 0;
    // The limit of 64 ends the loop even if channels never ran out, and the check after it would
    // then fail. Starting last at 0 lets the first round run.
    for (int i = 0; i < 64 && last >= 0; ++i) last = audio->play(sound, true, 1.0f);
    EXPECT_EQ(last, -1);
    audio->shutdown();
    EXPECT_EQ(audio->play(sound, false, 1.0f), -1) << "after shut-down";
    // A second shut-down must do no harm.
    audio->shutdown();
}

TEST_F(MixerAudio, ABrokenSoundIsReportedOnceAndPlaysNothing) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Window::createMixerAudioBackend();
    // No MP3 frame can start in this file, since a frame header begins with a 0xFF byte and none
    // is here.
    const std::string broken = writeFile("broken.mp3", std::string(4096, '\x5a'));
    const std::string missing = dataDir() + "missing.mp3";
    for (const std::string& path : {broken, missing}) {
        // The count starts afresh for each path. Three failing calls follow and one line is
        // expected, so the backend has to remember a file it has already reported.
        headless().clearLogLines();
        EXPECT_FALSE(audio->preload(path)) << path;
        EXPECT_EQ(audio->play(path, false, 1.0f), -1) << path;
        EXPECT_FALSE(audio->preload(path)) << path;
        ASSERT_EQ(logLines().size(), 1u) << path;
        EXPECT_NE(logLines()[0].find("[audio]"), std::string::npos);
        EXPECT_NE(logLines()[0].find(path), std::string::npos);
    }
}

// The MP3 decoder prints its own notes on a damaged file; they reach the log as one line naming
// the file, and none of them the process's stderr. What still decodes plays.
TEST_F(MixerAudio, ADamagedMp3sDecoderNotesGoThroughTheLog) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Window::createMixerAudioBackend();
    std::ifstream in(std::string(TALLOWBRINE_ASSETS_DIR) + "/soundFiles/board_load.mp3", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 3000u);
    // The spoilt stretch is as long as what it replaces, so the frames after it keep their places.
    // With more than 3000 bytes, a third of the way in leaves over 1600 bytes of good data behind
    // the 400.
    bytes.replace(bytes.size() / 3, 400, std::string(400, 'Z'));  // frames in the middle spoilt
    const std::string damaged = writeFile("damaged.mp3", bytes);
    headless().clearLogLines();

    bool loaded = false;
    // This outer capture sees whatever gets past the backend's own handling of the decoder's
    // notes, so finding "Note: " here would mean that they had leaked to stderr.
    const std::string printed = engine::captureStderr([&] { loaded = audio->preload(damaged); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(printed.find("Note: "), std::string::npos) << printed;
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[audio] '" + damaged + "' is damaged; the MP3 decoder says: Illegal Audio-MPEG-Header", 0),
              0u) << logLines()[0];
    EXPECT_GE(audio->play(damaged, false, 1.0f), 0);
    EXPECT_EQ(logLines().size(), 1u) << "said once, when it was read";
    audio->shutdown();
}

TEST_F(MixerAudio, WithoutAnAudioDeviceItSaysSoOnceAndPlaysSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-audio-driver");
    auto audio = Window::createMixerAudioBackend();
    ASSERT_TRUE(audio);
    // The line is already there before anything is played: the missing device is noticed when the
    // backend is made, and the caller still gets a usable object.
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("[audio] ", 0), 0u) << logLines()[0];
    // The silent backend answers ids for files that exist without decoding them.
    const std::string broken = writeFile("broken.mp3", "not a sound");
    EXPECT_GE(audio->play(broken, false, 1.0f), 0);
    EXPECT_EQ(audio->play(dataDir() + "missing.mp3", false, 1.0f), -1);
    // Still only the line from creation: neither the file that is no sound nor the missing one
    // adds another.
    EXPECT_EQ(logLines().size(), 1u);
}

}  // namespace
