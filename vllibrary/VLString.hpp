#pragma once
// VLString: the library's text extensions `split` and `startsWith`, and the text patterns that
// `split` (and the global `stringSplit`) take as separators.
//
// Patterns: a sequence of items, each optionally followed by a quantifier ("*" greedy zero or
// more, "+" greedy one or more, "-" lazy zero or more, "?" optional). Items: a literal
// character; "." (any character); "%" followed by a class letter (a letters, d digits, s space,
// w alphanumerics, l lower case, u upper case, p punctuation, c control, x hex digits, g
// printable; upper case for the complement) or by any other character, which it escapes ("%."
// is a dot); "[...]" a set of characters, ranges and classes ("[^...]" its complement).
// A malformed pattern raises vl::Error.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// A compiled-on-the-fly text pattern (the view must outlive it).
class TextPattern {
public:
    explicit TextPattern(std::string_view pattern);
    // The end of a match that starts exactly at `start`, or nothing.
    std::optional<std::size_t> matchAt(std::string_view text, std::size_t start) const;

private:
    std::size_t itemEnd(std::size_t pi) const;
    bool singleMatch(unsigned char c, std::size_t pi, std::size_t ep) const;
    bool setMatch(unsigned char c, std::size_t pi, std::size_t ec) const;
    std::optional<std::size_t> match(std::string_view s, std::size_t si, std::size_t pi, int depth) const;
    std::optional<std::size_t> maxExpand(std::string_view s, std::size_t si, std::size_t pi, std::size_t ep,
                                         int depth) const;
    std::optional<std::size_t> minExpand(std::string_view s, std::size_t si, std::size_t pi, std::size_t ep,
                                         int depth) const;
    std::string_view p_;
};

namespace VLString {

// The parts of `text` between matches of `separator`, in order. An empty part before a
// separator at the very start is dropped, an empty part between two adjacent separators stays,
// the rest after the last separator is added when it is not empty; an empty text gives no
// parts. A match of no characters never counts as a separator, so a separator that can match
// the empty text ("" or "x*") ends the split instead of looping.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// The same parts as an array value.
Value splitToArray(std::string_view text, std::string_view separator);
// True when the first bytes of `text` equal `prefix` (always true for the empty prefix).
bool startsWith(std::string_view text, std::string_view prefix);

}  // namespace VLString
}  // namespace vl
