#pragma once
// Digests and encodings: SHA-1, HMAC-SHA1, HMAC-SHA256, a constant-time comparison, base64,
// random bytes and sealed (encrypted and authenticated) texts (OpenSSL libcrypto) and URL
// escaping and parsing (libcurl). Digests are returned as raw bytes; toHex() gives the
// lower-case text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

std::string sha1(std::string_view data);
std::string hmacSha1(std::string_view key, std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
// Whether a and b are equal, in a time that depends on their lengths only (never on where they
// differ): the comparison for a received signature.
bool constantTimeEquals(std::string_view a, std::string_view b);
std::string toHex(std::string_view bytes);
// Standard base64 with padding, no line breaks.
std::string base64Encode(std::string_view data);
// Strict: nothing unless `text` is whole groups of four base64 digits, the last group ending
// in at most two '=' (also nothing beyond INT_MAX bytes).
std::optional<std::string> base64Decode(std::string_view text);

// `count` bytes from the system's cryptographic random source.
std::string randomBytes(std::size_t count);
// Authenticated encryption (AES-256-GCM) under a 32-byte key: a fresh 12-byte nonce, the
// cipher text and the 16-byte tag, in that order. Empty for a key of any other length.
std::string seal(std::string_view key, std::string_view plain);
// The plain text of what `seal` made under the same key; nothing when the key is wrong or a
// byte was changed.
std::optional<std::string> open(std::string_view key, std::string_view sealed);

}  // namespace engine::crypto

namespace engine::url {

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~). Empty text for
// an empty text, and for one longer than INT_MAX bytes (refused).
std::string escape(std::string_view text);
// Decodes percent escapes ("+" stays "+"). Empty text for an empty text, and for one longer
// than INT_MAX bytes (refused).
std::string unescape(std::string_view text);

struct Parts {
    std::string scheme, user, password, host, port, path, query, fragment;
};
// Parses an absolute URL; nothing when it is not one (a URL holding a NUL byte is not).
std::optional<Parts> parse(std::string_view url);

}  // namespace engine::url
