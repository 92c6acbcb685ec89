#pragma once
// VLEasing: easing functions for the engine's value transitions, in the engine's form
// f(time, maxTime, fromX, deltaX) (engine/transition/Easing.hpp), and combinators that make new
// ones from others: fixed values, a triangle, Bézier curves, and easings reversed, mirrored,
// shifted in phase, cut to a stretch, or joined. The library's own tweens take easing names
// only; these serve engine::Transitions and the engine-backed registry (VLTransition).
//
// Times: a combinator that divides by the duration or a fraction of it gives the end of its
// course where that divisor is 0 (a duration of 0 has run its whole course), never NaN.
#include <functional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/transition/Easing.hpp"

namespace engine {
class App;
}

namespace vl::easing {

using engine::Easing;
// An easing whose duration, start and change were fixed when it was made (chopEasing1D).
using FixedEasing = std::function<double(double time, double maxTime)>;

// Linear from the start to start + change at half time, and linear back to the start at the end.
double continuousLoop(double time, double maxTime, double fromX, double deltaX);
// Always the start.
double constantFrom(double time, double maxTime, double fromX, double deltaX);
// Always `value`.
Easing constant(double value);
// fromX + deltaX × B(time / maxTime), B the Bézier polynomial of the points (units of the
// change); {0, 0.5, 1} and {0, 1} are linear.
Easing bezier1D(std::vector<double> controlPoints);
// Forward at double speed in the first half, backward in the second.
Easing loopEasing(Easing easing1);
// `easing1` at (time + phase) modulo maxTime, the modulo in [0, maxTime) for either sign.
Easing phaseEasing(Easing easing1, double phase);
Easing phaseFracEasing(Easing easing1, double phaseFrac);
// `easing1` at maxTime − time.
Easing reverseEasing(Easing easing1);
// The same motion from the end value back to the start value.
Easing mirrorEasing(Easing easing1);
// The stretch of `easing1` between two fractions of its duration, played over the whole
// duration and rescaled so that it runs from fromX to fromX + deltaX; a stretch that ends at the
// value where it begins gives that value throughout.
Easing chopEasing(Easing easing1, double startFrac, double endFrac);
// The same with the duration, start and change fixed now.
FixedEasing chopEasing1D(Easing easing1, double startFrac, double endFrac, double maxTime, double fromX, double deltaX);
// Out with `easing1` in the first half, back with `easing2` in the second.
Easing zigZagEasings(Easing easing1, Easing easing2);
// `easing1` over its whole course up to fraction × maxTime, then `easing2` over its whole course.
Easing concatEasingsFrac(Easing easing1, Easing easing2, double fraction = 0.5);

// An easing as a function value taking (time, maxTime, fromX, deltaX).
Value easingValue(Easing easing);

}  // namespace vl::easing

namespace vl {

// The module "vllibrary.VLEasing": the easings and combinators above; the combinators take
// function values of the engine's form and give new ones.
class EasingModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(EasingModule);
};

}  // namespace vl
