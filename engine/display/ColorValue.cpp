#include "engine/display/ColorValue.hpp"

namespace vl {

bool Convert<engine::Color>::fits(const Value& v) {
    if (!v.isTable()) return false;
    const auto& items = v.asTable()->array();
    if (items.size() < 3 || items.size() > 4) return false;
    for (const Value& item : items)
        if (!item.isNumber()) return false;
    return true;
}

engine::Color Convert<engine::Color>::from(const Value& v, const Where&) {
    const auto& c = v.asTable()->array();
    return engine::Color{c[0].asNumber(), c[1].asNumber(), c[2].asNumber(), c.size() > 3 ? c[3].asNumber() : 1.0};
}

Value Convert<engine::Color>::to(const engine::Color& c) { return Value::array({c.r, c.g, c.b, c.a}); }

}  // namespace vl
