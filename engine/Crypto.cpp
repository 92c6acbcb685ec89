/*
 * Wraps libcrypto and libcurl in functions that take string views and return owned strings,
 * keeping no state between calls. seal joins nonce, cipher text and tag, and open cuts them apart
 * by the same size constants, so the two must change together. Both public HMAC functions go
 * through one helper and differ only in the digest they pass.
 */
#include "engine/Crypto.hpp"

#include <limits>
#include <stdexcept>

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace engine::crypto {

namespace {
constexpr std::size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Frees the context on every way out, early returns included; EVP_CIPHER_CTX_free accepts null, so
// a failed allocation needs no test here.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};
}  // namespace

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    // Anything but 1 is a failure and throws, so the zero-filled buffer never passes for random
    // bytes.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes could be had");
    return out;
}

std::string seal(std::string_view key, std::string_view plain) {
    // The margin of 64 covers the 28 bytes of nonce and tag, so the longest text sealed still
    // passes the INT_MAX check in open.
    if (key.size() != kKeyBytes || plain.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 64))
        return {};
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
    const std::string nonce = randomBytes(kNonceBytes);
    std::string out = nonce;
    // GCM cipher text is as long as its plain text: 5 bytes seal to 12 + 5 + 16 = 33.
    out.resize(kNonceBytes + plain.size() + kTagBytes);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kNonceBytes;
    CipherContext c;
    int len = 0, tail = 0;
    // The tag can be read only after EncryptFinal, hence the order. GCM's default nonce length is
    // 12 bytes, so none is set.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(c.ctx, cipher, &len, bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, cipher + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + plain.size()) != 1)
        return {};
    return out;
}

std::optional<std::string> open(std::string_view key, std::string_view sealed) {
    // The shortest input taken is 28 bytes, nonce and tag alone: a sealed empty text.
    if (key.size() != kKeyBytes || sealed.size() < kNonceBytes + kTagBytes ||
        sealed.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    const std::string_view nonce = sealed.substr(0, kNonceBytes);
    const std::string_view cipher = sealed.substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    std::string tag(sealed.substr(sealed.size() - kTagBytes));
    std::string plain(cipher.size(), '\0');
    CipherContext c;
    int len = 0, tail = 0;
    // DecryptUpdate writes plain text before it is authenticated. DecryptFinal checks the tag,
    // which must be set first, and plain leaves the function only once that succeeds.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, bytes(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

std::string sha1(std::string_view data) {
    unsigned char out[SHA_DIGEST_LENGTH];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(out), len);
}

namespace {
// The buffer fits the largest digest and len gives the size written: 20 bytes for SHA-1, 32 for
// SHA-256.
std::string hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         out, &len);
    return std::string(reinterpret_cast<const char*>(out), len);
}
}  // namespace

std::string hmacSha1(std::string_view key, std::string_view data) { return hmac(EVP_sha1(), key, data); }
std::string hmacSha256(std::string_view key, std::string_view data) { return hmac(EVP_sha256(), key, data); }

bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // unsigned char keeps bytes from 0x80 up from becoming negative indexes; 0xAF gives "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string base64Encode(std::string_view data) {
    // Rounds up to whole groups of three: 4 bytes take 4 * ((4 + 2) / 3) = 8 characters. The NUL
    // that EVP_EncodeBlock appends falls on the string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

namespace {
bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    if (text.empty()) return std::string();
    // Padding only closes the text: "x===", "xx=x" and "=xxx" are not base64 (libcrypto
    // would take '=' anywhere for a zero digit).
    std::size_t pad = 0;
    // At most two are counted: in "x===" pad stops at 2, so the loop below reaches the first '='
    // and refuses it.
    if (text.back() == '=') ++pad;
    if (pad == 1 && text[text.size() - 2] == '=') ++pad;
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (!isBase64Digit(text[i])) return std::nullopt;
    // For "QQ==" this is 3 bytes; EVP_DecodeBlock returns 3, and taking off the pad of 2 leaves
    // "A".
    std::string out(3 * text.size() / 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes.
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace engine::crypto

namespace engine::url {

namespace {
// libcurl takes a length of 0 for "up to the first NUL" and an int for the length, so an empty
// text never reaches it and a longer one than an int counts is refused.
bool curlCanTake(std::string_view text) {
    return !text.empty() && text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}
}  // namespace

std::string escape(std::string_view text) {
    if (!curlCanTake(text)) return {};
    char* p = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!p) return {};
    std::string out(p);
    curl_free(p);
    return out;
}

std::string unescape(std::string_view text) {
    if (!curlCanTake(text)) return {};
    int len = 0;
    char* p = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &len);
    if (!p) return {};
    // Decoded text may hold a NUL (from %00), so the length comes from len, not from a terminator.
    std::string out(p, static_cast<std::size_t>(len));
    curl_free(p);
    return out;
}

std::optional<Parts> parse(std::string_view url) {
    // libcurl reads the URL up to its first NUL; a URL holding one is not what it would parse.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* h = curl_url();
    if (!h) return std::nullopt;
    std::string text(url);
    if (curl_url_set(h, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        curl_url_cleanup(h);
        return std::nullopt;
    }
    // A part the URL lacks comes back empty, so the caller can't tell a missing query from an
    // empty one.
    auto part = [h](CURLUPart which) {
        char* p = nullptr;
        std::string out;
        if (curl_url_get(h, which, &p, 0) == CURLUE_OK && p) out = p;
        curl_free(p);
        return out;
    };
    // Filled by position, so the order must match the members of Parts.
    Parts parts{part(CURLUPART_SCHEME), part(CURLUPART_USER),  part(CURLUPART_PASSWORD), part(CURLUPART_HOST),
                part(CURLUPART_PORT),   part(CURLUPART_PATH),  part(CURLUPART_QUERY),    part(CURLUPART_FRAGMENT)};
    curl_url_cleanup(h);
    return parts;
}

}  // namespace engine::url
