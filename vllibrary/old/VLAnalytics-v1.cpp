/*
 * Turns category, action, label and value hits into flat event names and hands them to the native
 * Flurry module. The constructor loads the module, gives it the store's key and starts listening
 * for unhandled errors. Hits and errors then meet in logEvent, which prints in debug builds and
 * otherwise goes through send, the one place that calls the library.
 */
#include "vllibrary/old/VLAnalytics-v1.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// The store's key among the configuration's top-level fields; nothing on another store.
Value storeKey(engine::App& app, const Value& config) {
    // The flags are tested in this order and the first one set decides. A nil result makes the
    // constructor skip "init".
    const StoreFlags& store = VLStore(app);
    if (!config.isTable()) return {};
    if (store.google) return config.get("android");
    if (store.apple) return config.get("iOS");
    if (store.amazon) return config.get("amazon");
    return {};
}
}  // namespace

AnalyticsV1::AnalyticsV1(engine::App& app) : ModuleObject(app) {
    app.console().print("Using old analytics !!!");
    require(app, libModule(app, modules::VLDevices));
    const Value platform = global(app, "platform");
    if (platform.get("ios").truthy() || platform.get("android").truthy()) {
        // Quiet lets a missing library pass, so flurry_ can be set without being present; send
        // tests both.
        flurry_.emplace(app, "flurry", Native::Missing::Quiet);
        setGlobal(app, "analytics", flurry_->module());
    }
    const Value key = storeKey(app, require(app, configModule(app, modules::VLConfig::VLAnalyticsConfig)));
    if (flurry_ && !key.isNil()) flurry_->call("init", key);
    onError_ = app.runtime().addEventListener("unhandledError", [this](const Value& e) { return onUnhandledError(e); });
}

std::string AnalyticsV1::eventName(const std::string& category, const std::string& action, const Value& label,
                                   const Value& value) {
    // A nil part leaves no gap: ("Shop", "Buy", nil, 5) gives "Shop-Buy-5", the same name as the
    // label "5" without a value. An empty label is not nil and still adds its "-".
    std::string name = category + "-" + action;
    if (!label.isNil()) name += "-" + label.toString();
    if (!value.isNil()) name += "-" + value.toString();
    return name;
}

void AnalyticsV1::sendEventHit(const std::string& category, const std::string& action, const Value& label,
                               const Value& value) {
    logEvent(eventName(category, action, label, value));
}

void AnalyticsV1::sendSocialHit(const std::string& network, const std::string& action, const Value& target) {
    sendEventHit(network, action, target);
}

bool AnalyticsV1::send(const std::string& name, const Value& parameters) {
    // With no library there is nothing to fail, so this counts as success and logEvent makes no
    // "analyticsError" attempt.
    if (!flurry_ || !flurry_->present()) return true;
    const Value logging = flurry_->module().get("logEvent");
    return !protectedCall([&] { logging.call({Value(name), parameters}); });
}

void AnalyticsV1::logEvent(const std::string& name, const Value& parameters) {
    if (configVL(app()).debug) {
        app().console().print(name);
        printTable(app(), parameters);
        return;
    }
    if (!send(name, parameters)) send("analyticsError", Value::record({{"event", name}}));
}

bool AnalyticsV1::onUnhandledError(const Value& event) {
    // Set only while logEvent runs below, so an error raised by the logging itself comes back here
    // and stops.
    if (reportingError_) return false;
    reportingError_ = true;
    logEvent("sollexError",
             Value::record({{"error", event.get("errorMessage")}, {"stackTrace", event.get("stackTrace")}}));
    reportingError_ = false;
    return false;
}

void AnalyticsV1::bind(Binder<AnalyticsV1>& b) {
    using M = AnalyticsV1;
    b.name("VLAnalytics-v1")
        .function("sendEventHit", [](M& m, const std::string& category, const std::string& action, const Value& label,
                                     const Value& value) { m.sendEventHit(category, action, label, value); })
        .function("sendSocialHit", [](M& m, const std::string& network, const std::string& action,
                                      const Value& target) { m.sendSocialHit(network, action, target); });
}

VL_REGISTER_MODULE(modules::old::VLAnalytics_v1, moduleValue<AnalyticsV1>);

}  // namespace vl
