#pragma once
// The desktop's native UI, drawn by the window driver over the stage: the web panels (a web
// view or the web popup shows its address in a drawn panel), the progress dialog, the
// activity indicator and the alert on screen. It takes input first: while an alert is up it
// is modal and answers to the mouse (press and release on a button) and to keys (1-9 pick a
// button; arrows and Tab move the focus; Return or Space click the focused one; Escape,
// Backspace or the back key dismiss); the indicator and the progress dialog swallow input;
// clicks on a web panel stay with it. Internal to engine/.
#include <map>
#include <memory>
#include <utility>

#include "engine/platform/AlertLayout.hpp"
#include "engine/sdl/SdlWindow.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class NativeUiOverlay {
public:
    explicit NativeUiOverlay(App& app);
    ~NativeUiOverlay();
    NativeUiOverlay(const NativeUiOverlay&) = delete;
    NativeUiOverlay& operator=(const NativeUiOverlay&) = delete;

    // The input filter: true when the native UI takes the event.
    bool handle(const SdlWindow& w, const SDL_Event& ev);
    // The draw step, after the stage.
    void draw(SDL_Renderer* renderer, const Letterbox& letterbox);

    // The 1-based button that Return would click, and the one pressed by the mouse (0: none).
    int focusedButton() const { return focus_; }
    int pressedButton() const { return pressed_; }

private:
    void follow(const Alert& alert);
    void fill(SDL_Renderer* r, const Letterbox& l, const UiRect& rect, SDL_Color c);
    void frame(SDL_Renderer* r, const Letterbox& l, const UiRect& rect, SDL_Color c);
    void text(SDL_Renderer* r, const Letterbox& l, const std::string& s, const UiRect& rect, double size, bool bold,
              SDL_Color c);
    TTF_Font* font(int pixels, bool bold);
    void drawWeb(SDL_Renderer* r, const Letterbox& l);
    void drawProgress(SDL_Renderer* r, const Letterbox& l);
    void drawIndicator(SDL_Renderer* r, const Letterbox& l);
    void drawAlert(SDL_Renderer* r, const Letterbox& l, const Alert& a);

    App& app_;
    AlertId alert_ = 0;
    int focus_ = 0;
    int pressed_ = 0;
    bool ttf_ = false;
    bool ttfFailed_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

// Adds the overlay's draw step and input filter to `w` and keeps the device facts' density
// and content scale current; returns the overlay (the hooks share its ownership).
std::shared_ptr<NativeUiOverlay> installNativeUiOverlay(App& app, SdlWindow& w);

}  // namespace engine
