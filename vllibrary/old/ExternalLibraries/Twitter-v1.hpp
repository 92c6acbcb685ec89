#pragma once
// Twitter-v1 ("vllibrary.old.ExternalLibraries.Twitter-v1"): the client under the older Twitter
// facade (VLTwitter-v1.hpp), reached only by that versioned name. It logs the user in through
// OAuth 1.0 (engine/platform/OAuth1.hpp) in the engine's web popup and makes signed requests to the
// service's API, at the Twitter endpoint of the service addresses:
// - login(configuration {key, secret, webURL}, callbacks {onSuccess(fields), onError(message),
//   onCancel()}): a request token from "/oauth/request_token" (the activity indicator shown
//   meanwhile), the popup over the visible screen at "/oauth/authenticate?oauth_token=...", and,
//   when the popup is sent to `webURL` with an "oauth_token", the access token from
//   "/oauth/access_token" for that token and its "oauth_verifier"; onSuccess gets the answer's
//   pairs (oauth_token, oauth_token_secret, user_id, screen_name). Being sent to `webURL` without
//   a token (the user refused), or anywhere outside the endpoint's "/oauth" pages, closes the
//   popup as a cancel. Its error texts: "Missing API keys", "Network error getting Request
//   Token. Status: %d, Content: %s", "Missing request token in oAuth request. Got: ...",
//   "Network error getting Access Token. Status: %d, Content: %s", "Request -> Access Token
//   conversion response in unexpect format: ...".
// - send_request({key, secret, access_token, access_token_secret, callback, values}): `values`
//   is {tag, API path under "/1.1/", method, {name, value}...}, each value sent as its text
//   (true as "true"); the callback gets (decoded answer, false), or ({}, true, the answer's
//   text) when the answer is no JSON (an error page, nothing).
// Where it is safer than the first form: the pairs of an answer or a redirect ("a=b&c=d") are
// percent-decoded, so a token or name holding an escaped byte is taken as the service meant it;
// no token or secret ever reaches the console.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/OAuth1.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

namespace modules::old {
inline constexpr engine::ModuleId Twitter_v1{"vllibrary.old.ExternalLibraries.Twitter-v1"};
}

class TwitterClientV1 : public ModuleObject {
public:
    struct Configuration {
        std::optional<std::string> key{}, secret{};
        std::string webURL{};
        static void schema(Schema<Configuration>& s);
    };
    struct Callbacks {
        std::function<void(const Value& fields)> onSuccess{};
        std::function<void(const std::string& message)> onError{};
        std::function<void()> onCancel{};
        static void schema(Schema<Callbacks>& s);
    };
    using RequestCallback = std::function<void(const Value& response, bool failed, const std::string& failmessage)>;
    struct RequestParams {
        std::string key{}, secret{};
        std::string access_token{}, access_token_secret{};
        RequestCallback callback{};
        Value values{};
        static void schema(Schema<RequestParams>& s);
    };

    explicit TwitterClientV1(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TwitterClientV1);

    void login(const Configuration& configuration, Callbacks callbacks);
    void send_request(RequestParams params);

    // "a=b&c=d" as its pairs, in order, each key and value percent-decoded.
    static std::vector<std::pair<std::string, std::string>> pairs(std::string_view text);

private:
    using Done = std::function<void(bool failed, int status, const std::string& text)>;
    // A signed request to `path` under the endpoint; `done` on the event thread.
    void signedRequest(const std::string& method, const std::string& path, const engine::oauth1::Params& params,
                       const engine::oauth1::Credentials& credentials, const engine::oauth1::Params& extra, Done done);
    void authenticate(const Configuration& configuration, const std::shared_ptr<Callbacks>& callbacks,
                      const std::string& token, const std::string& tokenSecret);
    // Whether the popup loads `url`; else it is closed and the login goes on or is cancelled.
    // Takes its arguments by value: closing the popup ends the listener that holds them.
    bool decide(Configuration configuration, std::shared_ptr<Callbacks> callbacks, std::string tokenSecret,
                std::string url);
    std::string endpoint() const;

    std::vector<engine::ScopedConnection> requests_;
    engine::ScopedConnection popup_;
};

}  // namespace vl
