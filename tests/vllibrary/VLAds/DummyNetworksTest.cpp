// The dummy networks on the virtual clock: the banner answering before it returns and placed by
// its anchor; the interstitial's preparation delay, its one object per placement, its validity
// check, its close by button, back key and touch; the rewarded video's joined preparations, its
// count-down and what closing early or late reports, auto-cache, and a show of a stale object.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/UrlOpener.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/Modules/VLDummyBanner.hpp"
#include "vllibrary/VLAds/Modules/VLDummyIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/Modules/VLDummyInterstitial.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;

// Shared set-up for the dummy networks. URL opening goes to a recorder, so a touch that opens a
// site can be checked without leaving the test.
struct DummyNetworks : ::testing::Test {
    TestApp t;
    engine::RecordingUrlOpener browser;
    void SetUp() override { t->get<engine::NativeUi>().setUrlOpener(browser.opener()); }
    template <class N>
    std::shared_ptr<N> network(const std::string& name) {
        // Null both when the loader has no such network and when it is of another class than N,
        // which is why tests check the result before use.
        return std::dynamic_pointer_cast<N>(t->get<vl::NetworkLoader>().getInstance(name));
    }
    // The number of back key listeners is only meaningful as a difference: tests note it before
    // showing something and compare afterwards.
    std::size_t backListeners() { return t->get<vl::BackKeyListeners>().getSharedInstance()->listeners().size(); }
    std::string site() { return t->get<vl::ServiceAddresses>().makerWebsite; }
};

TEST_F(DummyNetworks, TheBannerAnswersBeforeItReturnsAtItsAnchoredCorner) {
    auto banner = network<vl::DummyBanner>("dummyBanner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->init(vl::Value(), {}));
    std::vector<std::string> answers;
    // The anchor says which point of the banner lies on the given position. From the expected
    // corner the banner measures 320 by 50: x = 160 - 0.5 * 320 = 0 and y = 480 - 1 * 50 = 430.
    // The clock is not moved before the answer is checked, so it must have come inside the call.
    banner->showBanner(160, 480, vl::BannerAnchor{0.5, 1},
                       [&](bool ok, const std::string& name) { answers.push_back((ok ? "ok " : "failed ") + name); });
    EXPECT_EQ(answers, std::vector<std::string>{"ok dummyBanner"});
    ASSERT_TRUE(banner->banner());
    EXPECT_EQ(banner->banner()->x(), 0);
    EXPECT_EQ(banner->banner()->y(), 430);
    EXPECT_EQ(banner->banner()->parent(), t->get<engine::Display>().stage().get());
    // One banner at a time; a touch on it opens the maker's site and goes no further.
    banner->showBanner(10, 20, std::nullopt, {});
    EXPECT_EQ(t->get<engine::Display>().stage()->numChildren(), 1);
    EXPECT_EQ(banner->banner()->x(), 10);
    // The second banner starts at x 10, y 20 with no anchor, so the point 100, 40 falls inside it.
    content_testing::tap(*t, 100, 40);
    EXPECT_EQ(browser.opened(), std::vector<std::string>{site()});
    banner->hideBanner();
    EXPECT_FALSE(banner->banner());
    EXPECT_EQ(t->get<engine::Display>().stage()->numChildren(), 0);
}

TEST_F(DummyNetworks, AnInterstitialIsReadyAfterOneAndAHalfToTwoAndAHalfSeconds) {
    auto dummy = network<vl::DummyInterstitial>("dummyInterstitial");
    ASSERT_TRUE(dummy);
    std::set<double> delays;
    // Each round uses a new placement, because a placement that already has its interstitial would
    // answer at once and show no delay.
    for (int round = 0; round < 8; ++round) {
        const std::string placement = "Screen" + std::to_string(round);
        // A new Clock for each round makes the times below count from that round's request, not
        // from the start of the test.
        Clock clock(*t);
        const double asked = t->runtime().now();
        vl::AdObjectPtr got;
        double at = -1;
        dummy->prepareInterstitial(placement, [&](bool ok, const vl::AdObjectPtr& ad) {
            EXPECT_TRUE(ok);
            got = ad;
            at = t->runtime().now();
        });
        // 1499 is one millisecond short of the shortest delay, so nothing may have arrived. 2520
        // leaves room for the longest delay plus the wait for the next frame.
        clock.at(1499);
        EXPECT_FALSE(got);
        clock.at(2520);
        ASSERT_TRUE(got);
        EXPECT_GE(at - asked, 1500);
        // The answer comes on a frame, so a delay drawn just below 2500 can be seen up to one
        // frame later; hence the added frame length.
        EXPECT_LT(at - asked, 2500 + engine::Runtime::kFrameMs);
        delays.insert(at - asked);
        EXPECT_EQ(got->screen, placement);
        EXPECT_EQ(dummy->getPreparedInterstitial(placement), got);
        // Prepared again: the same object, at once.
        vl::AdObjectPtr again;
        dummy->prepareInterstitial(placement, [&](bool, const vl::AdObjectPtr& ad) { again = ad; });
        EXPECT_EQ(again, got);
    }
    EXPECT_GT(delays.size(), 1u);  // drawn, not fixed
}

TEST_F(DummyNetworks, RequestsDuringThePreparationGetTheOneInterstitialMade) {
    auto dummy = network<vl::DummyInterstitial>("dummyInterstitial");
    std::vector<vl::AdObjectPtr> got;
    // The requests come at 0, 300 and 600 ms, all before the earliest possible completion at 1500.
    // The later advance reaches 3900 ms, beyond the longest delay even if it were counted from the
    // last request.
    for (int i = 0; i < 3; ++i) {
        dummy->prepareInterstitial("Home", [&](bool, const vl::AdObjectPtr& ad) { got.push_back(ad); });
        ads_testing::advance(*t, 300);
    }
    ads_testing::advance(*t, 3000);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[1], got[2]);
    // Built hidden on the stage: one, not three.
    EXPECT_EQ(t->get<engine::Display>().stage()->numChildren(), 1);
    // A check destroys it.
    EXPECT_FALSE(dummy->validateCache(got[0]));
    EXPECT_EQ(dummy->getPreparedInterstitial("Home"), nullptr);
    EXPECT_EQ(t->get<engine::Display>().stage()->numChildren(), 0);
}

