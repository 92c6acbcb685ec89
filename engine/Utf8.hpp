#pragma once
// engine::utf8: the platform's UTF-8 facility. Text is cut into characters as byte sequences: a
// character is a lead byte and the continuation bytes (0x80..0xBF) that follow it, at most as
// many as the lead byte announces; a sequence is complete when it has exactly that length and
// then has a code point. A stray continuation byte is a character of its own (incomplete).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// The length in bytes that lead byte `c` announces: 1 below 0x80, 2 for 0xC0..0xDF, 3 for
// 0xE0..0xEF, 4 for 0xF0..0xF7; 1 for any other byte.
constexpr std::size_t announcedLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC0 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF7) return 4;
    return 1;
}

constexpr bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The byte length of the character that starts at `at` (0 at the end).
inline std::size_t characterLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const std::size_t want = announcedLength(static_cast<unsigned char>(text[at]));
    std::size_t n = 1;
    if (isContinuation(static_cast<unsigned char>(text[at]))) return 1;
    while (n < want && at + n < text.size() && isContinuation(static_cast<unsigned char>(text[at + n]))) ++n;
    return n;
}

// The characters of `text` in order.
inline std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = characterLength(text, at);
        out.push_back(text.substr(at, n));
        at += n;
    }
    return out;
}

// The code point of a complete sequence; nothing for an incomplete one.
inline std::optional<char32_t> codePoint(std::string_view seq) {
    if (seq.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(seq[0]);
    if (isContinuation(lead) || seq.size() != announcedLength(lead)) return std::nullopt;
    if (seq.size() == 1) return lead;
    char32_t cp = lead & (0x7F >> seq.size());
    for (std::size_t i = 1; i < seq.size(); ++i) cp = cp << 6 | (static_cast<unsigned char>(seq[i]) & 0x3F);
    return cp;
}

// The number of characters of `text`.
inline std::size_t length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) ++n;
    return n;
}

// The longest prefix of `text` of at most `maxBytes` bytes that ends between characters.
inline std::string_view cutToBytes(std::string_view text, std::size_t maxBytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t n = characterLength(text, at);
        if (at + n > maxBytes) break;
        at += n;
    }
    return text.substr(0, at);
}

// The start of the character before byte `at` (0 at the start).
inline std::size_t previousBoundary(std::string_view text, std::size_t at) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size() && i < at; i += characterLength(text, i)) last = i;
    return at == 0 ? 0 : last;
}

// The byte after the character at `at`.
inline std::size_t nextBoundary(std::string_view text, std::size_t at) {
    return at >= text.size() ? text.size() : at + characterLength(text, at);
}

// UTF-8 bytes of a code point.
inline std::string encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace engine::utf8
