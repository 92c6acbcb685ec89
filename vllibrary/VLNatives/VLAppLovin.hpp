#pragma once
// VLAppLovin (registry name "applovin"): interstitial and rewarded videos over VLNAppLovin,
// exactly the adapter frame: no parameters; the first `init` with the native calls its init(),
// the video notifications, the interstitial and rewarded loaded registrations and the rewarded
// closed one. It offers simulateAutoCache.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLAppLovin : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNAppLovin";
    explicit VLAppLovin(engine::App& app) : AdapterFrame(app, "VLAppLovin", bindNative(app, kNative)) {}
    VL_BOUND(VLAppLovin);
    bool offersSimulateAutoCache() const override { return true; }

protected:
    bool setUp(const Value& params) override;
};

}  // namespace vl