TEST_F(DummyNetworks, ADisplayedInterstitialClosesByButtonBackKeyOrTouch) {
    auto dummy = network<vl::DummyInterstitial>("dummyInterstitial");
    int closes = 0;
    vl::InterstitialCallbacks callbacks;
    callbacks.close = [&] { ++closes; };
    dummy->init(vl::Value(), {.interstitial = callbacks});
    // The callback writes to a local variable of this lambda, so it has to run before the lambda
    // returns. Advancing 2600 ms ensures that, being longer than the 2500 ms maximum and a frame.
    // Each use after a close gives a new object, since the previous one is spent.
    auto prepare = [&] {
        vl::AdObjectPtr ad;
        dummy->prepareInterstitial("GameOverScreen", [&](bool, const vl::AdObjectPtr& a) { ad = a; });
        ads_testing::advance(*t, 2600);
        return ad;
    };
    const std::size_t before = backListeners();
    // The close button, top right.
    auto ad = prepare();
    auto view = std::dynamic_pointer_cast<vl::DummyInterstitialView>(ad->view);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
    dummy->displayInterstitial(ad, "GameOverScreen");
    EXPECT_TRUE(view->isVisible());
    // Displaying takes the object out of stock, so the placement has nothing prepared while its
    // interstitial is on screen.
    EXPECT_EQ(dummy->getPreparedInterstitial("GameOverScreen"), nullptr);
    EXPECT_EQ(backListeners(), before + 1);
    auto label = std::dynamic_pointer_cast<engine::Text>(view->label());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Dummy Interstitial Ad\nGameOverScreen");
    // The diagonal of a 320 by 480 screen rises at atan(480 / 320) = 56.31 degrees; the label is
    // turned by the same angle the other way.
    EXPECT_NEAR(label->rotation(), -56.31, 0.01);  // minus the diagonal's angle of 320 x 480
    // The button's point lies 22 in from both the right and the top edge, which is x 298, y 22 on
    // a screen 320 wide.
    content_testing::tap(*t, 320 - 22, 22);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(view->isRemoved());
    EXPECT_EQ(backListeners(), before);
    // Displaying a spent object shows nothing.
    dummy->displayInterstitial(ad, "GameOverScreen");
    EXPECT_EQ(closes, 1);

    // The back key.
    ad = prepare();
    dummy->displayInterstitial(ad, "GameOverScreen");
    content_testing::pressBack(*t);
    EXPECT_EQ(closes, 2);

    // A touch on the backdrop opens the maker's site and closes it.
    ad = prepare();
    dummy->displayInterstitial(ad, "GameOverScreen");
    // A point well away from the close button, so that the backdrop itself gets the touch.
    content_testing::tap(*t, 160, 400);
    EXPECT_EQ(closes, 3);
    // Exactly one opened address after three closes: neither the button nor the back key leads to
    // the site.
    EXPECT_EQ(browser.opened(), std::vector<std::string>{site()});
}

