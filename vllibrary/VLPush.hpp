#pragma once
// VLPush: remote notifications. Loading the module reads the optional configuration module
// VLPushConfig (PushConfig below) and listens to the engine's "notification" events:
//
// - {type = "remoteRegistration", token}: the device token is registered with the push service
//   by an HTTPS PUT to "<ServiceAddresses::pushService>/api/device_tokens/<token, escaped>"
//   with `Authorization: Basic base64(appKey ":" appSecret)` and an empty body; the answer is
//   not examined. Without both the key and the secret nothing is sent (one warning). The key
//   and the secret are settings of the application's configuration: never built in, never
//   printed.
// - {type = "remote", alert, applicationState}: receivedNotification.
//
// receivedNotification turns the alert text into a link: the first web link written in it
// ("http://" or "https://" up to the next white space), else the phrase of `linkRegex`'s first
// capture (by default the words from the word "try", in any case, up to the first punctuation
// or the end), white space turned into "-" and lower-cased, appended to `linkBaseURL`. A push
// text is outside input, so the link is never opened by itself: the player is always asked
// first with the "Push Alert" alert ("Close" / "View"), in front or not, and only "View" opens
// it. A text without a link shows nothing.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"

namespace engine {
class App;
}

namespace vl {

struct PushConfig {
    std::optional<std::string> appKey{};     // the push service's application key
    std::optional<std::string> appSecret{};  // its application secret
    std::optional<std::string> linkBaseURL{};  // default: ServiceAddresses::makerShortLinks
    std::optional<std::string> linkRegex{};    // ECMAScript; its first capture is the phrase
    static void schema(Schema<PushConfig>& s);
};

class Push : public ModuleObject {
public:
    static constexpr const char* kAlertTitle = "Push Alert";
    static constexpr const char* kDeviceTokensPath = "/api/device_tokens/";

    explicit Push(engine::App& app);
    VL_BOUND(Push);

    // Registers the notification listener (done at loading; a second call changes nothing).
    void init();
    // Asks the player about the notification's link; true when there was a link to ask about.
    bool receivedNotification(const Value& notification);
    // The link of an alert text: its web link, else its phrase appended to the base; nothing
    // when it has neither.
    std::optional<std::string> linkOf(const std::string& alert) const;

private:
    void registerToken(const std::string& token);
    PushConfig config_;
    engine::ScopedConnection listener_;
    bool warnedNoKey_ = false;
};

}  // namespace vl
