#pragma once
// The numbers of the run loop, as pure functions of what they read: the steering velocities
// of the tilt and touch controls, the hero's running animation speed, the side wrap, the
// camera floor and the top limit. The run controller (Game.hpp) applies them every tick.
#include <algorithm>
#include <cmath>
#include <optional>

namespace game::run {

inline constexpr double kFrozenScrollFactor = 0.2;  // the shaft's speed while the freeze runs
inline constexpr double kTiltGain = 3;              // on the control's xGravity: full speed at 1/3
inline constexpr double kTiltFallThreshold = 300;   // vertical speed from which the hero falls (tilt)
inline constexpr double kTouchFallThreshold = 100;  // ... with touch steering
inline constexpr double kIdleThreshold = 20;        // target speeds up to this are standing still
inline constexpr double kSlowTimeScale = 0.05;      // the sprite's time scale falling or idle
inline constexpr double kWrapLift = 5;              // how much higher the hero comes back on the other side
inline constexpr double kCameraFloor = -200;        // plus the banner offset
inline constexpr int kStagePeriod = 10;             // the stage update and top check: ticks 1, 11, 21 ...

inline double clampTo(double v, double m) { return std::max(-m, std::min(m, v)); }

// The target speed of the tilt control: 3 x the reading, full speed m from a reading of 1/3.
inline double tiltTarget(double xGravity, double m) {
    const double g = kTiltGain * xGravity;
    const double speed = std::min(m, std::fabs(g) * m);
    const double direction = g == 0 ? 1.0 : g / std::fabs(g);
    return speed * direction;
}

// One steering step toward `target`, from the last horizontal velocity, at vertical speed vy.
struct SteeringStep {
    double lastX;  // the new last velocity (unclamped for the tilt, as the hero's state keeps it)
    double bodyX;  // what the body gets
    double target;
};

// Tilt: the falling factor min(1, max(0.75, 1.75 - vy / 300)); on ice (acceleration factor
// given) the step is scaled by it.
inline SteeringStep tiltStep(double last, double vy, double target, double m, std::optional<double> iceAcceleration) {
    const double f = std::min(1.0, std::max(0.75, 1.75 - vy / 300));
    const double t = clampTo(target, m);
    double n = last + f * (t - last);
    if (iceAcceleration) n = last + f * *iceAcceleration * (t - last);
    return {n, clampTo(n, m), t};
}

// Touch: always smoothed by the hero's acceleration factor, the falling factor from vy / 100.
inline SteeringStep touchStep(double last, double vy, double target, double m, double acceleration) {
    const double f = std::min(1.0, std::max(0.75, 1.75 - vy / 100));
    const double t = clampTo(target, m);
    const double n = last + f * acceleration * (t - last);
    return {n, n, t};
}

// The running animation's time scale: steps of 0.2 of the target speed, at least 0.4.
inline double runningTimeScale(double target, double m) {
    return std::max(0.4, std::floor(10 * std::fabs(target / (2 * m))) / 5);
}

// The touch orientation: which side of the centre line the finger is, 0 on it.
inline double touchOrientation(double controlX, double centerX) {
    const double d = controlX - centerX;
    return d == 0 ? 0.0 : d / std::fabs(d);
}

// The side wrap: the new x when the hero's origin (content x hx, half width h) left the
// screen limits by more than half its width, else nothing.
inline std::optional<double> wrappedX(double hx, double h, double limitLeft, double limitRight) {
    const double left = limitLeft - h, right = limitRight + h;
    if (hx < left) return right - 1;
    if (hx > right) return left + 1;
    return std::nullopt;
}

// The camera's y: it never moves down, and moves up just enough to keep the hero
// -floor content units above the screen's bottom.
inline double cameraY(double currentY, double heroY, double screenBottom, double adsOffset) {
    const double bottom = screenBottom - heroY + kCameraFloor + adsOffset;
    return std::min(bottom, currentY);
}

// Ticks on which the stage updates and the top is checked.
inline bool isStageTick(int tickCount) { return tickCount % kStagePeriod == 1; }

// The score of a run's platform points, and back: the platform count at which a stored score
// is reached (the marking lines).
inline int scoreOf(double platformPoints) { return static_cast<int>(std::floor(std::pow(platformPoints, 1.1))); }
inline int platformCountOfScore(double score, double pointsPerPlatform) {
    const double points = std::pow(score, 1 / 1.1);
    return std::max(1, static_cast<int>(std::floor(points / pointsPerPlatform + 0.5))) + 1;
}

// The landing sound's volume from the vertical speed.
inline double landingVolume(double vy) { return std::min(500.0, std::max(0.0, std::fabs(vy) - 20)) / 500; }
inline double bumpVolume(double vy) { return std::min(10.0, std::max(0.0, std::fabs(vy))) / 10; }

}  // namespace game::run