// Needs its own App, because the simulator option has to be given when the App is made. Here a
// backdrop touch neither closes the interstitial nor opens the site.
TEST(DummyInterstitialInTheSimulator, ATouchOnTheBackdropOnlyStopsThere) {
    engine::AppOptions options;
    options.simulator = true;
    TestApp t(options);
    engine::RecordingUrlOpener browser;
    t->get<engine::NativeUi>().setUrlOpener(browser.opener());
    auto dummy =
        std::dynamic_pointer_cast<vl::DummyInterstitial>(t->get<vl::NetworkLoader>().getInstance("dummyInterstitial"));
    vl::AdObjectPtr ad;
    dummy->prepareInterstitial("Home", [&](bool, const vl::AdObjectPtr& a) { ad = a; });
    ads_testing::advance(*t, 2600);
    dummy->displayInterstitial(ad, "Home");
    int under = 0;
    // Hears touches that nothing above has stopped. A count of 0 after the tap shows that the
    // interstitial swallowed the touch even though it did nothing with it.
    engine::ScopedConnection beneath = t->runtime().addEventListener("touch", [&](const vl::Value&) {
        ++under;
        return true;
    });
    content_testing::tap(*t, 160, 400);
    EXPECT_TRUE(ad->view->isVisible());
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_EQ(under, 0);
}

// Adds a rewarded video network with a 1000 ms preparation delay and lists of what its `available`
// and `invalidate` callbacks were given. Both lists build up over a whole test.
struct DummyVideo : DummyNetworks {
    std::shared_ptr<vl::DummyIncentivizedInterstitial> video;
    std::vector<vl::AdObjectPtr> available, invalidated;
    void SetUp() override {
        DummyNetworks::SetUp();
        video = network<vl::DummyIncentivizedInterstitial>("dummyIncentivizedInterstitial");
        ASSERT_TRUE(video);
        vl::IncentivizedCallbacks callbacks;
        callbacks.available = [this](const vl::AdObjectPtr& ad) { available.push_back(ad); };
        callbacks.invalidate = [this](const vl::AdObjectPtr& ad) { invalidated.push_back(ad); };
        video->init(vl::Value::record({{"downloadDelay", 1000}}), {.incentivizedInterstitial = callbacks});
    }
    // Asks for a video and waits exactly the configured delay, so the answer arrives before the
    // local variable it writes to goes away. The object is also added to `available`.
    vl::AdObjectPtr ready() {
        vl::AdObjectPtr ad;
        video->prepareIncentivizedInterstitial([&](bool, const vl::AdObjectPtr& a) { ad = a; });
        ads_testing::advance(*t, 1000);
        return ad;
    }
};

