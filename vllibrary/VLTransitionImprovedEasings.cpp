// The tween engine's easings in the library's form (t, b, c, d): Penner's equations (the
// engine's curves, engine/transition/Easing.hpp) under 31 names, and their bounce partners.
#include "engine/transition/Easing.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace vl {

namespace {
// The library's argument order over an engine curve, which takes (t, d, b, c).
template <double (*Curve)(double, double, double, double)>
double libraryForm(double t, double b, double c, double d) {
    return Curve(t, d, b, c);
}
constexpr TweenEasing linear = libraryForm<engine::easing::curve::linear>;
constexpr TweenEasing inQuad = libraryForm<engine::easing::curve::inQuad>;
constexpr TweenEasing outQuad = libraryForm<engine::easing::curve::outQuad>;
constexpr TweenEasing inOutQuad = libraryForm<engine::easing::curve::inOutQuad>;
constexpr TweenEasing inCubic = libraryForm<engine::easing::curve::inCubic>;
constexpr TweenEasing outCubic = libraryForm<engine::easing::curve::outCubic>;
constexpr TweenEasing inOutCubic = libraryForm<engine::easing::curve::inOutCubic>;
constexpr TweenEasing inQuart = libraryForm<engine::easing::curve::inQuart>;
constexpr TweenEasing outQuart = libraryForm<engine::easing::curve::outQuart>;
constexpr TweenEasing inOutQuart = libraryForm<engine::easing::curve::inOutQuart>;
constexpr TweenEasing inQuint = libraryForm<engine::easing::curve::inQuint>;
constexpr TweenEasing outQuint = libraryForm<engine::easing::curve::outQuint>;
constexpr TweenEasing inOutQuint = libraryForm<engine::easing::curve::inOutQuint>;
constexpr TweenEasing inExpo = libraryForm<engine::easing::curve::inExpo>;
constexpr TweenEasing outExpo = libraryForm<engine::easing::curve::outExpo>;
constexpr TweenEasing inOutExpo = libraryForm<engine::easing::curve::inOutExpo>;
constexpr TweenEasing inSine = libraryForm<engine::easing::curve::inSine>;
constexpr TweenEasing outSine = libraryForm<engine::easing::curve::outSine>;
constexpr TweenEasing inOutSine = libraryForm<engine::easing::curve::inOutSine>;
constexpr TweenEasing inCirc = libraryForm<engine::easing::curve::inCirc>;
constexpr TweenEasing outCirc = libraryForm<engine::easing::curve::outCirc>;
constexpr TweenEasing inOutCirc = libraryForm<engine::easing::curve::inOutCirc>;
constexpr TweenEasing inElastic = libraryForm<engine::easing::curve::inElastic>;
constexpr TweenEasing outElastic = libraryForm<engine::easing::curve::outElastic>;
constexpr TweenEasing inOutElastic = libraryForm<engine::easing::curve::inOutElastic>;
constexpr TweenEasing inBack = libraryForm<engine::easing::curve::inBack>;
constexpr TweenEasing outBack = libraryForm<engine::easing::curve::outBack>;
constexpr TweenEasing inOutBack = libraryForm<engine::easing::curve::inOutBack>;
constexpr TweenEasing outBounce = libraryForm<engine::easing::curve::outBounce>;
constexpr TweenEasing inBounce = libraryForm<engine::easing::curve::inBounce>;
constexpr TweenEasing inOutBounce = libraryForm<engine::easing::curve::inOutBounce>;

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
