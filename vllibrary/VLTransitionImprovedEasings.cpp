// The tween engine's easings in the library's form (t, b, c, d): Penner's equations under 31
// names, with the constants the tween engine documents, and their bounce partners.
#include <cmath>
#include <numbers>

#include "vllibrary/VLTransitionImproved.hpp"

namespace vl {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;

double linear(double t, double b, double c, double d) { return c * t / d + b; }

double inQuad(double t, double b, double c, double d) { t /= d; return c * t * t + b; }
double outQuad(double t, double b, double c, double d) { t /= d; return -c * t * (t - 2) + b; }
double inOutQuad(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double inCubic(double t, double b, double c, double d) { t /= d; return c * t * t * t + b; }
double outCubic(double t, double b, double c, double d) { t = t / d - 1; return c * (t * t * t + 1) + b; }
double inOutCubic(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double inQuart(double t, double b, double c, double d) { t /= d; return c * t * t * t * t + b; }
double outQuart(double t, double b, double c, double d) { t = t / d - 1; return -c * (t * t * t * t - 1) + b; }
double inOutQuart(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double inQuint(double t, double b, double c, double d) { t /= d; return c * t * t * t * t * t + b; }
double outQuint(double t, double b, double c, double d) { t = t / d - 1; return c * (t * t * t * t * t + 1) + b; }
double inOutQuint(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

double inExpo(double t, double b, double c, double d) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }
double outExpo(double t, double b, double c, double d) {
    return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
}
double inOutExpo(double t, double b, double c, double d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
}

double inSine(double t, double b, double c, double d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
double outSine(double t, double b, double c, double d) { return c * std::sin(t / d * (kPi / 2)) + b; }
double inOutSine(double t, double b, double c, double d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }

double inCirc(double t, double b, double c, double d) { t /= d; return -c * (std::sqrt(1 - t * t) - 1) + b; }
double outCirc(double t, double b, double c, double d) { t = t / d - 1; return c * std::sqrt(1 - t * t) + b; }
double inOutCirc(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

// Elastic: amplitude |c| and phase shift p / 2π · asin(c / |c|). A change of 0 has no curve
// (the shift would divide 0 by 0): it stays at the start value.
double inElastic(double t, double b, double c, double d) {
    if (t == 0 || c == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    const double p = d * 0.3, a = std::fabs(c), s = p / (2 * kPi) * std::asin(c / a);
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double outElastic(double t, double b, double c, double d) {
    if (t == 0 || c == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    const double p = d * 0.3, a = std::fabs(c), s = p / (2 * kPi) * std::asin(c / a);
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double inOutElastic(double t, double b, double c, double d) {
    if (t == 0 || c == 0) return b;
    t /= d / 2;
    if (t == 2) return b + c;
    const double p = d * 0.45, a = std::fabs(c), s = p / (2 * kPi) * std::asin(c / a);
    if (t < 1) {
        t -= 1;
        return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

double inBack(double t, double b, double c, double d) {
    const double s = kBack;
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
}
double outBack(double t, double b, double c, double d) {
    const double s = kBack;
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}
double inOutBack(double t, double b, double c, double d) {
    const double s = kBack * 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

double outBounce(double t, double b, double c, double d) {
    t /= d;
    if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + 0.75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + 0.9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + 0.984375) + b;
}
double inBounce(double t, double b, double c, double d) { return c - outBounce(d - t, 0, c, d) + b; }
double inOutBounce(double t, double b, double c, double d) {
    if (t < d / 2) return inBounce(t * 2, 0, c, d) * 0.5 + b;
    return outBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}
}  // namespace

namespace VLTransitionImproved {

const std::map<std::string, TweenEasing, std::less<>>& easings() {
    static const std::map<std::string, TweenEasing, std::less<>> table = {
        {"linear", linear},
        {"inQuad", inQuad},       {"outQuad", outQuad},       {"inOutQuad", inOutQuad},
        {"inCubic", inCubic},     {"outCubic", outCubic},     {"inOutCubic", inOutCubic},
        {"inQuart", inQuart},     {"outQuart", outQuart},     {"inOutQuart", inOutQuart},
        {"inQuint", inQuint},     {"outQuint", outQuint},     {"inOutQuint", inOutQuint},
        {"inExpo", inExpo},       {"outExpo", outExpo},       {"inOutExpo", inOutExpo},
        {"inSine", inSine},       {"outSine", outSine},       {"inOutSine", inOutSine},
        {"inCirc", inCirc},       {"outCirc", outCirc},       {"inOutCirc", inOutCirc},
        {"inElastic", inElastic}, {"outElastic", outElastic}, {"inOutElastic", inOutElastic},
        {"inBack", inBack},       {"outBack", outBack},       {"inOutBack", inOutBack},
        {"inBounce", inBounce},   {"outBounce", outBounce},   {"inOutBounce", inOutBounce},
    };
    return table;
}

const std::map<std::string, std::string, std::less<>>& easingsBounce() {
    static const std::map<std::string, std::string, std::less<>> table = [] {
        std::map<std::string, std::string, std::less<>> t{{"linear", "linear"}};
        for (const char* family : {"Quad", "Cubic", "Quart", "Quint", "Expo", "Sine", "Circ", "Elastic", "Back", "Bounce"}) {
            const std::string f(family);
            t["in" + f] = "out" + f;
            t["out" + f] = "in" + f;
            t["inOut" + f] = "inOut" + f;
        }
        return t;
    }();
    return table;
}

TweenEasing easing(std::string_view name) {
    const auto& table = easings();
    auto it = table.find(name);
    return it == table.end() ? linear : it->second;
}

}  // namespace VLTransitionImproved
}  // namespace vl
