// Native ads on the virtual clock, over scripted native networks (one per registry name): a
// request before and after a placement's load, a placement without networks, the per-placement
// weight and priority overrides, an ad prepared for no placement, and the faults (a network whose
// init raises, one whose display object raises, an unknown tag).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLNativeAd.hpp"

namespace {

using ads_testing::entry;
using ads_testing::linesWith;
using testing_support::TestApp;
using vl::Value;

vl::NetworkEntry native(const std::string& name, double weight = 1) {
    return entry(name, {"native"}, [weight](vl::NetworkEntry& e) { e.nativeWeight = weight; });
}

struct NativeAds : ::testing::Test {
    TestApp t{ads_testing::seeded(11)};
    std::shared_ptr<ads_testing::ScriptedNetworks> networks = ads_testing::installNetworks(*t, "pubnative");
    vl::VLNativeAd& ads() { return t->get<vl::VLNativeAd>(); }
    void placements(const std::string& json) {
        ads().addScreensInfo(vl::decodeJson(json));
        t->runtime().advanceFrames(1);  // the networks are asked on the next frame
    }
};

TEST_F(NativeAds, ARequestBeforeTheLoadGetsNothingAndOneAfterItGetsTheAdAndLoadsTheNext) {
    ads().addNetwork(native("pubnative"));
    placements(R"({"HomeScreen": {"networks": ["pubnative"]}})");
    auto network = networks->of("pubnative");
    ASSERT_EQ(network->count("prepareNative"), 1);
    EXPECT_EQ(ads().createNative("HomeScreen", Value::table()), nullptr);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(network->count("prepareNative"), 1);  // joined the running load

    network->answerNative(true, "HomeScreen");
    const Value params = Value::record({{"width", 80}});
    auto view = ads().createNative("HomeScreen", params);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(network->nativeParams.size(), 1u);
    EXPECT_EQ(network->nativeParams[0], params);  // handed through unchanged
    EXPECT_TRUE(ads().placement("HomeScreen")->cache.empty());
    t->runtime().advanceFrames(1);
    EXPECT_EQ(network->count("prepareNative"), 2);
}

TEST_F(NativeAds, APlacementWithoutNetworksSaysSoAtOnceAndNeverYieldsAnAd) {
    ads().addNetwork(native("pubnative"));
    placements(R"({"GameOverScreen": {}, "HomeScreen": {"networks": ["adx", "nothing"]}})");
    EXPECT_EQ(linesWith(*t, "VLAds - VLNativeAd :: WARNING :: No networks configured for GameOverScreen"), 1);
    EXPECT_EQ(linesWith(*t, "VLAds - VLNativeAd :: WARNING :: No networks configured for HomeScreen"), 1);
    EXPECT_EQ(ads().createNative("GameOverScreen", Value::table()), nullptr);
    EXPECT_EQ(networks->of("pubnative")->count("prepareNative"), 0);
}

TEST_F(NativeAds, APlacementsOverridesHoldForThatPlacementOnly) {
    ads().addNetwork(native("pubnative"));
    ads().addNetwork(native("pubnative-2"));
    // Weight 0 keeps a network out of the first pick; priority 0 lets it serve only when drawn.
    placements(R"({"NoFirst": {"networks": [{"name": "pubnative", "nativeWeight": 0}, "pubnative-2"]},
                   "OnlyFirst": {"networks": ["pubnative", {"name": "pubnative-2", "nativeBackfillPriority": 0}]},
                   "Plain": {"networks": ["pubnative", "pubnative-2"]}})");
    auto names = [this](const std::string& placement) {
        std::vector<std::string> out;
        for (const auto& n : ads().placement(placement)->ordering->generateNewOrderedNetworkList())
            out.push_back(n->name());
        return out;
    };
    std::set<std::vector<std::string>> noFirst, onlyFirst, plain;
    for (int i = 0; i < 40; ++i) {
        noFirst.insert(names("NoFirst"));
        onlyFirst.insert(names("OnlyFirst"));
        plain.insert(names("Plain"));
    }
    using Lists = std::set<std::vector<std::string>>;
    EXPECT_EQ(noFirst, (Lists{{"pubnative-2", "pubnative"}}));
    EXPECT_EQ(onlyFirst, (Lists{{"pubnative"}, {"pubnative-2", "pubnative"}}));
    EXPECT_EQ(plain, (Lists{{"pubnative", "pubnative-2"}, {"pubnative-2", "pubnative"}}));
}

TEST_F(NativeAds, AnAdPreparedForNoPlacementFillsEveryPlacementThatListsItsNetwork) {
    ads().addNetwork(native("pubnative"));
    ads().addNetwork(native("pubnative-2"));
    // B asks "pubnative" first: the other has no weight there.
    placements(R"({"A": {"networks": ["pubnative"]},
                   "B": {"networks": ["pubnative", {"name": "pubnative-2", "nativeWeight": 0}]},
                   "C": {"networks": ["pubnative-2"]}})");
    auto first = networks->of("pubnative");
    ASSERT_EQ(first->pendingNatives.size(), 2u);  // A's and B's loads
    const vl::AdObjectPtr ad = first->answerNative(true);
    EXPECT_EQ(ads().placement("A")->cache, std::vector<vl::AdObjectPtr>{ad});
    EXPECT_EQ(ads().placement("B")->cache, std::vector<vl::AdObjectPtr>{ad});
    EXPECT_TRUE(ads().placement("C")->cache.empty());
    // Taken by one placement, it leaves every cache.
    ASSERT_NE(ads().createNative("A", Value::table()), nullptr);
    EXPECT_TRUE(ads().placement("B")->cache.empty());
}

TEST_F(NativeAds, FaultsLeaveTheNetworkOutOrTheRequestEmptyAndAreReported) {
    int unhandled = 0;
    auto errors = t->runtime().addEventListener("unhandledError", [&unhandled](const Value&) { return ++unhandled, false; });
    // init raises: left out, and the placement that names it has no network.
    networks->of("pubnative-3")->raiseInInit = true;
    ads().addNetwork(native("pubnative-3"));
    EXPECT_EQ(linesWith(*t, "VLAds :: Warning :: Network 'pubnative-3': Couldn't load module or failed to initialize."), 1);
    EXPECT_EQ(ads().networkNames(), std::vector<std::string>{});
    // createNative raises: nothing, and the ad is dropped all the same.
    ads().addNetwork(native("pubnative"));
    placements(R"({"A": {"networks": ["pubnative-3"]}, "B": {"networks": ["pubnative"]}})");
    EXPECT_EQ(linesWith(*t, "No networks configured for A"), 1);
    auto network = networks->of("pubnative");
    network->answerNative(true, "B");
    network->raiseInCreateNative = true;
    EXPECT_EQ(ads().createNative("B", Value::table()), nullptr);
    EXPECT_TRUE(ads().placement("B")->cache.empty());
    EXPECT_EQ(unhandled, 2);
    // A tag that is no placement.
    EXPECT_EQ(ads().createNative("Nowhere", Value::table()), nullptr);
    EXPECT_EQ(linesWith(*t, "VLAds - VLNativeAd :: WARNING :: Unknown screen Nowhere"), 1);
}

}  // namespace
