#pragma once
// VLNatives.VLGoogleAnalytics: the analytics facade's tracker outside debug builds (an
// AnalyticsTracker), over the app's native module VLNGoogleAnalytics. Its fifteen operations
// pass their arguments unchanged to the native's operation of the same name; without the
// native (loading prints "Sollex Enterprise: VLNGoogleAnalytics missing.") each does nothing
// and isDryRunEnabled answers nothing (false for the facade's typed caller).
//
// On the Windows Phone store (VLStore.microsoft) the module is VLWPWrappers.VLGAWrapper itself,
// which the facade drives with the same operations; the native is then never looked for.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLGoogleAnalytics : public ModuleObject, public AnalyticsTracker {
public:
    static constexpr const char* kNative = "VLNGoogleAnalytics";

    explicit VLGoogleAnalytics(engine::App& app) : ModuleObject(app), native_(app, kNative) {}
    VL_BOUND(VLGoogleAnalytics);

    void newTracker(const std::string& propertyId) override { native_.call("newTracker", propertyId); }
    void setScreenName(const std::string& name) override { native_.call("setScreenName", name); }
    void sendViewHit() override { native_.call("sendViewHit"); }
    void dispatchLocalHits() override { native_.call("dispatchLocalHits"); }
    bool isDryRunEnabled() override { return dryRun().truthy(); }
    // The native's answer as it is (nothing without the native).
    Value dryRun() { return native_.call<Value>("isDryRunEnabled").value_or(Value()); }
    void setDryRun(bool enabled) override { native_.call("setDryRun", enabled); }
    void setLocalDispatchPeriod(double seconds) override { native_.call("setLocalDispatchPeriod", seconds); }
    void setAppOptOut(bool optOut) override { native_.call("setAppOptOut", optOut); }
    void setSampleRate(double rate) override { native_.call("setSampleRate", rate); }
    void setSessionTimeout(double timeout) override { native_.call("setSessionTimeout", timeout); }
    void sendSocialHit(const std::string& network, const std::string& action,
                       const std::optional<std::string>& target) override {
        native_.call("sendSocialHit", network, action, target);
    }
    void sendTimingHit(const std::string& category, double value, const std::string& name,
                       const std::string& label) override {
        native_.call("sendTimingHit", category, value, name, label);
    }
    void sendEventHit(const std::string& category, const std::string& action, const std::optional<std::string>& label,
                      std::optional<double> value) override {
        native_.call("sendEventHit", category, action, label, value);
    }
    void sendPurchaseHit(const std::string& productId, double price, const std::string& currencyCode) override {
        native_.call("sendPurchaseHit", productId, price, currencyCode);
    }
    void sendErrorHit(const std::string& description) override { native_.call("sendErrorHit", description); }

private:
    Native native_;
};

}  // namespace vl
