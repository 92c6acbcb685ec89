/*
 * Drives the advertising code from a test by standing in for the networks it loads. The code under
 * test loads a network through the registry and gets the scripted object put there by the install
 * functions, because the registry's module factory is replaced. Each request is noted in `calls`
 * and, where an answer is due later, its callback is queued; the test then plays the SDK's part by
 * calling the answer, offer, fail or finish methods, which take the callback out and run it. The
 * remaining helpers watch the outside effects: analytics events, notification posts and console
 * lines. A network must be installed before the code under test asks for it, and an answer has an
 * effect only once a request is waiting.
 */
#include "tests/vllibrary/VLAds/AdsTesting.hpp"

#include <algorithm>

#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLNotification.hpp"

namespace ads_testing {

// Compares whole operation names, so counting "showBanner" does not pick up any longer name that
// contains it.
int ScriptedNetwork::count(std::string_view operation) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
}

// One network may be set up once for each ad type, so only the callback groups present in this
// call are taken over. A banner init followed by an interstitial init leaves both groups usable.
// The label comes from the first group found in the order below, and is "" when there is none.
bool ScriptedNetwork::init(const vl::Value&, const vl::NetworkCallbacks& given) {
    calls.push_back("init");
    initTypes.push_back(given.banner                     ? "banner"
                        : given.interstitial             ? "interstitial"
                        : given.incentivizedInterstitial ? "incentivizedInterstitial"
                        : given.moreGames                ? "moreGames"
                        : given.native                   ? "native"
                                                         : "");
    // Raised after the call is recorded but before the callbacks are merged: a failed set-up can
    // be counted, yet leaves the callbacks as they were. Answering false through `initAnswer` does
    // merge them.
    if (raiseInInit) throw vl::Error("ERROR : ScriptedNetwork : init - no SDK");
    if (given.banner) callbacks.banner = given.banner;
    if (given.interstitial) callbacks.interstitial = given.interstitial;
    if (given.incentivizedInterstitial) callbacks.incentivizedInterstitial = given.incentivizedInterstitial;
    if (given.moreGames) callbacks.moreGames = given.moreGames;
    if (given.native) callbacks.native = true;
    return initAnswer;
}

void ScriptedNetwork::showBanner(double, double, const std::optional<vl::BannerAnchor>&,
                                 const vl::BannerLoaded& loaded) {
    calls.push_back("showBanner");
    if (journal) journal->push_back(name() + " showBanner");
    // Stored before the scripted answer below, since answerBanner reads it from here. A newer
    // request replaces an older one that is still unanswered.
    pendingBanner = loaded;
    if (bannerAnswer) answerBanner(*bannerAnswer);
}

void ScriptedNetwork::answerBanner(bool ok) {
    // The callback stays in place, so a test can answer the same request several times, for
    // example ok and later failed. The name is read at the time of the answer, after any renaming
    // by the loader.
    if (pendingBanner) pendingBanner(ok, answerName.value_or(name()));
}

void ScriptedNetwork::hideBanner() {
    calls.push_back("hideBanner");
    if (journal) journal->push_back(name() + " hideBanner");
}

void ScriptedNetwork::prepareInterstitial(const std::string& screen, const vl::AdPrepared& answer) {
    calls.push_back("prepareInterstitial");
    if (journal) journal->push_back(name() + " prepareInterstitial");
    pendingInterstitials.emplace_back(screen, answer);
}

namespace {
// Answers the oldest of `pending` (kept there when `keep`); on success with a fresh ad object of
// `screen`, which it returns.
vl::AdObjectPtr answerOldest(std::vector<std::pair<std::string, vl::AdPrepared>>& pending, bool ok,
                             std::optional<std::string> screen, bool keep) {
    if (pending.empty()) return nullptr;
    // Copied and taken off the list before it is called, because the callback may itself ask for
    // another preparation and so change the list while it runs.
    auto answer = pending.front().second;
    if (!keep) pending.erase(pending.begin());
    vl::AdObjectPtr ad;
    if (ok) {
        ad = vl::AdObject::create();
        ad->screen = std::move(screen);
    }
    answer(ok, ad);
    return ad;
}
}  // namespace

