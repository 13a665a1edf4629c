// Clicks and touches land where the frame is drawn, whatever size and shape the window has been
// given, on both window backends: a click on a button's centre presses that button, a click in
// the bars beside or above the frame presses nothing. Where the buttons are is read back from the
// window's own pixels, bars included, so the test holds the drawing and the input to each other.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PixelCompare.h"
#include "engine/Director.h"
#include "engine/ImageView.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "sdl/SdlRenderBackend.h"
#include "sdl/SdlWindowBackend.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Director;
using engine::Size;
using engine::Vec2;
using engine::Window;

// One pixel covers about 8.9 design units here (800 / 90), so a 200-unit button is drawn some 22
// pixels wide, and about 11 in the halved window.
constexpr Size kFrame{90, 160};  // 800 x 1423 design units

struct Button {
    // Serves as the node's name too, so the listener's record can be compared with it directly.
    const char* name;
    Vec2 centre;  // design units
    Color4B color;
};
// One in the middle and one in each of two opposite corners, touching the frame's edges: a
// touch in a bar pushed onto the nearest edge would press a corner one.
const Button kButtons[] = {
    {"middle", {400, 711}, {220, 30, 30, 255}},
    {"bottom-left", {100, 100}, {30, 200, 30, 255}},
    {"top-right", {700, 1323}, {30, 30, 220, 255}},
};
// Corner buttons centred 100 units from two edges reach exactly to those edges: bottom-left covers
// 0 to 200 both ways, top-right 600 to 800 across and 1223 to 1423 up.
constexpr float kButtonSide = 200;
// Must differ from black and from the button colours by more than near() forgives, or frameBox()
// and boxOf() would measure the wrong area.
constexpr Color4B kBackground{128, 128, 128, 255};

// The whole drawable, bars included, top row first.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // No bounds check: x and y must lie inside the picture. In a picture 300 wide, pixel (10, 2)
    // starts at byte (2 * 300 + 10) * 4 = 2440.
    Color4B at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Alpha is ignored. The tolerance of 8 absorbs rounding, yet drops blended edge pixels: halfway
// between the red button and the grey, red is about 174 against 220.
bool near(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

struct Box {
    // Inverted start values, so the first add() sets all four edges and a box without pixels is
    // recognised by x1 < x0. Both ends are inclusive.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    // The +1 turns the inclusive last pixel into its outer edge: columns 10 to 31 give (10 + 31 +
    // 1) / 2 = 21.
    Vec2 centre() const { return {(float(x0) + float(x1) + 1) / 2, (float(y0) + float(y1) + 1) / 2}; }
};

// Bounds every matching pixel wherever it lies, so a colour must belong to one button alone. A
// colour not found gives an empty box.
Box boxOf(const WindowPicture& picture, Color4B color) {
    Box box;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (near(picture.at(x, y), color)) box.add(x, y);
    return box;
}

// Everything that is not the black the bars are cleared with.
Box frameBox(const WindowPicture& picture) {
    Box box;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!near(picture.at(x, y), {0, 0, 0, 255})) box.add(x, y);
    return box;
}

enum class Pointer { Mouse, Finger };

struct Shape {
    const char* name;
    int width, height;
};
// A frame kept at 9:16 fills the first three windows. In 300 x 160 it stays 90 wide with bars of
// 105 at each side; in 90 x 300 it leaves 70 above and below; in 200 x 200 it is 112.5 wide, so
// its edges fall between pixels.
const Shape kShapes[] = {
    {"the frame's own size", 90, 160},  {"doubled", 180, 320}, {"halved", 45, 80},
    {"wide: side bars", 300, 160},      {"tall: bars above and below", 90, 300},
    {"square", 200, 200},               {"landscape", 400, 225},
};

