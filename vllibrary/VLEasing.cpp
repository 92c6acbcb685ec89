/*
 * Builds easings out of other easings by changing the arguments they are called with: most
 * combinators alter the time, some the start and change, and the result is again a plain function.
 * Each returned closure owns its copies of the easings it wraps, so results can be nested and
 * outlive their sources. The C++ combinators call their easing without testing it, and the script
 * binding at the end replaces nil by the linear easing before it reaches them.
 */
#include "vllibrary/VLEasing.hpp"

#include <cmath>
#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::easing {

namespace {
// The fraction time / maxTime; 1 for a duration of 0 or less (the course has run).
double progress(double time, double maxTime) { return maxTime > 0 ? time / maxTime : 1; }

// x modulo m in [0, m) for a positive m; x itself otherwise.
double wrap(double x, double m) {
    // Written as a negation so that a NaN modulus also returns here.
    if (!(m > 0)) return x;
    // std::fmod keeps the sign of x, so a negative remainder is lifted by m: -300 modulo 1000
    // gives -300 and then 700.
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}
}  // namespace

double continuousLoop(double time, double maxTime, double fromX, double deltaX) {
    const double half = maxTime / 2;
    if (!(half > 0)) return fromX;
    // The distance from half time sets the height: with a duration of 1000, time 250 gives 1 - 250
    // / 500 = 0.5 of the change, and so does 750.
    return fromX + deltaX * (1 - std::abs(time - half) / half);
}

double constantFrom(double, double, double fromX, double) { return fromX; }

Easing constant(double value) {
    return [value](double, double, double, double) { return value; };
}

// Expands the control points once into coefficients of powers of u, so that a call only evaluates
// a polynomial. For {0, 0.5, 1} the coefficients come out as 0, 1 and 0, which is B(u) = u. With
// no points the result stays at fromX.
Easing bezier1D(std::vector<double> points) {
    // Without the test for empty, size() - 1 would wrap round to a huge unsigned number.
    const std::size_t n = points.empty() ? 0 : points.size() - 1;
    std::vector<double> c(points.size(), 0.0);
    for (std::size_t j = 0; j < points.size(); ++j) {
        double sum = 0;
        for (std::size_t i = 0; i <= j; ++i) {
            const double sign = ((i + j) % 2 == 0) ? 1 : -1;
            sum += sign * points[i] / (factorial(static_cast<double>(i)) * factorial(static_cast<double>(j - i)));
        }
        c[j] = factorial(static_cast<double>(n)) / factorial(static_cast<double>(n - j)) * sum;
    }
    return [c = std::move(c)](double time, double maxTime, double fromX, double deltaX) {
        // A duration of 0 gives u = 1, where the polynomial equals the last control point.
        const double u = progress(time, maxTime);
        double value = fromX, power = 1;
        for (double cj : c) {
            value += power * cj * deltaX;
            power *= u;
        }
        return value;
    };
}

Easing loopEasing(Easing e) {
    return [e = std::move(e)](double time, double maxTime, double fromX, double deltaX) {
        // The inner time climbs to maxTime at the middle and falls back: with a duration of 1000,
        // times 250 and 750 both read the easing at 500, and time 500 reads it at 1000.
        return e(maxTime - std::abs(2 * (time - maxTime / 2)), maxTime, fromX, deltaX);
    };
}

Easing phaseEasing(Easing e, double phase) {
    return [e = std::move(e), phase](double time, double maxTime, double fromX, double deltaX) {
        // With phase 300 and a duration of 1000, time 800 wraps to 100.
        return e(wrap(time + phase, maxTime), maxTime, fromX, deltaX);
    };
}

Easing phaseFracEasing(Easing e, double phaseFrac) {
    return [e = std::move(e), phaseFrac](double time, double maxTime, double fromX, double deltaX) {
        // The fraction becomes a time only at the call, so one easing fits transitions of
        // different durations.
        return e(wrap(time + phaseFrac * maxTime, maxTime), maxTime, fromX, deltaX);
    };
}

Easing reverseEasing(Easing e) {
    return [e = std::move(e)](double time, double maxTime, double fromX, double deltaX) {
        return e(maxTime - time, maxTime, fromX, deltaX);
    };
}

Easing mirrorEasing(Easing e) {
    return [e = std::move(e)](double time, double maxTime, double fromX, double deltaX) {
        // The time runs forward and only the end points are swapped: start 10 with change 40
        // becomes start 50 with change -40.
        return e(time, maxTime, fromX + deltaX, -deltaX);
    };
}

namespace {
// The stretch [s, e] of `easing` rescaled onto (fromX, deltaX): the start and change to call
// it with, or nothing when the stretch ends where it begins (then `flat` is that value).
struct Chop {
    double s = 0, from = 0, change = 0, flat = 0;
    bool isFlat = false;
};
// Finds the scale k and shift that map the stretch's end values a and b onto fromX and fromX +
// deltaX, then folds them into the start and change. This relies on the easing's result being its
// start plus its change times a factor of time. Linear from 0.25 to 0.75 with start 0 and change
// 100 gives a = 25, b = 75, k = 2 and shift = -50, hence start -50 and change 200: 0 at a quarter
// of the time, 100 at three quarters.
Chop chop(const Easing& easing, double startFrac, double endFrac, double maxTime, double fromX, double deltaX) {
    Chop c;
    c.s = startFrac * maxTime;
    const double a = easing(c.s, maxTime, fromX, deltaX);
    const double b = easing(endFrac * maxTime, maxTime, fromX, deltaX);
    // Equal end values would make k a division by zero; a change of 0 usually ends here as well.
    if (b - a == 0) {
        c.isFlat = true;
        c.flat = a;
        return c;
    }
    const double k = deltaX / (b - a);
    const double shift = fromX - k * a;
    c.from = k * fromX + shift;
    c.change = k * deltaX;
    return c;
}
}  // namespace

