/*
 * Draws the web panels, the progress dialog, the activity indicator and the current alert over the
 * stage with plain SDL rectangles and SDL_ttf text, and claims the input meant for them.
 * installNativeUiOverlay hooks one shared object into a window, with handle as an input filter and
 * draw as an overlay step. Both ask NativeUi for its state on every call; the object itself keeps
 * the alert's id, focus and pressed button, and the fonts. Clicks and drawing both take their
 * rectangles from layoutAlert with the same content size, so a button is hit where it is seen.
 */
#include "engine/sdl/NativeUiOverlay.hpp"

#include <algorithm>
#include <cmath>

#include <SDL_ttf.h>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUi.hpp"

namespace engine {

namespace {
constexpr const char* kFonts[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
// An alpha of 115 out of 255 darkens what lies below by about 45%, which works only under the
// blend mode that draw sets.
constexpr SDL_Color kBackdrop{0, 0, 0, 115};
constexpr SDL_Color kBox{246, 246, 248, 255};
constexpr SDL_Color kBorder{120, 124, 140, 255};
constexpr SDL_Color kInk{20, 22, 30, 255};
constexpr SDL_Color kButton{222, 226, 236, 255};
constexpr SDL_Color kFocus{150, 180, 240, 255};
constexpr SDL_Color kPressed{90, 130, 220, 255};

// What a modal element swallows. Window and quit events give false, so they get past an open alert
// to the rest of the program.
bool isInput(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return true;
        default: return false;
    }
}

bool isPointer(const SDL_Event& ev) {
    return ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
           ev.type == SDL_MOUSEWHEEL || ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP ||
           ev.type == SDL_FINGERMOTION;
}

// The position goes through toWindow, the size through the scale alone, and each is rounded by
// itself: at scale 1.5 a side of 7 units is 10.5 pixels and becomes 11.
SDL_Rect toPixels(const Letterbox& l, const UiRect& r) {
    Point p = l.toWindow(r.x, r.y);
    return SDL_Rect{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                    static_cast<int>(std::lround(r.width * l.scale)), static_cast<int>(std::lround(r.height * l.scale))};
}

// Covers the content area only, so a backdrop filled with it does not darken the visible screen
// around the content.
UiRect contentRect(const Letterbox& l) { return {0, 0, l.contentWidth, l.contentHeight}; }
}  // namespace

NativeUiOverlay::NativeUiOverlay(App& app) : app_(app) {}

// Fonts must be closed before TTF_Quit. The cache also holds null for fonts that did not open, and
// ttf_ is set only after TTF_Init succeeded.
NativeUiOverlay::~NativeUiOverlay() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

// Resets focus and press when another alert comes up, so a press begun on one alert cannot click a
// button of the next. Handle and drawAlert both call it, because either may be the first to see
// the new alert.
void NativeUiOverlay::follow(const Alert& alert) {
    if (alert.id == alert_) return;
    alert_ = alert.id;
    focus_ = alert.buttons.empty() ? 0 : 1;
    pressed_ = 0;
}

bool NativeUiOverlay::handle(const SdlWindow& w, const SDL_Event& ev) {
    NativeUi& ui = app_.get<NativeUi>();
    const bool input = isInput(ev);
    // The alert is asked first, so it takes the input even when a progress dialog or the indicator
    // is showing too.
    if (const Alert* a = ui.currentAlert()) {
        follow(*a);
        if (!input) return false;
        const int n = static_cast<int>(a->buttons.size());
        AlertLayout layout = layoutAlert(*a, w.letterbox.contentWidth, w.letterbox.contentHeight);
        // Gives 0, no button, for a point in a bar as well as for one between the buttons.
        auto buttonAt = [&]() {
            auto p = eventToContent(w, ev);
            return p ? alertButtonAt(layout, p->x, p->y) : 0;
        };
        switch (ev.type) {
            case SDL_MOUSEMOTION:
                // Leaving the buttons keeps the last focus, so Return still has a target.
                if (int i = buttonAt()) focus_ = i;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    pressed_ = buttonAt();
                    if (pressed_) focus_ = pressed_;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    int i = buttonAt();
                    // A click needs press and release on the same button: pressing 1 and releasing
                    // on 2 does nothing, and the press is forgotten either way.
                    if (i && i == pressed_) ui.clickAlertButton(i);
                    pressed_ = 0;
                }
                break;
            case SDL_KEYDOWN: {
                // A held key acts once; its repeats are still swallowed by the return below.
                if (ev.key.repeat) break;
                SDL_Keycode k = ev.key.keysym.sym;
                if (k == SDLK_ESCAPE || k == SDLK_AC_BACK || k == SDLK_BACKSPACE) {
                    ui.dismissAlert();
                } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
                    // With no buttons there is nothing to click, so Return closes the alert
                    // instead.
                    if (n == 0)
                        ui.dismissAlert();
                    else
                        ui.clickAlertButton(std::clamp(focus_, 1, n));
                } else if (k == SDLK_UP || k == SDLK_LEFT || (k == SDLK_TAB && (ev.key.keysym.mod & KMOD_SHIFT))) {
                    focus_ = std::max(1, focus_ - 1);
                } else if (k == SDLK_DOWN || k == SDLK_RIGHT || k == SDLK_TAB) {
                    // The focus stops at the ends and does not wrap: with 3 buttons, Down on 3
                    // stays on 3. Shift+Tab has to be tested before this branch, which takes Tab
                    // with or without Shift.
                    focus_ = std::min(std::max(n, 1), focus_ + 1);
                } else if (k >= SDLK_1 && k <= SDLK_9 && static_cast<int>(k - SDLK_0) <= n) {
                    // Digit keycodes are consecutive, so the 2 key minus SDLK_0 is button 2. With
                    // two buttons the 3 key fails the test above and is swallowed without effect.
                    ui.clickAlertButton(static_cast<int>(k - SDLK_0));
                }
                break;
            }
            default: break;
        }
        return true;  // modal: nothing reaches the stage
    }
    // Forgetting the id makes follow start afresh for the next alert.
    alert_ = 0;
    if (ui.activityIndicatorVisible() || ui.progressDialog().visible) return input;
    if (isPointer(ev)) {
        auto p = eventToContent(w, ev);
        if (!p) return false;
        // A popup with a background claims every point of the content, one without it only its own
        // rectangle.
        if (auto popup = ui.webPopup())
            if (popup->hasBackground || popup->rect.contains(p->x, p->y)) return true;
        for (const auto& v : ui.webViews())
            if (v.rect.contains(p->x, p->y)) return true;
    }
    return false;
}

