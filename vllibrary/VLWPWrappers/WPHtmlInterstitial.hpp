#pragma once
// WPHtmlInterstitial: an interstitial ad source for Windows Phone on the host's web view. An
// instance per id (`getInstance(id)`, made on first use and kept): `init({url}, callbacks)`
// takes the page's address; `prepareInterstitial` downloads it over HTTP into "<id>.html" of the
// temporary directory; `displayInterstitial` asks the host to show the saved page ("WPShowWebView"
// {file = its full path, moduleId = the id, targetUrl = the address}); the host's news
// "WP8-ClosedWebView-<id>" reports the page closed (WPHost.hpp).
//
// - init: each init whose callbacks include the interstitial type's attaches one listener to
//   the close news; it detaches itself when the news comes, then calls the type's `close` under
//   safeCall. Answers true.
// - prepareInterstitial(screen, prepared): with a prepared object, prepared(true, it) at once.
//   Otherwise the callback becomes the pending one and the page is downloaded; it is loaded when
//   the download succeeded with more than 0 bytes, and then a new object is the prepared one;
//   the pending callback gets (loaded, the object or nothing) under safeCall. A call while the
//   download is out only replaces the pending callback (the replaced one is never called): the
//   page is not downloaded twice and no callback is answered twice.
// - displayInterstitial only asks the host; the prepared object stays prepared, so later
//   prepareInterstitial calls answer at once with it (nothing ever clears it).
// - getPreparedInterstitial: the prepared object or nothing; validateCache: always true.
// Banners and rewarded ads: the absent network's answers (AdNetwork).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace vl {

class WPHtmlInterstitialInstance : public AdNetwork {
public:
    static constexpr const char* kShowWebView = "WPShowWebView";
    static constexpr const char* kClosedNewsPrefix = "WP8-ClosedWebView-";

    WPHtmlInterstitialInstance(engine::App& app, std::string id);
    VL_BOUND(WPHtmlInterstitialInstance);

    bool init(const Value& params, const NetworkCallbacks& callbacks) override;
    void prepareInterstitial(const std::string& screen, const AdPrepared& prepared) override;
    void displayInterstitial(const AdObjectPtr& adObject, const std::string& screen) override;
    bool offersPreparedInterstitial() const override { return true; }
    AdObjectPtr getPreparedInterstitial(const std::string& screen) override { return prepared_; }
    bool validateCache(const AdObjectPtr&) override { return true; }

    const std::string& id() const { return id_; }
    const std::optional<std::string>& targetUrl() const { return targetUrl_; }
    // The saved page's file name: "<id>.html".
    std::string pageFile() const { return id_ + ".html"; }
    std::size_t closeListeners() const { return closeListeners_.size(); }
    bool downloading() const { return downloading_; }

private:
    void downloaded(bool loaded);

    std::string id_;
    std::optional<std::string> targetUrl_;
    AdObjectPtr prepared_;
    AdPrepared pending_;
    engine::ScopedConnection download_;  // the page's download (it ends with the instance)
    bool downloading_ = false;
    std::map<int, engine::ScopedConnection> closeListeners_;
    int nextListener_ = 0;
};

class WPHtmlInterstitial : public ModuleObject, public AdNetworkFactory {
public:
    explicit WPHtmlInterstitial(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(WPHtmlInterstitial);

    AdNetworkPtr getInstance(const std::string& id) override;

private:
    std::map<std::string, std::shared_ptr<WPHtmlInterstitialInstance>> instances_;
};

}  // namespace vl
