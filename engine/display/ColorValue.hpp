#pragma once
// Colours as records. An engine::Color is {r, g, b[, a]} in fractions (alpha 1 when left out);
// a LegacyColor, the older constructors' colour, is the same list on the scale 0..255 (alpha
// 255 when left out), reaching the engine as fractions (component ÷ 255, clamped to 0..1).
#include "engine/Binding.hpp"
#include "engine/display/Geometry.hpp"

namespace vl {

struct LegacyColor {
    double r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const LegacyColor&, const LegacyColor&) = default;
};
engine::Color fromLegacyColor(const LegacyColor& c);

template <>
struct Convert<engine::Color> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v);
    static engine::Color from(const Value& v, const Where&);
    static Value to(const engine::Color& c);
};

template <>
struct Convert<LegacyColor> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return Convert<engine::Color>::fits(v); }
    static LegacyColor from(const Value& v, const Where&);
    static Value to(const LegacyColor& c);
};

}  // namespace vl
