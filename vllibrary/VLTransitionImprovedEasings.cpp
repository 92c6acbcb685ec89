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
#define VL_LIBRARY_EASING(name) constexpr TweenEasing name = libraryForm<engine::easing::curve::name>;
VL_EASINGS(VL_LIBRARY_EASING)
#undef VL_LIBRARY_EASING

}  // namespace

namespace VLTransitionImproved {

const std::map<std::string, TweenEasing, std::less<>>& easings() {
#define VL_LIBRARY_ENTRY(name) {#name, name},
    static const std::map<std::string, TweenEasing, std::less<>> table = {VL_EASINGS(VL_LIBRARY_ENTRY)    };
#undef VL_LIBRARY_ENTRY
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
