/*
 * Passes analytics events to a native plug-in and serves tag values fetched from the same service.
 * The constructor loads the plug-in and runs `initialise` once; its result, `available_`, gates
 * every report. Runtime and notification listeners then drive load events, push registration and
 * profile events. Channel data takes a slower path: `requestChannel` asks, `channelContents`
 * merges the answer into a file, and `initGTM` reads that file into `current_`, from which the
 * getters answer. Identifiers are registered as secrets before they reach the plug-in, whose mock
 * prints its calls.
 */
#include "vllibrary/VLOmniata.hpp"

#include <memory>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLNativePluginLoader.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSecrets.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
Value textOrNil(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
}  // namespace

VLOmniata::VLOmniata(engine::App& app) : app_(app) {
    auto& loader = app.get<VLNativePluginLoader>();
    plugin_ = loader.loadPlugin(kPlugin, {"init", "track", "trackLoad", "trackRevenue", "channel", "setChannelCallback",
                                          "enablePushNotifications"});
    desktopChannel_ = loader.isMock(plugin_);
    // Given before `initialise`, so the callback is in place before the plug-in's `init` can lead
    // to any channel answer.
    plugin_.call("setChannelCallback", [this](const Value& contents) { channelContents(contents); });
    const Value userId = platformFlag(app, "simulator") ? Value(kSimulator)
                                                        : textOrNil(app.get<VLNativeInfo>().getDeviceId());
    // `available_` stays false until `initialise` has returned, so a report made while it is still
    // running would be dropped.
    available_ = initialise(userId);
    app.get<VLAnalytics>().addModule(slotAnalyticsModule<VLOmniata>(app));
}

// Answers false at the first thing missing. The listeners are attached only after the plug-in's
// `init`, so an unavailable service reacts to no event at all.
bool VLOmniata::initialise(const Value& userId) {
    const Value config = require(app_, configModule(app_, modules::VLConfig::VLAnalyticsConfig));
    const Value keys = config.get("omniataApiKey");
    if (!keys.isTable()) return false;
    const bool debug = configVL(app_).debug;
    const std::string environment = debug ? "development" : "production";
    const std::optional<std::string>& store = app_.get<VLConfigSelectorByStore>().getCurrentStore();
    Value key = store ? keys.get(environment).get(*store) : Value();
    // Replaces whatever the lookup gave, so a debug run on the simulator needs neither a current
    // store nor a configured key.
    if (debug && platformFlag(app_, "simulator")) key = kSimulator;
    if (!key.isString() || key.asString().empty()) {
        if (global(app_, "__vlSendErrorHit").isFunction())
            sendErrorHit(app_, "Omniata: Missing ApiKey for environment '" + environment + "' in store '" +
                                   store.value_or("nil") + "'.");
        return false;
    }
    if (!userId.isString() || userId.asString().empty()) return false;
    apiKey_ = key.asString();
    userId_ = userId.asString();
    auto& secrets = app_.get<Secrets>();
    // Registered ahead of `init`, which passes both values to the plug-in. The simulator's user id
    // is a fixed text that identifies no device, so it is left out.
    secrets.add(apiKey_);
    if (userId_ != kSimulator) secrets.add(userId_);
    plugin_.call("init", apiKey_, userId_, kOrganisation);

    system_ = app_.runtime().addEventListener("system", [this](const Value& event) {
        const Value type = event.get("type");
        if (type == Value("applicationResume") || type == Value("applicationStart")) trackLoad();
        return false;
    });
    notifications_ = app_.runtime().addEventListener("notification", [this](const Value& event) {
        // The token's type is tested too, because `asString` is only meaningful for a text value.
        const Value token = event.get("token");
        if (event.get("type") == Value("remoteRegistration") && token.isString()) enablePushNotifications(token.asString());
        return false;
    });
    facebookUser_ = defaultNotificationCentre(app_)->registerCallback(
        Signal({"kFacebookService", "userInfo"}), Value(Function([this](const Args& args) {
            // (the centre, the profile record)
            const Value user = args.size() > 1 ? args[1] : Value();
            if (!user.isTable()) return Value();
            const Value age = user.get("age_range");
            Value parameters = Value::table();
            parameters.set("gender", user.get("gender"));
            parameters.set("age_min", age.get("min"));
            parameters.set("age_max", age.get("max"));
            const Value id = user.get("id");
            // Has to precede `track`, which hands the id to the plug-in.
            if (id.isString()) app_.get<Secrets>().add(id.asString());
            parameters.set("fb_id", id);
            track("om_user", parameters);
            return Value();
        })));
    return true;
}

