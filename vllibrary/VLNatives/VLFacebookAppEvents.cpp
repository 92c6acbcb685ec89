/*
 * Passes events and purchases on to a Facebook plug-in and feeds the query of a deferred link back
 * into analytics. The constructor does all the wiring; after that, calls come through the
 * AnalyticsModule overrides or the bound functions and end at the one plugin_ handle.
 */
#include "vllibrary/VLNatives/VLFacebookAppEvents.hpp"

#include <memory>

#include "engine/App.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativePluginLoader.hpp"
#include "vllibrary/VLString.hpp"

namespace vl {

VLFacebookAppEvents::VLFacebookAppEvents(engine::App& app) : ModuleObject(app) {
    app.get<VLFB>();
    plugin_ = loadPlugin(app, kPlugin, {"init", "logPurchase", "fetchDeferredAppLink", "track"});
    plugin_.call("init");
    // The callback holds a bare this, so the module has to stay alive for as long as the plug-in
    // may still answer.
    if (plugin_.offers("fetchDeferredAppLink"))
        plugin_.call("fetchDeferredAppLink", [this](const Value& link) { deferredLink(link); });
    app.get<VLAnalytics>().addModule(slotAnalyticsModule<VLFacebookAppEvents>(app));
}

Value VLFacebookAppEvents::queryParameters(const std::string& query) {
    Value parameters = Value::table();
    for (const std::string& piece : VLString::split(query, "&")) {
        const std::size_t equals = piece.find('=');
        // For "a=1=2&=x&b" the first piece splits at its first "=" and gives a = "1=2"; "=x" fails
        // equals > 0, and "b" has no "=" at all.
        if (equals != std::string::npos && equals > 0) parameters.set(piece.substr(0, equals), piece.substr(equals + 1));
    }
    return parameters;
}

void VLFacebookAppEvents::deferredLink(const Value& link) {
    if (!link.isTable()) return;
    const Value query = link.get("query");
    // A link table whose query is missing or not text still logs the event.
    app().get<VLAnalytics>().logEvent("vl_attribution", queryParameters(query.isString() ? query.asString() : ""));
}

void VLFacebookAppEvents::track(const std::string& eventName, const Value& parameters) {
    if (configVL(app()).debug || !plugin_.offers("track")) return;
    plugin_.call("track", eventName, encodeEventParameters(parameters));
}

void VLFacebookAppEvents::logPurchase(const std::string& productId, double price, const std::string& currencyCode) {
    plugin_.call("logPurchase", productId, price, currencyCode);
}

void VLFacebookAppEvents::bind(Binder<VLFacebookAppEvents>& b) {
    using M = VLFacebookAppEvents;
    b.name("VLFacebookAppEvents").function("track", &M::track).function("logPurchase", &M::logPurchase);
}

VL_REGISTER_MODULE(modules::VLNatives::VLFacebookAppEvents, moduleValue<VLFacebookAppEvents>);

}  // namespace vl
