// The ad object loader on the virtual clock (when the next backfill network starts, when an
// attempt counts as failed, late and foreign answers) and the ad object storage's sets and
// listeners.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/AdObjectLoader.hpp"
#include "vllibrary/VLAds/AdObjectStorage.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;

// The fixture plays the ad networks itself: the loader's hook stores the answer callback it is
// handed, and a test calls that callback when the network is meant to answer.
struct Loader : ::testing::Test {
    TestApp t;
    std::map<std::string, vl::AdNetworkPtr> networks;
    // The networks asked, with the time they were asked (ms from the clock's mark).
    std::vector<std::pair<std::string, double>> asked;
    // Keyed by network name, so a second request to the same network replaces the callback of the
    // first.
    std::map<std::string, vl::AdPrepared> answers;
    std::vector<bool> reported;
    std::shared_ptr<vl::AdObjectLoader> loader;
    std::unique_ptr<Clock> clock;

    void SetUp() override {
        for (const char* name : {"A", "B", "C"}) {
            auto n = std::make_shared<vl::AdNetwork>(*t, "Test");
            n->setName(name);
            networks[name] = n;
        }
        clock = std::make_unique<Clock>(*t);
        // Read right after the clock is made, so the times in `asked` and the times given to
        // `clock->at` count from the same moment.
        const double origin = t->runtime().now();
        // The next network joins after 30000 ms, an attempt fails after 240000 ms, and without a
        // screen name an ad for whatever screen is accepted.
        loader =
            vl::AdObjectLoader::create(*t, {30000, 240000, std::nullopt, "incentivizedInterstitial"},
                                       [this, origin](const vl::AdNetworkPtr& network, const vl::AdPrepared& answer) {
                                           asked.emplace_back(network->name(), t->runtime().now() - origin);
                                           answers[network->name()] = answer;
                                       });
    }
    // A is the network asked first, and `backfill` names those that may follow, in order. Each
    // reported outcome adds one entry to `reported`.
    void start(std::vector<std::string> backfill) {
        std::vector<vl::AdNetworkPtr> rest;
        for (const auto& n : backfill) rest.push_back(networks[n]);
        loader->prepareNetwork(networks["A"], rest,
                               [this](bool ok, const vl::AdObjectPtr&) { reported.push_back(ok); });
    }
    // Gives the time of the first request, or -1 for a network not asked so far, which no real
    // time can equal.
    double askedAt(const std::string& name) {
        for (const auto& [n, at] : asked)
            if (n == name) return at;
        return -1;
    }
};

TEST_F(Loader, AFailureHandsOverAtOnce) {
    start({"B", "C"});
    clock->at(1000);
    // A fails at 1000 ms, long before the 30000 ms at which B would have joined anyway, so B's
    // start can only come from the failure.
    answers["A"](false, nullptr);
    t->runtime().advanceFrames(1);
    EXPECT_NEAR(askedAt("B"), 1000 + engine::Runtime::kFrameMs, 1e-6);  // asked on the frame after
    EXPECT_TRUE(reported.empty());                                      // A handed over, so its failure is not reported
    answers["B"](false, nullptr);
    t->runtime().advanceFrames(1);
    answers["C"](false, nullptr);
    EXPECT_EQ(reported, std::vector<bool>{false});  // the last of the chain reports
}

