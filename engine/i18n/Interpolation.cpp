/*
 * Fills a translated text in one left-to-right scan. interpolate() copies plain characters and, at
 * a percent sign, tries the named forms or readConversion(); a matched conversion goes through
 * format(), which picks text, quoted or numeric output, and the scan resumes after it. A percent
 * sign with no match is copied alone, and the scan goes on with the very next character.
 */
#include "engine/i18n/Interpolation.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace engine::i18n {

namespace {

// One checked conversion: its flags, width and precision as written, and its letter.
struct Conversion {
    std::string flags;
    std::string width;
    // Unset when no dot was written; an empty string when a dot has no digits after it, which
    // means zero.
    std::optional<std::string> precision;
    char letter = 's';
};

bool isConversionLetter(char c) { return std::string_view("cdEefgGiouXxsq").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a conversion that starts after a "%" at `pos`; nothing when the text there is none.
// `end` is set past its letter.
std::optional<Conversion> readConversion(std::string_view text, std::size_t pos, std::size_t& end) {
    Conversion c;
    std::size_t p = pos;
    while (p < text.size() && std::string_view("-+ #0").find(text[p]) != std::string_view::npos) {
        if (c.flags.size() >= 5) return std::nullopt;
        c.flags += text[p++];
    }
    while (p < text.size() && isDigit(text[p])) c.width += text[p++];
    // Two digits at most keep std::stoi in pad() from overflowing and bound the padding; "%123d"
    // is rejected whole.
    if (c.width.size() > 2) return std::nullopt;
    if (p < text.size() && text[p] == '.') {
        std::string digits;
        ++p;
        while (p < text.size() && isDigit(text[p])) digits += text[p++];
        if (digits.size() > 2) return std::nullopt;
        c.precision = digits;
    }
    if (p >= text.size() || !isConversionLetter(text[p])) return std::nullopt;
    c.letter = text[p];
    end = p + 1;
    return c;
}

// A string counts when strtod reads all of it but trailing blanks: "12 " gives 12, "12abc"
// nothing.
std::optional<double> numberOf(const vl::Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isString()) return std::nullopt;
    const std::string& s = v.asString();
    char* stop = nullptr;
    double d = std::strtod(s.c_str(), &stop);
    if (stop == s.c_str()) return std::nullopt;
    while (*stop == ' ' || *stop == '\t' || *stop == '\n') ++stop;
    if (*stop != '\0') return std::nullopt;
    return d;
}

// Width counts bytes, and the fill is spaces even with the "0" flag. "ab" at width 5 gets three
// spaces in front, or behind with "-".
std::string pad(std::string text, const Conversion& c) {
    std::size_t width = c.width.empty() ? 0 : static_cast<std::size_t>(std::stoi(c.width));
    if (text.size() >= width) return text;
    std::string fill(width - text.size(), ' ');
    return c.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

// printf with a format made here from a checked conversion (never from the caller's text).
template <class T>
std::string printOne(const Conversion& c, const char* lengthModifier, T value) {
    // The length modifier must match T: "ll" for long long and unsigned long long, empty for
    // double.
    std::string format = "%" + c.flags + c.width + (c.precision ? "." + *c.precision : "") + lengthModifier + c.letter;
    // The first call only measures. "%5.2f" with 3.14159 gives 5; the buffer takes 6 for the
    // closing zero byte, then shrinks to 5.
    int n = std::snprintf(nullptr, 0, format.c_str(), value);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out += ch;
        }
    }
    return out + "\"";
}

std::string format(const Conversion& c, const vl::Value& value) {
    const char letter = c.letter;
    if (letter == 'q') return quoted(value.toString());
    if (letter == 's') {
        std::string text = value.toString();
        if (c.precision) {
            std::size_t keep = c.precision->empty() ? 0 : static_cast<std::size_t>(std::stoi(*c.precision));
            if (text.size() > keep) text.resize(keep);
        }
        return pad(std::move(text), c);
    }
    std::optional<double> number = numberOf(value);
    // A value that is no number keeps its text form (so an absent one reads "nil").
    if (!number || !std::isfinite(*number)) {
        // Infinity and NaN are left to printf for the floating letters; the integer letters can't
        // take them, so their text form is used.
        if (number && (letter == 'e' || letter == 'E' || letter == 'f' || letter == 'g' || letter == 'G'))
            return printOne(c, "", *number);
        return pad(value.toString(), c);
    }
    switch (letter) {
        case 'e': case 'E': case 'f': case 'g': case 'G': return printOne(c, "", *number);
        default: break;
    }
    // long long ends near 9.22e18, and converting a larger double to it is undefined, so such
    // numbers are written as text.
    if (std::fabs(*number) >= 9.2e18) return pad(vl::formatNumber(*number), c);
    // Drops the fraction toward zero: 3.9 gives 3, -3.9 gives -3.
    const auto whole = static_cast<long long>(*number);
    switch (letter) {
        // Keeps the low byte: 321 gives 65, "A".
        case 'c': return pad(std::string(1, static_cast<char>(static_cast<unsigned char>(whole))), c);
        case 'd': case 'i': return printOne(c, "ll", whole);
        // A negative number wraps: -1 with x prints sixteen f's.
        default: return printOne(c, "ll", static_cast<unsigned long long>(whole));  // o u x X
    }
}

std::string trimmed(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string interpolate(std::string_view text, const vl::Value& options) {
    std::string out;
    out.reserve(text.size());
    std::size_t positional = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch != '%' || i + 1 >= text.size()) {
            out += ch;
            ++i;
            continue;
        }
        char next = text[i + 1];
        if (next == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (next == '{') {
            std::size_t close = text.find('}', i + 2);
            if (close != std::string_view::npos) {
                out += options.get(trimmed(text.substr(i + 2, close - i - 2))).toString();
                i = close + 1;
                continue;
            }
        } else if (next == '<') {
            std::size_t close = text.find('>', i + 2);
            // Needs a dot and a known letter right after ">", without flags or width; otherwise
            // the percent sign is copied below.
            if (close != std::string_view::npos && close + 2 < text.size() && text[close + 1] == '.' &&
                isConversionLetter(text[close + 2])) {
                Conversion c;
                c.letter = text[close + 2];
                out += format(c, options.get(trimmed(text.substr(i + 2, close - i - 2))));
                i = close + 3;
                continue;
            }
        } else {
            std::size_t end = 0;
            if (auto c = readConversion(text, i + 1, end)) {
                vl::Value value = options.get(static_cast<double>(positional));
                // Only a value that is used moves the counter on: with 3 and 10, "%d of %d" gives
                // "3 of 10", and a third "%d" stays as written. A space is a flag, so "50% done"
                // holds the conversion "% d" and takes a value if one is left.
                if (!value.isNil()) {
                    ++positional;
                    out += format(*c, value);
                    i = end;
                    continue;
                }
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

}  // namespace engine::i18n
