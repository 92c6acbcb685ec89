// The desktop's native UI in the window driver's input path, fed synthetic SDL events; no
// window is opened.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/platform/AlertLayout.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/sdl/NativeUiOverlay.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::AlertAnswer;
using engine::NativeUi;
using engine::SdlWindow;

// A window of 400 x 700 points at 2 pixels per point that shows the content alone: the 320 x 480
// content is letterboxed into 800 x 1400 pixels at 2.5 pixels per unit, with bars of 100 pixels
// above and below.
// The stage's own input sees what the native UI leaves, and takes nothing.
struct Window {
    explicit Window(engine::App& app) {
        w.letterbox = engine::Letterbox::fit(800, 1400, 320, 480, 320, 480);
        w.pixelsPerPoint = 2;
        overlay = engine::installNativeUiOverlay(app, w);
        w.input = [this](const SDL_Event&, const engine::Letterbox&) {
            ++stage;
            return false;
        };
    }
    // Window point of content point (x, y).
    std::pair<int, int> point(double x, double y) const {
        auto p = w.letterbox.toWindow(x, y);
        return {static_cast<int>(p.x / w.pixelsPerPoint), static_cast<int>(p.y / w.pixelsPerPoint)};
    }
    bool mouse(Uint32 type, double x, double y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        auto [px, py] = point(x, y);
        ev.button.x = px;
        ev.button.y = py;
        return engine::routeSdlEvent(w, ev);
    }
    bool click(double x, double y) {
        bool a = mouse(SDL_MOUSEBUTTONDOWN, x, y);
        bool b = mouse(SDL_MOUSEBUTTONUP, x, y);
        return a && b;
    }
    bool key(SDL_Keycode k) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = k;
        return engine::routeSdlEvent(w, ev);
    }
    SdlWindow w;
    std::shared_ptr<engine::NativeUiOverlay> overlay;
    int stage = 0;
};

engine::UiRect buttonOf(NativeUi& ui, int index) {
    auto l = engine::layoutAlert(*ui.currentAlert(), 320, 480);
    return l.buttons.at(static_cast<std::size_t>(index - 1));
}

TEST(NativeUiOverlay, AlertIsAnsweredByAClickThroughTheLetterbox) {
    testing_support::TestApp t;
    Window win(*t);
    auto& ui = t->get<NativeUi>();
    std::vector<AlertAnswer> answers;
    ui.showAlert("Exit the game?", "Your progress is saved.", {"Yes", "No"},
                 [&](const AlertAnswer& a) { answers.push_back(a); });
    ui.showAlert("Next", "", {"Ok"}, [&](const AlertAnswer& a) { answers.push_back(a); });

    auto no = buttonOf(ui, 2);
    auto p = engine::eventToContent(win.w, [&] {
        SDL_Event ev{};
        ev.type = SDL_MOUSEBUTTONDOWN;
        auto [x, y] = win.point(no.x + no.width / 2, no.y + no.height / 2);
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    }());
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, no.x + no.width / 2, 1.0);

    // Pressed on one button and released on another: nothing.
    auto yes = buttonOf(ui, 1);
    EXPECT_TRUE(win.mouse(SDL_MOUSEBUTTONDOWN, yes.x + 5, yes.y + 5));
    EXPECT_EQ(win.overlay->pressedButton(), 1);
    EXPECT_TRUE(win.mouse(SDL_MOUSEBUTTONUP, no.x + 5, no.y + 5));
    EXPECT_EQ(ui.alertCount(), 2u);
    // A click outside the buttons or in a bar is taken (modal) and does nothing.
    EXPECT_TRUE(win.click(10, 10));
    SDL_Event bar{};
    bar.type = SDL_MOUSEBUTTONDOWN;
    bar.button.x = 200;
    bar.button.y = 5;
    EXPECT_FALSE(engine::eventToContent(win.w, bar));
    EXPECT_TRUE(engine::routeSdlEvent(win.w, bar));
    EXPECT_EQ(ui.alertCount(), 2u);

    EXPECT_TRUE(win.click(no.x + no.width / 2, no.y + no.height / 2));
    EXPECT_EQ(ui.currentAlert()->title, "Next");
    EXPECT_EQ(win.stage, 0);  // nothing reached the stage while alerts were up
    t->runtime().advanceFrames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].clicked);
    EXPECT_EQ(answers[0].index, 2);

    auto ok = buttonOf(ui, 1);
    EXPECT_TRUE(win.click(ok.x + 1, ok.y + 1));
    EXPECT_EQ(ui.currentAlert(), nullptr);
    EXPECT_FALSE(win.click(160, 240));  // no alert: the stage has it
    EXPECT_EQ(win.stage, 2);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].index, 1);
}

