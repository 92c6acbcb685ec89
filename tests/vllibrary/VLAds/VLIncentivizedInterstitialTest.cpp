// Rewarded videos on the virtual clock, with scripted networks and the dummy video: the pool's
// notifications and fills around a show, the refusals (each answered after 10 ms, never within
// the call), the completion's impression, a network that never completes (the caller hears "not
// watched" after 60 s) or raises when asked to show, the interstitials refused while a video is
// on screen, the session order after a long absence, and debug mode with the dummy network.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLAds/Modules/VLDummyIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"

namespace {

using ads_testing::advance;
using ads_testing::entry;
using ads_testing::linesWith;
using testing_support::TestApp;
using vl::Value;

vl::NetworkEntry video(const std::string& name, double weight = 1) {
    return entry(name, {"incentivizedInterstitial"},
                 [weight](vl::NetworkEntry& e) { e.incentivizedInterstitialWeight = weight; });
}

// What a caller's callback heard.
struct Answers {
    std::vector<bool> heard;
    std::function<void(bool)> callback() {
        return [this](bool watched) { heard.push_back(watched); };
    }
};

// An App with its rewarded type (a fresh one for each case of a table).
struct VideoWorld {
    TestApp t{ads_testing::seeded(3)};
    vl::VLIncentivizedInterstitial& videos() { return t->get<vl::VLIncentivizedInterstitial>(); }
};

struct Videos : ::testing::Test, VideoWorld {
    std::shared_ptr<ads_testing::RecordedEvents> events = ads_testing::recordEvents(*t);
    // A scripted network under `registryName`, registered and set up.
    std::shared_ptr<ads_testing::ScriptedNetwork> oneNetwork(const std::string& registryName = "mopub") {
        auto network = ads_testing::installNetwork(*t, registryName);
        videos().addNetwork(video(registryName));
        videos().setup();
        t->runtime().advanceFrames(1);  // the loader asks on the next frame
        return network;
    }
    void background(double seconds) {
        t->runtime().dispatchEvent(engine::SystemEvent{"applicationSuspend"});
        t->get<engine::WallClock>().advance(seconds);
        t->runtime().dispatchEvent(engine::SystemEvent{"applicationResume"});
    }
};

TEST_F(Videos, ThePoolAnnouncesItsFirstVideoAndItsEmptinessAndRefillsAfterTheVideo) {
    ads_testing::SignalCount loaded(*t, vl::kVLAdsIncentivizedInterstitialLoaded);
    ads_testing::SignalCount unavailable(*t, vl::kVLAdsIncentivizedInterstitialUnavailable);
    auto network = oneNetwork();
    EXPECT_FALSE(videos().hasOfferAvailable());
    ASSERT_EQ(network->count("prepareIncentivizedInterstitial"), 1);
    EXPECT_TRUE(videos().loadingInProgress());

    network->offerVideo();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(videos().hasOfferAvailable());
    EXPECT_FALSE(videos().loadingInProgress());
    network->offerVideo();  // a second one while the first is stored: no news
    EXPECT_EQ(loaded.count(), 1);

    // Showing takes the oldest video; the network reports it invalid; one remains.
    Answers answers;
    videos().showIncentivizedInterstitial(answers.callback());
    ASSERT_EQ(network->shownVideos.size(), 1u);
    EXPECT_TRUE(videos().isOnScreen());
    EXPECT_EQ(unavailable.count(), 0);

    // The only video left is shown next; its removal empties the pool: news, and a fill on the
    // next frame, which finds the video on screen and does nothing.
    network->finishVideo(true);
    t->runtime().advanceFrames(2);
    network->failVideo();  // the fill after the first video finds nothing
    const int asked = network->count("prepareIncentivizedInterstitial");
    videos().showIncentivizedInterstitial(answers.callback());
    EXPECT_EQ(unavailable.count(), 1);
    t->runtime().advanceFrames(2);
    EXPECT_EQ(network->count("prepareIncentivizedInterstitial"), asked);
    EXPECT_FALSE(videos().hasOfferAvailable());

    // Its completion fills on the next frame.
    network->finishVideo(false);
    EXPECT_EQ(answers.heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(videos().isOnScreen());
    t->runtime().advanceFrames(2);
    EXPECT_EQ(network->count("prepareIncentivizedInterstitial"), asked + 1);

    // Each completion is one impression, counted in the session and carrying the network's answer.
    const auto impressions = events->of("vl_ads_impression");
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0].get("vl_ad_network").asString(), "mopub");
    EXPECT_EQ(impressions[0].get("vl_ad_type").asString(), "incentivizedInterstitial");
    EXPECT_EQ(impressions[1].get("vl_ad_session_order").asNumber(), 2);
    EXPECT_EQ(impressions[0].get("view_complete"), Value(true));
    EXPECT_EQ(impressions[1].get("view_complete"), Value(false));
}

