#pragma once
// VLNatives.VLFacebookAppEvents: the Facebook app-events analytics module, over the engine
// plug-in "plugin.facebook.appevents" (VLNativePluginLoader: where it cannot be loaded, the
// desktop among others, its printing mock records every call).
//
// Loading: the Facebook client VLFB (which brings up the Facebook plug-in), the plug-in with
// the operations init, logPurchase, fetchDeferredAppLink and track, its `init()`, then, when
// it offers `fetchDeferredAppLink`, that call with a callback: a link record's `query` is split
// at "&" and every "key=value" piece (the key before the first "=", the value after it, left
// percent-encoded, possibly empty; a piece without "=" or without a key is skipped) becomes a
// parameter of the event "vl_attribution" (VLAnalytics.logEvent); a callback without a link
// does nothing. Last, the module joins the analytics facade's modules.
//
//   track(eventName, parameters)   outside debug builds, when the plug-in offers `track`: the
//                                  plug-in's track(eventName, JSON of the parameters,
//                                  vl::encodeEventParameters: "{}" for none)
//   logPurchase(id, price, currency)   the plug-in's logPurchase, in every build
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLFacebookAppEvents : public ModuleObject, public AnalyticsModule {
public:
    static constexpr const char* kPlugin = "plugin.facebook.appevents";

    explicit VLFacebookAppEvents(engine::App& app);
    VL_BOUND(VLFacebookAppEvents);

    void track(const std::string& eventName, const Value& parameters) override;
    void logPurchase(const std::string& productId, double price, const std::string& currencyCode) override;

    // The parameters of a deferred link's query ("a=1&b=&c" gives {a = "1", b = ""}).
    static Value queryParameters(const std::string& query);

private:
    void deferredLink(const Value& link);
    Native plugin_;
};

}  // namespace vl
