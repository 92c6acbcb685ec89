/*
 * Turns SDL mouse, wheel, keyboard and window events into the engine's touches, wheel steps, keys
 * and tilt. handle() takes each event and returns true when it has used it up. Mouse positions go
 * from window points to pixels and then to content units through WindowView. The touch in progress
 * and the held keys are remembered between events, so that releases the window never sees can be
 * made up for.
 */
#include "engine/sdl/DesktopInput.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/App.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/input/WheelInput.hpp"

namespace engine {

// ---- WindowView ----

WindowView WindowView::fit(double pointWidth, double pointHeight, double pixelWidth, double pixelHeight,
                           double maxVisibleWidth, double maxVisibleHeight) {
    WindowView v;
    v.letterbox = Letterbox::fit(pixelWidth, pixelHeight, Letterbox{}.contentWidth, Letterbox{}.contentHeight,
                                 maxVisibleWidth, maxVisibleHeight);
    // The width alone sets the ratio: 1600 pixels over 800 points give 2. A window without width
    // gets 1 instead of a division by zero.
    v.pixelsPerPoint = pointWidth > 0 ? pixelWidth / pointWidth : 1;
    (void)pointHeight;
    return v;
}

std::optional<Point> WindowView::pointToContent(double wx, double wy) const {
    const Point p = pointToPixel(wx, wy);
    return letterbox.toContent(p.x, p.y);
}

Point WindowView::pointToContentClamped(double wx, double wy) const {
    const Point p = pointToPixel(wx, wy);
    const Letterbox& l = letterbox;
    const double cx = (p.x - l.offsetX) / l.scale;
    const double cy = (p.y - l.offsetY) / l.scale;
    // The last unit inside: toContent treats the far edge as outside.
    const double right = l.visibleLeft() + l.visibleWidth, bottom = l.visibleTop() + l.visibleHeight;
    // nextafter gives the largest value below the far edge, so the result still counts as inside.
    // With a visible range of 0 to 320, 400 becomes just under 320.
    return {std::clamp(cx, l.visibleLeft(), std::nextafter(right, l.visibleLeft())),
            std::clamp(cy, l.visibleTop(), std::nextafter(bottom, l.visibleTop()))};
}

// ---- DesktopInput ----

DesktopInput::DesktopInput(App& app) : app_(app) {}

void DesktopInput::updateTilt() {
    // Both sides held cancel out to no tilt, as does neither. Two keys of one side count once, so
    // releasing A while the left arrow is held keeps the tilt.
    const bool left = !leftKeys_.empty(), right = !rightKeys_.empty();
    const double tilt = left == right ? 0 : Accelerometer::kKeyTilt;
    app_.get<Accelerometer>().setTiltTarget(left ? -tilt : tilt);
}

void DesktopInput::cancelMouseTouch() {
    if (!mouseTouch_) return;
    // Reported at the last known point, since the real release was not seen.
    app_.get<TouchInput>().touchCancelled(*mouseTouch_, lastPoint_.x, lastPoint_.y);
    mouseTouch_.reset();
}

void DesktopInput::releaseAll() {
    cancelMouseTouch();
    leftKeys_.clear();
    rightKeys_.clear();
    // Must follow the clearing of both sets, so that the tilt target returns to 0.
    updateTilt();
    if (!backKeys_.empty()) {
        // The key went up where this window cannot see it.
        backKeys_.clear();
        app_.get<KeyInput>().queue("back", KeyPhase::Up);
    }
}

bool DesktopInput::handle(const SDL_Event& ev, const WindowView& view) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (ev.button.button != SDL_BUTTON_LEFT) return false;
            cancelMouseTouch();  // its release went elsewhere
            auto p = view.pointToContent(ev.button.x, ev.button.y);
            if (!p) return true;  // in a bar: dropped
            // Each press gets a new id, so a cancelled touch is not confused with the next one.
            mouseTouch_ = nextTouch_++;
            lastPoint_ = *p;
            app_.get<TouchInput>().touchBegan(*mouseTouch_, p->x, p->y);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (!mouseTouch_) return false;
            if (!(ev.motion.state & SDL_BUTTON_LMASK)) {
                cancelMouseTouch();  // its release went elsewhere
                return false;
            }
            auto p = view.pointToContent(ev.motion.x, ev.motion.y);
            // Over a bar the touch stays alive at its last point and goes on when the mouse comes
            // back.
            if (!p) return true;
            if (p->x == lastPoint_.x && p->y == lastPoint_.y) return true;
            lastPoint_ = *p;
            app_.get<TouchInput>().touchMoved(*mouseTouch_, p->x, p->y);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.button != SDL_BUTTON_LEFT || !mouseTouch_) return false;
            auto p = view.pointToContent(ev.button.x, ev.button.y);
            // A touch that began must also end, so a release over a bar is moved to the nearest
            // visible point rather than dropped.
            const Point at = p ? *p : view.pointToContentClamped(ev.button.x, ev.button.y);
            app_.get<TouchInput>().touchEnded(*mouseTouch_, at.x, at.y);
            mouseTouch_.reset();
            return true;
        }
        case SDL_MOUSEWHEEL: {
            auto p = view.pointToContent(ev.wheel.mouseX, ev.wheel.mouseY);
            if (!p) return true;  // over a bar: nothing to scroll there
            // Away from the user pulls the content down; to the right pulls it left.
            const double flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // For a normal direction, preciseX 1 gives -kNotch and preciseY 1 gives +kNotch. A
            // flipped wheel reverses both.
            const double dx = -ev.wheel.preciseX * flip * WheelInput::kNotch;
            const double dy = ev.wheel.preciseY * flip * WheelInput::kNotch;
            if (dx != 0 || dy != 0) app_.get<WheelInput>().wheel(p->x, p->y, dx, dy);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = ev.type == SDL_KEYDOWN;
            const int sc = ev.key.keysym.scancode;
            // The arrows are also the phone's direction keys, for an on-screen pad.
            const char* arrow = sc == SDL_SCANCODE_LEFT    ? "left"
                                : sc == SDL_SCANCODE_RIGHT ? "right"
                                : sc == SDL_SCANCODE_UP    ? "up"
                                : sc == SDL_SCANCODE_DOWN  ? "down"
                                                           : nullptr;
            // Queued without returning, since left and right also steer the tilt below. Up and
            // down have no further use and stop at the next line.
            if (arrow && !ev.key.repeat) app_.get<KeyInput>().queue(arrow, down ? KeyPhase::Down : KeyPhase::Up);
            if (sc == SDL_SCANCODE_UP || sc == SDL_SCANCODE_DOWN) return true;
            std::set<int>* side = nullptr;
            if (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_A) side = &leftKeys_;
            if (sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_D) side = &rightKeys_;
            if (side) {
                // Repeats need no test here, because inserting a held key again leaves the set
                // unchanged.
                if (down)
                    side->insert(sc);
                else
                    side->erase(sc);
                updateTilt();
                return true;
            }
            // P is the game's pause key ("p").
            if (sc == SDL_SCANCODE_P) {
                if (!ev.key.repeat) app_.get<KeyInput>().queue("p", down ? KeyPhase::Down : KeyPhase::Up);
                return true;
            }
            if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_BACKSPACE) {
                if (ev.key.repeat) return true;
                // Two back keys held together are one back key.
                const bool wasDown = !backKeys_.empty();
                if (down)
                    backKeys_.insert(sc);
                else
                    backKeys_.erase(sc);
                const bool isDown = !backKeys_.empty();
                // Sent when the set goes from empty to filled or back. Escape down sends Down,
                // Backspace down and Escape up send nothing, and Backspace up sends Up.
                if (isDown != wasDown) app_.get<KeyInput>().queue("back", isDown ? KeyPhase::Down : KeyPhase::Up);
                return true;
            }
            // Under --debug the other letters are developer keys (the debug strip's), by their
            // lower-case names; a phone has none of them, so without it they stay unsent.
            if (app_.options().debug && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
                if (ev.key.repeat) return true;
                // The letter scancodes are consecutive, so B is one past A and gives "b". A, D and
                // P have returned above and do not get here.
                app_.get<KeyInput>().queue(std::string(1, static_cast<char>('a' + (sc - SDL_SCANCODE_A))),
                                           down ? KeyPhase::Down : KeyPhase::Up);
                return true;
            }
            return false;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            // Reported as unused even after releaseAll(), so the caller can still act on the
            // window event.
            return false;
        default: return false;
    }
}

}  // namespace engine
