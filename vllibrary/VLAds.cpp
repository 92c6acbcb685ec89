/*
 * Downloads one ad configuration document, hands its parts to five ad-type modules and forwards
 * the game's ad calls to them. The constructor loads the configuration and the types and then
 * calls init; the answer runs through initRequestListener, invalidity and process. The types are
 * held weakly, so each use locks one first and does nothing when it is gone. Two members steer the
 * flow: download_ keeps a second request from starting, and showingBanner_ remembers a banner
 * asked for before the document came. The player's no-ads credits decide which network entries are
 * passed on and whether the IfNoCredits calls act.
 */
#include "vllibrary/VLAds.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

// The same text is the name of the global set in the constructor and that global's value, so a
// game may pass either the global or the literal text to showIncentivizedOffer.
constexpr std::string_view kIncentivizedOfferType = "kVLAdsIncentivizedInterstitialType";

// The parts of the document the facade reads itself.
struct DocumentConfigs {
    bool debug = false;
    // The sections stay raw tables because each type reads its own through its own schema. An
    // absent section stays empty, and its type is then not configured.
    std::optional<TablePtr> banner{}, interstitial{}, incentivizedInterstitial{}, moreGames{}, native{};
    static void schema(Schema<DocumentConfigs>& s) {
        using C = DocumentConfigs;
        s.field("debug", &C::debug).field("banner", &C::banner).field("interstitial", &C::interstitial);
        s.field("incentivizedInterstitial", &C::incentivizedInterstitial).field("moreGames", &C::moreGames);
        s.field("native", &C::native);
    }
};
struct DocumentTypes {
    std::optional<TablePtr> interstitials{}, native{};
    static void schema(Schema<DocumentTypes>& s) {
        s.field("interstitials", &DocumentTypes::interstitials).field("native", &DocumentTypes::native);
    }
};
struct EntryTypes {
    std::vector<std::string> type{};
    static void schema(Schema<EntryTypes>& s) { s.field("type", &EntryTypes::type); }
};

// A JSON object decodes to a table without an array part, an array to one with only an array
// part; an empty one is either.
bool isObject(const Value& v) { return v.isTable() && v.asTable()->array().empty(); }
// An empty table passes both tests, so "networks" may be written as {} or [] and means no networks
// either way. A table such as {"a": 1} has a hash part and fails here.
bool isArray(const Value& v) { return v.isTable() && v.asTable()->hashSize() == 0; }

// Why the document is no ad configuration; empty when it is one.
std::string invalidity(const Value& document) {
    // The checks go from the outside in, and process relies on them: it takes "networks" as a
    // table without testing again. "configs" is not checked here because it may be absent, and
    // processConfigs tests its shape itself.
    if (!isObject(document)) return "the document is not an object";
    const Value networks = document.get("networks");
    if (networks.isNil()) return "\"networks\" is missing";
    if (!isArray(networks)) return "\"networks\" is not an array";
    const Value types = document.get("types");
    if (types.isNil()) return "\"types\" is missing";
    if (!isObject(types)) return "\"types\" is not an object";
    return {};
}

template <class T>
std::shared_ptr<T> adType(engine::App& app, engine::ModuleId id) {
    // The callers store the result in weak members, so the facade does not keep a type alive.
    return objectOf<T>(require(app, libModule(app, id)));
}

}  // namespace

void AdsConfig::schema(Schema<AdsConfig>& s) {
    s.field("urliOS", &AdsConfig::urliOS).field("urlAndroid", &AdsConfig::urlAndroid);
    s.field("urlAmazon", &AdsConfig::urlAmazon).field("urlMicrosoft", &AdsConfig::urlMicrosoft);
    s.field("noAdsCredit", &AdsConfig::noAdsCredit).field("removeAdsProductName", &AdsConfig::removeAdsProductName);
    s.field("disableDummyOnSimulator", &AdsConfig::disableDummyOnSimulator);
}