// ---- analytics module ----

void VLOmniata::track(const std::string& eventName, const Value& parameters) {
    if (!available_) return;
    plugin_.call("track", eventName, encodeEventParameters(parameters));
}

void VLOmniata::logPurchase(const std::string& productId, double price, const std::string& currencyCode) {
    if (!available_) return;
    // The plug-in takes the price and currency as plain arguments and the product inside the
    // encoded record: ("gems", 4.99, "USD") becomes trackRevenue(4.99, "USD", encoded {product_id
    // = "gems"}).
    plugin_.call("trackRevenue", price, currencyCode, encodeEventParameters(Value::record({{"product_id", productId}})));
}

// ---- reports of its own ----

void VLOmniata::trackLoad(const Value& userParameters) {
    if (!available_) return;
    Value record = Value::record({{"om_bundle_version", textOrNil(app_.get<VLBuildSettingsInfo>().text("version"))}});
    // Merged into the record, not the other way round, so the caller's table is left as it was and
    // its values override the bundle version.
    if (userParameters.isTable()) VLTable::merge(record, userParameters);
    plugin_.call("trackLoad", encodeEventParameters(record));
    // The only call to `aliasEvent`, so each load is also the retry for an alias that could not be
    // sent before.
    aliasEvent();
}

// Sends the alias event unless the marker file says it was sent. Every early return leaves the
// marker unwritten, which is what makes the next load try again.
void VLOmniata::aliasEvent() {
    auto& disk = app_.get<VLTableToDisk>();
    const std::string marker(kAliasFileName);
    if (disk.read(marker).get("sent") == Value(true)) return;
    auto& info = app_.get<VLNativeInfo>();
    auto& secrets = app_.get<Secrets>();
    Value parameters = Value::table();
    // Answers false for a missing or empty identifier, so that the caller can give up; otherwise
    // registers it as a secret and adds it to the parameters.
    auto put = [&](const char* name, const std::optional<std::string>& id) {
        if (!id || id->empty()) return false;
        secrets.add(*id);
        parameters.set(name, *id);
        return true;
    };
    if (platformFlag(app_, "ios")) {
        if (!put("om_idfa", info.getAdvertisingId())) return;
    } else if (platformFlag(app_, "android")) {
        if (!put("om_android_id", info.getDeviceId())) return;
        // On the Google store both identifiers are needed. If the advertising id is missing, the
        // Android id already put is dropped with the local record and nothing partial is sent.
        if (VLStore(app_).google && !put("om_google_aid", info.getAdvertisingId())) return;
    } else {
        return;
    }
    track("om_alias", parameters);
    // Written after `track`, so a run that ends between the two sends the alias again rather than
    // losing it. The marker means the event was handed to the plug-in, not that the service
    // received it.
    disk.write(Value::record({{"sent", true}}), marker);
}

void VLOmniata::enablePushNotifications(const std::optional<std::string>& deviceToken) {
    if (!available_ || !deviceToken || deviceToken->empty()) return;
    app_.get<Secrets>().add(*deviceToken);
    plugin_.call("enablePushNotifications", *deviceToken);
}

// ---- tag source ----