TEST_F(DummyVideo, PreparationsWithinTheDelayShareOneVideo) {
    Clock clock(*t);
    std::vector<vl::AdObjectPtr> got;
    video->prepareIncentivizedInterstitial([&](bool, const vl::AdObjectPtr& a) { got.push_back(a); });
    clock.at(500);
    // Joining at 500 ms does not restart the delay. Both answers come at 1000, counted from the
    // first request, where a restarted delay would have ended at 1500.
    video->prepareIncentivizedInterstitial([&](bool, const vl::AdObjectPtr& a) { got.push_back(a); });
    clock.at(999);
    EXPECT_TRUE(got.empty());
    clock.at(1000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(available, std::vector<vl::AdObjectPtr>{got[0]});
    // A third, once stored: at once, with the same video.
    video->prepareIncentivizedInterstitial([&](bool, const vl::AdObjectPtr& a) { got.push_back(a); });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(available.size(), 1u);
}

TEST_F(DummyVideo, ClosingBeforeTheCountDownEndsIsNoReward) {
    // The two passes lie on either side of the 5 second limit. At 3000 ms the text reads 5 - 3 = 2
    // seconds left and closing reports false; at 5000 the count-down is over and closing reports
    // true. The limit itself therefore counts as watched.
    for (double closeAt : {3000.0, 5000.0}) {
        auto ad = ready();
        std::vector<bool> finished;
        int blocks = 0;
        // The connection lasts for one pass only, so `blocks` counts the posts of this pass and
        // the first pass's handler is gone before the second show.
        engine::ScopedConnection hear = vl::defaultNotificationCentre(*t)->registerCallback(
            vl::Signal(vl::kVLWillBlockUI), vl::Value(vl::Function([&](const vl::Args&) {
                ++blocks;
                return vl::Value();
            })));
        Clock clock(*t);
        video->showIncentivizedInterstitial(ad, [&](bool watched) { finished.push_back(watched); });
        EXPECT_EQ(invalidated.back(), ad);
        EXPECT_EQ(blocks, 1);
        auto view = std::dynamic_pointer_cast<vl::DummyVideoView>(ad->view);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->x(), 320);  // sliding in from the right
        auto countDown = std::dynamic_pointer_cast<engine::Text>(view->countDownText());
        EXPECT_EQ(countDown->text(), "5 seconds left for reward");
        // By 260 ms the slide has ended and the view rests at the left edge. The count-down runs
        // from the show, not from the end of the slide: at 3000 it already reads 2 seconds.
        clock.at(260);
        EXPECT_EQ(view->x(), 0);
        clock.at(closeAt);
        EXPECT_EQ(countDown->text(), closeAt < 5000 ? "2 seconds left for reward" : "Thanks for \"watching\".");
        view->close();
        EXPECT_TRUE(finished.empty());  // reported on the next frame
        t->runtime().advanceFrames(1);
        EXPECT_EQ(finished, std::vector<bool>{closeAt >= 5000});
        EXPECT_TRUE(view->isRemoved());
    }
}

TEST_F(DummyVideo, TheBackKeyClosesItAndAStaleObjectShowsNothing) {
    auto ad = ready();
    std::vector<bool> finished;
    // An ad object this network did not make. Showing it must leave the stored video in place and
    // not tell `invalidate`, or the valid video would be lost.
    auto other = vl::AdObject::create();
    video->showIncentivizedInterstitial(other, [&](bool w) { finished.push_back(w); });
    EXPECT_TRUE(invalidated.empty());
    EXPECT_EQ(video->storedVideo(), ad);
    video->showIncentivizedInterstitial(ad, [&](bool w) { finished.push_back(w); });
    content_testing::pressBack(*t);
    t->runtime().advanceFrames(1);
    // Pressed right after the show, well inside the count-down, so the back key gives no reward.
    // The one entry also shows that the earlier attempt with the other object reported nothing.
    EXPECT_EQ(finished, std::vector<bool>{false});
    // Spent: showing it again does nothing.
    video->showIncentivizedInterstitial(ad, [&](bool w) { finished.push_back(w); });
    // Longer than the 5 second count-down, so a second showing would have had its full time to
    // run.
    ads_testing::advance(*t, 6000);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(DummyVideo, AutoCachePreparesTheNextVideoWhenOneCloses) {
    // A request for another ad type is ignored. For its own type, auto-cache starts a preparation
    // at once, without anyone asking for a video.
    video->simulateAutoCache(vl::AdType::Interstitial);
    EXPECT_FALSE(video->autoCache());
    video->simulateAutoCache(vl::AdType::IncentivizedInterstitial);
    EXPECT_TRUE(video->preparing());
    ads_testing::advance(*t, 1000);
    auto first = video->storedVideo();
    ASSERT_TRUE(first);
    // Shown with an empty `finished` callback, which must be accepted: the close still has to lead
    // to the next preparation.
    video->showIncentivizedInterstitial(first, {});
    std::dynamic_pointer_cast<vl::DummyVideoView>(first->view)->close();
    // The close is carried out on the next frame, and the new preparation begins there. The Clock
    // below is therefore made after that frame, to measure the full 1000 ms delay.
    t->runtime().advanceFrames(1);
    EXPECT_TRUE(video->preparing());
    Clock clock(*t);
    clock.at(999);
    EXPECT_FALSE(video->storedVideo());
    clock.at(1000);
    ASSERT_TRUE(video->storedVideo());
    EXPECT_NE(video->storedVideo(), first);
    EXPECT_EQ(available.size(), 2u);
}

}  // namespace