VLAds::VLAds(engine::App& app) : ModuleObject(app) {
    namespace ads = modules::VLAdsFolder;
    // A module that yields no record (nothing, or the loader's marker true) is an absent one.
    configRecord_ = require(app, configModule(app, modules::VLConfig::VLAdsConfig));
    if (!configRecord_.isTable()) configRecord_ = Value();
    // Without a record config_ stays empty, and shouldShowAds then answers false whatever the
    // credits are.
    if (!configRecord_.isNil()) config_ = fromValue<AdsConfig>(configRecord_, Where{&app.console(), "VLAds", "load"});
    banner_ = adType<BannerAds>(app, ads::VLBanner);
    interstitial_ = adType<InterstitialAds>(app, ads::VLInterstitial);
    moreGames_ = adType<MoreGamesAds>(app, ads::VLAdsMoreGames);
    incentivized_ = adType<IncentivizedAds>(app, ads::VLIncentivizedInterstitial);
    native_ = adType<NativeAds>(app, ads::VLNativeAd);
    (void)require(app, libModule(app, ads::AdConstants));
    (void)app.get<VLCredits>();
    setGlobal(app, "kVLAdsIncentivizedInterstitialType", Value(kIncentivizedOfferType));
    // Hiding on suspend also clears showingBanner_, and nothing here shows the banner again on
    // resume: that takes a new showBanner call.
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend") hideBanner();
        return false;
    });
    // Comes last, since the request takes its address from configRecord_ and the answer is handed
    // to the types loaded above.
    init();
}

// ---- the download ----

void VLAds::init() {
    // A failed download also ends as Answered, so a later init does not try again. A missing
    // address returns before the state changes, so after that init can still start the download.
    if (download_ != Download::NotStarted) return;
    const auto& selector = app().get<VLConfigSelectorByStore>();
    // The selector works on a table and a mapping, so it gets the raw record rather than the typed
    // config_. An empty table stands in when there is no record, and a result that is not text
    // counts as a missing address.
    const Value url =
        selector.indexTable(configRecord_.isTable() ? configRecord_ : Value::table(), VLConfigSelectorByStore::defaultMappings().get("ads"));
    if (!url.isString()) {
        app().get<VLAnalytics>().sendErrorHit("Missing ads url for store '" + selector.getCurrentStore().value_or("nil") +
                                              "'.");
        return;
    }
    // Set before the request is made: were the answer to come within the call itself, setting it
    // afterwards would overwrite Answered.
    download_ = Download::InFlight;
    engine::HttpRequest request;
    request.url = url.asString();
    request_ = app().get<engine::Http>().request(
        std::move(request), [this](const engine::HttpResponse& response) { initRequestListener(response); });
}

void VLAds::initRequestListener(const engine::HttpResponse& response) {
    download_ = Download::Answered;
    auto& console = app().console();
    // Only 200 to 299 with a body passes: a 304 fails on its status, and a 204 without a body
    // fails on the empty text.
    if (response.isError || response.status < 200 || response.status > 299 || response.response.empty()) {
        console.print("VLAds :: Error ::  Download of ads information failed");
        return;
    }
    const Value document = decodeJson(response.response);
    if (document.isNil()) {
        console.print("VLAds :: Error :: Ad info response contained invalid json");
        return;
    }
    if (const std::string why = invalidity(document); !why.empty()) {
        console.print("VLAds :: Error :: Ad info response is no ad configuration: " + why);
        return;
    }
    process(document);
}

// The order is part of the contract with the types: debug mode and sections first, then the
// network entries, then the placements. The rewarded videos' setup runs after the loop, when all
// their entries are in.
void VLAds::process(const Value& document) {
    if (const Value configs = document.get("configs"); !configs.isNil()) processConfigs(configs);
    const auto& entries = document.get("networks").asTable()->array();
    // Entries are numbered from 1 in messages, so the first element is reported as entry 1.
    for (std::size_t i = 0; i < entries.size(); ++i) processNetwork(entries[i], i + 1);
    const auto types =
        fromValue<DocumentTypes>(document.get("types"), Where{&app().console(), "VLAds", "initRequestListener"});
    if (auto i = interstitial_.lock(); i && types.interstitials) i->addScreens(Value(*types.interstitials));
    if (auto v = incentivized_.lock()) v->setup();
    if (auto n = native_.lock(); n && types.native) n->addScreens(Value(*types.native));
    // A banner asked for before the document arrived is shown now that networks are there.
    if (showingBanner_)
        if (auto b = banner_.lock()) b->showBanner();
}

