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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// A text pattern, read once into its items (the view must outlive it).
//
// Matching keeps the order of preference of a backtracking matcher ("*" and "+" try the longest
// run first, "-" the shortest, "?" the character first), so the end of a match is the one such a
// matcher finds first. It stays linear, though: a Matcher remembers every (item, position) that
// led to no match and never tries it again. Starts tried from left to right, each past the end
// of the last match found (as split does), cost at most
// kStepFactor x (pattern length + 1) x (text length + 1) steps in all. A pattern and text so
// large that this memory would pass 32 MiB raise vl::Error.
class TextPattern {
public:
    static constexpr std::size_t kStepFactor = 12;

    explicit TextPattern(std::string_view pattern);
    // The end of a match that starts exactly at `start`, or nothing.
    std::optional<std::size_t> matchAt(std::string_view text, std::size_t start) const;

    // Matches of the pattern in one text (the pattern and the text must outlive it).
    class Matcher {
    public:
        Matcher(const TextPattern& pattern, std::string_view text);
        // The end of a match that starts exactly at `start`, or nothing.
        std::optional<std::size_t> matchAt(std::size_t start);
        // The work done so far: states tried, and single characters compared outside them.
        std::size_t steps() const { return steps_; }

    private:
        struct State {
            std::size_t item, at;
        };
        struct Frame {
            State state;
            int tried;  // alternatives tried so far (0, 1 or 2)
        };
        bool matches(std::size_t item, std::size_t at) const;
        std::optional<State> run(std::size_t item, std::size_t at);
        std::optional<State> alternative(const State& s, int which);
        std::size_t bitOf(const State& s) const;
        bool failed(const State& s) const;
        void markFailed(const State& s);

        const TextPattern& pattern_;
        std::string_view text_;
        std::vector<std::uint64_t> failed_;  // one bit per (quantified item, position), made on first use
        std::vector<Frame> stack_;
        std::size_t steps_ = 0;
    };

private:
    enum class Quantifier : char { One, Optional, Greedy, Lazy };
    struct Item {
        std::size_t begin, end;  // its text in the pattern
        Quantifier quantifier;
        std::size_t branch;  // its number among the quantified items
    };
    std::size_t itemEnd(std::size_t pi) const;
    bool singleMatch(unsigned char c, const Item& item) const;
    bool setMatch(unsigned char c, std::size_t pi, std::size_t ec) const;

    std::string_view p_;
    std::vector<Item> items_;
    std::size_t branches_ = 0;
};

namespace VLString {

// The parts of `text` between matches of `separator`, in order. An empty part before a
// separator at the very start is dropped, an empty part between two adjacent separators stays,
// the rest after the last separator is added when it is not empty; an empty text gives no
// parts. A match of no characters never counts as a separator, so a separator that can match
// the empty text ("" or "x*") ends the split instead of looping.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// The same, adding the matcher's steps (TextPattern::Matcher::steps) to `steps`.
std::vector<std::string> split(std::string_view text, std::string_view separator, std::size_t& steps);
// The same parts as an array value.
Value splitToArray(std::string_view text, std::string_view separator);
// True when the first bytes of `text` equal `prefix` (always true for the empty prefix).
bool startsWith(std::string_view text, std::string_view prefix);

}  // namespace VLString
}  // namespace vl
