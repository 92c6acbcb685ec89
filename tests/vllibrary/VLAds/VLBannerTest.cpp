// Banner rotation on the virtual clock with the dummy banner and scripted networks: the rotation
// period and its switches, the 15 s time-out, the backfill walk, requests queued behind a pending
// one, late answers, debug mode and the block-UI stop; and the two guards of the locks: a
// single-state network under a suffixed name, and a network that never answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/Modules/VLDummyBanner.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLBanner.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using ads_testing::entry;
using content_testing::Clock;
using testing_support::TestApp;
using Lock = vl::VLBanner::LockState;
using vl::Value;

constexpr double kFrame = engine::Runtime::kFrameMs;

struct Banner : ::testing::Test {
    TestApp t;
    vl::VLBanner& banner = t->get<vl::VLBanner>();
    std::vector<std::string> journal;

    std::shared_ptr<ads_testing::ScriptedNetwork> scripted(const std::string& name, double weight,
                                                           std::optional<bool> answer) {
        auto n = ads_testing::installNetwork(*t, name);
        n->journal = &journal;
        n->bannerAnswer = answer;
        banner.addNetwork(entry(name, {"banner"}, [weight](vl::NetworkEntry& e) { e.bannerWeight = weight; }));
        return n;
    }
    std::shared_ptr<vl::DummyBanner> dummy() {
        banner.addNetwork(entry("dummyBanner", {"banner"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
        return std::dynamic_pointer_cast<vl::DummyBanner>(t->get<vl::NetworkLoader>().getInstance("dummyBanner"));
    }
};

TEST_F(Banner, ALoadedBannerIsReplacedEveryCyclingPeriod) {
    struct Case {
        std::optional<double> cyclingPeriod;
        double replacedAfter;  // ms; 0 = never
    };
    for (const Case& c : {Case{std::nullopt, 30000}, Case{10, 10000}, Case{0, 0}}) {
        TestApp fresh;
        auto& rotation = fresh->get<vl::VLBanner>();
        rotation.setConfiguration({c.cyclingPeriod});
        rotation.addNetwork(entry("dummyBanner", {"banner"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
        auto dummy =
            std::dynamic_pointer_cast<vl::DummyBanner>(fresh->get<vl::NetworkLoader>().getInstance("dummyBanner"));
        Clock clock(*fresh);
        rotation.showBanner();
        const auto first = dummy->banner();
        ASSERT_TRUE(first);  // at once
        EXPECT_FALSE(rotation.lockState("dummyBanner"));
        if (c.replacedAfter == 0) {
            EXPECT_FALSE(rotation.rotationPending());
            clock.at(120000);
            EXPECT_EQ(dummy->banner(), first);
            continue;
        }
        clock.at(c.replacedAfter - kFrame);
        EXPECT_EQ(dummy->banner(), first);
        clock.at(c.replacedAfter);
        ASSERT_TRUE(dummy->banner());
        EXPECT_NE(dummy->banner(), first);
        EXPECT_TRUE(first->isRemoved());
        EXPECT_EQ(fresh->get<engine::Display>().stage()->numChildren(), 1);
    }
}

TEST_F(Banner, TwoFailingNetworksAreWalkedOnceEach) {
    scripted("mopub", 1, false);
    scripted("inmobi", 0, false);  // never drawn, backfill only
    banner.showBanner();
    t->runtime().advanceFrames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"mopub showBanner", "mopub hideBanner", "inmobi showBanner",
                                                 "inmobi hideBanner", "mopub showBanner", "mopub hideBanner"}));
    EXPECT_TRUE(banner.usedBackfill().empty());
    EXPECT_FALSE(banner.activeBanner());
    // The next request starts afresh.
    journal.clear();
    banner.showBanner();
    EXPECT_EQ(journal, std::vector<std::string>{"mopub showBanner"});
}

TEST_F(Banner, ASilentNetworkCountsAsFailedAfterFifteenSeconds) {
    auto silent = scripted("mopub", 1, std::nullopt);
    auto backfill = scripted("inmobi", 0, true);
    Clock clock(*t);
    banner.showBanner();
    EXPECT_EQ(banner.lockState("mopub"), Lock::Waiting);
    clock.at(15000 - kFrame);
    EXPECT_EQ(backfill->count("showBanner"), 0);
    clock.at(15000 + kFrame);  // the time-out, then the failure's frame
    EXPECT_EQ(backfill->count("showBanner"), 1);
    EXPECT_EQ(silent->count("hideBanner"), 1);
    EXPECT_EQ(banner.currentNetwork(), "inmobi");
    EXPECT_TRUE(banner.rotationPending());
    // Its success after the time-out is a late response, and changes nothing.
    t->console().take();
    silent->answerBanner(true);
    EXPECT_EQ(t->console().take(),
              std::vector<std::string>{"VLBanner :: Warning :: Somehow reached an unreachable state (late response)"});
    EXPECT_EQ(banner.currentNetwork(), "inmobi");
    // A late failure leaves the banner that shows since alone.
    silent->answerBanner(false);
    t->runtime().advanceFrames(2);
    EXPECT_EQ(backfill->count("hideBanner"), 0);
    EXPECT_TRUE(banner.activeBanner());
}

TEST_F(Banner, ARequestBehindAPendingOneGoesOutWhenItIsAnswered) {
    for (bool success : {true, false}) {
        TestApp fresh;
        auto& rotation = fresh->get<vl::VLBanner>();
        auto network = ads_testing::installNetwork(*fresh, "mopub");
        rotation.addNetwork(entry("mopub", {"banner"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
        rotation.showBanner();
        rotation.hideBanner();
        EXPECT_EQ(rotation.lockState("mopub"), Lock::Canceled);
        rotation.showBanner();
        EXPECT_EQ(network->count("showBanner"), 1);  // queued
        EXPECT_EQ(rotation.nextRequest(), "mopub");
        network->answerBanner(success);
        fresh->runtime().advanceFrames(1);
        EXPECT_EQ(network->count("showBanner"), 2) << success;
        EXPECT_EQ(rotation.lockState("mopub"), Lock::Waiting);
    }
}

TEST_F(Banner, AnAnswerToAHiddenRequestShowsNothing) {
    auto network = scripted("mopub", 1, std::nullopt);
    banner.showBanner();
    banner.hideBanner();
    EXPECT_EQ(network->count("hideBanner"), 1);
    network->answerBanner(true);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(network->count("showBanner"), 1);
    EXPECT_EQ(network->count("hideBanner"), 1);
    EXPECT_FALSE(banner.lockState("mopub"));
    EXPECT_FALSE(banner.rotationPending());
    // The time-out of the answered request ended with its answer.
    ads_testing::advance(*t, 20000);
    EXPECT_EQ(network->count("showBanner"), 1);
}

TEST_F(Banner, NoNetworkOfWeightIsAWarningAndNoRequest) {
    auto network = scripted("mopub", 0, true);
    t->console().take();
    banner.showBanner();
    EXPECT_EQ(t->console().take(), std::vector<std::string>{"VLAds :: Warning : Trying to display banner from "
                                                            "unavailable network or no network enabled"});
    EXPECT_EQ(network->count("showBanner"), 0);
    // By name it still goes out.
    banner.showBanner("mopub");
    EXPECT_EQ(network->count("showBanner"), 1);
}

TEST_F(Banner, InDebugModeEveryRequestGoesToTheDummy) {
    banner.setDebugMode(true);
    auto network = scripted("mopub", 5, true);
    EXPECT_EQ(network->count("init"), 0);  // entries are ignored
    banner.showBanner("mopub");
    EXPECT_EQ(banner.currentNetwork(), "dummyBanner");
    auto dummy = std::dynamic_pointer_cast<vl::DummyBanner>(t->get<vl::NetworkLoader>().getInstance("dummyBanner"));
    EXPECT_TRUE(dummy->banner());
    EXPECT_EQ(network->count("showBanner"), 0);
}

TEST_F(Banner, OpeningTheBannerStopsTheRotation) {
    auto network = scripted("mopub", 1, true);
    int blocks = 0;
    engine::ScopedConnection hear = vl::defaultNotificationCentre(*t)->registerCallback(
        vl::Signal(vl::kVLWillBlockUI), vl::Value(vl::Function([&](const vl::Args&) {
            ++blocks;
            return vl::Value();
        })));
    banner.showBanner();
    ASSERT_TRUE(network->callbacks.banner && network->callbacks.banner->blockUI);
    network->callbacks.banner->blockUI();
    EXPECT_EQ(blocks, 1);
    EXPECT_FALSE(banner.rotationPending());
    ads_testing::advance(*t, 90000);
    EXPECT_EQ(network->count("showBanner"), 1);
    EXPECT_EQ(network->count("hideBanner"), 0);  // the banner stays
}

TEST_F(Banner, ASingleStateNetworkUnderTwoNamesMeetsItsRequest) {
    // "mopub" and "mopub-2" are one module, named as the registry last handed it out, so its
    // answer carries "mopub-2" whichever name the request went out under.
    auto network = ads_testing::installNetwork(*t, "mopub");
    banner.addNetwork(entry("mopub", {"banner"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
    banner.addNetwork(entry("mopub-2", {"banner"}));
    EXPECT_EQ(network->name(), "mopub-2");
    banner.showBanner("mopub");
    network->answerBanner(true);
    EXPECT_FALSE(banner.lockState("mopub"));
    EXPECT_TRUE(banner.rotationPending());
    banner.hideBanner();
    banner.showBanner("mopub");
    EXPECT_EQ(network->count("showBanner"), 2);  // not queued behind a stranded lock
}

TEST_F(Banner, ANetworkThatNeverAnswersStallsNoLaterRequest) {
    auto never = scripted("inmobi", 1, std::nullopt);
    auto late = scripted("mopub", 0, std::nullopt);
    Clock clock(*t);
    banner.showBanner("mopub");
    clock.at(15000 + kFrame);  // mopub timed out; the backfill asks inmobi, which never answers
    EXPECT_EQ(never->count("showBanner"), 1);
    clock.at(20000);
    late->answerBanner(true);  // mopub, late: it must not end inmobi's time-out
    EXPECT_EQ(banner.lockState("inmobi"), Lock::Waiting);
    clock.at(30000 + 2 * kFrame);  // inmobi's own time-out
    EXPECT_FALSE(banner.lockState("inmobi"));
    EXPECT_EQ(late->count("showBanner"), 2);  // the backfill walks on
    late->answerBanner(true);
    EXPECT_TRUE(banner.rotationPending());
    // A later request goes out at once.
    banner.hideBanner();
    banner.showBanner("inmobi");
    EXPECT_EQ(never->count("showBanner"), 2);
    EXPECT_FALSE(banner.nextRequest());
}

// The road the ads facade takes: the "banner" section and the entries as records, through the
// module's dynamic face.
TEST_F(Banner, TheDocumentsSectionsGoInThroughTheModulesDynamicFace) {
    const Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLAdsFolder::VLBanner));
    module.get("setConfiguration").call({Value::record({{"cyclingPeriod", 12}})});
    module.get("addNetwork").call(
        {vl::decodeJson(R"({"name": "dummyBanner", "type": ["banner"], "enabled": true, "bannerWeight": 3})")});
    module.get("setBannerPosition").call({Value(160), Value(480)});
    module.get("setAnchorPoint").call({Value::record({{"dx", 0.5}, {"dy", 1}})});
    module.get("showBanner").call({});
    EXPECT_EQ(banner.cycleInterval(), 12);
    auto dummy = std::dynamic_pointer_cast<vl::DummyBanner>(t->get<vl::NetworkLoader>().getInstance("dummyBanner"));
    ASSERT_TRUE(dummy->banner());
    EXPECT_EQ(dummy->banner()->y(), 430);
    module.get("hideBanner").call({});
    EXPECT_FALSE(dummy->banner());
}

}  // namespace