void VLAds::processConfigs(const Value& record) {
    const Where where{&app().console(), "VLAds", "initRequestListener"};
    // A "configs" of the wrong shape costs only the sections: process still goes on to the
    // networks and the placements.
    if (!isObject(record)) {
        where.warn("field 'configs' expected table, got " + std::string(kindOf(record)));
        return;
    }
    const auto configs = fromValue<DocumentConfigs>(record, where);
    // Dummy ads are ruled out only when both hold: the app runs in the simulator and the
    // configuration sets disableDummyOnSimulator. On a device the setting has no effect, and
    // without a configuration dummies stay allowed.
    const bool dummiesAllowed =
        !platformFlag(app(), "simulator") || !(config_ && config_->disableDummyOnSimulator);
    // The document's debug flag is not enough by itself; the app's own debug setting must be on
    // too. A document left in debug mode therefore shows no dummies in a build whose setting is
    // off.
    if (configs.debug && configVL(app()).debug && dummiesAllowed) {
        app().console().print("VLAds :: Warning ::  Using Dummy Ads !!!");
        if (auto b = banner_.lock()) b->setDebugMode(true);
        if (auto i = interstitial_.lock()) i->setDebugMode(true);
        if (auto v = incentivized_.lock()) v->setDebugMode(true);
    }
    // Configures a type only when it is still alive and the document has its section; otherwise
    // the type stays as it was.
    auto give = [](const auto& type, const std::optional<TablePtr>& section) {
        if (auto t = type.lock(); t && section) t->configure(Value(*section));
    };
    give(banner_, configs.banner);
    give(interstitial_, configs.interstitial);
    give(incentivized_, configs.incentivizedInterstitial);
    give(moreGames_, configs.moreGames);
    give(native_, configs.native);
}

void VLAds::processNetwork(const Value& entry, std::size_t index) {
    if (!isObject(entry)) {
        app().console().print("VLAds :: Warning :: Network entry " + std::to_string(index) +
                              " is not an object; ignored");
        return;
    }
    const auto listed = fromValue<EntryTypes>(entry, Where{&app().console(), "VLAds", "initRequestListener"}).type;
    auto has = [&listed](std::string_view type) { return std::find(listed.begin(), listed.end(), type) != listed.end(); };
    auto give = [&entry](const auto& type) {
        if (auto t = type.lock()) t->addNetworkEntry(entry);
    };
    // One entry may serve several types, and each is decided separately. With "type" listing
    // banner and moreGames and one no-ads credit held, the banner is skipped and moreGames still
    // gets the entry. The credits are read at this moment: a credit gained later does not withdraw
    // an entry already given, and one spent later does not bring back a skipped entry.
    if (has("banner") && !hasNoAdsCredits()) give(banner_);
    if (has("interstitial") && !hasNoAdsCredits()) give(interstitial_);
    if (has("moreGames")) give(moreGames_);
    if (has("incentivizedInterstitial")) give(incentivized_);
    if (has("native") && !hasNoAdsCredits()) give(native_);
    if (has("alert")) app().console().print("alert network");
    if (has("sound")) app().console().print("sound network");
}

// ---- the no-ads rule ----

bool VLAds::hasNoAdsCredits() const {
    // Without a configuration or a credit name there is nothing to look up, and the player counts
    // as having no such credit.
    if (!config_ || !config_->noAdsCredit) return false;
    // A balance of 1 is enough, and asking spends nothing.
    return app().get<VLCredits>().getCredits(*config_->noAdsCredit) > 0;
}

// Not simply the opposite of hasNoAdsCredits: without a configuration both answer false.
bool VLAds::shouldShowAds() const { return config_.has_value() && !hasNoAdsCredits(); }

// ---- the banner ----

void VLAds::showBanner() {
    if (showingBanner_) return;
    // Set even when the banner type is gone or has no networks yet, so the flag means that a
    // banner was asked for, not that one is visible.
    showingBanner_ = true;
    if (auto b = banner_.lock()) b->showBanner();
}

