#pragma once
// VLMobileCore (registry name "mobilecore"): interstitials over VLNMobileCore, with a back-key
// guard; no parameters, no Windows Phone path. Every `init` that carries the interstitial
// callbacks hands their `close` (kfEmpty when none) to the native's
// registerInterstitialClosedCallback; the first one with the native calls its init(), its
// interstitial loaded registration and, when it offers it, registerRemoveBackKeyListener with
// the removal of the adapter's back-key listener.
//
// On Android, when the native offers that registration, showing an interstitial puts the
// listener on top of the back-key stack: the first press there only removes it (so that press
// never reaches the screen underneath), as the native's removal does when its ad has gone.
// The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLMobileCore : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNMobileCore";
    explicit VLMobileCore(engine::App& app);
    VL_BOUND(VLMobileCore);

    const BackKeyGuard& backKey() const { return backKey_; }

protected:
    bool setUp(const Value& params) override;
    void registerCallbacks(const NetworkCallbacks& callbacks) override;
    void willShowFullScreen() override;

private:
    BackKeyGuard backKey_;
};

}  // namespace vl
