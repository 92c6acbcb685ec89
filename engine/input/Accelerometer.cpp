/*
 * Simulates a sensor with a timer: each tick moves the x gravity toward the target, derives z from
 * it, and dispatches the result as an event. start() and stop() own the timer, and a zero timer_
 * means stopped.
 */
#include "engine/input/Accelerometer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"

namespace engine {

vl::Value AccelerometerEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("xGravity", reading.xGravity);
    e.set("yGravity", reading.yGravity);
    e.set("zGravity", reading.zGravity);
    e.set("xInstant", reading.xInstant);
    e.set("yInstant", reading.yInstant);
    e.set("zInstant", reading.zInstant);
    e.set("isShake", isShake);
    e.set("deltaTime", deltaTime);
    return e;
}

AccelerometerEvent AccelerometerEvent::fromValue(const vl::Value& r) {
    AccelerometerEvent e;
    e.reading = {r.get("xGravity").numberOr(0), r.get("yGravity").numberOr(0), r.get("zGravity").numberOr(0),
                 r.get("xInstant").numberOr(0), r.get("yInstant").numberOr(0), r.get("zInstant").numberOr(0)};
    e.isShake = r.get("isShake").truthy();
    e.deltaTime = r.get("deltaTime").numberOr(0);
    return e;
}

Accelerometer::Accelerometer(App& app) : app_(app) {}

// The timer callback holds this, so it must be cancelled before the object goes.
Accelerometer::~Accelerometer() { stop(); }

void Accelerometer::setFrequency(double hz) {
    // Written as a negation so that NaN is rejected too.
    if (!(hz > 0)) return;
    frequency_ = std::clamp(hz, 1.0, kMaxFrequency);
    if (running()) {
        stop();
        start();
    }
}

void Accelerometer::start() {
    if (running()) return;
    Runtime& rt = app_.runtime();
    // Time spent stopped must not count in the first deltaTime.
    lastSample_ = rt.now();
    timer_ = rt.startTimer(intervalMs(), [this](const TimerEvent& e) { sample(e.time); }, 0);
}

void Accelerometer::stop() {
    if (!running()) return;
    app_.runtime().cancelTimer(timer_);
    timer_ = 0;
}

void Accelerometer::setTiltTarget(double x) { target_ = std::isnan(x) ? 0 : std::clamp(x, -1.0, 1.0); }

void Accelerometer::sample(double now) {
    const double dtMs = std::max(0.0, now - lastSample_);
    lastSample_ = now;
    const AccelerometerReading before = reading_;
    // At the default 4 per second and 100 ms between samples the step is 0.4; min and max below
    // stop x at the target.
    const double step = ramp_ * dtMs / 1000.0;
    double x = before.xGravity;
    x = x < target_ ? std::min(target_, x + step) : std::max(target_, x - step);
    reading_.xGravity = x;
    reading_.yGravity = 0;
    // Keeps the vector at length 1: x = 0.4 gives z of about -0.917. The inner max guards the root
    // against a negative argument.
    reading_.zGravity = -std::sqrt(std::max(0.0, 1 - x * x));
    reading_.xInstant = reading_.xGravity - before.xGravity;
    reading_.yInstant = reading_.yGravity - before.yGravity;
    reading_.zInstant = reading_.zGravity - before.zGravity;

    app_.runtime().dispatchEvent(AccelerometerEvent{reading_, false, dtMs / 1000.0});
}

}  // namespace engine
