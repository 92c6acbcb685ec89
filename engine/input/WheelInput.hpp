#pragma once
// engine::WheelInput (app.get<engine::WheelInput>()): where a mouse wheel, or a touchpad's
// two-finger scroll, enters the engine. A phone has no wheel; the desktop driver turns each turn
// of one into a WheelEvent at the pointer, queued for stage 1 of the next frame like a touch.
//
// The event says how far the content under the pointer should move, in content units, the way
// a finger dragging by that much would move it: `scrollY` > 0 pulls the content down (the wheel
// turned away from the user), `scrollX` > 0 pulls it right. One notch of a wheel is kNotch
// units. Delivery: the objects under the pointer, top-most first (hidden ones only when
// hit-testable), until a listener returns true; an event nobody handled goes to the runtime's
// "mouseWheel" listeners. While touches are locked (a scene transition) wheel turns are dropped.
#include <memory>
#include <string_view>

#include "engine/Value.hpp"

namespace engine {

class App;
class DisplayObject;

// A "mouseWheel": {name = "mouseWheel", x, y, scrollX, scrollY, time, target}.
struct WheelEvent {
    static constexpr std::string_view kName = "mouseWheel";
    double x = 0, y = 0;              // the pointer, content units
    double scrollX = 0, scrollY = 0;  // how far a finger would drag the content, content units
    double time = 0;                  // the virtual clock, ms
    // The object it is delivered to; nullptr for the runtime's listeners.
    std::shared_ptr<DisplayObject> target;

    vl::Value toValue() const;
    static WheelEvent fromValue(const vl::Value& record);
    void setTarget(const vl::ObjectPtr& object);
};

class WheelInput {
public:
    // Content units one notch of a wheel scrolls.
    static constexpr double kNotch = 40;

    explicit WheelInput(App& app) : app_(app) {}
    // Queues a wheel turn at the content point (x, y).
    void wheel(double x, double y, double scrollX, double scrollY);
    // Delivers one now (what the queued call does in stage 1); true when an object handled it.
    bool deliver(double x, double y, double scrollX, double scrollY);

private:
    App& app_;
};

}  // namespace engine
