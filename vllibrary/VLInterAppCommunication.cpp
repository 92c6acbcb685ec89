/*
 * Both operations first resolve their target through one shared lookup and stop when it yields
 * nil. Opening then wraps the caller's data with this app's identity, has the record secured, and
 * only then builds the link, so the link carries the secured envelope and not the plain data. The
 * outcome of the open call decides whether the store page follows.
 */
#include "vllibrary/VLInterAppCommunication.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLDataAuth.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStoreRedirector.hpp"
#include "vllibrary/VLURLSchemeHandler.hpp"

namespace vl {

// A table is taken as the target itself, with no check of its fields; anything else is a key into
// the configuration. An entry that is no table comes back as nil, the one value the callers test
// for.
Value InterAppCommunication::target(const Value& idOrConfig) const {
    if (idOrConfig.isTable()) return idOrConfig;
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLInterAppCommunicationConfig));
    const Value entry = config.isTable() ? config.get(idOrConfig) : Value();
    return entry.isTable() ? entry : Value();
}

std::optional<bool> InterAppCommunication::redirectTo(const Value& idOrConfig, const Value& data,
                                                      const Value& secureOptions) {
    const Value config = target(idOrConfig);
    if (config.isNil()) return std::nullopt;
    const auto& build = app().get<VLBuildSettingsInfo>();
    const std::string appName = build.text("appName").value_or("");
    Value linkData = Value::record({{"data", data}});
    if (auto id = build.text("bundleId")) linkData.set("bundleId", *id);
    if (!appName.empty()) linkData.set("appName", appName);
    // Without options from the caller, secureData still receives a record, with an empty `types`
    // table.
    const Value options = secureOptions.isNil() ? Value::record({{"types", Value::table()}}) : secureOptions;
    const Value envelope = app().get<DataAuth>().secureData(linkData, options);
    const std::string scheme = config.get("scheme").stringOr("");
    const std::string link = app().get<URLSchemeHandler>().buildURL(scheme, envelope);
    // `opened` turns true only through a call that returns, so an error raised by the opener
    // counts as not opened and the event and store page still follow.
    bool opened = false;
    (void)protectedCall([&] { opened = app().get<engine::NativeUi>().openUrl(link); });
    auto& analytics = app().get<VLAnalytics>();
    analytics.logEvent("vl_cross", Value::record({{"vl_cross_schema", scheme}, {"vl_cross_has_app", opened}}));
    if (!opened) {
        analytics.sendEventHit("VL-Cross Promotion", "Will open app : " + appName);
        auto text = [&](const char* field) { return config.get(field).stringOr(""); };
        // An EAN that is no string is passed on as absent, whereas a missing appleID or bundleID
        // becomes empty text.
        const Value ean = config.get("nookAppEAN");
        app().get<StoreRedirector>().redirect({.appleID = text("appleID"),
                                               .nookAppEAN = ean.isString() ? std::optional<std::string>(ean.asString()) : std::nullopt,
                                               .bundleID = text("bundleID")});
    }
    return opened;
}

std::optional<bool> InterAppCommunication::isInstalled(const Value& idOrConfig) {
    const Value config = target(idOrConfig);
    if (config.isNil()) return std::nullopt;
    return app().get<VLNativeInfo>().hasAppInstalled(config.get("scheme").stringOr(""));
}

void InterAppCommunication::bind(Binder<InterAppCommunication>& b) {
    b.name("VLInterAppCommunication")
        .function("redirectTo",
                  [](InterAppCommunication& c, const Value& target, const Value& data, const Value& options) {
                      (void)c.redirectTo(target, data, options);
                  })
        .function("isInstalled", [](InterAppCommunication& c, const Value& target) {
            // Nil tells dynamic callers that the target is unknown; false means it is known but
            // not installed.
            auto answer = c.isInstalled(target);
            return answer ? Value(*answer) : Value();
        });
}

VL_REGISTER_MODULE(modules::VLInterAppCommunication, moduleValue<InterAppCommunication>);

}  // namespace vl