// ---- drawing ----

TTF_Font* NativeUiOverlay::font(int pixels, bool bold) {
    // A failed TTF_Init is remembered, so it is not tried again for each text of each frame.
    // SDL_ttf itself starts with the first text drawn.
    if (ttfFailed_) return nullptr;
    if (!ttf_) {
        if (TTF_Init() != 0) {
            ttfFailed_ = true;
            return nullptr;
        }
        ttf_ = true;
    }
    // Clamping before the lookup lets all outsize requests share one entry: 200 and 300 pixels
    // both use the 160 font.
    pixels = std::clamp(pixels, 6, 160);
    auto key = std::make_pair(pixels, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(kFonts[bold ? 1 : 0], pixels);
    // The regular face stands in for a missing bold one and is cached under the bold key.
    if (!f && bold) f = TTF_OpenFont(kFonts[0], pixels);
    fonts_[key] = f;  // a missing font is remembered as missing: boxes are drawn without text
    return f;
}

void NativeUiOverlay::fill(SDL_Renderer* r, const Letterbox& l, const UiRect& rect, SDL_Color c) {
    SDL_Rect px = toPixels(l, rect);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, &px);
}

void NativeUiOverlay::frame(SDL_Renderer* r, const Letterbox& l, const UiRect& rect, SDL_Color c) {
    SDL_Rect px = toPixels(l, rect);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderDrawRect(r, &px);
}