TEST(NativeUiOverlay, KeysPickFocusClickAndDismiss) {
    testing_support::TestApp t;
    Window win(*t);
    auto& ui = t->get<NativeUi>();
    std::vector<AlertAnswer> answers;
    auto keep = [&](const AlertAnswer& a) { answers.push_back(a); };
    ui.showAlert("A", "", {"One", "Two", "Three"}, keep);
    ui.showAlert("B", "", {"One", "Two"}, keep);
    ui.showAlert("C", "", {"One"}, keep);
    EXPECT_TRUE(win.key(SDLK_DOWN));
    EXPECT_TRUE(win.key(SDLK_DOWN));
    EXPECT_TRUE(win.key(SDLK_DOWN));  // stays on the last
    EXPECT_EQ(win.overlay->focusedButton(), 3);
    EXPECT_TRUE(win.key(SDLK_UP));
    EXPECT_TRUE(win.key(SDLK_RETURN));  // clicks "Two" of A
    EXPECT_TRUE(win.key(SDLK_9));       // B has no ninth button: nothing
    EXPECT_TRUE(win.key(SDLK_2));       // clicks "Two" of B
    EXPECT_TRUE(win.key(SDLK_ESCAPE));  // dismisses C
    EXPECT_FALSE(win.key(SDLK_ESCAPE));  // no alert: the stage has the key
    EXPECT_EQ(win.stage, 1);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].index, 2);
    EXPECT_EQ(answers[1].index, 2);
    EXPECT_FALSE(answers[2].clicked);
}

TEST(NativeUiOverlay, IndicatorSwallowsInputAndWebPanelsKeepTheirClicks) {
    testing_support::TestApp t;
    Window win(*t);
    auto& ui = t->get<NativeUi>();
    ui.setActivityIndicator(true);
    EXPECT_TRUE(win.click(160, 240));
    EXPECT_TRUE(win.key(SDLK_SPACE));
    ui.setActivityIndicator(false);
    EXPECT_EQ(win.stage, 0);

    auto view = ui.createWebView({0, 44, 320, 436});
    EXPECT_TRUE(win.click(160, 300));  // on the panel
    EXPECT_EQ(win.stage, 0);
    EXPECT_FALSE(win.click(160, 20));  // the header above it belongs to the stage
    EXPECT_EQ(win.stage, 2);
    ui.removeWebView(view);
    ui.showWebPopup({22, 22, 276, 436}, "http://x.example/");
    EXPECT_TRUE(win.click(5, 5));  // a popup with a background covers everything
}

TEST(NativeUiOverlay, DrawsOverTheStageWithoutAWindow) {
    testing_support::TestApp t;
    Window win(*t);
    auto& ui = t->get<NativeUi>();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 1400, 32, SDL_PIXELFORMAT_RGBA8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr);
    auto pixel = [&](double cx, double cy) {
        auto p = win.w.letterbox.toWindow(cx, cy);
        Uint32 v = static_cast<Uint32*>(surface->pixels)[static_cast<int>(p.y) * (surface->pitch / 4) + static_cast<int>(p.x)];
        Uint8 rr, g, b, a;
        SDL_GetRGBA(v, surface->format, &rr, &g, &b, &a);
        return std::array<int, 3>{rr, g, b};
    };
    ui.createWebView({0, 44, 320, 436});
    ui.showProgressDialog("Loading", "Please wait");
    ui.setActivityIndicator(true);
    ui.showAlert("Exit the game?", "Your progress is saved.", {"Yes", "No"});
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (auto& o : win.w.overlays) o(r, win.w.letterbox);
    SDL_RenderPresent(r);
    // The alert box's light face at its left edge (clear of text).
    auto l = engine::layoutAlert(*ui.currentAlert(), 320, 480);
    auto face = pixel(l.box.x + 4, l.box.y + l.box.height / 2);
    EXPECT_GT(face[0], 200);
    EXPECT_GT(face[2], 200);
    // The content scale of the device facts follows the letterbox: 0.4 units per pixel.
    EXPECT_DOUBLE_EQ(t->get<engine::DeviceInfo>().facts().contentScaleX, 0.4);
    win.w.overlays.clear();
    win.w.inputFilters.clear();
    win.overlay.reset();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