class WindowClicks : public testsupport::HeadlessFixture, public testing::WithParamInterface<Window::RenderPath> {
protected:
    testsupport::HeadlessOptions options() const override {
        testsupport::HeadlessOptions o;
        o.frame = kFrame;
        return o;
    }
    // A skip or a fatal failure here leaves out the test body but TearDown() still runs, so that
    // one has to cope with a window that was not created.
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::string why;
        if (GetParam() == Window::RenderPath::Gles && !gltest::glesAvailable(&why))
            GTEST_SKIP() << "no OpenGL ES 2 context here: " << why;
        if (!Window::hasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        Window::Options o;
        o.framePixels = kFrame;
        o.title = "clicks";
        o.renderPath = GetParam();
        o.vsync = false;
        window_ = Window::create(o, &why);
        ASSERT_TRUE(window_) << why;
        Director::getInstance()->setRenderBackend(window_->getBackend());
        // The SDL window is found by trying ids, which SDL hands out upwards from 1; windows
        // opened earlier in the process have used some up. The first live one is taken, so no
        // other SDL window may be open now.
        for (Uint32 id = 1; !sdlWindow_ && id < 64; ++id) sdlWindow_ = SDL_GetWindowFromID(id);
        ASSERT_TRUE(sdlWindow_);

        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kBackground));
        for (const Button& b : kButtons) {
            auto* button = engine::ImageView::create();
            button->setName(b.name);
            button->setContentSize({kButtonSide, kButtonSide});
            button->setAnchorPoint({0.5f, 0.5f});
            button->setPosition(b.centre);
            button->setTouchEnabled(true);
            button->addClickEventListener([this](engine::Ref* sender) {
                pressed_.push_back(static_cast<engine::Node*>(sender)->getName());
            });
            // Given the button's own size, so the coloured pixels mark the area that should take
            // the touch.
            button->addChild(engine::LayerColor::create(b.color, kButtonSide, kButtonSide));
            scene->addChild(button);
        }
        runScene(scene);
    }
    void TearDown() override {
        // The director lets go of the backend before the window that provides it is destroyed.
        if (Director* director = Director::getInstanceIfExists()) director->setRenderBackend(nullptr);
        window_.reset();
        HeadlessFixture::TearDown();
    }

    // X applies a new size on its own time; both the window and what the backend draws into
    // must have it before a click means anything.
    bool resize(int w, int h) {
        SDL_SetWindowSize(sdlWindow_, w, h);
        // Gives up after 300 rounds of 10 ms, about three seconds. Events are polled in each round
        // because the new size arrives through them.
        for (int i = 0; i < 300; ++i) {
            window_->pollEvents();
            int ww = 0, wh = 0;
            SDL_GetWindowSize(sdlWindow_, &ww, &wh);
            const Size output = engine::backendOutputPixels(window_->getBackend());
            // Requires one drawable pixel per window unit, which lets the test use positions
            // measured in the picture as click positions.
            if (ww == w && wh == h && output == Size(float(w), float(h))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    WindowPicture picture() {
        WindowPicture p;
        const Size output = engine::backendOutputPixels(window_->getBackend());
        p.width = int(output.width);
        p.height = int(output.height);
        p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
        // The frame is drawn and read back before present(), since a back buffer's contents are
        // not defined after the swap.
        EXPECT_TRUE(Director::getInstance()->rasterize());
        if (auto* sdl = dynamic_cast<engine::SdlRenderBackend*>(window_->getBackend())) {
            EXPECT_EQ(SDL_RenderReadPixels(sdl->getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4),
                      0) << SDL_GetError();
        } else {
            using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
            // Looked up at run time, so the test needs no GL headers or linking. It needs the
            // backend's context current on this thread, as it is after drawing.
            auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
            std::vector<uint8_t> bottomUp(p.rgba.size());
            read(0, 0, p.width, p.height, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, bottomUp.data());
            const size_t row = size_t(p.width) * 4;
            // GL returns the bottom row first while WindowPicture wants the top one first: with
            // 160 rows, row 0 is copied from row 159. Rows of four-byte pixels fit GL's default
            // alignment, so there is no padding to skip.
            for (int y = 0; y < p.height; ++y)
                std::copy_n(&bottomUp[size_t(p.height - 1 - y) * row], row, &p.rgba[size_t(y) * row]);
        }
        window_->getBackend()->present();
        return p;
    }

    // Only queues the event; pollEvents() delivers it. Mouse positions are whole window units, so
    // 52.5 becomes 52, while finger positions are fractions of the window: 150 in a width of 300
    // is 0.5.
    void push(Pointer pointer, bool down, Vec2 at, Size window) {
        SDL_Event e{};
        if (pointer == Pointer::Mouse) {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(sdlWindow_);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = int(at.x);
            e.button.y = int(at.y);
        } else {
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.windowID = SDL_GetWindowID(sdlWindow_);
            // Down and up carry the same id, so they count as one touch.
            e.tfinger.fingerId = 7;
            e.tfinger.x = at.x / window.width;
            e.tfinger.y = at.y / window.height;
        }
        SDL_PushEvent(&e);
    }

    // The buttons a click at this window point pressed.
    std::vector<std::string> clickAt(Pointer pointer, Vec2 at, Size window) {
        // Emptied first, so the answer holds this click's presses and none from an earlier one.
        pressed_.clear();
        push(pointer, true, at, window);
        push(pointer, false, at, window);
        window_->pollEvents();
        stepFrame();
        return pressed_;
    }

    std::unique_ptr<Window> window_;
    // Borrowed: window_ owns it, and it must not be used after window_ is reset.
    SDL_Window* sdlWindow_ = nullptr;
    // Names in the order pressed, repeats kept, so a button firing twice for one click fails the
    // comparison.
    std::vector<std::string> pressed_;
};

TEST_P(WindowClicks, AClickPressesTheButtonDrawnUnderItAndNothingInTheBars) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_TRUE(resize(shape.width, shape.height)) << "the window did not take its new size";
        // One picture per window shape serves both pointers, as the clicks do not change what is
        // drawn where.
        const WindowPicture shown = picture();
        const Size window{float(shape.width), float(shape.height)};
        const Box frame = frameBox(shown);
        ASSERT_FALSE(frame.empty());

        for (Pointer pointer : {Pointer::Mouse, Pointer::Finger}) {
            SCOPED_TRACE(pointer == Pointer::Mouse ? "mouse" : "finger");
            for (const Button& b : kButtons) {
                const Box drawn = boxOf(shown, b.color);
                ASSERT_FALSE(drawn.empty()) << b.name << " is not on screen";
                EXPECT_EQ(clickAt(pointer, drawn.centre(), window), std::vector<std::string>{b.name}) << b.name;
            }
            // Beside a corner button, in the middle of the bar next to it.
            const Box low = boxOf(shown, kButtons[1].color), high = boxOf(shown, kButtons[2].color);
            std::vector<Vec2> inBars;
            // A single dark column from rounding does not count as a bar. In a 300 x 160 window
            // with the frame in columns 105 to 194, the points are at x = 52.5 and (194 + 1 + 300)
            // / 2 = 247.5.
            if (frame.x0 > 1) {
                inBars.push_back({float(frame.x0) / 2, low.centre().y});
                inBars.push_back({float(frame.x1 + 1 + shown.width) / 2, high.centre().y});
            }
            // Picture rows run downwards, so the bar past y1 is the one under the bottom-left
            // button. With rows 70 to 229 of 300 the points are at y = 265 and y = 35.
            if (frame.y0 > 1) {
                inBars.push_back({low.centre().x, float(frame.y1 + 1 + shown.height) / 2});
                inBars.push_back({high.centre().x, float(frame.y0) / 2});
            }
            for (Vec2 at : inBars) {
                // Proves the point really lies in a bar; otherwise an empty answer could come from
                // a click on the grey background.
                ASSERT_TRUE(near(shown.at(int(at.x), int(at.y)), {0, 0, 0, 255})) << at.x << ", " << at.y;
                EXPECT_TRUE(clickAt(pointer, at, window).empty()) << "a click in a bar at " << at.x << ", " << at.y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackends, WindowClicks,
                         testing::Values(Window::RenderPath::Gles, Window::RenderPath::SdlRenderer),
                         [](const testing::TestParamInfo<Window::RenderPath>& param) {
                             // Becomes the end of the test's name, where googletest accepts
                             // letters, digits and underscores and wants no duplicates.
                             return param.param == Window::RenderPath::Gles ? "Gles" : "SdlRenderer";
                         });

}  // namespace