vl::AdObjectPtr ScriptedNetwork::answerInterstitial(bool ok, std::optional<std::string> screen, bool keep) {
    return answerOldest(pendingInterstitials, ok, std::move(screen), keep);
}

void ScriptedNetwork::displayInterstitial(const vl::AdObjectPtr& adObject, const std::string&) {
    calls.push_back("displayInterstitial");
    // Recorded before the possible raise, so a test can see which object was on its way to the
    // screen when the display failed.
    displayed.push_back(adObject);
    if (raiseInDisplay) throw vl::Error("ERROR : ScriptedNetwork : displayInterstitial - the SDK crashed");
}

vl::AdObjectPtr ScriptedNetwork::getPreparedInterstitial(const std::string&) {
    calls.push_back("getPreparedInterstitial");
    return prepared;
}

bool ScriptedNetwork::validateCache(const vl::AdObjectPtr& adObject) {
    calls.push_back("validateCache");
    validated.push_back(adObject);
    return valid;
}

void ScriptedNetwork::prepareIncentivizedInterstitial(const vl::AdPrepared& prepared) {
    calls.push_back("prepareIncentivizedInterstitial");
    pendingVideos.push_back(prepared);
}

// The order matters to listeners: `available` hears of the video first and the waiting preparation
// gets the same object after it. With no preparation waiting, only `available` is told, as when a
// network loads a video unasked.
vl::AdObjectPtr ScriptedNetwork::offerVideo() {
    auto ad = vl::AdObject::create();
    if (callbacks.incentivizedInterstitial && callbacks.incentivizedInterstitial->available)
        callbacks.incentivizedInterstitial->available(ad);
    if (!pendingVideos.empty()) {
        auto answer = pendingVideos.front();
        pendingVideos.erase(pendingVideos.begin());
        if (answer) answer(true, ad);
    }
    return ad;
}

// Only the waiting preparation hears of the failure; neither `available` nor `invalidate` is
// called. Without a waiting preparation nothing happens.
void ScriptedNetwork::failVideo() {
    if (pendingVideos.empty()) return;
    auto answer = pendingVideos.front();
    pendingVideos.erase(pendingVideos.begin());
    if (answer) answer(false, nullptr);
}

void ScriptedNetwork::showIncentivizedInterstitial(const vl::AdObjectPtr& adObject, const vl::VideoFinished& finished) {
    calls.push_back("showIncentivizedInterstitial");
    // Unlike displayInterstitial, this raises before anything but the call is kept: the video is
    // not listed as shown and `invalidate` is not told, so finishVideo cannot report on it.
    if (raiseInShowVideo) throw vl::Error("ERROR : ScriptedNetwork : showIncentivizedInterstitial - the SDK crashed");
    shownVideos.emplace_back(adObject, finished);
    if (callbacks.incentivizedInterstitial && callbacks.incentivizedInterstitial->invalidate)
        callbacks.incentivizedInterstitial->invalidate(adObject);
}

void ScriptedNetwork::finishVideo(bool watched) {
    if (shownVideos.empty()) return;
    // The entry is read, not removed, so a second call reports on the same video again. That lets
    // a test check how a repeated report is handled.
    auto finished = shownVideos.back().second;
    if (finished) finished(watched);
}

void ScriptedNetwork::showMoreGames() { calls.push_back("showMoreGames"); }

void ScriptedNetwork::enableMoreGamesCache() { calls.push_back("enableMoreGamesCache"); }

void ScriptedNetwork::prepareNative(const std::string& screen, const vl::AdPrepared& prepared) {
    calls.push_back("prepareNative");
    pendingNatives.emplace_back(screen, prepared);
}

vl::AdObjectPtr ScriptedNetwork::answerNative(bool ok, std::optional<std::string> screen) {
    return answerOldest(pendingNatives, ok, std::move(screen), false);
}

