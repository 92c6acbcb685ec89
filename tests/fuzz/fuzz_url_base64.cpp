// URL escaping, unescaping and parsing, and base64: no crash on any bytes, and the round trips
// give the bytes back.
#include <cctype>
#include <string>

#include "engine/Crypto.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

namespace {
// True for an empty string too; one stray byte or incomplete escape makes the whole text fail.
bool unreservedOrEscape(const std::string& escaped) {
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // The cast keeps bytes above 127 from reaching isalnum as negative values, which would be
        // undefined behaviour.
        unsigned char c = static_cast<unsigned char>(escaped[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') continue;
        // The length test comes first so that both digits exist before they are read: "%4" fails
        // at 0 + 2 >= 2, while "%41" goes on to the digit tests.
        if (c != '%' || i + 2 >= escaped.size() || !std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(escaped[i + 2])))
            return false;
        i += 2;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = fuzz::text(data, size);

    const std::string escaped = engine::url::escape(bytes);
    fuzz::check(unreservedOrEscape(escaped), "escape left a reserved byte");
    fuzz::check(engine::url::unescape(escaped) == bytes, "unescape(escape(x)) != x");
    (void)engine::url::unescape(bytes);
    if (auto parts = engine::url::parse(bytes)) fuzz::check(!parts->scheme.empty(), "a parsed URL has no scheme");

    const std::string encoded = engine::crypto::base64Encode(bytes);
    fuzz::check(encoded.size() % 4 == 0, "base64 text is not padded to whole groups");
    auto decoded = engine::crypto::base64Decode(encoded);
    fuzz::check(decoded && *decoded == bytes, "base64Decode(base64Encode(x)) != x");
    // Arbitrary input may be refused, which is fine. If it decodes, the bytes are compared rather
    // than the text, so a spelling the encoder would not produce still passes.
    if (auto raw = engine::crypto::base64Decode(bytes)) {
        auto back = engine::crypto::base64Decode(engine::crypto::base64Encode(*raw));
        fuzz::check(back && *back == *raw, "base64 round trip of decoded bytes differs");
    }
    return 0;
}
