// The game network over the engine's game-network double: the network by store, the
// leaderboards view and score posts with the game's configuration and a full one, the unlock
// reports and their acknowledgements (twice, unknown ids, resets, a report left unanswered when
// the app closed, a report answered with an error), logout, and where it is inert.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using engine::GameNetworkDouble;
using vl::Value;
using vl::VLGameNetwork;
namespace lib = vl::modules;

// Two cases in one configuration: the board and ach1 are known to both networks, ach2 to Game
// Center alone. The multiplier 10 sits on the board and shows in the score posted to Google Play.
Value achievements() {
    return Value::record({{"leaderboards", Value::record({{"kLeaderboardDistance", Value::record({{"gamecenterID", "gc.distance"},
                                                                                                  {"gpgsID", "gp.distance"},
                                                                                                  {"multiplier", 10}})}})},
                          {"achievements", Value::record({{"ach1", Value::record({{"gamecenterID", "gc.ach1"},
                                                                                  {"gpgsID", "gp.ach1"}})},
                                                          {"ach2", Value::record({{"gamecenterID", "gc.ach2"}})}})}});
}

// The game's shape: one board, known to Game Center only.
Value oneBoard() {
    return Value::record(
        {{"leaderboards", Value::record({{"kLeaderboardDistance", Value::record({{"gamecenterID", "x.highscore.distance"}})}})}});
}

// The network of a store, with one Game Center board unless another configuration is given.
struct Network {
    // The store flags, the configuration and the service are all set before a test first calls
    // network(), which is when the init request is seen. A test that needs another environment has
    // to change it between this constructor and that call.
    explicit Network(const char* store, Value config = Value(), engine::AppOptions options = {}) : t(options) {
        vl::StoreFlags& flags = vl::VLStore(*t);
        flags.apple = std::string(store) == "apple";
        flags.google = std::string(store) == "google";
        flags.amazon = std::string(store) == "amazon";
        if (config.isNil()) config = oneBoard();
        // The factory captures the record by value, so it can go on answering after the
        // constructor's own config is gone.
        t->modules().installFactory(lib::VLConfig::VLGameNetworkConfig, [config](engine::App&) { return config; });
        engine::setGameNetwork(*t, service);
    }
    VLGameNetwork& network() { return t->get<VLGameNetwork>(); }
    void frames(int n = 2) { t->runtime().advanceFrames(n); }
    // Gives the arguments of each recorded call to one operation as JSON text, in call order.
    // Comparing the whole vector therefore checks the number of calls as well as their contents; a
    // call without arguments appears as "[]".
    std::vector<std::string> calls(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& c : service->callsOf(operation)) out.push_back(vl::encodeJson(c.args));
        return out;
    }
    // Must stay above service, whose initializer dereferences t. Members are built in order of
    // declaration, so the app exists before the double made for it, and it is destroyed after this
    // holder lets go of the double.
    testing_support::TestApp t;
    std::shared_ptr<GameNetworkDouble> service = std::make_shared<GameNetworkDouble>(*t);
};

TEST(VLGameNetwork, OnTheGoogleStoreAGameCenterBoardIsShownPlainAndGetsNoScore) {
    Network n("google");
    auto& network = n.network();
    EXPECT_EQ(network.network(), VLGameNetwork::Network::PlayGames);
    // Already recorded before a frame has run: init is requested as soon as the network is
    // obtained, while the login comes in the frames after it.
    EXPECT_EQ(n.calls("init"), std::vector<std::string>{R"({"provider":"google"})"});
    n.frames();
    EXPECT_EQ(n.calls("login"), std::vector<std::string>{R"({"userInitiated":true})"}) << "whatever the answer";
    network.postHighScore(std::string("kLeaderboardDistance"), 1234);
    network.showLeaderboard(std::string("kLeaderboardDistance"));
    // The board has no gpgsID, so there is nothing to post under. The score is dropped without an
    // error, unlike a board name missing from the configuration, which throws.
    EXPECT_TRUE(n.calls("setHighScore").empty());
    // With no id for this store the request falls back to the plain view, with neither a category
    // nor a time scope.
    EXPECT_EQ(n.calls("showLeaderboards"), std::vector<std::string>{"[]"});
    // The one-board configuration has no achievements entry; the answer is an empty table and not
    // nil.
    EXPECT_TRUE(network.getAchievementsArray().asTable()->empty());
}

