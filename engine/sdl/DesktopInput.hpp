#pragma once
// engine::DesktopInput: the desktop's keyboard and mouse turned, once, into what a phone would
// give the runtime. Internal to engine/ and its tests (it takes SDL events).
//
// - The left mouse button is one finger: press, drag and release become a touch (began,
//   moved, ended; a new id per press) in content units, through the inverse letterbox: the
//   visible screen around the content takes touches too. A press in a bar is dropped with its
//   whole drag; a drag into a bar moves nothing until it returns, and a release there ends the
//   touch at the nearest edge of the visible screen. Losing the window's focus
//   cancels a touch in progress, and so does a press or a move without the button whose
//   release never arrived here (an input filter, a modal alert, took it).
// - Left arrow or A and right arrow or D tilt the device: while one side is held the
//   accelerometer's x gravity ramps toward -kKeyTilt or +kKeyTilt (engine/input/Accelerometer.hpp
//   tells why that much), back to 0 when released (both held: 0).
// - The four arrows are also direction keys: "left", "right", "up" and "down" through KeyInput
//   ("down" then "up"; repeats are dropped), which an on-screen pad follows.
// - The wheel (or a touchpad's scroll) at the pointer is a WheelEvent (engine/input/WheelInput.hpp),
//   kNotch content units a notch, pulling the content the way the turn goes; over a bar, nothing.
// - Escape and Backspace are the back key ("back", "down" then "up"; repeats are dropped).
#include <cstdint>
#include <optional>
#include <set>

#include "engine/Letterbox.hpp"
#include "engine/display/Stage.hpp"

union SDL_Event;

namespace engine {

class App;

// The three spaces of a window: window points (mouse events), framebuffer pixels (the
// renderer, the letterbox) and content units.
struct WindowView {
    Letterbox letterbox;        // the content's fit, in framebuffer pixels
    double pixelsPerPoint = 1;  // framebuffer pixels per window point (above 1 on high-density screens)

    // The view of a window of `pointWidth` x `pointHeight` points whose framebuffer has
    // `pixelWidth` x `pixelHeight` pixels, showing at most `maxVisibleWidth` x
    // `maxVisibleHeight` content units (Letterbox::fit).
    static WindowView fit(double pointWidth, double pointHeight, double pixelWidth, double pixelHeight,
                          double maxVisibleWidth = Letterbox::kUnbounded,
                          double maxVisibleHeight = Letterbox::kUnbounded);
    Point pointToPixel(double wx, double wy) const { return {wx * pixelsPerPoint, wy * pixelsPerPoint}; }
    // Window point to content units; nothing in a bar.
    std::optional<Point> pointToContent(double wx, double wy) const;
    // The same, clamped to the visible screen's edge instead of dropped.
    Point pointToContentClamped(double wx, double wy) const;
};

class DesktopInput {
public:
    explicit DesktopInput(App& app);
    // Converts one event; true when it was input this layer used (false for everything else,
    // which the driver handles: quit, window events).
    bool handle(const SDL_Event& event, const WindowView& view);
    // The touch id of the mouse while its button is down in the content.
    std::optional<TouchId> mouseTouch() const { return mouseTouch_; }

private:
    void updateTilt();
    void cancelMouseTouch();
    void releaseAll();

    App& app_;
    std::optional<TouchId> mouseTouch_;
    Point lastPoint_;
    TouchId nextTouch_ = 1;
    std::set<int> leftKeys_, rightKeys_;  // held scancodes of each side
    std::set<int> backKeys_;
};

}  // namespace engine
