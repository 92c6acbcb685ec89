#include <gtest/gtest.h>

#include <memory>

#include "engine/App.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "engine/platform/Backends.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::GameNetworkDouble;
using engine::SocialNetworkDouble;

TEST(Backends, DesktopHasNeitherGameNetworkNorSocialLibrary) {
    testing_support::TestApp t;
    EXPECT_EQ(engine::gameNetwork(*t), nullptr);
    EXPECT_EQ(engine::socialNetwork(*t), nullptr);
}

TEST(GameNetworkDouble, AnswersScriptedHeldAndMalformed) {
    testing_support::TestApp t;
    auto gn = std::make_shared<GameNetworkDouble>(*t);
    engine::setGameNetwork(*t, gn);
    engine::GameNetwork* net = engine::gameNetwork(*t);
    ASSERT_EQ(net, gn.get());
    std::vector<std::pair<std::string, vl::Value>> heard;
    // Labels each listener so that the order of arrival can be checked; `what` is captured by
    // value because the parameter is gone by the time an answer arrives.
    auto keep = [&](const char* what) { return [&, what](const vl::Value& e) { heard.push_back({what, e}); }; };

    // A scripted answer serves one call: login1 gets this error, login2 falls back to the default
    // success.
    gn->script("login", vl::Value::record({{"isError", true}, {"errorCode", 2}}));
    gn->hold("unlockAchievement");
    gn->script("resetAchievements", vl::Value("not a record"));
    net->init("gamecenter", keep("init"));
    net->login(true, keep("login1"));
    net->login(true, keep("login2"));
    net->unlockAchievement("ach.first", 100, true, keep("unlock"));
    net->resetAchievements(keep("reset"));
    net->setHighScore("com.x.highscore.distance", 1234);
    net->showLeaderboards(std::string("com.x.highscore.distance"), std::string("Week"));
    // Nothing is heard and no connection is reported until a frame has run, even though two logins
    // were already requested.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(net->isConnected());
    t->runtime().advanceFrames(1);
    // Four answers for five listeners: init, login1, login2 and reset. The held unlock is missing,
    // so reset takes index 3.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].second.get("provider").asString(), "gamecenter");
    EXPECT_EQ(heard[1].second.get("errorCode").asNumber(), 2);
    EXPECT_FALSE(heard[2].second.get("isError").truthy());
    EXPECT_TRUE(net->isConnected());  // the second login succeeded
    EXPECT_EQ(heard[3].first, "reset");
    EXPECT_TRUE(heard[3].second.get("isError").truthy());  // a malformed answer is an error record
    EXPECT_EQ(gn->heldCount(), 1u);
    EXPECT_TRUE(gn->release("unlockAchievement", vl::Value::record({{"isError", false}})));
    // The first release used up the only held call, so a second finds nothing and returns false.
    EXPECT_FALSE(gn->release("unlockAchievement", vl::Value::table()));
    t->runtime().advanceFrames(1);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[4].first, "unlock");

    auto unlock = gn->callsOf("unlockAchievement");
    ASSERT_EQ(unlock.size(), 1u);
    EXPECT_EQ(unlock[0].args.get("percentComplete").asNumber(), 100);
    EXPECT_TRUE(unlock[0].args.get("showsCompletionBanner").truthy());
    EXPECT_EQ(gn->callsOf("setHighScore")[0].args.get("value").asNumber(), 1234);
    EXPECT_EQ(gn->callsOf("showLeaderboards")[0].args.get("timeScope").asString(), "Week");
    // Logging out takes effect at once, with no frame in between.
    net->logout();
    EXPECT_FALSE(net->isConnected());
}

TEST(SocialNetworkDouble, SessionRequestDialogAndUnsolicitedEventsReachTheLoginListener) {
    testing_support::TestApp t;
    auto fb = std::make_shared<SocialNetworkDouble>(*t);
    engine::setSocialNetwork(*t, fb);
    engine::SocialNetwork* social = engine::socialNetwork(*t);
    std::vector<vl::Value> events;
    fb->script("request", vl::Value::record({{"type", "request"}, {"isError", true}, {"response", "OAuthException"}}));
    // With a delay of 100 ms nothing has arrived at 50, and everything has by 150.
    fb->setDelay(100);
    social->login("123", [&](const vl::Value& e) { events.push_back(e); }, {"public_profile", "publish_actions"});
    social->request("me/scores", "POST", vl::Value::record({{"score", 10}}));
    social->showDialog("feed", vl::Value::record({{"link", "http://x/"}}));
    fb->emit(vl::Value::record({{"type", "session"}, {"phase", "logout"}}));
    t->runtime().advanceTime(50);
    EXPECT_TRUE(events.empty());
    t->runtime().advanceTime(100);
    // Only login was given a listener, yet it hears all four: its own answer, the request's, the
    // dialog's and the emitted logout, in call order.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].get("phase").asString(), "login");
    EXPECT_TRUE(events[1].get("isError").truthy());
    EXPECT_EQ(events[1].get("response").asString(), "OAuthException");
    EXPECT_EQ(events[2].get("type").asString(), "dialog");
    EXPECT_EQ(events[3].get("phase").asString(), "logout");
    // Arrays count from 1, so index 2 is the second permission.
    EXPECT_EQ(fb->callsOf("login")[0].args.get("permissions").get(2).asString(), "publish_actions");
    EXPECT_EQ(fb->callsOf("request")[0].args.get("method").asString(), "POST");
}

}  // namespace
