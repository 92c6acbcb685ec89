#pragma once
// VLLeadbolt (registry name "leadbolt"): interstitials over the engine plug-in "plugin.leadbolt",
// loaded by name through the library's loader; missing, it prints "Sollex Enterprise:
// plugin.leadbolt missing." and `init` answers false. Parameter "apiKey". Every `init` keeps the
// interstitial `close` (kfEmpty when none came); the first with the plug-in calls its
// startSession(apiKey) and then init({listener}), whose events name their report by `phase`:
//   "onModuleCached"  a fresh object is cached and the pending prepare answered (true, it)
//   "onModuleLoaded"  the ad is on screen: the back key is locked with the adapter's token
//   "onModuleClosed"  `close` runs at once; 5 ms later the token's lock is released
//   "onModuleFailed"  after a display request: `close` (the ad type stops waiting); else the
//                     pending prepare answers (false)
// and any other phase changes nothing. A prepare asks loadModuleToCache("inapp"), a display of
// the cached object loadModule("inapp"). validateCache answers true for the cached object (the
// plug-in has no readiness check) and false for any other. The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLLeadbolt : public AdapterFrame {
public:
    static constexpr const char* kPlugin = "plugin.leadbolt";
    static constexpr double kUnlockMs = 5;
    explicit VLLeadbolt(engine::App& app)
        : AdapterFrame(app, "VLLeadbolt", Native::plugin(app, kPlugin)), token_(Value::table()) {}
    VL_BOUND(VLLeadbolt);

    bool validateCache(const AdObjectPtr& adObject) override;
    const Value& lockToken() const { return token_; }
    bool displayPending() const { return displaying_; }

protected:
    bool setUp(const Value& params) override;
    void registerCallbacks(const NetworkCallbacks& callbacks) override;
    void nativeCacheInterstitial(const std::string& screen) override;
    void nativeShowInterstitial(const std::string& screen) override;
    void willShowFullScreen() override { displaying_ = true; }

private:
    void report(const Value& event);
    void close();

    Value token_;
    bool displaying_ = false;
};

}  // namespace vl
