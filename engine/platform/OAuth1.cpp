/*
 * Turns request parameters and credentials into a signed HTTP request. request calls sign, which
 * gathers the protocol parameters and has signature compute the HMAC over both sets; formEncode
 * then lays out the result. No state is kept, and the nonce and timestamp come from the caller, so
 * equal inputs give equal requests.
 */
#include "engine/platform/OAuth1.hpp"

#include <algorithm>

#include "engine/Crypto.hpp"

namespace engine::oauth1 {

namespace {
Params encoded(const Params& params) {
    Params out;
    out.reserve(params.size());
    for (const auto& [name, value] : params) out.emplace_back(url::escape(name), url::escape(value));
    return out;
}
}  // namespace

std::string formEncode(const Params& params) {
    std::string out;
    // The "=" makes out non-empty after the first pair, even one with an empty name, so testing
    // out is enough to place the "&".
    for (const auto& [name, value] : encoded(params)) out += (out.empty() ? "" : "&") + name + "=" + value;
    return out;
}

std::string signature(std::string_view method, std::string_view url, const Params& params,
                      std::string_view consumerSecret, std::string_view tokenSecret) {
    Params normalised = encoded(params);
    // Sorting follows encoding because the standard orders the encoded bytes. Pairs compare by
    // name, then by value: a=2, a=1 becomes a=1&a=2.
    std::sort(normalised.begin(), normalised.end());
    std::string joined;
    for (const auto& [name, value] : normalised) joined += (joined.empty() ? "" : "&") + name + "=" + value;
    // The joined parameters are escaped a second time here: a space is %20 in joined and %2520 in
    // base. The method goes in as given, so its case affects the signature.
    const std::string base = std::string(method) + "&" + url::escape(url) + "&" + url::escape(joined);
    // The "&" stays when the token secret is empty, giving a key such as "secret&".
    const std::string key = url::escape(consumerSecret) + "&" + url::escape(tokenSecret);
    return crypto::base64Encode(crypto::hmacSha1(key, base));
}

Params sign(std::string_view method, std::string_view url, const Params& requestParams, const Credentials& credentials,
            const Params& extra, std::string_view nonce, long long timestamp) {
    Params protocol = {{"oauth_consumer_key", credentials.consumerKey},
                       {"oauth_nonce", std::string(nonce)},
                       {"oauth_signature_method", "HMAC-SHA1"},
                       {"oauth_timestamp", std::to_string(timestamp)}};
    // Without a token the parameter is left out entirely, neither sent nor signed.
    if (!credentials.token.empty()) protocol.emplace_back("oauth_token", credentials.token);
    protocol.emplace_back("oauth_version", "1.0");
    protocol.insert(protocol.end(), extra.begin(), extra.end());
    // The signature covers the request, protocol and extra parameters together, so it is computed
    // after all of them are collected and appended last.
    Params all = requestParams;
    all.insert(all.end(), protocol.begin(), protocol.end());
    protocol.emplace_back("oauth_signature",
                          signature(method, url, all, credentials.consumerSecret, credentials.tokenSecret));
    return protocol;
}

std::string makeNonce() { return crypto::toHex(crypto::randomBytes(32)); }

HttpRequest request(std::string_view method, std::string_view url, const Params& requestParams,
                    const Credentials& credentials, const Params& extra, std::string_view nonce, long long timestamp) {
    Params all = requestParams;
    const Params protocol = sign(method, url, requestParams, credentials, extra, nonce, timestamp);
    all.insert(all.end(), protocol.begin(), protocol.end());
    HttpRequest r;
    r.method = std::string(method);
    r.url = std::string(url);
    // The comparison is exact: "post" would take the query string branch.
    if (method == "POST") {
        r.body = formEncode(all);
        r.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    } else {
        r.url += "?" + formEncode(all);
    }
    return r;
}

}  // namespace engine::oauth1
