/*
 * Translates the plug-in's phase events into the adapter frame's prepare and display cycle. setUp
 * starts the session and installs the listener; from then on report answers a pending prepare,
 * locks or releases the back key, or runs the stored close callback. displaying_ links the two
 * sides: willShowFullScreen sets it, and report reads it to tell a failed display from a failed
 * load.
 */
#include "vllibrary/VLPluginWrappers/VLLeadbolt.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
struct LeadboltParams {
    std::optional<std::string> apiKey{};
    static void networkParams(NetworkParamsSchema<LeadboltParams>& s) { s.field("apiKey", &LeadboltParams::apiKey); }
};
}  // namespace

void VLLeadbolt::registerCallbacks(const NetworkCallbacks& callbacks) {
    // Callbacks without an interstitial part leave an earlier close in place; kfEmpty fills in
    // only when the member is still unset.
    if (callbacks.interstitial) interstitialClose_ = callbacks.interstitial->close;
    if (!interstitialClose_) interstitialClose_ = kfEmpty;
}

bool VLLeadbolt::setUp(const Value& params) {
    const auto p = readParams<LeadboltParams>(params);
    if (!native_.present()) return false;
    native_.call("startSession", p.apiKey);
    const std::weak_ptr<Object> weak = weak_from_this();
    // The weak pointer is checked before `this` is used, so an event that arrives after the
    // adapter is gone is dropped.
    native_.call("init", Value::record({{"listener", Value(Function([this, weak](const Args& args) {
                                             if (weak.lock() && !args.empty()) report(args[0]);
                                             return Value();
                                         }))}}));
    return true;
}

void VLLeadbolt::report(const Value& event) {
    const std::string phase = event.get("phase").toString();
    auto& stack = *app().get<BackKeyListeners>().getSharedInstance();
    if (phase == "onModuleCached") {
        interstitialLoaded(true);
    } else if (phase == "onModuleLoaded") {
        displaying_ = false;
        // A repeated onModuleLoaded must not lock a second time with the same token.
        if (!stack.isLockedBy(token_)) stack.lock(token_);
    } else if (phase == "onModuleClosed") {
        later(kUnlockMs, [this] {
            auto& s = *app().get<BackKeyListeners>().getSharedInstance();
            // The lock may have gone during the delay, so ownership is checked again before the
            // release.
            if (s.isLockedBy(token_)) s.unlock(token_);
        });
        close();
    } else if (phase == "onModuleFailed") {
        // With no display pending the failure belongs to a prepare. onModuleLoaded has already
        // cleared the flag, so a failure after it takes this branch too.
        if (!displaying_) return interstitialLoaded(false);
        displaying_ = false;
        close();
    }
}

void VLLeadbolt::close() { safeCall(app(), interstitialClose_, moduleName()); }

void VLLeadbolt::nativeCacheInterstitial(const std::string&) { native_.call("loadModuleToCache", "inapp"); }
void VLLeadbolt::nativeShowInterstitial(const std::string&) { native_.call("loadModule", "inapp"); }

bool VLLeadbolt::validateCache(const AdObjectPtr& adObject) {
    // A null object passes as well; any other must be the very object now cached, compared by
    // pointer.
    return !adObject || adObject == cachedInterstitial({});
}

void VLLeadbolt::bind(Binder<VLLeadbolt>& b) { b.name("VLLeadbolt").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLPluginWrappers::VLLeadbolt, moduleValue<VLLeadbolt>);

}  // namespace vl