void VLAds::hideBanner() {
    if (!showingBanner_) return;
    if (auto b = banner_.lock()) b->hideBanner();
    showingBanner_ = false;
}

void VLAds::showBannerIfNoCredits() {
    if (shouldShowAds()) showBanner();
}

void VLAds::setBannerPosition(double x, double y) {
    if (!showingBanner_) {
        if (auto b = banner_.lock()) b->setBannerPosition(x, y);
        return;
    }
    // A banner on show is hidden, moved and shown again. hideBanner must clear the flag first, or
    // showBanner would return at once and the banner would stay hidden.
    hideBanner();
    if (auto b = banner_.lock()) b->setBannerPosition(x, y);
    showBanner();
}

void VLAds::setBannerAnchorPoint(const BannerAnchor& anchor) {
    // Unlike a new position, a new anchor goes straight to the type, without hiding and showing
    // the banner here.
    if (auto b = banner_.lock()) b->setAnchorPoint(anchor);
}

// ---- interstitials ----

bool VLAds::showInterstitial(const std::string& tag) {
    // The banner goes down before it is known whether an interstitial will show, and it is not
    // brought back here, even when the answer is false.
    if (showingBanner_) hideBanner();
    auto i = interstitial_.lock();
    return i && i->showInterstitial(tag);
}

// The credit test comes first, so for a player with no-ads credits nothing happens at all and a
// banner on show stays up.
bool VLAds::showInterstitialIfNoCredits(const std::string& tag) { return shouldShowAds() && showInterstitial(tag); }

void VLAds::ignorePendingInterstitial() {
    if (auto i = interstitial_.lock()) i->ignorePendingInterstitial();
}

ObjectPtr VLAds::hasInterstitialReadyForScreen(const std::string& tag) {
    auto i = interstitial_.lock();
    return i ? i->readyInterstitial(tag) : nullptr;
}

// ---- rewarded offers ----

std::vector<std::string> VLAds::getIncentivizedOfferTypesAvaible() const {
    auto v = incentivized_.lock();
    // The list holds one entry or none, since this is the one offer type the facade knows.
    if (v && v->hasOfferAvailable()) return {std::string(kIncentivizedOfferType)};
    return {};
}

void VLAds::showIncentivizedOffer(std::function<void(bool)> callback, const std::optional<std::string>& offerType,
                                  const Value& params) {
    // A missing callback or offer type is an error of the caller and throws, the callback being
    // checked first. An unknown type, or a type module that is gone, returns quietly instead, and
    // the callback is then not called.
    if (!callback) throw Error("VLAds :: Error :: showIncentivizedInterstitial requires a callback function");
    if (!offerType) throw Error("VLAds :: Error must specify and incentivedOffer type");
    if (*offerType != kIncentivizedOfferType) return;
    auto v = incentivized_.lock();
    if (!v) return;
    // Only a text reward is named in the label: "coins" gives "Reward : coins", while the number
    // 50 or no reward gives "Reward : Unknown".
    const Value reward = params.isTable() ? params.get("reward") : Value();
    const std::string label = "Reward : " + (reward.isString() ? reward.asString() : std::string("Unknown"));
    engine::App* a = &app();
    // The answer comes after this call has returned, so the closure owns copies of the label and
    // the callback and reaches the app by pointer, without using this facade.
    v->showIncentivizedInterstitial([a, label, callback = std::move(callback)](bool completed) {
        (void)safeCall(
            *a,
            [&] {
                // The hit is sent before the game's callback runs, so an error in that callback
                // cannot lose it.
                a->get<VLAnalytics>().sendEventHit(
                    "VL-Ads", completed ? "Accepted and Watched Ad" : "Accepted and Skipped Ad", label);
                callback(completed);
            },
            "VLAds.showIncentivizedOffer");
    });
}

// ---- native ads and more games ----

engine::DisplayObjectPtr VLAds::createNative(const std::string& tag, const Value& params) {
    auto n = native_.lock();
    // Nil parameters become an empty table, so the type can read fields without a nil test; other
    // values pass unchanged.
    return n ? n->createNative(tag, params.isNil() ? Value::table() : params) : nullptr;
}

