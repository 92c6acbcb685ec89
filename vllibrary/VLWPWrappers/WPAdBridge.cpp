/*
 * Translates the shared ad operations into host messages, each named by the owner's prefix plus a
 * suffix. Commands other than init go out through call, whose answer only hasInterstitialReady
 * passes on. The register methods attach their callback through listenForValue, which hands over
 * one field and returns nil, or through listenWith, which hands over the whole news and returns
 * the callback's answer.
 */
#include "vllibrary/VLWPWrappers/WPAdBridge.hpp"

#include "engine/App.hpp"
#include "engine/platform/HostChannel.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

Value WPAdBridge::call(const std::string& suffix, std::initializer_list<std::pair<std::string_view, Value>> fields) {
    return wp::callValue(*app_, nameOf(suffix), fields);
}

// Pairs arguments with field names by position and stops at the shorter list. With the fields
// bannerId and interstitialId, the arguments (nil, "b") give a message with interstitialId = "b"
// alone: a nil is skipped but does not shift the later ones.
void WPAdBridge::init(const Args& args) {
    Value message = wp::message(nameOf("callInit"));
    for (std::size_t i = 0; i < names_.initFields.size() && i < args.size(); ++i)
        if (!args[i].isNil()) message.set(names_.initFields[i], args[i]);
    (void)app_->get<engine::HostChannel>().call(message);
}

void WPAdBridge::setAutorefresh(const Value& enabled) { call("callSetAutorefresh", {{"enabled", enabled}}); }
void WPAdBridge::interstitialEnabled(const Value& enabled) {
    call("callSetInterstitialEnabled", {{"enabled", enabled}});
}
void WPAdBridge::cacheInterstitial() { call("callCacheInterstitial"); }
void WPAdBridge::showInterstitial() { call("callShowInterstitial"); }
Value WPAdBridge::hasInterstitialReady() { return call("callHasInterstitialReady"); }

void WPAdBridge::showBanner(const Value& x, const Value& y, const Value& size) {
    call("callShowBanner", {{"x", x}, {"y", y}, {"onPhone", names_.sendsBannerSize ? size : Value()}});
}

void WPAdBridge::hideBanner() { call("callHideBanner"); }

void WPAdBridge::listenForValue(const std::string& suffix, const Value& callback, const std::string& field) {
    if (!callback.isFunction()) return;
    // Copied to a local so that the lambda captures the app and not the bridge.
    engine::App* app = app_;
    (void)wp::listen(*app, nameOf(suffix), [app, callback, field](const Value& news) {
        (void)safeCall(*app, callback, {news.get(field)}, "WPAdBridge");
        return Value();
    });
}

void WPAdBridge::listenWith(const std::string& suffix, const Value& listener) {
    if (!listener.isFunction()) return;
    engine::App* app = app_;
    (void)wp::listen(*app, nameOf(suffix), [app, listener](const Value& news) {
        // A failed call leaves no value, and value_or turns that into nil as the answer.
        return safeCall(*app, listener, {news}, "WPAdBridge").value_or(Value());
    });
}

void WPAdBridge::registerBannerLoadedCallback(const Value& callback) {
    listenForValue("bannerLoadedEvent", callback, names_.bannerLoadedField);
}
void WPAdBridge::registerInterstitialLoadedCallback(const Value& callback) {
    listenForValue("interstitialLoadedEvent", callback, "success");
}
void WPAdBridge::registerInterstitialClosedCallback(const Value& listener) {
    listenWith(names_.closedSuffix, listener);
}
void WPAdBridge::registerBlockInterface(const Value& listener) { listenWith("willBlockUiEvent", listener); }
void WPAdBridge::registerDidClickCallback(const Value& listener) { listenWith("didClickEvent", listener); }

}  // namespace vl
