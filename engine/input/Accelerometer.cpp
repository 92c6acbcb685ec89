#include "engine/input/Accelerometer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"

namespace engine {

Accelerometer::Accelerometer(App& app) : app_(app) {}

Accelerometer::~Accelerometer() { stop(); }

void Accelerometer::setFrequency(double hz) {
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
    const double step = ramp_ * dtMs / 1000.0;
    double x = before.xGravity;
    x = x < target_ ? std::min(target_, x + step) : std::max(target_, x - step);
    reading_.xGravity = x;
    reading_.yGravity = 0;
    reading_.zGravity = -std::sqrt(std::max(0.0, 1 - x * x));
    reading_.xInstant = reading_.xGravity - before.xGravity;
    reading_.yInstant = reading_.yGravity - before.yGravity;
    reading_.zInstant = reading_.zGravity - before.zGravity;

    vl::Value e = makeEvent("accelerometer");
    e.set("xGravity", reading_.xGravity);
    e.set("yGravity", reading_.yGravity);
    e.set("zGravity", reading_.zGravity);
    e.set("xInstant", reading_.xInstant);
    e.set("yInstant", reading_.yInstant);
    e.set("zInstant", reading_.zInstant);
    e.set("isShake", false);
    e.set("deltaTime", dtMs / 1000.0);
    app_.runtime().dispatchEvent(e);
}

}  // namespace engine