TEST(VLGameNetwork, GameCenterShowsTheWeeklyBoardAndPostsUnderItsId) {
    Network n("apple");
    auto& network = n.network();
    EXPECT_EQ(n.calls("init"), std::vector<std::string>{R"({"provider":"gamecenter"})"});
    network.showLeaderboard(std::string("kLeaderboardDistance"));
    network.showLeaderboard();
    // An unknown name is tolerated when showing, and opens the same plain view as no name at all.
    // Posting to an unknown name is an error.
    network.showLeaderboard(std::string("no such board"));
    const std::string gamecenterID = "x.highscore.distance";
    EXPECT_EQ(n.calls("showLeaderboards"),
              (std::vector<std::string>{R"({"category":")" + gamecenterID + R"(","timeScope":"Week"})", "[]", "[]"}));
    network.postHighScore(std::string("kLeaderboardDistance"), 1234);
    EXPECT_EQ(n.calls("setHighScore"), std::vector<std::string>{R"({"category":")" + gamecenterID + R"(","value":1234})"});

    // A missing score is no more than a warning, whereas a missing or unknown board throws. The
    // final count of 1 confirms that none of these three calls reached the service.
    network.postHighScore(std::string("kLeaderboardDistance"), std::nullopt);
    EXPECT_TRUE(n.t->console().contains("WARNING : VLGameNetwork : trying to post nil score to Game Center"));
    EXPECT_EQ(testing_support::errorOf([&] { network.postHighScore(std::nullopt, 5); }),
              "ERROR : VLGameNetwork : postHighScore - boardID cannot be nil");
    EXPECT_EQ(testing_support::errorOf([&] { network.postHighScore(std::string("weekly"), 5); }),
              "ERROR : VLGameNetwork : postHighScore - No leaderboard was found with boardID weekly");
    EXPECT_EQ(n.calls("setHighScore").size(), 1u);
}

TEST(VLGameNetwork, GooglePlayMultipliesTheScore) {
    Network n("google", achievements());
    n.network().postHighScore(std::string("kLeaderboardDistance"), 12);
    // The board's multiplier is applied before posting: 12 * 10 = 120, under the Google id and not
    // the Game Center one.
    EXPECT_EQ(n.calls("setHighScore"), std::vector<std::string>{R"({"category":"gp.distance","value":120})"});
}

TEST(VLGameNetwork, AnUnlockIsReportedOnceUntilAResetAndUnknownIdsAreIgnored) {
    Network n("apple", achievements());
    auto& network = n.network();
    // Lets the init and login answers arrive first, so the unlock below is reported at once and
    // not held back for a login.
    n.frames();
    std::vector<Value> acknowledged;
    network.unlockAchievement("ach1", [&](const Value& answer) { acknowledged.push_back(answer); }, true);
    n.frames();
    // The first report has been acknowledged by now, so this repeat sends nothing: one call is
    // recorded and one answer heard.
    network.unlockAchievement("ach1", {}, true);
    n.frames();
    EXPECT_EQ(n.calls("unlockAchievement"),
              std::vector<std::string>{R"({"identifier":"gc.ach1","percentComplete":100,"showsCompletionBanner":true})"});
    EXPECT_EQ(acknowledged.size(), 1u);
    EXPECT_EQ(network.isAchievementUnlocked("ach1"), std::optional<bool>(true));
    // A configured achievement that has not been unlocked answers false, which is distinct from
    // the empty optional given for an unknown id.
    EXPECT_EQ(network.isAchievementUnlocked("ach2"), std::optional<bool>(false));

    network.unlockAchievement("nope", [&](const Value& answer) { acknowledged.push_back(answer); }, false);
    n.frames();
    EXPECT_EQ(acknowledged.size(), 1u);
    // Tests that the optional is empty. An optional holding false would count as true here and
    // fail the expectation.
    EXPECT_FALSE(network.isAchievementUnlocked("nope"));
    // The unknown id must not leave a record in the settings either, where a later login would
    // look for reports to send.
    EXPECT_TRUE(n.t->get<vl::VLSettingsFile>().read(VLGameNetwork::kAchievementsKey)["nope"].isNil());

    // The reset also clears the local record; otherwise the unlock below would be taken for a
    // repeat and not be sent.
    network.resetAchievements();
    n.frames();
    EXPECT_EQ(network.isAchievementUnlocked("ach1"), std::optional<bool>(false));
    network.unlockAchievement("ach1", {}, false);
    n.frames();
    EXPECT_EQ(n.calls("unlockAchievement").size(), 2u) << "reported again after the reset";
}

TEST(VLGameNetwork, AReportLeftUnansweredIsSentAgainAfterTheNextLoginWithItsBanner) {
    testing_support::TempDir data;
    engine::AppOptions options;
    // Both apps in this test use the same directory, which is how the settings written by the
    // first are found by the second.
    options.dataDir = data.path();
    {
        Network n("google", achievements(), options);
        n.frames();  // the init's answer and the login it starts
        // The double records the call but keeps its answer back, so the report is sent and never
        // acknowledged.
        n.service->hold("unlockAchievement");
        n.network().unlockAchievement("ach1", {}, true);
        n.frames();
        EXPECT_EQ(n.service->heldCount(), 1u);
    }  // the app closes with the report unanswered
    Network n("google", achievements(), options);
    n.network();
    // No unlock is requested in this second run. The report comes from the stored record once the
    // login has succeeded, and the extra frames leave room for its own answer to arrive. The
    // banner choice is stored too, since the repeated report still asks for one.
    n.frames(4);
    EXPECT_EQ(n.calls("unlockAchievement"),
              std::vector<std::string>{R"({"identifier":"gp.ach1","percentComplete":100,"showsCompletionBanner":true})"});
    // The acknowledgement is kept with the achievement, together with the store id it was reported
    // under.
    const Value record = n.t->get<vl::VLSettingsFile>().read(VLGameNetwork::kAchievementsKey)["ach1"];
    EXPECT_EQ(record["sent"], Value(true));
    EXPECT_EQ(record["gpgsID"], Value("gp.ach1"));
    // A further login goes through the stored records again; sent being true is what keeps this
    // one from going out twice.
    n.network().login();
    n.frames();
    EXPECT_EQ(n.calls("unlockAchievement").size(), 1u) << "an acknowledged report is not repeated";
}

