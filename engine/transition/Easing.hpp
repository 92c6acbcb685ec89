#pragma once
// Easing functions in the engine's form f(t, duration, start, change): the value at elapsed
// time t (0..duration, ms) of a run from `start` to `start + change`. Every function gives
// exactly `start` at t = 0 and `start + change` at t = duration (and for duration <= 0).
//
// Names: "linear", and "in", "out", "inOut" followed by Quad, Cubic, Quart, Quint, Expo, Sine,
// Circ, Elastic, Back, Bounce ("inQuad", "outQuad", "inOutQuad", ..., "inOutBounce").
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

using Easing = std::function<double(double t, double duration, double start, double change)>;

// The easing of a name; an empty function for an unknown name.
Easing easingByName(std::string_view name);
// The 31 names, "linear" first.
const std::vector<std::string>& easingNames();
// The easing of a name as a callable value taking (t, duration, start, change); nil for an
// unknown name.
vl::Value easingValue(std::string_view name);

// The 31 easings, "linear" first, as X(name) for each: VL_EASINGS(X).
#define VL_EASINGS(X) \
    X(linear) \
    X(inQuad) X(outQuad) X(inOutQuad) \
    X(inCubic) X(outCubic) X(inOutCubic) \
    X(inQuart) X(outQuart) X(inOutQuart) \
    X(inQuint) X(outQuint) X(inOutQuint) \
    X(inExpo) X(outExpo) X(inOutExpo) \
    X(inSine) X(outSine) X(inOutSine) \
    X(inCirc) X(outCirc) X(inOutCirc) \
    X(inElastic) X(outElastic) X(inOutElastic) \
    X(inBack) X(outBack) X(inOutBack) \
    X(inBounce) X(outBounce) X(inOutBounce)

namespace easing {
#define VL_EASING_DECLARE(name) double name(double t, double d, double b, double c);
VL_EASINGS(VL_EASING_DECLARE)
// Penner's curves without the exact ends (the library's tween engine steps its own ends).
namespace curve {
VL_EASINGS(VL_EASING_DECLARE)
}  // namespace curve
#undef VL_EASING_DECLARE
}  // namespace easing

}  // namespace engine
