#pragma once
// VLGAWrapper: the analytics tracker of the Windows Phone store (VLNatives.VLGoogleAnalytics is
// this module there), over the analytics client package that runs inside the app there (the
// engine module kPackage; absent elsewhere, when every call to it does nothing). It samples
// hits per device on top of the facade's own sampling, and takes the client id from the host
// (SystemInfoWrapper).
//
//   newTracker(propertyId)   the package's init{isLive = true, debug = false, testTrackingID and
//                            productionTrackingID = the property id, appName and appVersion =
//                            `appName` and `version` of "VLBuildSettings.json" (read whole from
//                            the resources), clientID = the host's anonymous id (absent when the
//                            host does not answer)}
//   setSampleRate(rate)      the device's decision for `rate` percent: the record {"rate",
//                            "collecting"} of "CurrentSampleRate.json" (documents) when its rate
//                            is `rate`; otherwise (no file, not JSON, another rate) a new draw u
//                            in [0, 1), collecting = u <= rate / 100, written over the whole file
//   setScreenName(name)      while collecting: the package's enterScene(name)
//   sendSocialHit(network, action, target)   while collecting: social(network, target, action)
//   sendTimingHit(category, value, name, label)  while collecting: time(value, category, name, label)
//   sendEventHit(category, action, label, value) while collecting: event(category, action, label, value)
//   sendErrorHit(description)  the package's error(description, true), collecting or not
//   the others               nothing (isDryRunEnabled answers nothing)
// Collecting starts true for the run; only setSampleRate reads the file.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLGAWrapper : public ModuleObject, public AnalyticsTracker {
public:
    static constexpr const char* kPackage = "GoogleAnalyticsClient";
    static constexpr const char* kSampleFileName = "CurrentSampleRate.json";

    explicit VLGAWrapper(engine::App& app) : ModuleObject(app), package_(app, kPackage, Native::Missing::Quiet) {}
    VL_BOUND(VLGAWrapper);

    void newTracker(const std::string& propertyId) override;
    void setScreenName(const std::string& name) override;
    void setSampleRate(double rate) override;
    void sendSocialHit(const std::string& network, const std::string& action,
                       const std::optional<std::string>& target) override;
    void sendTimingHit(const std::string& category, double value, const std::string& name,
                       const std::string& label) override;
    void sendEventHit(const std::string& category, const std::string& action, const std::optional<std::string>& label,
                      std::optional<double> value) override;
    void sendErrorHit(const std::string& description) override;
    bool isDryRunEnabled() override { return false; }

    bool collecting() const { return collecting_; }

private:
    Native package_;
    bool collecting_ = true;
};

}  // namespace vl
