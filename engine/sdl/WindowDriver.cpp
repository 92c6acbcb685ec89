/*
 * Opens the SDL window for an App, runs its frames at a fixed step against the real clock, and
 * closes everything again. Each pass of the loop in runWindow polls the events, turns the time
 * gone by into whole frames, draws once if a frame ran, and sleeps for the rest. The SdlWindow
 * lives on runWindow's stack and is shared through SdlWindowSlot, so it is reachable just while
 * the loop's scope lasts. Setup failures return 1 after undoing what was opened by hand; from
 * WindowCloser on, its destructor does that.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/App.hpp"
#include "engine/render/RenderStats.hpp"
#include "engine/Drivers.hpp"
#include "engine/display/Display.hpp"
#include "engine/sdl/NativeUiOverlay.hpp"
#include "engine/sdl/TextFieldOverlay.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/DesktopHost.hpp"

namespace engine {

bool exitRequested(App& app);
void dispatchSystemNow(App& app, const char* type);

namespace {
// A frame's real delta is clamped to this; longer stalls are not caught up.
constexpr double kMaxDeltaMs = 4 * Runtime::kFrameMs;
// At most this many frames run in one pass of the loop to catch up.
constexpr int kMaxCatchUpFrames = 4;

// Kept in the App so that currentSdlWindow can find the window; null again once WindowCloser has
// run, because the window it points at is a local of runWindow.
struct SdlWindowSlot {
    SdlWindow* window = nullptr;
};

void updateLetterbox(App& app, SdlWindow& w) {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(w.renderer, &ww, &wh);
    w.letterbox = Letterbox::fit(ww, wh, Display::kContentWidth, Display::kContentHeight, w.maxVisibleWidth,
                                 w.maxVisibleHeight);
    app.get<Display>().setLetterbox(w.letterbox);
    int pw = 0, ph = 0;
    SDL_GetWindowSize(w.window, &pw, &ph);
    // On a high-density display the framebuffer is larger than the window: 1600 pixels over 800
    // points gives 2. A zero width falls back to 1 instead of dividing by it.
    w.pixelsPerPoint = pw > 0 ? static_cast<double>(ww) / pw : 1;
}

// The visible screen in framebuffer pixels: what the stage is drawn into (the bars are outside).
SDL_Rect visibleRect(const Letterbox& l) {
    const Point topLeft = l.toWindow(l.visibleLeft(), l.visibleTop());
    const Point bottomRight = l.toWindow(l.visibleLeft() + l.visibleWidth, l.visibleTop() + l.visibleHeight);
    // The edges are rounded, not the width, so the far edge lands on its nearest pixel: from 10.4
    // to 20.6 becomes 10 to 21, 11 wide, where rounding the width of 10.2 would give 10.
    const int x = static_cast<int>(std::lround(topLeft.x)), y = static_cast<int>(std::lround(topLeft.y));
    return {x, y, static_cast<int>(std::lround(bottomRight.x)) - x, static_cast<int>(std::lround(bottomRight.y)) - y};
}

void draw(SdlWindow& w) {
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_Rect content = visibleRect(w.letterbox);
    SDL_SetRenderDrawColor(w.renderer, 18, 22, 40, 255);
    SDL_RenderFillRect(w.renderer, &content);
    if (w.drawContent) {
        // The clip keeps objects that reach past the visible screen out of the black bars. It is
        // lifted before the overlays, which may draw over the whole window.
        SDL_RenderSetClipRect(w.renderer, &content);
        w.drawContent(w.renderer, w.letterbox);
        SDL_RenderSetClipRect(w.renderer, nullptr);
    }
    for (auto& overlay : w.overlays)
        if (overlay) overlay(w.renderer, w.letterbox);
    SDL_RenderPresent(w.renderer);
}

// Without a display SDL falls back to video drivers that show nothing (offscreen, dummy): a
// window game on one would run unseen and never end. True when SDL took one of them although
// SDL_VIDEODRIVER (a comma-separated list, any case, as SDL reads it) does not name it.
bool invisibleDriverUnasked() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current) return true;
    const std::string_view name(current);
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = asked ? asked : "";
    while (!list.empty()) {
        const std::string_view item = list.substr(0, list.find(','));
        // An item is a slice of the list with no terminator of its own, so the sizes are compared
        // as well as the characters. For "x11,dummy" with dummy running, "x11" fails on size, four
        // characters are dropped, and "dummy" matches. The min below keeps the last item, which
        // has no comma, from removing more than is left.
        if (item.size() == name.size() && SDL_strncasecmp(item.data(), current, item.size()) == 0) return false;
        list.remove_prefix(std::min(item.size() + 1, list.size()));
    }
    return true;
}

// Closes the window and SDL however the loop ends, an error escaping a frame included, so
// nothing in the App is left pointing at the window.
class WindowCloser {
public:
    WindowCloser(App& app, SdlWindow& w) : app_(app), w_(w) {}
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;
    ~WindowCloser() {
        uninstallDesktop(app_, w_);
        app_.get<SdlWindowSlot>().window = nullptr;
        w_.overlays.clear();  // the overlays hold fonts and must go before SDL does
        w_.inputFilters.clear();
        SDL_DestroyRenderer(w_.renderer);
        SDL_DestroyWindow(w_.window);
        SDL_Quit();
    }

private:
    App& app_;
    SdlWindow& w_;
};
}  // namespace

SdlWindow* currentSdlWindow(App& app) { return app.get<SdlWindowSlot>().window; }

int runWindow(App& app, const DriverOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "skyhopper: no window could be opened: %s\n", SDL_GetError());
        return 1;
    }
    if (invisibleDriverUnasked()) {
        std::fprintf(stderr, "skyhopper: no window could be opened: no display\n");
        SDL_Quit();
        return 1;
    }
    // Both hints must precede the objects they govern: SDL reads the driver when the renderer is
    // created and the scale quality when a texture is.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SdlWindow w;
    w.maxVisibleWidth = options.maxVisibleWidth;
    w.maxVisibleHeight = options.maxVisibleHeight;
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.windowWidth, options.windowHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        std::fprintf(stderr, "skyhopper: no window could be opened: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        std::fprintf(stderr, "skyhopper: no renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(w.window);
        SDL_Quit();
        return 1;
    }
    updateLetterbox(app, w);
    installDesktop(app, w);
    app.get<SdlWindowSlot>().window = &w;
    // Declared after w, so it is destroyed first and still finds the window intact. The early
    // returns above clean up by hand because it does not exist yet.
    WindowCloser closer(app, w);
    installNativeUiOverlay(app, w);
    installTextFieldOverlay(app, w);

    Runtime& rt = app.runtime();
    bool running = true;
    int status = 0;
    // A failed start skips the loop, and status 1 also keeps applicationExit from being sent to an
    // App that got no applicationStart.
    if (options.start && !options.start()) {
        running = false;
        status = 1;
    }
    if (running) rt.queueSystemEvent("applicationStart");
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = Runtime::kFrameMs;  // the first frame runs at once
    bool suspended = false;
    std::uint64_t ran = 0;
    while (running) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                running = false;
            } else if (ev.type == SDL_WINDOWEVENT) {
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The letterbox is renewed before the event is queued, so listeners find
                        // the new measures.
                        updateLetterbox(app, w);
                        rt.queueEvent(makeEvent("resize"));
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        pending = 0;  // a drag stalls the loop: no catching up afterwards
                        last = SDL_GetPerformanceCounter();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (options.suspendOnFocusLoss && !suspended) {
                            suspended = true;
                            rt.queueSystemEvent("applicationSuspend");
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // A focus gain without an earlier suspend, such as one when the window
                        // opens, must not queue a resume. The flag just pairs the two events; the
                        // frame loop does not test it.
                        if (suspended) {
                            suspended = false;
                            pending = 0;  // zero delta after a suspend
                            last = SDL_GetPerformanceCounter();
                            rt.queueSystemEvent("applicationResume");
                        }
                        break;
                    default: break;
                }
            }
            routeSdlEvent(w, ev);
        }
        Uint64 nowCounter = SDL_GetPerformanceCounter();
        double realDelta = static_cast<double>(nowCounter - last) * 1000.0 / freq;
        last = nowCounter;
        // The report gets the unclamped time, while only the clamped time counts towards frames.
        app.get<FrameReport>().realFrameMs = realDelta;
        if (w.beforeFrames) w.beforeFrames(realDelta);
        pending += std::min(realDelta, kMaxDeltaMs);
        int steps = 0;
        // Time is paid off in whole frames and the remainder is carried over. With half a frame
        // pending, a stall of ten frames adds four, so four run and half a frame is left; the
        // other six are dropped. An exit request or the frame limit ends the catch-up at once.
        while (running && pending >= Runtime::kFrameMs && steps < kMaxCatchUpFrames) {
            rt.runFrameTicks(Runtime::kFrameTicks);
            pending -= Runtime::kFrameMs;
            ++steps;
            ++ran;
            if (options.afterFrame) options.afterFrame(rt.frameCount());
            if (exitRequested(app) || (options.frames && ran >= *options.frames)) running = false;
        }
        if (steps == kMaxCatchUpFrames) pending = std::min(pending, Runtime::kFrameMs);
        // Several catch-up frames share one picture, and a pass without a frame leaves the last
        // one standing. The frame that ends the run is still drawn.
        if (steps > 0) draw(w);
        double wait = Runtime::kFrameMs - pending;
        // The cast drops the fraction, so 7.6 ms left sleeps for 7 and the loop polls through the
        // rest rather than asking for too much.
        if (running && wait > 1) SDL_Delay(static_cast<Uint32>(wait));
    }
    uninstallDesktop(app, w);
    // Sent directly, as no further frame will run to deliver a queued event. The window is still
    // open here, since the closer acts on return.
    if (status == 0) dispatchSystemNow(app, "applicationExit");
    return status;
}

}  // namespace engine
