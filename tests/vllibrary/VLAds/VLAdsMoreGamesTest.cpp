// The more-games type over scripted networks: whether a network of weight above 0 is there and
// is the one shown, the early cache request on the next frame after the document's networks, a
// network that fails (the closed notification before the alert) and one that does not start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/NativeUi.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLAds/VLAdsMoreGames.hpp"
#include "vllibrary/VLNotification.hpp"

namespace {

using ads_testing::entry;
using ads_testing::linesWith;
using testing_support::TestApp;
using vl::Value;

// An empty weight is passed on as empty, so the module under test has to supply its own default.
vl::NetworkEntry moreGames(const std::string& name, std::optional<double> weight) {
    return entry(name, {"moreGames"}, [weight](vl::NetworkEntry& e) { e.moreGamesWeight = weight; });
}

// GoogleTest builds a new fixture for each test, so networks and cache state never carry over.
// Within one test, repeated ads() calls must reach the same object, because networks added through
// one call are expected by the next.
struct MoreGames : ::testing::Test {
    TestApp t{ads_testing::seeded(2)};
    vl::VLAdsMoreGames& ads() { return t->get<vl::VLAdsMoreGames>(); }
};

TEST_F(MoreGames, OnlyANetworkWithWeightAboveZeroCountsAndIsShown) {
    // Installed before addNetwork, so that the entries added below resolve to scripted networks.
    // Each name keeps its own call counts, which of() looks up.
    auto networks = ads_testing::installNetworks(*t, "chartboost");
    EXPECT_FALSE(ads().hasMoreGamesNetwork());
    ads().addNetwork(moreGames("chartboost", 0));
    EXPECT_FALSE(ads().hasMoreGamesNetwork());
    // With nothing but a zero weight to choose from, the call must return without asking the
    // network.
    ads().showMoreGames();
    EXPECT_EQ(networks->of("chartboost")->count("showMoreGames"), 0);

    ads().addNetwork(moreGames("chartboost-2", std::nullopt));  // the weight defaults to 1, not "weight"
    EXPECT_TRUE(ads().hasMoreGamesNetwork());
    // The weights are now 0 and 1, so the whole draw falls on "chartboost-2" whatever the random
    // number is.
    ads().showMoreGames();
    EXPECT_EQ(networks->of("chartboost-2")->count("showMoreGames"), 1);
    EXPECT_EQ(networks->of("chartboost")->count("showMoreGames"), 0);
}

TEST_F(MoreGames, TheCacheRequestComesOnTheNextFrameAfterTheDocumentsNetworks) {
    auto networks = ads_testing::installNetworks(*t, "chartboost");
    // The facade hands the section over before the networks.
    ads().configure(vl::decodeJson(R"({"cache": true, "delayCacheFor": 0})"));
    ads().addNetwork(moreGames("chartboost", 1));
    ads().addNetwork(moreGames("chartboost-2", 0));
    // Even with a delay of 0 the request is not made within these calls; it waits for the frame
    // advanced below.
    EXPECT_EQ(networks->of("chartboost")->count("enableMoreGamesCache"), 0);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(networks->of("chartboost")->count("enableMoreGamesCache"), 1);
    EXPECT_EQ(networks->of("chartboost-2")->count("enableMoreGamesCache"), 0);
    // Once only.
    ads().configure(vl::decodeJson(R"({"cache": true})"));
    // One frame was enough for the first request, so two would reveal a repeated one.
    t->runtime().advanceFrames(2);
    EXPECT_EQ(networks->of("chartboost")->count("enableMoreGamesCache"), 1);
}

TEST_F(MoreGames, AFailurePostsTheClosedNotificationBeforeTheAlert) {
    auto network = ads_testing::installNetwork(*t, "chartboost");
    ads().addNetwork(moreGames("chartboost", 1));
    // Adding the network is what fills in these callbacks; the test stops here if they are absent,
    // as they are dereferenced below.
    ASSERT_TRUE(network->callbacks.moreGames);
    auto& ui = t->get<engine::NativeUi>();
    int closed = 0;
    bool alertBeforeNotification = false;
    // The handler captures locals by reference and overwrites the flag on every notification, so
    // the flag describes the latest one only.
    auto heard = vl::defaultNotificationCentre(*t)->registerCallback(
        vl::Signal(vl::kMoreGamesClosedNotification), Value(vl::Function([&](const vl::Args&) {
            ++closed;
            alertBeforeNotification = ui.alertCount() > 0;
            return Value();
        })));
    network->callbacks.moreGames->fail();
    EXPECT_EQ(closed, 1);
    // Checked before close(), whose notification finds the alert already counted and turns the
    // flag true.
    EXPECT_FALSE(alertBeforeNotification);
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->title, "More games");
    EXPECT_EQ(ui.currentAlert()->buttons, std::vector<std::string>{"OK"});
    // Closing notifies as a failure does, taking the count from 1 to 2, but raises no second
    // alert.
    network->callbacks.moreGames->close();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(ui.alertCount(), 1u);
}

TEST_F(MoreGames, ANetworkThatDoesNotStartIsDroppedWithTheWarning) {
    auto network = ads_testing::installNetwork(*t, "chartboost");
    // Set before addNetwork, which starts the network during the call. The weight of 1 would
    // otherwise make it count.
    network->initAnswer = false;
    ads().addNetwork(moreGames("chartboost", 1));
    EXPECT_FALSE(ads().hasMoreGamesNetwork());
    EXPECT_EQ(linesWith(*t, "VLAds :: Warning :: Network 'chartboost': Couldn't load module or failed to initialize."), 1);
}

}  // namespace
