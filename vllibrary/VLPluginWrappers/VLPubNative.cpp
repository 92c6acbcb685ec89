/*
 * Fetches native ads over HTTP and turns them into display groups. prepareNative has requestFor
 * build a client from the stored config, and the client chains two requests, the ad list and then
 * the first ad's icon, before it answers. Success files the ad in ads_ under a fresh AdObject, by
 * which createNative later finds the icon file and links again. init must come first, because the
 * token, the screens and the icon sizes are read from config_.
 */
#include "vllibrary/VLPluginWrappers/VLPubNative.hpp"

#include <cmath>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Image.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLAds/Modules/VLInterstitialHTML.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

// ---- the client ----

void PubNativeClient::addParameter(const std::string& name, const std::string& value) {
    // A replaced parameter keeps its first position: setting a, b and then a again yields a, b
    // with the new value of a. The search is linear, which suits the short list.
    for (auto& [key, old] : parameters_)
        if (key == name) {
            old = value;
            return;
        }
    parameters_.emplace_back(name, value);
}

std::string PubNativeClient::url() const {
    std::string url = app_.get<ServiceAddresses>().pubNativeAds;
    // The first pair is joined with '?' and the rest with '&', so a=1 and b=2 give "?a=1&b=2". The
    // configured address must therefore carry no query of its own.
    char separator = '?';
    for (const auto& [key, value] : parameters_) {
        url += separator + formEncode(key) + "=" + formEncode(value);
        separator = '&';
    }
    return url;
}

namespace {
// Keeps the answer's order and skips entries that are not tables. A missing or non-text link
// becomes an empty string, which start tests for the icon and open passes over for the click.
std::vector<PubNativeAdPtr> adsOf(const Value& answer) {
    std::vector<PubNativeAdPtr> ads;
    const Value list = answer.get("ads");
    if (!list.isTable()) return ads;
    for (const auto& [index, record] : list.asTable()->entries()) {
        if (!record.isTable()) continue;
        auto ad = std::make_shared<PubNativeAd>();
        ad->record = record;
        ad->iconUrl = record.get("icon_url").isString() ? record.get("icon_url").asString() : "";
        ad->clickUrl = record.get("click_url").isString() ? record.get("click_url").asString() : "";
        const Value beacons = record.get("beacons");
        if (beacons.isTable())
            for (const auto& [i, beacon] : beacons.asTable()->entries())
                if (beacon.get("type").toString() == "impression" && beacon.get("url").isString())
                    ad->impressionBeacons.push_back(beacon.get("url").asString());
        ads.push_back(std::move(ad));
    }
    return ads;
}
}  // namespace

void PubNativeClient::start(std::function<void(const std::string&, const std::vector<PubNativeAdPtr>&)> done,
                            std::weak_ptr<const void> owner) {
    // The handlers capture the app pointer and not `this`: the client is a local in prepareNative
    // and is gone before the answer arrives.
    engine::App* app = &app_;
    engine::HttpRequest request;
    request.url = url();
    request.headers = {{"Accept", "application/json"}};
    (void)app_.get<engine::Http>().request(
        std::move(request), {owner, [app, owner, done = std::move(done)](const engine::HttpResponse& r) {
            // Integer division accepts the whole 2xx range: 204 / 100 is 2, while 304 / 100 is 3
            // and fails.
            if (r.isError || r.status / 100 != 2) return done("request failed: " + r.response, {});
            auto ads = adsOf(decodeJson(r.response));
            // Only the first ad counts: if it has no icon the request fails, even when a second ad
            // has one.
            if (ads.empty() || ads.front()->iconUrl.empty()) return done("no ad", {});
            // The first ad's icon goes to the caches directory before the answer.
            static int icons = 0;
            const PubNativeAdPtr first = ads.front();
            engine::HttpRequest icon;
            icon.url = first->iconUrl;
            // The counter is static, so all clients share it and successive downloads in one run
            // get different names: pubnative-icon-1, then pubnative-icon-2.
            icon.downloadName = "pubnative-icon-" + std::to_string(++icons);
            icon.downloadDirectory = engine::Directory::Caches;
            (void)app->get<engine::Http>().request(
                std::move(icon), {owner, [first, ads, done](const engine::HttpResponse& d) {
                    if (!d.downloaded) return done("icon failed", {});
                    // `first` and ads.front() are the same shared object, so the file name set
                    // here is visible in the list given to `done`.
                    first->iconFile = d.filename;
                    done({}, ads);
                }});
        }});
}

void PubNativeClient::open(engine::App& app, const PubNativeAd& ad) {
    if (engine::NativeUi::isWebUrl(ad.clickUrl)) (void)app.get<engine::NativeUi>().openUrl(ad.clickUrl);
}

void PubNativeClient::confirmImpression(engine::App& app, const PubNativeAd& ad) {
    for (const auto& beacon : ad.impressionBeacons) {
        // Each web beacon gets its own request with an empty handler, so a failed one goes
        // unnoticed and does not hold up the others.
        if (!engine::NativeUi::isWebUrl(beacon)) continue;
        engine::HttpRequest request;
        request.url = beacon;
        (void)app.get<engine::Http>().request(std::move(request), {});
    }
}

