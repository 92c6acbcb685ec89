#pragma once
// VLOmniata: the engagement service, over the engine plug-in "plugin.omniata" (VLNativePluginLoader;
// its printing mock where it cannot be loaded). Three roles: an analytics module of the facade,
// a reporter of its own (a load event at every start and resume, a one-time alias event tying
// the installation to the device's identifiers, the Facebook user's profile, the push token),
// and a tag value source of VLTagsManager (TagSource) whose values come from the service's
// channel.
//
// Loading: the plug-in (init, track, trackLoad, trackRevenue, channel, setChannelCallback,
// enablePushNotifications), the channel callback given to it, the user id ("<SIMULATOR>" on
// the simulator, else VLNativeInfo's device id) and the initialisation, which decides once
// whether the service is available:
//   - VLAnalyticsConfig's `omniataApiKey` record missing: not available, silently;
//   - the key of the environment ("development" in debug builds, else "production") and the
//     current store ("apple", "google", "amazon", "microsoft"); in a debug build on the
//     simulator "<SIMULATOR>"; without one the error hit "Omniata: Missing ApiKey for
//     environment '<env>' in store '<store>'." (only once the facade's global is set): not
//     available;
//   - no user id: not available, silently;
//   - otherwise the plug-in's init(apiKey, userId, "vellorgames"), trackLoad() on every
//     "applicationStart" and "applicationResume", enablePushNotifications(token) on a
//     "remoteRegistration" notification with a token, and om_user events for the profile the
//     Facebook data service posts at "kFacebookService", "userInfo" on VLNotification: available.
// Last the module joins the facade's modules (available or not). The API key and the
// identifiers are the App's secrets (vllibrary/VLSecrets.hpp): the plug-in gets them, the
// console (the mock's lines) never shows them.
//
// While available (else every one of these does nothing):
//   track(eventName, parameters)   the plug-in's track(eventName, vl::encodeEventParameters)
//   logPurchase(id, price, currency)   trackRevenue(price, currency, {"product_id": id})
//   trackLoad(userParameters)      trackLoad of {om_bundle_version = the build's version} deep
//                                  merged with the user's parameters (theirs win), then the
//                                  alias event: once per installation ("VLOmniataAliasEvent.json"
//                                  holds {"sent": true} after it), om_alias with om_idfa (iOS:
//                                  the advertising id) or om_android_id (Android: the device id)
//                                  and on the Google store om_google_aid (the advertising id);
//                                  a missing identifier, or another platform, tries again at the
//                                  next load
//   enablePushNotifications(token) with a token, the plug-in's
//   initGTM()                      (VLTagsManager, at its load) the saved channel data of
//                                  "VLOmniataChannelSavedData.json" becomes the current data;
//                                  with a numeric channel id for the store in
//                                  VLTagsManagerConfig's `omniataChannelId`, the channel is asked
//                                  for now and at every "applicationResume"
// Channel contents (a JSON list of records) are merged from the last record to the first, deep,
// so the earlier record wins a key, and saved: they are the next run's tag values; the current
// data does not change within the run. Contents that are missing or do not decode change
// nothing. Where the plug-in is the mock (the desktop), the channel is asked for over the
// engine's HTTP instead: GET <ServiceAddresses::engagementChannel>?api_key=&uid=&channel_id=,
// whose body is the channel contents.
//
// As a tag source: hasLoadedData() is whether the current data is a record; getBoolean,
// getNumber, getString and getTable answer its value under the key when it has that type.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNative.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace engine {
class App;
}

namespace vl {

class VLOmniata : public TagSource, public AnalyticsModule {
public:
    static constexpr const char* kPlugin = "plugin.omniata";
    static constexpr std::string_view kChannelFileName = "VLOmniataChannelSavedData.json";
    static constexpr std::string_view kAliasFileName = "VLOmniataAliasEvent.json";
    static constexpr const char* kOrganisation = "vellorgames";
    static constexpr const char* kSimulator = "<SIMULATOR>";

    explicit VLOmniata(engine::App& app);
    std::string typeName() const override { return "VLOmniata"; }
    VL_BOUND(VLOmniata);

    // ---- analytics module ----
    void track(const std::string& eventName, const Value& parameters) override;
    void logPurchase(const std::string& productId, double price, const std::string& currencyCode) override;

    // ---- reports of its own ----
    void trackLoad(const Value& userParameters = {});
    void enablePushNotifications(const std::optional<std::string>& deviceToken);

    // ---- tag source ----
    void initGTM() override;
    const Value& getCurrentChannelData() const { return current_; }
    bool hasLoadedData() override { return current_.isTable(); }
    Value getBoolean(const std::string& key) override;
    Value getNumber(const std::string& key) override;
    Value getString(const std::string& key) override;
    Value getTable(const std::string& key) override;

    bool available() const { return available_; }
    // The channel callback: `contents` as the plug-in hands them (a JSON text, or nothing).
    void channelContents(const Value& contents);

private:
    bool initialise(const Value& userId);
    void aliasEvent();
    void requestChannel(double channelId);
    Value typed(const std::string& key, Type type) const;

    engine::App& app_;
    Native plugin_;
    bool available_ = false;
    bool desktopChannel_ = false;  // the plug-in is the mock: the channel goes over HTTP
    std::string apiKey_, userId_;
    Value current_;
    engine::ScopedConnection system_, notifications_, facebookUser_, channelResume_, channelRequest_;
};

}  // namespace vl
