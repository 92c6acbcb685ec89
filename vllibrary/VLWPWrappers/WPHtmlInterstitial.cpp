/*
 * Downloads an ad page to a temporary file, has the host show it, and reports when the host says
 * it was closed. init stores the address and attaches the close listener, prepareInterstitial
 * fetches the page, and displayInterstitial sends the saved file's path, so the three are meant to
 * run in that order. prepared_, pending_ and downloading_ together hold the state of the single
 * download an instance makes at a time.
 */
#include "vllibrary/VLWPWrappers/WPHtmlInterstitial.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

namespace {
struct HtmlParams {
    std::optional<std::string> url;
    static void networkParams(NetworkParamsSchema<HtmlParams>& s) { s.field("url", &HtmlParams::url); }
};
}  // namespace

WPHtmlInterstitialInstance::WPHtmlInterstitialInstance(engine::App& app, std::string id)
    : AdNetwork(app, "WPHtmlInterstitial"), id_(std::move(id)) {
    // Reads the member, because the id parameter has already been moved from.
    setName(id_);
}

bool WPHtmlInterstitialInstance::init(const Value& params, const NetworkCallbacks& callbacks) {
    if (callbacks.interstitial && callbacks.interstitial->close) {
        const int key = nextListener_++;
        // Held weakly: the instance owns the connection, so a strong pointer in its listener could
        // keep the instance alive through itself.
        std::weak_ptr<Object> self = weak_from_this();
        engine::App* app = &this->app();
        auto close = callbacks.interstitial->close;
        closeListeners_[key] = wp::listen(this->app(), kClosedNewsPrefix + id_, [this, self, app, key, close](const Value&) {
            if (!self.lock()) return Value();
            // Once: the listener ends itself before it calls (what it needs copied out first).
            auto* instance = this;
            engine::App* at = app;
            const auto closing = close;
            // Ending the connection can destroy this closure with its captures, so only the locals
            // are used from here on.
            instance->closeListeners_.erase(key);
            (void)safeCall(*at, [&] { closing(); }, "WPHtmlInterstitial close");
            return Value();
        });
    }
    targetUrl_ = readParams<HtmlParams>(params).url;
    return true;
}

void WPHtmlInterstitialInstance::prepareInterstitial(const std::string&, const AdPrepared& prepared) {
    if (prepared_) {
        if (prepared) prepared(true, prepared_);
        return;
    }
    pending_ = prepared;
    if (downloading_) return;  // the page is on its way: the new callback waits for it
    downloading_ = true;
    engine::HttpRequest request;
    request.url = targetUrl_.value_or("");
    // displayInterstitial builds its path from the same name and directory; change them together.
    request.downloadName = pageFile();
    request.downloadDirectory = engine::Directory::Temporary;
    download_ = app().get<engine::Http>().request(std::move(request), [this](const engine::HttpResponse& r) {
        // Cleared before the callback runs, so a callback that prepares again after a failure
        // starts a new download instead of waiting for a finished one.
        downloading_ = false;
        // An answer without error but with 0 bytes counts as failed, so an empty page never
        // becomes the prepared one.
        downloaded(!r.isError && r.downloaded && r.bytesTransferred > 0);
    });
}

void WPHtmlInterstitialInstance::downloaded(bool loaded) {
    if (loaded) prepared_ = AdObject::create();
    // Taken out of pending_ before it is called, so a callback that prepares again can store its
    // successor without it being wiped afterwards.
    AdPrepared callback = std::move(pending_);
    pending_ = nullptr;
    if (!callback) return;
    const AdObjectPtr object = loaded ? prepared_ : nullptr;
    (void)safeCall(app(), [&] { callback(loaded, object); }, "WPHtmlInterstitial prepareInterstitial");
}

void WPHtmlInterstitialInstance::displayInterstitial(const AdObjectPtr&, const std::string&) {
    (void)wp::call(app(), kShowWebView,
                   {{"file", app().files().pathFor(pageFile(), engine::Directory::Temporary)},
                    {"moduleId", id_},
                    {"targetUrl", targetUrl_ ? Value(*targetUrl_) : Value()}});
}

void WPHtmlInterstitialInstance::bind(Binder<WPHtmlInterstitialInstance>& b) {
    b.name("WPHtmlInterstitial").include<AdNetwork>();
}

AdNetworkPtr WPHtmlInterstitial::getInstance(const std::string& id) {
    // The first use of an id inserts an empty entry that is filled here; later calls share that
    // instance and its prepared page.
    auto& instance = instances_[id];
    if (!instance) instance = std::make_shared<WPHtmlInterstitialInstance>(app(), id);
    return instance;
}

void WPHtmlInterstitial::bind(Binder<WPHtmlInterstitial>& b) {
    b.name("WPHtmlInterstitial").function("getInstance", [](WPHtmlInterstitial& m, const std::string& id) {
        return m.getInstance(id);
    });
}

VL_REGISTER_MODULE(modules::VLWPWrappers::WPHtmlInterstitial, moduleValue<WPHtmlInterstitial>);

}  // namespace vl