TEST(VLGameNetwork, AReportAnsweredWithAnErrorIsRetriedNotCountedAsSent) {
    Network n("apple", achievements());
    auto& network = n.network();
    n.frames();
    bool acknowledged = false;
    // A scripted answer serves one call: the report repeated further down succeeds without another
    // script.
    n.service->script("unlockAchievement", Value::record({{"isError", true}, {"errorCode", 3}}));
    network.unlockAchievement("ach2", [&](const Value&) { acknowledged = true; }, false);
    n.frames();
    EXPECT_FALSE(acknowledged);
    // The error leaves the record unsent, so the achievement remains a candidate for the next
    // successful login. The caller's callback is not run for a failed report.
    EXPECT_FALSE(n.t->get<vl::VLSettingsFile>().read(VLGameNetwork::kAchievementsKey)["ach2"]["sent"].truthy());
    // A failed login reports nothing; the next successful one reports it again.
    n.service->script("login", Value::record({{"isError", true}}));
    network.login();
    n.frames();
    // Still the single report from before: the failed login did not trigger a retry.
    EXPECT_EQ(n.calls("unlockAchievement").size(), 1u);
    std::vector<Value> answers;
    network.login([&](const Value& answer) { answers.push_back(answer); });
    // One frame more than usual, as the retried report starts from the login's answer and needs an
    // answer of its own.
    n.frames(3);
    EXPECT_EQ(n.calls("unlockAchievement").size(), 2u);
    // The login's callback hears the login's answer and not that of the report sent after it.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(n.t->get<vl::VLSettingsFile>().read(VLGameNetwork::kAchievementsKey)["ach2"]["sent"].truthy());
}

TEST(VLGameNetwork, LogoutCallsBackOneTickLaterWithAnEmptyRecord) {
    Network n("apple");
    std::vector<Value> heard;
    n.network().logout([&](const Value& e) { heard.push_back(e); });
    // The callback must not run inside logout() itself, so a caller can finish its own work first.
    EXPECT_TRUE(heard.empty());
    n.frames(1);
    ASSERT_EQ(heard.size(), 1u);
    // The callback receives an empty table, so it can read fields from its argument without a nil
    // check.
    EXPECT_TRUE(heard[0].isTable() && heard[0].asTable()->empty());
    EXPECT_EQ(n.calls("logout").size(), 1u);
}

TEST(VLGameNetwork, WithoutAServiceOrOnTheSimulatorEveryOperationIsInert) {
    // Three separate reasons to be inert: no service at all, a simulator environment, and a store
    // that has no game network. The first two keep the Apple store, so it is not the store flag
    // that silences them.
    for (const char* where : {"desktop", "simulator", "amazon"}) {
        Network n(std::string(where) == "amazon" ? "amazon" : "apple", achievements());
        // Done before network() is first called, so the network never sees the double; its call
        // list must then stay empty.
        if (std::string(where) == "desktop") engine::setGameNetwork(*n.t, nullptr);
        if (std::string(where) == "simulator") n.t->get<engine::DeviceInfo>().facts().environment = "simulator";
        auto& network = n.network();
        network.showLeaderboard();
        // The same nil board throws where a network is available, so availability has to be
        // checked ahead of the arguments.
        network.postHighScore(std::nullopt, std::nullopt);  // no error where nothing is posted
        network.unlockAchievement("ach1", {}, true);
        network.login();
        n.frames();
        if (std::string(where) == "amazon") {
            // A store without a game network: nothing is started or posted, the views still open.
            EXPECT_EQ(network.network(), VLGameNetwork::Network::None) << where;
            EXPECT_TRUE(n.calls("init").empty());
            EXPECT_TRUE(n.calls("unlockAchievement").empty());
            // Skips the checks below, because showLeaderboard() still reaches the service on this
            // store and its call list is not empty.
            continue;
        }
        EXPECT_TRUE(n.service->calls().empty()) << where;
        EXPECT_FALSE(network.isConnected()) << where;
        // An empty optional again, even though ach1 is configured: without a network nothing is
        // known about it.
        EXPECT_FALSE(network.isAchievementUnlocked("ach1")) << where;
    }
}

}  // namespace
