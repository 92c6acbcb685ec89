/*
 * Computes eased values from the time t, the duration d, the start value b and the change c, and
 * offers the curves by name to C++ and to script values. The formulas in curve do the arithmetic;
 * the functions of the same names in easing wrap them and settle the ends and bad durations first.
 * The lookup table is built from the same VL_EASINGS list as the wrappers, so names and functions
 * cannot drift apart, and what a lookup returns is the wrapped function.
 */
#include "engine/transition/Easing.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace engine {

namespace easing {

namespace curve {
namespace {
constexpr double kPi = std::numbers::pi;
// Sets how far the back curves overshoot: inBack dips lowest at about t = 0.42 d, roughly a tenth
// of c before the start value.
constexpr double kBack = 1.70158;
}  // namespace

double linear(double t, double d, double b, double c) { return c * t / d + b; }

double inQuad(double t, double d, double b, double c) { t /= d; return c * t * t + b; }
double outQuad(double t, double d, double b, double c) { t /= d; return -c * t * (t - 2) + b; }
// Halving d makes t run from 0 to 2, with the halves meeting at 1 and c / 2. For t = 75, d = 100,
// b = 0, c = 10, t becomes 1.5, then 0.5, and the result is -5 * (0.5 * -1.5 - 1) = 8.75.
double inOutQuad(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double inCubic(double t, double d, double b, double c) { t /= d; return c * t * t * t + b; }
double outCubic(double t, double d, double b, double c) { t = t / d - 1; return c * (t * t * t + 1) + b; }
double inOutCubic(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    // Shifted by 2, t runs from -1 to 0, so the cube climbs to 0 and the bracket from 1 to 2: the
    // second half starts at c / 2 and ends at c.
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double inQuart(double t, double d, double b, double c) { t /= d; return c * t * t * t * t + b; }
double outQuart(double t, double d, double b, double c) { t = t / d - 1; return -c * (t * t * t * t - 1) + b; }
double inOutQuart(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double inQuint(double t, double d, double b, double c) { t /= d; return c * t * t * t * t * t + b; }
double outQuint(double t, double d, double b, double c) { t = t / d - 1; return c * (t * t * t * t * t + 1) + b; }
double inOutQuint(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

// The power is still 2^-10 at t = 0, about a thousandth of c, so the start needs its own case.
double inExpo(double t, double d, double b, double c) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }
double outExpo(double t, double d, double b, double c) {
    return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
}
double inOutExpo(double t, double d, double b, double c) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
}

double inSine(double t, double d, double b, double c) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
double outSine(double t, double d, double b, double c) { return c * std::sin(t / d * (kPi / 2)) + b; }
double inOutSine(double t, double d, double b, double c) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }

// Needs t between 0 and d, which the wrapper ensures; beyond that the root would be of a negative
// number.
double inCirc(double t, double d, double b, double c) { t /= d; return -c * (std::sqrt(1 - t * t) - 1) + b; }
double outCirc(double t, double d, double b, double c) { t = t / d - 1; return c * std::sqrt(1 - t * t) + b; }
double inOutCirc(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

// Elastic: amplitude |c| and phase shift p / 2π · asin(c / |c|). A change of 0 has no curve
// (the shift would divide 0 by 0): it stays at the start value.
double inElastic(double t, double d, double b, double c) {
    if (t == 0 || c == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    // As c / a is 1 or -1, s is a quarter of the period p, with the sign of c. At the end of the
    // time the sine is then -1 or 1, which makes the swing land on c in either direction.
    const double p = d * 0.3, a = std::fabs(c), s = p / (2 * kPi) * std::asin(c / a);
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double outElastic(double t, double d, double b, double c) {
    if (t == 0 || c == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    const double p = d * 0.3, a = std::fabs(c), s = p / (2 * kPi) * std::asin(c / a);
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double inOutElastic(double t, double d, double b, double c) {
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

double inBack(double t, double d, double b, double c) {
    const double s = kBack;
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
}
double outBack(double t, double d, double b, double c) {
    const double s = kBack;
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}
double inOutBack(double t, double d, double b, double c) {
    // The larger factor makes up for each half covering just c / 2: the dip is still about a tenth
    // of the whole c.
    const double s = kBack * 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

// Four arcs of one parabola. As 7.5625 is 2.75 squared, each arc meets the next at exactly c, and
// the added constants are the low points between the hits. For t / d = 0.5 the second arc applies:
// t becomes -0.04545, and the result is 0.015625 + 0.75 = 0.765625 of c.
double outBounce(double t, double d, double b, double c) {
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
// The same bounce run backwards in time and value: halfway it gives 1 - 0.765625 = 0.234375 of c.
double inBounce(double t, double d, double b, double c) { return c - outBounce(d - t, d, 0, c) + b; }
double inOutBounce(double t, double d, double b, double c) {
    if (t < d / 2) return inBounce(t * 2, d, 0, c) * 0.5 + b;
    return outBounce(t * 2 - d, d, 0, c) * 0.5 + c * 0.5 + b;
}

}  // namespace curve

// The ends are exact whatever the curve's rounding.
#define VL_EASE_EXACT(name)                                        \
    double name(double t, double d, double b, double c) {          \
        if (d <= 0 || t >= d) return b + c;                        \
        if (t <= 0) return b;                                      \
        return curve::name(t, d, b, c);                            \
    }
// Each name in the list needs a function of that name in curve. The duration is tested first, so a
// d of zero or less gives the end value before a curve can divide by it, even when t is 0 as well.
VL_EASINGS(VL_EASE_EXACT)

#undef VL_EASE_EXACT


}  // namespace easing

namespace {
using Fn = double (*)(double, double, double, double);
// Built on the first call, so it can be used while other static objects are still being set up.
// Its order is that of VL_EASINGS, which easingNames passes on.
const std::vector<std::pair<std::string, Fn>>& table() {
#define VL_EASING_ENTRY(name) {#name, easing::name},
    static const std::vector<std::pair<std::string, Fn>> t = {VL_EASINGS(VL_EASING_ENTRY)};
#undef VL_EASING_ENTRY
    return t;
}
}  // namespace

// The name must match exactly, case included; an unknown one gives an empty Easing, which callers
// must test before calling.
Easing easingByName(std::string_view name) {
    for (const auto& [n, f] : table())
        if (n == name) return f;
    return {};
}

const std::vector<std::string>& easingNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [n, f] : table()) out.push_back(n);
        return out;
    }();
    return names;
}

// An unknown name gives an empty value instead of a function. The function holds its own copy of
// the easing, so it can outlive this call.
vl::Value easingValue(std::string_view name) {
    Easing e = easingByName(name);
    if (!e) return {};
    return vl::Value(vl::Function([e](const vl::Args& a) -> vl::Value {
        // Arguments left out count as 0. With only t and d given, start and change are both 0, and
        // so is the result.
        auto num = [&](std::size_t i) { return i < a.size() ? a[i].numberOr(0) : 0.0; };
        return e(num(0), num(1), num(2), num(3));
    }));
}

}  // namespace engine