// The font is opened at its final pixel size, so size 11 at scale 2 asks for a 22 pixel font
// rather than stretching a small one. The line is centred in its box both ways.
void NativeUiOverlay::text(SDL_Renderer* r, const Letterbox& l, const std::string& s, const UiRect& rect, double size,
                           bool bold, SDL_Color c) {
    if (s.empty()) return;
    TTF_Font* f = font(static_cast<int>(std::lround(size * l.scale)), bold);
    if (!f) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, s.c_str(), c);
    if (!surface) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(r, surface);
    SDL_Rect box = toPixels(l, rect);
    double w = surface->w, h = surface->h;
    // The layout estimates widths; a line that renders wider is shrunk into its box.
    if (w > box.w && w > 0) {
        // Height is scaled first, while w still has the rendered width: 200 x 20 in a box 100 wide
        // becomes 100 x 10.
        h *= box.w / w;
        w = box.w;
    }
    SDL_Rect dst{box.x + static_cast<int>((box.w - w) / 2), box.y + static_cast<int>((box.h - h) / 2),
                 static_cast<int>(w), static_cast<int>(h)};
    if (texture) {
        SDL_RenderCopy(r, texture, nullptr, &dst);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void NativeUiOverlay::drawWeb(SDL_Renderer* r, const Letterbox& l) {
    NativeUi& ui = app_.get<NativeUi>();
    auto panel = [&](const WebViewState& v) {
        fill(r, l, v.rect, SDL_Color{236, 238, 242, 255});
        // The address bar is 24 units high, or the whole panel when that is lower.
        UiRect bar{v.rect.x, v.rect.y, v.rect.width, std::min(24.0, v.rect.height)};
        fill(r, l, bar, SDL_Color{210, 214, 224, 255});
        // Until the view has an address of its own, the requested one is shown.
        const std::string& shown = v.url.empty() ? v.requestedUrl : v.url;
        text(r, l, shown, {bar.x + 6, bar.y, bar.width - 12, bar.height}, 11, false, kInk);
        if (v.rect.height > 60)
            text(r, l, "web page", {v.rect.x, v.rect.y + 24, v.rect.width, v.rect.height - 24}, 13, false,
                 SDL_Color{140, 144, 156, 255});
        frame(r, l, v.rect, kBorder);
    };
    for (const auto& v : ui.webViews()) panel(v);
    // Drawn last, so the popup and its backdrop lie over the other web views.
    if (auto popup = ui.webPopup()) {
        if (popup->hasBackground) fill(r, l, contentRect(l), kBackdrop);
        panel(*popup);
    }
}

void NativeUiOverlay::drawProgress(SDL_Renderer* r, const Letterbox& l) {
    const ProgressDialog& p = app_.get<NativeUi>().progressDialog();
    fill(r, l, contentRect(l), kBackdrop);
    // Centred in the content: on 320 x 480 the box starts at 40, 185.
    UiRect box{(l.contentWidth - 240) / 2, (l.contentHeight - 110) / 2, 240, 110};
    fill(r, l, box, kBox);
    frame(r, l, box, kBorder);
    text(r, l, p.title, {box.x + 12, box.y + 10, box.width - 24, 24}, 15, true, kInk);
    text(r, l, p.message, {box.x + 12, box.y + 36, box.width - 24, 22}, 13, false, kInk);
    UiRect bar{box.x + 16, box.y + 72, box.width - 32, 14};
    fill(r, l, bar, kButton);
    if (p.fraction) {
        // The bar is 240 - 32 = 208 units wide, so a fraction of 0.25 fills 52.
        fill(r, l, {bar.x, bar.y, bar.width * *p.fraction, bar.height}, kPressed);
    } else {
        // Indeterminate: a segment sweeping across, paced by the engine clock.
        double t = std::fmod(app_.runtime().now() / 1500.0, 1.0);
        // The segment takes 62.4 of the 208 units and travels the other 145.6, so it stays inside
        // the bar; at t = 0.5 it starts 72.8 from the left.
        double seg = bar.width * 0.3;
        double x = bar.x + (bar.width - seg) * t;
        fill(r, l, {x, bar.y, seg, bar.height}, kPressed);
    }
    frame(r, l, bar, kBorder);
}

void NativeUiOverlay::drawIndicator(SDL_Renderer* r, const Letterbox& l) {
    fill(r, l, contentRect(l), kBackdrop);
    double cx = l.contentWidth / 2, cy = l.contentHeight / 2;
    fill(r, l, {cx - 40, cy - 40, 80, 80}, SDL_Color{30, 32, 40, 210});
    const int spokes = 12;
    int lead = static_cast<int>(app_.runtime().now() / 80.0) % spokes;
    for (int i = 0; i < spokes; ++i) {
        double angle = 2 * M_PI * i / spokes;
        // Steps behind the leading spoke; adding spokes keeps the remainder from going negative.
        // With lead 2, spoke 5 has age 9 and alpha 255 - 150 = 105. The oldest, age 11, still has
        // 72.
        int age = (lead - i + spokes) % spokes;
        auto alpha = static_cast<Uint8>(255 - age * 200 / spokes);
        // Sine for x and minus cosine for y put spoke 0 at the top and run clockwise, as y grows
        // downward.
        double x = cx + 22 * std::sin(angle), y = cy - 22 * std::cos(angle);
        fill(r, l, {x - 3.5, y - 3.5, 7, 7}, SDL_Color{255, 255, 255, alpha});
    }
}

void NativeUiOverlay::drawAlert(SDL_Renderer* r, const Letterbox& l, const Alert& a) {
    follow(a);
    AlertLayout layout = layoutAlert(a, l.contentWidth, l.contentHeight);
    fill(r, l, contentRect(l), kBackdrop);
    fill(r, l, layout.box, kBox);
    frame(r, l, layout.box, kBorder);
    for (const auto& t : layout.texts) text(r, l, t.text, t.rect, t.size, t.bold, kInk);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        // The pressed colour wins over the focus colour; the bold label below marks the focus in
        // both cases.
        SDL_Color c = index == pressed_ ? kPressed : index == focus_ ? kFocus : kButton;
        fill(r, l, layout.buttons[i], c);
        frame(r, l, layout.buttons[i], kBorder);
        text(r, l, layout.labels[i], layout.buttons[i], alert_metrics::kMessageSize, index == focus_, kInk);
    }
}