TEST_F(Loader, ASlowNetworkGetsCompanyAndKeepsItsChance) {
    start({"B"});
    // One millisecond short of the 30000 ms wait, B must still be unasked.
    clock->at(29999);
    EXPECT_EQ(askedAt("B"), -1);
    // Timers run on frames, so two frames of slack let the wait end and B be asked.
    clock->at(30000 + 2 * engine::Runtime::kFrameMs);
    EXPECT_GE(askedAt("B"), 30000);
    // A is past the 30000 ms wait but inside its 240000 ms limit, so its late success still
    // counts.
    clock->at(100000);
    auto ad = vl::AdObject::create();
    answers["A"](true, ad);
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_EQ(ad->network(), networks["A"]);  // tagged with the attempt's network
    // B is the last of the chain, so its failure is reported even though A has already succeeded.
    answers["B"](false, nullptr);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(Loader, ASilentNetworkFailsAtTheLimitAndLaterAnswersAreIgnored) {
    // With no backfill there is nobody to hand over to, so the limit itself must produce the
    // report.
    start({});
    clock->at(240000 - engine::Runtime::kFrameMs);
    EXPECT_TRUE(reported.empty());
    clock->at(240000 + engine::Runtime::kFrameMs);
    EXPECT_EQ(reported, std::vector<bool>{false});
    // The attempt was settled as failed at the limit; a success now must not add a second entry.
    answers["A"](true, vl::AdObject::create());
    EXPECT_EQ(reported, std::vector<bool>{false});
}

TEST_F(Loader, AnAdForAnotherScreenIsIgnoredAndTheAttemptWaitsOn) {
    // This loader is bound to one screen, and its hook refills the fixture's `answers` without
    // noting times.
    auto placementLoader = vl::AdObjectLoader::create(
        *t, {5000, 15000, std::string("GameOverScreen"), "interstitial"},
        [this](const vl::AdNetworkPtr& network, const vl::AdPrepared& answer) { answers[network->name()] = answer; });
    placementLoader->prepareNetwork(networks["A"], std::vector<vl::AdNetworkPtr>{},
                                    [this](bool ok, const vl::AdObjectPtr&) { reported.push_back(ok); });
    t->runtime().advanceFrames(1);
    auto foreign = vl::AdObject::create();
    foreign->screen = "HomeScreen";
    answers["A"](true, foreign);
    // A foreign ad counts neither as success nor as failure, so the same callback can still
    // deliver the right ad.
    EXPECT_TRUE(reported.empty());
    auto mine = vl::AdObject::create();
    mine->screen = "GameOverScreen";
    answers["A"](true, mine);
    EXPECT_EQ(reported, std::vector<bool>{true});
    // Without the hook a loader cannot start.
    auto bare = vl::AdObjectLoader::create(*t, {1, 1, std::nullopt, "x"});
    // Creating the loader without a hook is allowed; the error comes from the first prepare.
    EXPECT_EQ(
        testing_support::errorOf([&] { bare->prepareNetwork(networks["A"], std::vector<vl::AdNetworkPtr>{}, {}); }),
        "prepareAdObject must be implemented");
}

TEST(AdObjectStorage, KeepsSetsPerNetworkAndTellsEveryChange) {
    TestApp t;
    auto network = std::make_shared<vl::AdNetwork>(*t, "Test");
    auto other = std::make_shared<vl::AdNetwork>(*t, "Test");
    auto storage = vl::AdObjectStorage::create();
    EXPECT_TRUE(storage->isEmpty());
    std::vector<std::string> heard;
    storage->addListeners.push_back([&](vl::AdObjectStorage&, const vl::AdObjectPtr&) { heard.push_back("add"); });
    storage->removeListeners.push_back(
        [&](vl::AdObjectStorage&, const vl::AdObjectPtr&) { heard.push_back("remove"); });
    auto ad = vl::AdObject::create();
    // The storage files an object under its network, so the network is set before the object is
    // added.
    ad->setNetwork(network);
    storage->add(ad);
    // Adding the same object again keeps the set at one entry but still tells the add listeners,
    // hence two "add" lines below.
    storage->add(ad);
    EXPECT_EQ(storage->getStorageForNetwork(network).size(), 1u);
    EXPECT_FALSE(storage->isNetworkEmpty(network));
    EXPECT_TRUE(storage->isNetworkEmpty(other));
    EXPECT_EQ(storage->getNetworksSetWithStorageFromArray({network, other}), vl::NetworkSet{network});
    storage->remove(ad);
    // The second removal finds nothing to take out, yet the remove listeners hear it as well.
    storage->remove(ad);
    EXPECT_TRUE(storage->isEmpty());
    EXPECT_EQ(heard, (std::vector<std::string>{"add", "add", "remove", "remove"}));
}

}  // namespace
