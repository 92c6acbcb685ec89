#pragma once
// vl::SteeringControl: what the run holds whatever the player chose to steer with, the tilt
// control (VLAccelerometerControl.hpp) or the touch control (VLTouchControl.hpp).
//
// A control is inactive when made and listens to its input only between activate() and
// deactivate(); the two may alternate any number of times, and activating an active control
// (or deactivating an inactive one) does nothing. Each control re-posts what it derived as a
// runtime event of its own ("accelerometerControl", "touchControl"). Neither holds timers.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"

namespace vl {

class SteeringControl : public Object {
public:
    // The steering position, content units. Tilt: always inside its ranges. Touch: where the
    // active touch is; absent until the first touch.
    std::optional<double> x() const { return x_; }
    std::optional<double> y() const { return y_; }
    bool isActive() const { return active_; }

    // Starts listening to the input.
    virtual void activate() = 0;
    // Stops listening (the touch control also lets its touches go: see there).
    virtual void deactivate() = 0;
    // Tilt: the current tilt becomes level. Touch: nothing.
    virtual void calibrate() = 0;
    // x and y to their starting values (tilt: the centre of the ranges; touch: absent).
    virtual void initialize() = 0;

    // The face both controls share: `x`, `y`, `isActive`, and the four operations above as
    // methods (the control first).
    VL_BOUND(SteeringControl);

protected:
    std::optional<double> x_, y_;
    bool active_ = false;
};

inline void SteeringControl::bind(Binder<SteeringControl>& b) {
    using C = SteeringControl;
    b.name("SteeringControl")
        .property("x", &C::x)
        .property("y", &C::y)
        .property("isActive", &C::isActive)
        .method("activate", &C::activate)
        .method("deactivate", &C::deactivate)
        .method("calibrate", &C::calibrate)
        .method("initialize", &C::initialize);
}

}  // namespace vl