TEST(VideoRefusals, EveryRefusalAnswersNotWatchedTenMillisecondsLaterNeverWithinTheCall) {
    struct Case {
        const char* what;
        std::function<void(VideoWorld&, ads_testing::ScriptedNetwork*)> arrange;
        const char* line;  // nullptr: refused without a line
    };
    const std::vector<Case> cases = {
        {"before setup", [](VideoWorld&, ads_testing::ScriptedNetwork*) {},
         "VLAds :: WARNING :: Incentivzed interstitial not configured, ignoring call"},
        {"an empty pool",
         [](VideoWorld& f, ads_testing::ScriptedNetwork*) {
             f.videos().setup();
         },
         nullptr},
        {"a video on screen",
         [](VideoWorld& f, ads_testing::ScriptedNetwork* n) {
             f.videos().addNetwork(video("mopub"));
             f.videos().setup();
             f.t->runtime().advanceFrames(1);
             n->offerVideo();
             n->offerVideo();
             f.videos().showIncentivizedInterstitial([](bool) {});
         },
         "VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring call"},
        {"an interstitial on screen",
         [](VideoWorld& f, ads_testing::ScriptedNetwork* n) {
             f.videos().addNetwork(video("mopub"));
             f.videos().setup();
             f.t->runtime().advanceFrames(1);
             n->offerVideo();
             auto& interstitials = f.t->get<vl::VLInterstitial>();
             interstitials.addNetwork(entry("mopub", {"interstitial"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
             interstitials.addScreensInfo(vl::decodeJson(R"({"GameOverScreen": {"initialLoadPriority": 0}})"));
             f.t->runtime().advanceFrames(2);
             n->answerInterstitial(true);
             f.t->runtime().advanceFrames(2);
             ASSERT_TRUE(interstitials.showInterstitial("GameOverScreen"));
             ASSERT_TRUE(interstitials.isOnScreen());
         },
         "VLAds :: WARNING :: Interstitial currently on screen, ignoring call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoWorld f;
        auto network = ads_testing::installNetwork(*f.t, "mopub");
        c.arrange(f, network.get());
        const int shown = network->count("showIncentivizedInterstitial");
        Answers answers;
        f.videos().showIncentivizedInterstitial(answers.callback());
        EXPECT_TRUE(answers.heard.empty());
        EXPECT_EQ(network->count("showIncentivizedInterstitial"), shown);
        f.t->runtime().advanceFrames(1);  // the first frame is past the 10 ms
        EXPECT_EQ(answers.heard, std::vector<bool>{false});
        if (c.line) {
            EXPECT_EQ(linesWith(*f.t, c.line), 1);
        }
    }
}

TEST_F(Videos, ANetworkThatNeverFinishesCannotKeepTheRewardCallback) {
    auto network = oneNetwork();
    network->offerVideo();
    network->offerVideo();
    Answers answers;
    videos().showIncentivizedInterstitial(answers.callback());
    advance(*t, vl::VLIncentivizedInterstitial::kTimeToAutocancelVideoOnScreen - 100);
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_TRUE(videos().isOnScreen());
    advance(*t, 200);
    EXPECT_EQ(answers.heard, std::vector<bool>{false});
    EXPECT_FALSE(videos().isOnScreen());
    EXPECT_TRUE(events->of("vl_ads_impression").empty());

    // A completion that comes after all is not a second answer.
    network->finishVideo(true);
    EXPECT_EQ(answers.heard, std::vector<bool>{false});
    EXPECT_TRUE(events->of("vl_ads_impression").empty());

    // Requests are taken again.
    videos().showIncentivizedInterstitial(answers.callback());
    EXPECT_EQ(network->shownVideos.size(), 2u);
    network->finishVideo(true);
    EXPECT_EQ(answers.heard, (std::vector<bool>{false, true}));
}

TEST_F(Videos, ANetworkThatRaisesWhenAskedToShowIsReportedAndTheCallerHearsNotWatched) {
    auto network = oneNetwork();
    network->offerVideo();
    network->raiseInShowVideo = true;
    int unhandled = 0;
    auto errors = t->runtime().addEventListener("unhandledError", [&unhandled](const Value&) { return ++unhandled, false; });
    Answers answers;
    EXPECT_NO_THROW(videos().showIncentivizedInterstitial(answers.callback()));
    EXPECT_EQ(unhandled, 1);
    EXPECT_FALSE(videos().isOnScreen());
    EXPECT_TRUE(answers.heard.empty());
    t->runtime().advanceFrames(1);
    EXPECT_EQ(answers.heard, std::vector<bool>{false});
}

TEST_F(Videos, NoInterstitialShowsWhileAVideoIsOnScreenAndAShowWithdrawsAPendingOne) {
    auto network = oneNetwork();
    network->offerVideo();
    auto& interstitials = t->get<vl::VLInterstitial>();
    interstitials.addNetwork(entry("mopub", {"interstitial"}, [](vl::NetworkEntry& e) { e.weight = 1; }));
    interstitials.addScreensInfo(vl::decodeJson(R"({"GameOverScreen": {}})"));
    // A request that must wait for its interstitial...
    EXPECT_TRUE(interstitials.showInterstitial("GameOverScreen"));
    // ...is withdrawn by the video, during which requests are refused.
    videos().showIncentivizedInterstitial([](bool) {});
    EXPECT_FALSE(interstitials.showInterstitial("GameOverScreen"));
    EXPECT_EQ(linesWith(*t, "VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring call"), 1);
    t->runtime().advanceFrames(2);
    while (!network->pendingInterstitials.empty()) {
        network->answerInterstitial(true);
        t->runtime().advanceFrames(2);
    }
    EXPECT_EQ(network->count("displayInterstitial"), 0);
}

TEST_F(Videos, TheSessionOrderStartsAgainAfterMoreThanHalfAnHourAway) {
    auto network = oneNetwork();
    auto watchOne = [&] {
        network->offerVideo();
        videos().showIncentivizedInterstitial([](bool) {});
        network->finishVideo(true);
        t->runtime().advanceFrames(2);
    };
    watchOne();
    background(vl::VLIncentivizedInterstitial::kSuspendTimeToNewSession);  // exactly 1800 s: the same session
    watchOne();
    background(vl::VLIncentivizedInterstitial::kSuspendTimeToNewSession + 1);
    watchOne();
    std::vector<double> orders;
    for (const auto& e : events->of("vl_ads_impression")) orders.push_back(e.get("vl_ad_session_order").asNumber());
    EXPECT_EQ(orders, (std::vector<double>{1, 2, 1}));
}

TEST_F(Videos, WithoutNetworksSetupWarnsAndNothingIsOffered) {
    videos().setup();
    EXPECT_EQ(linesWith(*t, "VLAds :: WARNING :: No networks configured for incentivizedInterstitial"), 1);
    EXPECT_FALSE(videos().hasOfferAvailable());
}

TEST_F(Videos, DebugModeServesTheDummyVideoAloneWhichGrantsTheRewardWhenWatchedToTheEnd) {
    auto network = ads_testing::installNetwork(*t, "mopub");
    videos().setDebugMode(true);
    videos().addNetwork(video("mopub"));  // ignored in debug mode
    videos().setup();
    EXPECT_EQ(network->count("init"), 0);
    ASSERT_EQ(videos().ordering()->networks().size(), 1u);
    EXPECT_EQ(videos().ordering()->networks().front()->name(), "dummyIncentivizedInterstitial");
    advance(*t, vl::DummyIncentivizedInterstitial::kDefaultDownloadDelay + 100);
    ASSERT_TRUE(videos().hasOfferAvailable());
    Answers answers;
    videos().showIncentivizedInterstitial(answers.callback());
    EXPECT_TRUE(videos().isOnScreen());
    advance(*t, 5000 + 500);  // the count-down
    EXPECT_TRUE(answers.heard.empty());
    content_testing::pressBack(*t);
    t->runtime().advanceFrames(2);
    EXPECT_EQ(answers.heard, std::vector<bool>{true});
    EXPECT_FALSE(videos().isOnScreen());
}

}  // namespace
