#pragma once
// The variables of a translated text, filled from an options record in one pass:
//
// - "%{name}": the option `name` as text ("nil" when absent); blanks around the name are ignored.
// - "%<name>.c" with one conversion letter out of c d E e f g G i o u X x s q: the option
//   formatted by that conversion (the text "nil" when absent).
// - "%%": one percent sign, so "%%{" and "%%<" stand for a literal "%{" and "%<".
// - any other printf conversion ("%d", "%5.2f", "%-3s", ...): the next positional value of the
//   options (their list part, 1, 2, ...).
//
// The text is never handed to printf: each conversion is checked (flags "-+ #0", width and
// precision of at most two digits, a known letter) and formats one value of the kind it needs.
// A conversion that names no value, or a percent sign that starts none, stays as it is written,
// and the text that a variable brings in is never read for conversions again.
#include <string>
#include <string_view>

#include "engine/Value.hpp"

namespace engine::i18n {

std::string interpolate(std::string_view text, const vl::Value& options);

}  // namespace engine::i18n
