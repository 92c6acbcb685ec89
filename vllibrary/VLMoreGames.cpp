/*
 * Opens the more-games display and decides what its web view may load. open() reports to
 * analytics, then takes one of three ways: the host on Windows Phone, the ads network's page, or a
 * web view on the configured address. The view's requests come back through answerRequest(), which
 * hands store links to the system, and its closing comes back through closed(), which drops the
 * view and posts the closed notification. The member view_ links these steps: it holds the view
 * last opened, and closeSoon() finishes that one.
 */
#include "vllibrary/VLMoreGames.hpp"

#include "engine/App.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/platform/HostChannel.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

namespace {
// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The host of an "https://host/..." address ("" for any other scheme); the port stays part of it.
std::string httpsHost(const std::string& url) {
    static const std::string scheme = "https://";
    if (!startsWith(url, scheme)) return {};
    const auto end = url.find_first_of("/?#", scheme.size());
    return url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
}
}  // namespace

VLMoreGames::VLMoreGames(engine::App& app) : ModuleObject(app) {
    (void)require(app, libModule(app, modules::VLAds));
    setGlobal(app, kMoreGamesOpened, std::string(kMoreGamesOpened));
    setGlobal(app, kMoreGamesClosed, std::string(kMoreGamesClosed));
    config_ = require(app, configModule(app, modules::VLConfig::VLMoreGamesConfig));
    // A config that is not a table becomes nil, so pageAddress() finds no "url" in it and falls
    // back to an empty address.
    if (!config_.isTable()) {
        config_ = Value();
        app.console().print("WARNING : VLMoreGamesConfig not found");
    }
}

// A given address wins over the configured one, even when it is empty. With neither, Amazon still
// yields "&store=amz", which isGamesPage() then refuses because it has no https scheme.
std::string VLMoreGames::pageAddress(const std::optional<std::string>& address) const {
    std::string url = address ? *address : config_.get("url").isString() ? config_.get("url").asString() : "";
    if (VLStore(app()).amazon) url += "&store=amz";
    return url;
}

bool VLMoreGames::isGamesPage(const std::string& url) const {
    const std::string host = httpsHost(url);
    // The empty check matters: httpsHost() answers "" for every non-https address, so two such
    // addresses would otherwise compare as the same host.
    return !host.empty() && host == httpsHost(app().get<ServiceAddresses>().makerGamesPage + "/") &&
           engine::NativeUi::isWebUrl(url);
}

Value VLMoreGames::open(const std::optional<std::string>& address) {
    auto& analytics = app().get<VLAnalytics>();
    analytics.sendEventHit("VL-General", "Opened More Games");
    analytics.logEvent("vl_opened_more_games");
    // The analytics calls come before this branch, so an opening on Windows Phone is counted too.
    if (app().get<Devices>().platform().winphone)
        return app().get<engine::HostChannel>().call(Value::record({{"name", "WP8-WPMoreGames"}})).value_or(Value());

    defaultNotificationCentre(app())->notify(Signal(kMoreGamesOpened));
    auto& ads = app().get<VLAds>();
    if (ads.hasMoreGamesNetwork()) {
        ads.showMoreGames();
        return {};
    }
    // An earlier view is finished before the new address is checked, so a refused address ends it
    // as well.
    if (!view_.isNil()) (void)view_.get("finish")(view_);

    const std::string url = pageAddress(address);
    if (!isGamesPage(url)) {
        app().console().print("WARNING : VLMoreGames : open - only https pages of the games host are shown, not '" +
                              url + "'");
        // The opened notification has already gone out, so a refusal posts the closed one to keep
        // the pair complete for observers.
        defaultNotificationCentre(app())->notify(Signal(kMoreGamesClosed));
        return {};
    }
    const Value stylesheet = Value::record(
        {{"text", Value::record({{"Title", Value::record({{"size", 20.0},
                                                           {"color", Value::array({1.0, 1.0, 1.0, 1.0})}})}})}});
    // Both listeners hold the module weakly. view_ owns a reference to the view, so a strong
    // pointer kept by the view's listeners would form a cycle.
    const std::weak_ptr<VLMoreGames> weak = std::static_pointer_cast<VLMoreGames>(shared_from_this());
    const Value listener = Value(Function([weak](const Args& args) {
        auto self = weak.lock();
        // The event is the second argument; a missing one counts as nil. Once the module is gone
        // the answer is false, so nothing more loads.
        const Value event = args.size() > 1 ? args[1] : Value();
        return Value(self && self->answerRequest(event.get("url").toString(), !event.get("errorCode").isNil()));
    }));
    const Value onClose = Value(Function([weak](const Args& args) {
        if (auto self = weak.lock()) self->closed(args.empty() ? Value() : args[0]);
        return Value();
    }));
    const Value webview = require(app(), libModule(app(), modules::VLContents::VLContentWebview));
    view_ = webview.get("new")(Value(), Value::record({{"title", "More Games"},
                                                        {"link", url},
                                                        {"stylesheet", stylesheet},
                                                        {"urlRequestListener", listener},
                                                        {"onClose", onClose}}));
    if (!view_.isNil()) (void)view_.get("gameObject_start")(view_);
    return {};
}

void VLMoreGames::closed(const Value& view) {
    if (auto shown = objectOf<engine::DisplayObject>(view)) shown->removeSelf();
    // Only the current view clears view_, so a late close of an earlier view does not forget its
    // successor.
    if (view == view_) view_ = Value();
    defaultNotificationCentre(app())->notify(Signal(kMoreGamesClosed));
}

void VLMoreGames::closeSoon() {
    // The view is captured now, so the timer finishes the one that asked to close, even if open()
    // has replaced view_ meanwhile. The delay also lets the request listener answer first.
    const Value view = view_;
    (void)timer::performWithDelay(
        app(), kCloseDelayMs,
        [view](const TimerEvent&) {
            if (!view.isNil()) (void)view.get("finish")(view);
        },
        1, false);
}

bool VLMoreGames::answerRequest(const std::string& url, bool failed) {
    if (failed) return false;
    if (startsWith(url, "sollex:close")) {
        closeSoon();
        return false;
    }
    auto& ui = app().get<engine::NativeUi>();
    const auto& addresses = app().get<ServiceAddresses>();
    for (const std::string scheme : {"http://", "https://", "itms-apps://"}) {
        // The "/" after the host keeps a longer host name that merely begins with the store's from
        // matching.
        if (!startsWith(url, scheme + addresses.appStoreWebHost + "/")) continue;
        // Only the scheme changes: the path and the query of the store link stay as they are.
        (void)ui.openUrl("itms-apps://" + url.substr(scheme.size()));
        closeSoon();
        return false;
    }
    const bool playLink = startsWith(url, "http://" + addresses.googlePlayWebHost) ||
                          startsWith(url, "https://" + addresses.googlePlayWebHost) || startsWith(url, "market://");
    if (const auto at = url.find("?id="); playLink && at != std::string::npos) {
        const auto from = at + 4, to = url.find('?', from);
        (void)ui.openUrl("market://details?id=" + url.substr(from, to == std::string::npos ? std::string::npos : to - from));
        closeSoon();
        return false;
    }
    return isGamesPage(url);
}

void VLMoreGames::bind(Binder<VLMoreGames>& b) {
    b.name("VLMoreGames").function("open", [](VLMoreGames& m, const std::optional<std::string>& address) {
        return m.open(address);
    });
}

VL_REGISTER_MODULE(modules::VLMoreGames, moduleValue<VLMoreGames>);

}  // namespace vl
