#pragma once
// VLTwitter-v1 ("vllibrary.old.VLTwitter-v1", reached only by that versioned name): the older
// way of posting to Twitter, over its own client Twitter-v1 (ExternalLibraries/Twitter-v1.hpp,
// loaded by its versioned name). The app logs the user in itself (OAuth 1.0 in a web popup),
// keeps the access token on the device, checks it against the service at the next login, and
// posts a status once the user has confirmed it in the alert "Twitter" ("Cancel", "Tweet!").
//
// - Configuration: VLConfig.VLTwitterConfig {key, secret, webURL}, loaded for every request to
//   the service; without it, its `key` or its `secret` the operation raises "ERRROR - Invalid
//   VLTwitterConfig.".
// - restoreSavedAccessToken({callback, backgroundRequest}): the saved token checked with
//   "account/verify_credentials.json" (skip_status=true); on success it is the current token and
//   the answer's {screen_name, id} the user. No saved token: {isError = true} from a 0 ms timer,
//   nothing asked of the service.
// - login({callback, skipRestore}): the restore, then the web login, the first success handed
//   on at once, else the last failure ("User cancelled login.", the client's error message).
// - logout({callback}), isLoggedIn(), getScreenName().
// - tweet({requestParams = {message}, callback}): logs in first when needed, asks for the
//   confirmation ("The following message will be posted to %s's timeline:\n%s"), posts with
//   "statuses/update.json"; the service's expected error codes (64, 88, 130, 187) are shown to the
//   user ("Failed to post message: " + their text) and called back with `expected`, any other
//   is the error hit "Twitter-Error: %d -- %s".
// Analytics: the social hit ("Twitter", "VL-Send Tweet"), the error hits "VLTwitter -
// send_request failed: ", "VLTwitter - requestAccessToken onError: " and "Twitter-Error: ".
//
// The saved token ("vltwitter-token.json" of the documents directory, through VLTableToDisk) is
// {sealed = <base64>}: the token record encrypted and authenticated (engine::crypto::seal) under a
// key that the device's credential store holds ("vltwitter-token-key",
// engine/platform/CredentialStore.hpp). Where it is safer than the first form: a record in plain
// form is accepted only while the device holds no key, that is before any token was saved
// encrypted (it is then saved again encrypted); once a key exists a plain record is refused, so
// a file put in place of the saved one cannot log anyone in. A token that cannot be encrypted
// (no key could be kept) is held for the run only, never saved in the clear. No token or secret
// reaches the console or an analytics hit.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/old/ExternalLibraries/Twitter-v1.hpp"

namespace engine {
class App;
}

namespace vl {

class TwitterV1 : public ModuleObject {
public:
    static constexpr const char* kTokenFile = "vltwitter-token.json";
    static constexpr const char* kTokenKeyName = "vltwitter-token-key";
    static constexpr const char* kInvalidConfig = "ERRROR - Invalid VLTwitterConfig.";

    using Callback = std::function<void(const Value& event)>;
    struct RestoreParams {
        Callback callback{};
        bool backgroundRequest = false;
        static void schema(Schema<RestoreParams>& s);
    };
    struct LoginParams {
        Callback callback{};
        bool skipRestore = false;
        static void schema(Schema<LoginParams>& s);
    };
    struct CallbackParams {
        Callback callback{};
        static void schema(Schema<CallbackParams>& s);
    };
    struct TweetParams {
        Value requestParams{};  // {message}
        Callback callback{};
        static void schema(Schema<TweetParams>& s);
    };
    struct Token {
        std::string token, secret;
    };

    explicit TwitterV1(engine::App& app);
    VL_BOUND(TwitterV1);

    void restoreSavedAccessToken(RestoreParams params);
    void login(LoginParams params);
    void logout(CallbackParams params);
    bool isLoggedIn() const { return token_.has_value(); }
    std::optional<std::string> getScreenName() const;
    void tweet(TweetParams params);

    // The saved token record ({token, secret}; nil when none could be read or it was refused).
    Value readSavedToken();
    // Saves `record` encrypted; false when it could not be (nothing is then saved).
    bool saveToken(const Value& record);

    // The texts of the service's expected error codes; nothing for any other.
    static std::optional<std::string> expectedError(int code);

private:
    TwitterClientV1::Configuration configuration() const;
    TwitterClientV1& client();
    void check(const Value& record, Callback done);
    void webLogin(Callback done);
    void post(const std::string& message, Callback callback);

    std::optional<Token> token_;
    Value user_;  // {screen_name, id}
    std::vector<std::shared_ptr<void>> pending_;
};

}  // namespace vl
