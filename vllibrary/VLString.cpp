#include "vllibrary/VLString.hpp"

#include <cctype>

#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
constexpr int kMaxDepth = 200;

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
    // Validate once, so that a malformed pattern fails even when no text reaches its end.
    for (std::size_t pi = 0; pi < p_.size();) {
        std::size_t ep = itemEnd(pi);
        if (ep < p_.size() && (p_[ep] == '*' || p_[ep] == '+' || p_[ep] == '-' || p_[ep] == '?')) ++ep;
        pi = ep;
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

bool TextPattern::singleMatch(unsigned char c, std::size_t pi, std::size_t ep) const {
    switch (p_[pi]) {
        case '.': return true;
        case '%': return classMatch(c, static_cast<unsigned char>(p_[pi + 1]));
        case '[': return setMatch(c, pi, ep - 1);
        default: return static_cast<unsigned char>(p_[pi]) == c;
    }
}

std::optional<std::size_t> TextPattern::maxExpand(std::string_view s, std::size_t si, std::size_t pi,
                                                  std::size_t ep, int depth) const {
    std::size_t i = 0;
    while (si + i < s.size() && singleMatch(static_cast<unsigned char>(s[si + i]), pi, ep)) ++i;
    for (;;) {
        if (auto r = match(s, si + i, ep + 1, depth + 1)) return r;
        if (i == 0) return std::nullopt;
        --i;
    }
}

std::optional<std::size_t> TextPattern::minExpand(std::string_view s, std::size_t si, std::size_t pi,
                                                  std::size_t ep, int depth) const {
    for (;;) {
        if (auto r = match(s, si, ep + 1, depth + 1)) return r;
        if (si < s.size() && singleMatch(static_cast<unsigned char>(s[si]), pi, ep))
            ++si;
        else
            return std::nullopt;
    }
}

std::optional<std::size_t> TextPattern::match(std::string_view s, std::size_t si, std::size_t pi,
                                              int depth) const {
    if (depth > kMaxDepth) throw Error("pattern too complex");
    while (pi < p_.size()) {
        std::size_t ep = itemEnd(pi);
        bool m = si < s.size() && singleMatch(static_cast<unsigned char>(s[si]), pi, ep);
        char q = ep < p_.size() ? p_[ep] : '\0';
        switch (q) {
            case '?':
                if (m)
                    if (auto r = match(s, si + 1, ep + 1, depth + 1)) return r;
                pi = ep + 1;
                continue;
            case '+': return m ? maxExpand(s, si + 1, pi, ep, depth) : std::nullopt;
            case '*': return maxExpand(s, si, pi, ep, depth);
            case '-': return minExpand(s, si, pi, ep, depth);
            default:
                if (!m) return std::nullopt;
                ++si;
                pi = ep;
        }
    }
    return si;
}

std::optional<std::size_t> TextPattern::matchAt(std::string_view text, std::size_t start) const {
    return match(text, start, 0, 0);
}

namespace VLString {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    TextPattern pattern(separator);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos, end = 0;
        bool found = false;
        for (; at < text.size(); ++at) {
            auto e = pattern.matchAt(text, at);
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

Value moduleRecord() {
    return Value::record({
        {"split", Function([](const Args& a) {
             return splitToArray(a.at(0).asString(), a.size() > 1 ? a[1].asString() : std::string());
         })},
        {"startsWith", Function([](const Args& a) {
             return Value(startsWith(a.at(0).asString(), a.size() > 1 ? a[1].asString() : std::string()));
         })},
    });
}

}  // namespace VLString

VL_REGISTER_MODULE(modules::VLString, [](engine::App&) { return VLString::moduleRecord(); });

}  // namespace vl
