#pragma once
// The operation set that the Windows Phone ad bridges share: an AdX instance
// (AdxFactoryWrapper.hpp), InMobiWrapper and VmaxWrapper, the stand-ins for the native ad
// modules VLNAdXFactory, VLNInMobi and VLNVmax. The ad adapters take them when the native module
// is absent and the platform is Windows Phone. Each operation is one host call, or attaches one
// news listener, under the bridge's message names; the bridges keep no ad state. An ad adapter calls a bridge exactly as
// it would call the network's native module (through vl::Native), so every operation takes its
// arguments as they come: the bridges check nothing, and an absent argument leaves its field out.
//
//   operation                              message (suffix after the bridge's prefix)  answer
//   init(...)                              call "callInit" with the init fields        none
//   setAutorefresh(enabled)                call "callSetAutorefresh" {enabled}         none
//   interstitialEnabled(enabled)           call "callSetInterstitialEnabled" {enabled} none
//   cacheInterstitial()                    call "callCacheInterstitial"                none
//   showInterstitial()                     call "callShowInterstitial"                 none
//   hasInterstitialReady()                 call "callHasInterstitialReady"             the host's, unchanged
//   showBanner(x, y, size)                 call "callShowBanner" {x, y, onPhone}       none
//   hideBanner()                           call "callHideBanner"                       none
//   registerBannerLoadedCallback(cb)       news "bannerLoadedEvent": cb(the loaded field)
//   registerInterstitialLoadedCallback(cb) news "interstitialLoadedEvent": cb(success)
//   registerInterstitialClosedCallback(f)  news of the closed suffix: f(news), its answer the host's
//   registerBlockInterface(f)              news "willBlockUiEvent": f(news)
//   registerDidClickCallback(f)            news "didClickEvent": f(news)
//
//                       AdX instance                  InMobiWrapper        VmaxWrapper
//   message prefix      "WPAdx-<n>-"                  "WP8InMobi-"         "WP8Vmax-"
//   init arguments      bannerId, interstitialId      appId                bannerId, interstitialId
//   closed news         "interstitialClosed"          "didCloseEvent"      "didCloseEvent"
//   banner loaded from  `success`                     `type`               `success`
//   onPhone sent        yes                           yes                  never
//
// The loaded callbacks get one value (nil when the news lacks the field: not loaded) and their
// result is not passed back; callbacks run under safeCall.
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

struct WPAdNames {
    std::string prefix;                   // "WPAdx-1-", "WP8InMobi-", "WP8Vmax-"
    std::vector<std::string> initFields;  // the fields of callInit, in argument order
    std::string closedSuffix;             // "interstitialClosed" or "didCloseEvent"
    std::string bannerLoadedField;        // "success", or "type" (InMobi)
    bool sendsBannerSize = true;          // Vmax sends no onPhone
};

class WPAdBridge {
public:
    WPAdBridge(engine::App& app, WPAdNames names) : app_(&app), names_(std::move(names)) {}

    void init(const Args& args);
    void setAutorefresh(const Value& enabled);
    void interstitialEnabled(const Value& enabled);
    void cacheInterstitial();
    void showInterstitial();
    Value hasInterstitialReady();
    void showBanner(const Value& x, const Value& y, const Value& size);
    void hideBanner();
    void registerBannerLoadedCallback(const Value& callback);
    void registerInterstitialLoadedCallback(const Value& callback);
    void registerInterstitialClosedCallback(const Value& listener);
    void registerBlockInterface(const Value& listener);
    void registerDidClickCallback(const Value& listener);

    // The full message name of a suffix.
    std::string nameOf(const std::string& suffix) const { return names_.prefix + suffix; }
    const WPAdNames& names() const { return names_; }

    // Declares the operation set as functions of T, whose bridge() is this bridge.
    template <class T>
    static void bindOperations(Binder<T>& b);

private:
    Value call(const std::string& suffix, std::initializer_list<std::pair<std::string_view, Value>> fields = {});
    // A listener that calls `callback` with the news' `field`.
    void listenForValue(const std::string& suffix, const Value& callback, const std::string& field);
    // The listener itself, given the news; its answer goes to the host.
    void listenWith(const std::string& suffix, const Value& listener);

    engine::App* app_;
    WPAdNames names_;
};

template <class T>
void WPAdBridge::bindOperations(Binder<T>& b) {
    b.function("init", [](T& t, const Args& args) { t.bridge().init(args); })
        .function("setAutorefresh", [](T& t, const Value& v) { t.bridge().setAutorefresh(v); })
        .function("interstitialEnabled", [](T& t, const Value& v) { t.bridge().interstitialEnabled(v); })
        .function("cacheInterstitial", [](T& t) { t.bridge().cacheInterstitial(); })
        .function("showInterstitial", [](T& t) { t.bridge().showInterstitial(); })
        .function("hasInterstitialReady", [](T& t) { return t.bridge().hasInterstitialReady(); })
        .function("showBanner",
                  [](T& t, const Value& x, const Value& y, const Value& size) { t.bridge().showBanner(x, y, size); })
        .function("hideBanner", [](T& t) { t.bridge().hideBanner(); })
        .function("registerBannerLoadedCallback",
                  [](T& t, const Value& f) { t.bridge().registerBannerLoadedCallback(f); })
        .function("registerInterstitialLoadedCallback",
                  [](T& t, const Value& f) { t.bridge().registerInterstitialLoadedCallback(f); })
        .function("registerInterstitialClosedCallback",
                  [](T& t, const Value& f) { t.bridge().registerInterstitialClosedCallback(f); })
        .function("registerBlockInterface", [](T& t, const Value& f) { t.bridge().registerBlockInterface(f); })
        .function("registerDidClickCallback", [](T& t, const Value& f) { t.bridge().registerDidClickCallback(f); });
}

}  // namespace vl