engine::DisplayObjectPtr ScriptedNetwork::createNative(const vl::AdObjectPtr&, const std::string&,
                                                       const vl::Value& params) {
    calls.push_back("createNative");
    // Kept ahead of the raise, so the parameters can be checked even when creation fails. On
    // success the result is an empty group, enough for a caller that only places it.
    nativeParams.push_back(params);
    if (raiseInCreateNative) throw vl::Error("ERROR : ScriptedNetwork : createNative - the SDK crashed");
    return engine::Group::create();
}

namespace {
// Makes `object` the value of the registry's module of `registryName`.
void installModule(engine::App& app, std::string_view registryName, const vl::ObjectPtr& object) {
    // Resolving the name first means a suffixed one such as "adx-2" replaces the module of "adx".
    // An unknown name raises here, so a misspelt name stops the test instead of leaving it without
    // its network.
    const auto* registered = vl::NetworkLoader::resolve(registryName);
    if (!registered) throw vl::Error("no such network in the registry: " + std::string(registryName));
    // The factory holds a share of `object` and returns that one object each time it runs, so the
    // test and the loader work on the same instance.
    app.modules().installFactory(vl::libModule(app, registered->module),
                                 [object](engine::App&) { return vl::Value(object); });
}
}  // namespace

std::shared_ptr<ScriptedNetwork> installNetwork(engine::App& app, std::string_view registryName) {
    auto network = std::make_shared<ScriptedNetwork>(app);
    installModule(app, registryName, network);
    return network;
}

vl::AdNetworkPtr ScriptedNetworks::getInstance(const std::string& name) { return of(name); }

std::shared_ptr<ScriptedNetwork> ScriptedNetworks::of(const std::string& name) {
    // The lookup adds an empty slot for a new name, filled at once below. Whether the test or the
    // loader asks first, both get the same network, so a test can script it before it is loaded.
    auto& network = made_[name];
    if (!network) network = std::make_shared<ScriptedNetwork>(app_);
    return network;
}

std::shared_ptr<ScriptedNetworks> installNetworks(engine::App& app, std::string_view registryName) {
    auto networks = std::make_shared<ScriptedNetworks>(app);
    installModule(app, registryName, networks);
    return networks;
}

vl::NetworkEntry entry(std::string name, std::vector<std::string> types,
                       const std::function<void(vl::NetworkEntry&)>& edit) {
    vl::NetworkEntry e;
    e.name = std::move(name);
    e.type = std::move(types);
    e.enabled = true;
    // Runs last, so `edit` may override what was set above, for instance by switching `enabled`
    // off.
    if (edit) edit(e);
    return e;
}

std::vector<vl::Value> RecordedEvents::of(std::string_view name) const {
    std::vector<vl::Value> out;
    for (const auto& [n, params] : events)
        if (n == name) out.push_back(params);
    return out;
}

namespace {
// Writes into a record shared with the test, which can go on reading it whatever happens to the
// module. Purchases are dropped; only tracked events are kept.
struct Recorder : vl::AnalyticsModule {
    std::shared_ptr<RecordedEvents> into;
    void track(const std::string& name, const vl::Value& parameters) override {
        into->events.emplace_back(name, parameters);
    }
    void logPurchase(const std::string&, double, const std::string&) override {}
};
}  // namespace

std::shared_ptr<RecordedEvents> recordEvents(engine::App& app) {
    auto recorder = std::make_shared<Recorder>();
    recorder->into = std::make_shared<RecordedEvents>();
    app.get<vl::VLAnalytics>().addModule(recorder);
    return recorder->into;
}

SignalCount::SignalCount(engine::App& app, std::string_view signal) {
    // The callback captures the shared counter and not this object, so the number it increments
    // stays valid even if the callback is held longer than the SignalCount.
    auto count = count_;
    connection_ = vl::defaultNotificationCentre(app)->registerCallback(vl::Signal(signal),
                                                                       vl::Value(vl::Function([count](const vl::Args&) {
                                                                           ++*count;
                                                                           return vl::Value();
                                                                       })));
}

// Reads the console without emptying it, so the number grows over a test: a warning given twice
// counts 2 unless the lines were taken in between. The match is on part of a line, case included.
int linesWith(engine::App& app, std::string_view needle) {
    const auto& lines = app.console().lines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [needle](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

}  // namespace ads_testing