Easing chopEasing(Easing e, double startFrac, double endFrac) {
    return [e = std::move(e), startFrac, endFrac](double time, double maxTime, double fromX, double deltaX) {
        // The start, change and duration are known only at the call, so each call runs the easing
        // twice for the end values and, unless flat, once more for the result.
        const Chop c = chop(e, startFrac, endFrac, maxTime, fromX, deltaX);
        if (c.isFlat) return c.flat;
        return e((endFrac - startFrac) * time + c.s, maxTime, c.from, c.change);
    };
}

FixedEasing chopEasing1D(Easing e, double startFrac, double endFrac, double maxTime, double fromX, double deltaX) {
    // Must run before the easing is moved into the closure below. The start time c.s is scaled by
    // this maxTime, so the closure matches the stretch when it is called with the same duration.
    const Chop c = chop(e, startFrac, endFrac, maxTime, fromX, deltaX);
    return [e = std::move(e), c, span = endFrac - startFrac](double time, double callMaxTime) {
        if (c.isFlat) return c.flat;
        return e(span * time + c.s, callMaxTime, c.from, c.change);
    };
}

Easing zigZagEasings(Easing e1, Easing e2) {
    return [e1 = std::move(e1), e2 = std::move(e2)](double time, double maxTime, double fromX, double deltaX) {
        if (time < maxTime / 2) return e1(2 * time, maxTime, fromX, deltaX);
        // Time runs backward from maxTime at the middle to 0 at the end, so the halves meet
        // without a jump when both easings end at the same value.
        return e2(2 * (maxTime - time), maxTime, fromX, deltaX);
    };
}

Easing concatEasingsFrac(Easing e1, Easing e2, double fraction) {
    return [e1 = std::move(e1), e2 = std::move(e2), fraction](double time, double maxTime, double fromX, double deltaX) {
        // With fraction 0.25 and a duration of 1000 the seam is at 250: time 125 reads the first
        // easing at 500, and time 625 reads the second at 375 / 0.75 = 500. Both run from fromX
        // over the full change, so the second starts again from its own beginning.
        const double seam = fraction * maxTime;
        // A fraction of 0 leaves the whole time to the second easing, one of 1 to the first.
        if (fraction >= 1 || (fraction > 0 && time <= seam))
            return e1(maxTime + (time - seam) / fraction, maxTime, fromX, deltaX);
        return e2((time - seam) / (1 - fraction), maxTime, fromX, deltaX);
    };
}

Value easingValue(Easing easing) {
    return Function([easing = std::move(easing)](const Args& a) {
        // Missing or non-numeric arguments count as 0, so a short call still gives a number.
        auto at = [&a](std::size_t i) { return i < a.size() ? a[i].numberOr(0) : 0.0; };
        return Value(easing(at(0), at(1), at(2), at(3)));
    });
}

}  // namespace vl::easing

namespace vl {

namespace {
using easing::Easing;
// An easing argument (a function value of the engine's form); nil gives the linear easing.
Easing orLinear(Easing e) { return e ? std::move(e) : Easing(engine::easing::linear); }
}  // namespace

void EasingModule::bind(Binder<EasingModule>& b) {
    b.name("VLEasing")
        .constant("continuousLoop", easing::easingValue(easing::continuousLoop))
        .constant("constantFrom", easing::easingValue(easing::constantFrom))
        .function("constant", [](double v) { return easing::easingValue(easing::constant(v)); })
        .function("bezier1D", [](std::vector<double> p) { return easing::easingValue(easing::bezier1D(std::move(p))); })
        .function("loopEasing", [](Easing e) { return easing::easingValue(easing::loopEasing(orLinear(e))); })
        .function("phaseEasing",
                  [](Easing e, double phase) { return easing::easingValue(easing::phaseEasing(orLinear(e), phase)); })
        .function("phaseFracEasing",
                  [](Easing e, double f) { return easing::easingValue(easing::phaseFracEasing(orLinear(e), f)); })
        .function("reverseEasing", [](Easing e) { return easing::easingValue(easing::reverseEasing(orLinear(e))); })
        .function("mirrorEasing", [](Easing e) { return easing::easingValue(easing::mirrorEasing(orLinear(e))); })
        .function("chopEasing",
                  [](Easing e, double s, double f) { return easing::easingValue(easing::chopEasing(orLinear(e), s, f)); })
        .function("chopEasing1D",
                  [](Easing e, double s, double f, double maxTime, double fromX, double deltaX) {
                      // The stretch is measured here, when the script makes the easing; the
                      // function returned takes just time and duration, which is why easingValue
                      // is not used.
                      easing::FixedEasing fixed = easing::chopEasing1D(orLinear(e), s, f, maxTime, fromX, deltaX);
                      return Value(Function([fixed](const Args& a) {
                          auto at = [&a](std::size_t i) { return i < a.size() ? a[i].numberOr(0) : 0.0; };
                          return Value(fixed(at(0), at(1)));
                      }));
                  })
        .function("zigZagEasings",
                  [](Easing e1, Easing e2) { return easing::easingValue(easing::zigZagEasings(orLinear(e1), orLinear(e2))); })
        .function("concatEasingsFrac", withDefaults(
                                           [](Easing e1, Easing e2, double fraction) {
                                               return easing::easingValue(
                                                   easing::concatEasingsFrac(orLinear(e1), orLinear(e2), fraction));
                                           },
                                           0.5));
}

VL_REGISTER_MODULE(modules::VLEasing, moduleValue<EasingModule>);

}  // namespace vl