engine::DisplayObjectPtr VLAds::createNativeIfNoCredits(const std::string& tag, const Value& params) {
    // The null result has several causes, among them held credits, no configuration and a missing
    // type, and the caller cannot tell them apart.
    return shouldShowAds() ? createNative(tag, params) : nullptr;
}

bool VLAds::hasMoreGamesNetwork() const {
    auto m = moreGames_.lock();
    return m && m->hasMoreGamesNetwork();
}

void VLAds::showMoreGames() {
    // No credit test here, in line with processNetwork, which passes on moreGames entries whatever
    // the credits.
    if (auto m = moreGames_.lock()) m->showMoreGames();
}

// ---- the dynamic face ----

void VLAds::bind(Binder<VLAds>& b) {
    using A = VLAds;
    b.name("VLAds")
        .function("init", [](A& m) { m.init(); })
        .function("showBanner", [](A& m) { m.showBanner(); })
        .function("hideBanner", [](A& m) { m.hideBanner(); })
        .function("showBannerIfNoCredits", [](A& m) { m.showBannerIfNoCredits(); })
        .function("setBannerPosition", [](A& m, double x, double y) { m.setBannerPosition(x, y); })
        .function("setBannerAnchorPoint", [](A& m, const BannerAnchor& anchor) { m.setBannerAnchorPoint(anchor); })
        .function("showInterstitial", [](A& m, const std::string& tag) { return m.showInterstitial(tag); })
        .function("showInterstitialIfNoCredits",
                  [](A& m, const std::string& tag) { return m.showInterstitialIfNoCredits(tag); })
        .function("ignorePendingInterstitial", [](A& m) { m.ignorePendingInterstitial(); })
        .function("hasInterstitialReadyForScreen",
                  [](A& m, const std::string& tag) { return m.hasInterstitialReadyForScreen(tag); })
        .function("hasNoAdsCredits", [](const A& m) { return m.hasNoAdsCredits(); })
        .function("shouldShowAds", [](const A& m) { return m.shouldShowAds(); })
        .function("getIncentivizedOfferTypesAvaible", [](const A& m) { return m.getIncentivizedOfferTypesAvaible(); })
        .function("hasIncentivizedOfferAvailable", [](const A& m) { return m.hasIncentivizedOfferAvailable(); })
        .function("showIncentivizedOffer",
                  [](A& m, const Value& callback, const Value& offerType, const Value& params) {
                      // The facade's own messages, rather than the face's argument errors.
                      std::function<void(bool)> fn;
                      // Anything but a function leaves fn empty, which makes showIncentivizedOffer
                      // throw its callback message.
                      if (callback.isFunction()) fn = fromValue<std::function<void(bool)>>(callback);
                      std::optional<std::string> type;
                      // Nil stays empty and leads to the missing-type error. A number is turned
                      // into text, matches no offer type and is ignored instead.
                      if (!offerType.isNil()) type = offerType.isString() ? offerType.asString() : offerType.toString();
                      m.showIncentivizedOffer(std::move(fn), type, params);
                  })
        .function("createNative",
                  [](A& m, const std::string& tag, const Value& params) { return m.createNative(tag, params); })
        .function("createNativeIfNoCredits",
                  [](A& m, const std::string& tag, const Value& params) { return m.createNativeIfNoCredits(tag, params); })
        .function("hasMoreGamesNetwork", [](const A& m) { return m.hasMoreGamesNetwork(); })
        .function("showMoreGames", [](A& m) { m.showMoreGames(); })
        .property("showingBanner", [](const A& m) { return m.showingBanner(); })
        .constant("topLeft", toValue(topLeft))
        .constant("topCenter", toValue(topCenter))
        .constant("topRight", toValue(topRight))
        .constant("centerLeft", toValue(centerLeft))
        .constant("center", toValue(center))
        .constant("centerRight", toValue(centerRight))
        .constant("bottomLeft", toValue(bottomLeft))
        .constant("bottomCenter", toValue(bottomCenter))
        .constant("bottomRight", toValue(bottomRight));
}

VL_REGISTER_MODULE(modules::VLAds, moduleValue<VLAds>);

}  // namespace vl
