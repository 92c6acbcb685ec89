#pragma once
// A colour as a record: {r, g, b, a}, fractions (alpha 1 when left out).
#include "engine/Binding.hpp"
#include "engine/display/Geometry.hpp"

namespace vl {

template <>
struct Convert<engine::Color> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v);
    static engine::Color from(const Value& v, const Where&);
    static Value to(const engine::Color& c);
};

}  // namespace vl