void VLOmniata::initGTM() {
    if (!available_) return;
    current_ = app_.get<VLTableToDisk>().read(std::string(kChannelFileName));
    // Anything other than a record becomes nil, so `hasLoadedData` answers false and the getters
    // answer nil.
    if (!current_.isTable()) current_ = Value();
    const Value config = require(app_, configModule(app_, modules::VLConfig::VLTagsManagerConfig));
    const Value channel = app_.get<VLConfigSelectorByStore>().indexTable(config.get("omniataChannelId"));
    // Without a numeric id the saved values loaded above stay in use, but no newer ones are asked
    // for.
    if (!channel.isNumber()) return;
    const double id = channel.asNumber();
    requestChannel(id);
    channelResume_ = app_.runtime().addEventListener("system", [this, id](const Value& event) {
        if (event.get("type") == Value("applicationResume")) requestChannel(id);
        return false;
    });
}

// Asks for the channel by one of two routes, both ending in `channelContents`: the plug-in answers
// through the callback set in the constructor, the HTTP request through its own handler.
void VLOmniata::requestChannel(double channelId) {
    if (!desktopChannel_) {
        plugin_.call("channel", channelId);
        return;
    }
    engine::HttpRequest request;
    // The key and user id are escaped because they may hold characters with a meaning in a query;
    // the channel id is a formatted number.
    request.url = app_.get<ServiceAddresses>().engagementChannel + "?api_key=" + engine::url::escape(apiKey_) +
                  "&uid=" + engine::url::escape(userId_) + "&channel_id=" + formatNumber(channelId);
    channelRequest_ = app_.get<engine::Http>().request(std::move(request), [this](const engine::HttpResponse& r) {
        // Integer division accepts the whole 2xx range: 204 / 100 is 2, while 304 / 100 is 3. An
        // empty body is ignored, so saved data survives a failed or empty answer.
        if (!r.isError && r.status / 100 == 2 && !r.response.empty()) channelContents(Value(r.response));
    });
}

void VLOmniata::channelContents(const Value& contents) {
    if (!contents.isString()) return;
    const Value list = decodeJson(contents.asString());
    if (!list.isTable()) return;
    Value merged = Value::table();
    const auto& records = list.asTable()->array();
    // Walks backwards so that earlier records are laid over later ones: [{a=1, b=2}, {a=9, c=3}]
    // starts as {a=9, c=3} and ends as {a=1, b=2, c=3}. Entries that are not records are skipped,
    // and an empty list saves an empty record.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->isTable()) VLTable::merge(merged, *it);
    // Only the file changes here; `current_` is filled by `initGTM` alone, which keeps tag values
    // steady while the app runs.
    app_.get<VLTableToDisk>().write(merged, std::string(kChannelFileName));
}

// Never converts: the text "1" asked for as a number gives nil. A stored false comes back as
// false, so callers can tell it from a missing key.
Value VLOmniata::typed(const std::string& key, Type type) const {
    Value v = current_.get(key);
    return v.type() == type ? v : Value();
}
Value VLOmniata::getBoolean(const std::string& key) { return typed(key, Type::Boolean); }
Value VLOmniata::getNumber(const std::string& key) { return typed(key, Type::Number); }
Value VLOmniata::getString(const std::string& key) { return typed(key, Type::String); }
Value VLOmniata::getTable(const std::string& key) { return typed(key, Type::Table); }

// `channelContents` is not offered to scripts; it is reached only from the plug-in's callback and
// the HTTP handler.
void VLOmniata::bind(Binder<VLOmniata>& b) {
    using M = VLOmniata;
    b.name("VLOmniata")
        .function("track", &M::track)
        .function("logPurchase", &M::logPurchase)
        .function("trackLoad", [](M& m, const Value& parameters) { m.trackLoad(parameters); })
        .function("enablePushNotifications", &M::enablePushNotifications)
        .function("initGTM", &M::initGTM)
        .function("getCurrentChannelData", [](const M& m) { return m.getCurrentChannelData(); })
        .function("hasLoadedData", &M::hasLoadedData)
        .function("getBoolean", &M::getBoolean)
        .function("getNumber", &M::getNumber)
        .function("getString", &M::getString)
        .function("getTable", &M::getTable);
}

VL_REGISTER_MODULE(modules::VLOmniata, moduleValue<VLOmniata>);

}  // namespace vl