// ---- the network ----

bool VLPubNative::init(const Value& params, const NetworkCallbacks&) {
    // A repeated init keeps the first configuration and ignores the new params.
    if (inited_) return true;
    config_ = params.isTable() ? params : Value::table();
    // Guarantees a table here, so requestFor can look up a screen even when none was configured.
    if (!config_.get("screens").isTable()) config_.set("screens", Value::table());
    // Throws before inited_ is set, so a later init with a token can still succeed.
    if (!config_.get("app_token").isString()) throw Error("PubNative: app_token missing");
    inited_ = true;
    return true;
}

std::optional<PubNativeClient> VLPubNative::requestFor(const std::string& screen) const {
    const Value settings = config_.get("screens").get(screen);
    const Value icon = settings.get("icon_size");
    if (!icon.get("width").isNumber() || !icon.get("height").isNumber()) return std::nullopt;
    PubNativeClient client(app());
    client.addParameter("app_token", config_.get("app_token").toString());
    client.addParameter("bundle_id", app().get<VLBuildSettingsInfo>().text("bundleId").value_or(""));
    client.addParameter("ad_count", "1");
    if (app().get<Devices>().platform().android)
        if (auto id = app().get<VLNativeInfo>().getAdvertisingId()) client.addParameter("android_advertiser_id", *id);
    const Value parameters = settings.get("parameters");
    bool namedBanner = false;
    // The screen's parameters are added after the fixed ones and can replace them, for example
    // ad_count. icon_size is added last, so the computed size wins over one named here.
    if (parameters.isTable())
        for (const auto& [key, value] : parameters.asTable()->entries()) {
            client.addParameter(key.toString(), value.toString());
            namedBanner = namedBanner || key.toString() == "banner_size";
        }
    if (!namedBanner) client.addParameter("banner_size", "1200x627");
    char size[48];
    // The size is doubled before the cast cuts off the fraction: 37.5 becomes 75 and 50.3 becomes
    // 100. Two ints, the 'x' and the terminator fit easily into 48 bytes.
    std::snprintf(size, sizeof size, "%dx%d", static_cast<int>(icon.get("width").asNumber() * 2),
                  static_cast<int>(icon.get("height").asNumber() * 2));
    client.addParameter("icon_size", size);
    return client;
}

void VLPubNative::prepareNative(const std::string& screen, const AdPrepared& prepared) {
    auto client = requestFor(screen);
    if (!client) {
        // The refusal is delayed so that `prepared` does not run inside the caller's own call,
        // just as with a real request.
        afterDelay(app(), 0, [prepared] {
            if (prepared) prepared(false, nullptr);
        });
        return;
    }
    // A weak pointer keeps a request in flight from extending the module's life; if the module is
    // gone, the answer is dropped without calling `prepared`.
    const std::weak_ptr<VLPubNative> weak = std::static_pointer_cast<VLPubNative>(shared_from_this());
    client->start(
        [weak, screen, prepared](const std::string& error, const std::vector<PubNativeAdPtr>& ads) {
            auto self = weak.lock();
            if (!self || !prepared) return;
            if (!error.empty()) return prepared(false, nullptr);
            auto object = AdObject::create();
            object->screen = screen;
            // ads.front() is valid here because start reports success only with at least one ad.
            self->ads_[object.get()] = {object, ads.front()};
            prepared(true, object);
        },
        weak);
}

PubNativeAdPtr VLPubNative::adOf(const AdObjectPtr& adObject) const {
    auto it = adObject ? ads_.find(adObject.get()) : ads_.end();
    // The raw pointer is only a key. An expired weak pointer means the prepared object has died,
    // and its ad is then no longer given out.
    return it == ads_.end() || it->second.first.expired() ? nullptr : it->second.second;
}

engine::DisplayObjectPtr VLPubNative::createNative(const AdObjectPtr& adObject, const std::string& screen, const Value&) {
    const PubNativeAdPtr ad = adOf(adObject);
    // An object that was not prepared here, or that is null, yields no display object and no
    // impression.
    if (!ad) return nullptr;
    auto group = engine::Group::create();
    const Value icon = config_.get("screens").get(screen).get("icon_size");
    auto image = engine::Image::create(app(), ad->iconFile, icon.get("width").asNumber(), icon.get("height").asNumber(),
                                       engine::Directory::Caches);
    if (image) {
        image->setPosition(0, 0);
        group->insert(image);
    }
    engine::App* app = &this->app();
    group->setField("image", image ? Value(image) : Value());
    // The function shares ownership of the ad, so the link still opens after the AdObject has
    // expired.
    group->setField("open", Value(Function([app, ad](const Args&) {
        PubNativeClient::open(*app, *ad);
        return Value();
    })));
    PubNativeClient::confirmImpression(this->app(), *ad);
    return group;
}

void VLPubNative::bind(Binder<VLPubNative>& b) { b.name("VLPubNative").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLPluginWrappers::VLPubNative, moduleValue<VLPubNative>);

}  // namespace vl