void NativeUiOverlay::draw(SDL_Renderer* r, const Letterbox& l) {
    DeviceFacts& facts = app_.get<DeviceInfo>().facts();
    // Content units per framebuffer pixel, 0.5 at scale 2. Setting it on each draw follows a
    // resized window; a zero scale keeps the last value.
    if (l.scale > 0) facts.contentScaleX = facts.contentScaleY = 1 / l.scale;
    NativeUi& ui = app_.get<NativeUi>();
    // The translucent colours need blending, whatever mode the stage left set. The steps below run
    // back to front, with the alert on top.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    drawWeb(r, l);
    if (ui.progressDialog().visible) drawProgress(r, l);
    if (ui.activityIndicatorVisible()) drawIndicator(r, l);
    if (const Alert* a = ui.currentAlert()) drawAlert(r, l, *a);
}

std::shared_ptr<NativeUiOverlay> installNativeUiOverlay(App& app, SdlWindow& w) {
    auto overlay = std::make_shared<NativeUiOverlay>(app);
    if (w.window) {
        float ddpi = 0;
        // Asked once, at installation; a failed query leaves the density as it was.
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            app.get<DeviceInfo>().facts().dpi = ddpi;
    }
    w.overlays.push_back([overlay](SDL_Renderer* r, const Letterbox& l) { overlay->draw(r, l); });
    // The filter keeps this address, so the window struct must not move while the filter is
    // installed. The letterbox argument is not enough for handle, because eventToContent also
    // needs pixelsPerPoint.
    SdlWindow* window = &w;
    w.inputFilters.push_back([overlay, window](const SDL_Event& ev, const Letterbox&) {
        return overlay->handle(*window, ev);
    });
    return overlay;
}

}  // namespace engine
