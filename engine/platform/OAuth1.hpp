#pragma once
// OAuth 1.0 signed requests (RFC 5849, HMAC-SHA1): the protocol parameters of a request, its
// signature over the normalised request, and the HTTP request carrying them — for "GET" every
// parameter (protocol ones and the signature included) in the query string, for "POST" in a
// form-encoded body ("application/x-www-form-urlencoded"). Names and values are percent-encoded
// as the RFC asks (every byte but A-Z a-z 0-9 - . _ ~). The URL is the request's base address,
// without a query of its own.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/Http.hpp"

namespace engine::oauth1 {

using Param = std::pair<std::string, std::string>;
using Params = std::vector<Param>;

struct Credentials {
    std::string consumerKey, consumerSecret;
    std::string token, tokenSecret;  // empty while a temporary token is being asked for
};

// The base64 HMAC-SHA1 signature of a request whose parameters (request and protocol ones,
// without the signature) are `params`.
std::string signature(std::string_view method, std::string_view url, const Params& params,
                      std::string_view consumerSecret, std::string_view tokenSecret);
// The protocol parameters of a request, the signature last: oauth_consumer_key, oauth_nonce,
// oauth_signature_method, oauth_timestamp, oauth_token (when there is a token), oauth_version,
// and `extra` (oauth_callback, oauth_verifier).
Params sign(std::string_view method, std::string_view url, const Params& requestParams, const Credentials& credentials,
            const Params& extra, std::string_view nonce, long long timestamp);
// name=value pairs, encoded, joined by "&".
std::string formEncode(const Params& params);
// A fresh nonce: 32 random bytes as hex.
std::string makeNonce();
// The signed request to send.
HttpRequest request(std::string_view method, std::string_view url, const Params& requestParams,
                    const Credentials& credentials, const Params& extra, std::string_view nonce, long long timestamp);

}  // namespace engine::oauth1
