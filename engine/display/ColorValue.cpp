/*
 * Converts colour lists between script values and the two colour records. A value must pass fits()
 * before from() reads it, because from() unwraps and indexes it unchecked; legacy components stay
 * on their own scale until fromLegacyColor() is called.
 */
#include "engine/display/ColorValue.hpp"

#include <algorithm>
#include <array>

namespace vl {

namespace {
// The three or four components of a fitting colour list, alpha `opaque` when left out.
std::array<double, 4> components(const Value& v, double opaque) {
    const auto& c = v.asTable()->array();
    return {c[0].asNumber(), c[1].asNumber(), c[2].asNumber(), c.size() > 3 ? c[3].asNumber() : opaque};
}
}  // namespace

bool Convert<engine::Color>::fits(const Value& v) {
    if (!v.isTable()) return false;
    const auto& items = v.asTable()->array();
    if (items.size() < 3 || items.size() > 4) return false;
    for (const Value& item : items)
        if (!item.isNumber()) return false;
    return true;
}

engine::Color Convert<engine::Color>::from(const Value& v, const Where&) {
    const auto [r, g, b, a] = components(v, 1);
    return engine::Color{r, g, b, a};
}

// Alpha is written even when the list read had left it out: {1, 0, 0} comes back as {1, 0, 0, 1}.
Value Convert<engine::Color>::to(const engine::Color& c) { return Value::array({c.r, c.g, c.b, c.a}); }

LegacyColor Convert<LegacyColor>::from(const Value& v, const Where&) {
    const auto [r, g, b, a] = components(v, 255);
    return LegacyColor{r, g, b, a};
}

Value Convert<LegacyColor>::to(const LegacyColor& c) { return Value::array({c.r, c.g, c.b, c.a}); }

engine::Color fromLegacyColor(const LegacyColor& c) {
    // Divides first, then clamps: 51 gives 0.2, 300 gives 1, -10 gives 0.
    auto unit = [](double v) { return std::clamp(v / 255.0, 0.0, 1.0); };
    return {unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
}

}  // namespace vl
