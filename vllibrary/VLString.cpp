#include "vllibrary/VLString.hpp"

#include <cctype>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
// The memory of failed states is one bit per (quantified item, position); a pattern and text
// needing more than this (32 MiB) are refused rather than matched without it.
constexpr std::size_t kMaxFailedBits = std::size_t(1) << 28;

[[noreturn]] void malformed(const char* why) { throw Error(std::string("malformed pattern (") + why + ")"); }

bool classMatch(unsigned char c, unsigned char cl) {
    bool res;
    switch (std::tolower(cl)) {
        case 'a': res = std::isalpha(c); break;
        case 'c': res = std::iscntrl(c); break;
        case 'd': res = std::isdigit(c); break;
        case 'g': res = std::isgraph(c); break;
        case 'l': res = std::islower(c); break;
        case 'p': res = std::ispunct(c); break;
        case 's': res = std::isspace(c); break;
        case 'u': res = std::isupper(c); break;
        case 'w': res = std::isalnum(c); break;
        case 'x': res = std::isxdigit(c); break;
        default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}
}  // namespace

TextPattern::TextPattern(std::string_view pattern) : p_(pattern) {
    // Read every item now, so that a malformed pattern fails even when no text reaches its end.
    // "x+" becomes "x" followed by "x*".
    for (std::size_t pi = 0; pi < p_.size();) {
        std::size_t ep = itemEnd(pi);
        char q = ep < p_.size() ? p_[ep] : '\0';
        Quantifier quantifier = Quantifier::One;
        switch (q) {
            case '?': quantifier = Quantifier::Optional; break;
            case '*': quantifier = Quantifier::Greedy; break;
            case '-': quantifier = Quantifier::Lazy; break;
            case '+':
                items_.push_back({pi, ep, Quantifier::One, 0});
                quantifier = Quantifier::Greedy;
                break;
            default: break;
        }
        if (quantifier == Quantifier::One) {
            items_.push_back({pi, ep, quantifier, 0});
            pi = ep;
        } else {
            items_.push_back({pi, ep, quantifier, branches_++});
            pi = ep + 1;
        }
    }
}

std::size_t TextPattern::itemEnd(std::size_t pi) const {
    char c = p_[pi++];
    if (c == '%') {
        if (pi >= p_.size()) malformed("ends with '%'");
        char cl = p_[pi];
        if (cl == 'b' || cl == 'f') malformed("unsupported item");
        return pi + 1;
    }
    if (c == '[') {
        if (pi < p_.size() && p_[pi] == '^') ++pi;
        // The first character of a set is taken as it is, so "[]]" holds a "]".
        do {
            if (pi >= p_.size()) malformed("missing ']'");
            char d = p_[pi++];
            if (d == '%') {
                if (pi >= p_.size()) malformed("missing ']'");
                ++pi;
            }
        } while (pi >= p_.size() || p_[pi] != ']');
        return pi + 1;
    }
    return pi;
}

bool TextPattern::setMatch(unsigned char c, std::size_t pi, std::size_t ec) const {
    // pi is at '[', ec at the closing ']'.
    bool sig = true;
    ++pi;
    if (p_[pi] == '^') {
        sig = false;
        ++pi;
    }
    while (pi < ec) {
        if (p_[pi] == '%' && pi + 1 < ec) {
            if (classMatch(c, static_cast<unsigned char>(p_[pi + 1]))) return sig;
            pi += 2;
        } else if (pi + 2 < ec && p_[pi + 1] == '-') {
            if (static_cast<unsigned char>(p_[pi]) <= c && c <= static_cast<unsigned char>(p_[pi + 2])) return sig;
            pi += 3;
        } else {
            if (static_cast<unsigned char>(p_[pi]) == c) return sig;
            ++pi;
        }
    }
    return !sig;
}

bool TextPattern::singleMatch(unsigned char c, const Item& item) const {
    switch (p_[item.begin]) {
        case '.': return true;
        case '%': return classMatch(c, static_cast<unsigned char>(p_[item.begin + 1]));
        case '[': return setMatch(c, item.begin, item.end - 1);
        default: return static_cast<unsigned char>(p_[item.begin]) == c;
    }
}

std::optional<std::size_t> TextPattern::matchAt(std::string_view text, std::size_t start) const {
    return Matcher(*this, text).matchAt(start);
}

// ---- Matcher ----
//
// A state is (item, position): the items from `item` on are still to match at `position`. Items
// without a quantifier have one way on and are walked through at once (run), so the states kept
// are those at a quantified item, where there are two ways on, tried in the item's order of
// preference, and the end of the pattern, which is a match. Every way on moves to a later item
// or a later position, so no state leads back to itself; a state whose both ways failed fails
// whenever it is met again, whatever the start, and is marked so.
//
// The bound on steps: with Q quantified items, K items (both at most the pattern's length P) and
// n the text's length, a state is pushed once until it fails, and again only when it was on the
// way to a match that ended at the next start: at most 2 (Q + 1)(n + 1) pushes. A frame is seen
// at most three times, and each of its two ways on walks at most K plain items: with the plain
// items walked from each start, under 12 (P + 1)(n + 1) steps.

