#pragma once
// What the advertising tests share: a network module the test drives (ScriptedNetwork, installed
// in place of a registry module, so the registry loads it as it would an adapter), network
// entries by name, and the App's clock moved in milliseconds.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/Connection.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"

namespace ads_testing {

// A network whose answers the test gives: every call is recorded; banner and interstitial
// requests wait for answerBanner / answerInterstitial unless an answer is scripted.
class ScriptedNetwork : public vl::AdNetwork {
public:
    explicit ScriptedNetwork(engine::App& app) : AdNetwork(app, "ScriptedNetwork") {}

    // ---- script ----
    bool initAnswer = true;
    bool raiseInInit = false;
    std::optional<bool> bannerAnswer{};       // answered at once, inside showBanner
    std::optional<std::string> answerName{};  // the name the banner answers with (default: name())
    bool offersPrepared = false;              // offers getPreparedInterstitial
    vl::AdObjectPtr prepared{};               // what getPreparedInterstitial answers
    bool valid = true;                        // validateCache's answer
    bool raiseInDisplay = false;              // displayInterstitial raises
    bool raiseInShowVideo = false;            // showIncentivizedInterstitial raises
    bool raiseInCreateNative = false;         // createNative raises

    // ---- record ----
    std::vector<std::string> calls;               // operation names, in order
    std::vector<std::string>* journal = nullptr;  // also "<name> <operation>" here, when set
    vl::NetworkCallbacks callbacks;               // merged from every init
    std::vector<std::string> initTypes;           // the ad type of each init, by its callbacks
    vl::BannerLoaded pendingBanner;
    std::vector<std::pair<std::string, vl::AdPrepared>> pendingInterstitials;
    std::vector<vl::AdObjectPtr> displayed;
    std::vector<vl::AdObjectPtr> validated;
    std::vector<vl::AdPrepared> pendingVideos;
    std::vector<std::pair<vl::AdObjectPtr, vl::VideoFinished>> shownVideos;
    std::vector<std::pair<std::string, vl::AdPrepared>> pendingNatives;
    std::vector<vl::Value> nativeParams;  // what createNative was given
    int count(std::string_view operation) const;

    // Answers the last banner request.
    void answerBanner(bool ok);
    // Answers the oldest pending interstitial request; on success with a fresh ad object, its
    // `screen` as given. Returns the object. The request is forgotten unless `keep`.
    vl::AdObjectPtr answerInterstitial(bool ok, std::optional<std::string> screen = std::nullopt, bool keep = false);
    // Makes a video ready as a rewarded adapter does: `available` gets it, then the oldest pending
    // preparation, if any, is answered with it. Returns the video.
    vl::AdObjectPtr offerVideo();
    // Answers the oldest pending video preparation as failed.
    void failVideo();
    // Finishes the last video shown: `invalidate` was told when it was shown; `finished` now.
    void finishVideo(bool watched);
    // Answers the oldest pending native preparation; on success with a fresh ad object, its
    // `screen` as given. Returns it.
    vl::AdObjectPtr answerNative(bool ok, std::optional<std::string> screen = std::nullopt);

    bool init(const vl::Value& params, const vl::NetworkCallbacks& callbacks) override;
    bool isAvailable() const override { return true; }
    void showBanner(double x, double y, const std::optional<vl::BannerAnchor>& anchor,
                    const vl::BannerLoaded& loaded) override;
    void hideBanner() override;
    void prepareInterstitial(const std::string& screen, const vl::AdPrepared& prepared) override;
    void displayInterstitial(const vl::AdObjectPtr& adObject, const std::string& screen) override;
    bool offersPreparedInterstitial() const override { return offersPrepared; }
    vl::AdObjectPtr getPreparedInterstitial(const std::string& screen) override;
    bool validateCache(const vl::AdObjectPtr& adObject) override;
    void prepareIncentivizedInterstitial(const vl::AdPrepared& prepared) override;
    void showIncentivizedInterstitial(const vl::AdObjectPtr& adObject, const vl::VideoFinished& finished) override;
    void showMoreGames() override;
    void enableMoreGamesCache() override;
    void prepareNative(const std::string& screen, const vl::AdPrepared& prepared) override;
    engine::DisplayObjectPtr createNative(const vl::AdObjectPtr& adObject, const std::string& screen,
                                          const vl::Value& params) override;
};

// Every analytics event, as the analytics facade hands it to its modules.
struct RecordedEvents {
    std::vector<std::pair<std::string, vl::Value>> events;
    // The parameters of the events of that name, in order.
    std::vector<vl::Value> of(std::string_view name) const;
};
// Registers a module with the App's analytics facade that records into the result.
std::shared_ptr<RecordedEvents> recordEvents(engine::App& app);

// Counts the posts of a signal on the default notification centre while it lives.
class SignalCount {
public:
    SignalCount(engine::App& app, std::string_view signal);
    int count() const { return *count_; }

private:
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
    engine::ScopedConnection connection_;
};

// Makes the registry's module of `registryName` ("mopub", "adx", ...) a ScriptedNetwork of this
// App, and returns it (one object for every name that resolves to that module).
std::shared_ptr<ScriptedNetwork> installNetwork(engine::App& app, std::string_view registryName);

// A registry module that makes one ScriptedNetwork per registry name ("pubnative",
// "pubnative-2", ...), as a factory module does.
class ScriptedNetworks : public vl::Object, public vl::AdNetworkFactory {
public:
    explicit ScriptedNetworks(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "scriptedNetworks"; }
    vl::AdNetworkPtr getInstance(const std::string& name) override;
    // The network of that name, made on first use.
    std::shared_ptr<ScriptedNetwork> of(const std::string& name);

private:
    engine::App& app_;
    std::map<std::string, std::shared_ptr<ScriptedNetwork>> made_;
};
std::shared_ptr<ScriptedNetworks> installNetworks(engine::App& app, std::string_view registryName);

// An enabled entry of the network for the types, with the other fields as given by `edit`.
vl::NetworkEntry entry(std::string name, std::vector<std::string> types,
                       const std::function<void(vl::NetworkEntry&)>& edit = {});

// Options with a fixed seed of the App's random source.
inline engine::AppOptions seeded(std::uint64_t seed) {
    engine::AppOptions options;
    options.seed = seed;
    return options;
}

// Moves the App's clock on by whole frames covering `ms`.
inline void advance(engine::App& app, double ms) { app.runtime().advanceTime(ms); }

// The console lines that contain `needle`.
int linesWith(engine::App& app, std::string_view needle);

}  // namespace ads_testing