TextPattern::Matcher::Matcher(const TextPattern& pattern, std::string_view text)
    : pattern_(pattern), text_(text) {}

bool TextPattern::Matcher::matches(std::size_t item, std::size_t at) const {
    return at < text_.size() && pattern_.singleMatch(static_cast<unsigned char>(text_[at]), pattern_.items_[item]);
}

std::optional<TextPattern::Matcher::State> TextPattern::Matcher::run(std::size_t item, std::size_t at) {
    const auto& items = pattern_.items_;
    for (; item < items.size() && items[item].quantifier == Quantifier::One; ++item, ++at) {
        ++steps_;
        if (!matches(item, at)) return std::nullopt;
    }
    return State{item, at};
}

std::optional<TextPattern::Matcher::State> TextPattern::Matcher::alternative(const State& s, int which) {
    // which: 0 for the preferred way on, 1 for the other.
    switch (pattern_.items_[s.item].quantifier) {
        case Quantifier::Optional:
            if (which == 0) return matches(s.item, s.at) ? run(s.item + 1, s.at + 1) : std::nullopt;
            return run(s.item + 1, s.at);
        case Quantifier::Greedy:
            if (which == 0) return matches(s.item, s.at) ? std::optional<State>(State{s.item, s.at + 1}) : std::nullopt;
            return run(s.item + 1, s.at);
        case Quantifier::Lazy:
            if (which == 0) return run(s.item + 1, s.at);
            return matches(s.item, s.at) ? std::optional<State>(State{s.item, s.at + 1}) : std::nullopt;
        case Quantifier::One: break;
    }
    return std::nullopt;
}

std::size_t TextPattern::Matcher::bitOf(const State& s) const {
    return pattern_.items_[s.item].branch * (text_.size() + 1) + s.at;
}

bool TextPattern::Matcher::failed(const State& s) const {
    if (failed_.empty() || s.item == pattern_.items_.size()) return false;
    const std::size_t bit = bitOf(s);
    return (failed_[bit / 64] >> (bit % 64)) & 1;
}

void TextPattern::Matcher::markFailed(const State& s) {
    if (failed_.empty()) {
        if (text_.size() + 1 > kMaxFailedBits / pattern_.branches_) throw Error("pattern too complex for the text");
        failed_.assign(pattern_.branches_ * (text_.size() + 1) / 64 + 1, 0);
    }
    const std::size_t bit = bitOf(s);
    failed_[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

std::optional<std::size_t> TextPattern::Matcher::matchAt(std::size_t start) {
    if (start > text_.size()) return std::nullopt;
    auto first = run(0, start);
    if (!first) return std::nullopt;
    const std::size_t end = pattern_.items_.size();
    stack_.assign(1, Frame{*first, 0});
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        ++steps_;
        if (top.state.item == end) return top.state.at;
        if (top.tried == 2) {
            markFailed(top.state);
            stack_.pop_back();
            continue;
        }
        auto next = alternative(top.state, top.tried++);
        if (next && !failed(*next)) stack_.push_back(Frame{*next, 0});
    }
    return std::nullopt;
}

namespace VLString {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::size_t steps = 0;
    return split(text, separator, steps);
}

std::vector<std::string> split(std::string_view text, std::string_view separator, std::size_t& steps) {
    std::vector<std::string> parts;
    TextPattern pattern(separator);
    // One matcher for every start: what failed from one start is not tried again from the next.
    TextPattern::Matcher matcher(pattern, text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos, end = 0;
        bool found = false;
        for (; at < text.size(); ++at) {
            auto e = matcher.matchAt(at);
            if (e && *e > at) {
                end = *e;
                found = true;
                break;
            }
        }
        if (!found) break;
        if (!(at == 0 && pos == 0)) parts.emplace_back(text.substr(pos, at - pos));
        pos = end;
    }
    if (pos < text.size()) parts.emplace_back(text.substr(pos));
    steps += matcher.steps();
    return parts;
}

Value splitToArray(std::string_view text, std::string_view separator) {
    Value out = Value::table();
    for (auto& part : split(text, separator)) out.asTable()->push(Value(std::move(part)));
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace VLString

namespace {
struct StringModule : ModuleObject {
    using ModuleObject::ModuleObject;
    VL_BOUND(StringModule) {
        b.name("VLString")
            .function("split", withDefaults(&VLString::splitToArray, ""))
            .function("startsWith", withDefaults(&VLString::startsWith, ""));
    }
};
}  // namespace

VL_REGISTER_MODULE(modules::VLString, moduleValue<StringModule>);

}  // namespace vl
