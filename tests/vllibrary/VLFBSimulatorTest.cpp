// The Facebook client over its simulator backend, DummyFacebook, as the simulator and the
// desktop run it: the choice of a fake user and its persistence across runs, the fixed Graph
// answers, the feed dialog's two buttons, and an answer that comes after the client's time-out.
// The native alerts are answered as the player answers them; every backend answer comes 100 to
// 150 ms later on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUi.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLPluginWrappers/DummyFacebook.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::DummyFacebook;
using vl::Value;
using vl::VLFB;
using Lines = std::vector<std::string>;

bool failed(const Value& event) { return event.isTable() && event.get("isError").truthy(); }

struct Simulator {
    explicit Simulator(const std::string& dataDir, bool simulator = true) : t(options(dataDir)) {
        if (simulator) t->get<engine::DeviceInfo>().facts().environment = "simulator";
    }
    static engine::AppOptions options(const std::string& dataDir) {
        engine::AppOptions o;
        o.dataDir = dataDir;
        return o;
    }
    VLFB& fb() { return t->get<VLFB>(); }
    engine::NativeUi& ui() { return t->get<engine::NativeUi>(); }
    // The client's callback, collecting what it is given.
    vl::FacebookCallback take() {
        return [this](const Value& e) { got.push_back(e); };
    }
    // Long enough for any answer of the backend.
    void settle() { t->runtime().advanceTime(200); }
    Value remembered() { return t->get<vl::VLSettingsFile>().read(DummyFacebook::kCurrentUserKey); }
    testing_support::TestApp t;
    std::vector<Value> got;
};

TEST(VLFBSimulator, TheChosenUserIsRememberedAcrossRunsUntilALogout) {
    testing_support::TempDir dir;
    {
        Simulator s(dir.path());
        ASSERT_NE(dynamic_cast<DummyFacebook*>(&s.fb().backend()), nullptr);
        s.fb().login({.callback = s.take()});
        const engine::Alert* alert = s.ui().currentAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title, "DummyFacebook");
        EXPECT_EQ(alert->message, "Who do you wish to login as?");
        EXPECT_EQ(alert->buttons,
                  (Lines{"Abort", "Fake Facebook User #1", "Fake Facebook User #2", "Fake Facebook User #3"}));
        s.ui().clickAlertButton(3);
        s.t->runtime().advanceTime(99);
        EXPECT_TRUE(s.got.empty());  // never sooner than 100 ms
        s.settle();
        ASSERT_EQ(s.got.size(), 1u);
        EXPECT_EQ(s.got[0].get("phase"), Value("login"));
        EXPECT_EQ(s.remembered(), Value(2));
        EXPECT_TRUE(s.fb().didLogin());
        const auto token = s.fb().getAccessToken();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->grantedPermissions, (Lines{"public_profile", "user_friends", "publish_actions"}));
    }
    {
        Simulator s(dir.path());
        s.fb().getUserInfo({.callback = s.take()});  // logs in first, as user 2, with no alert
        EXPECT_EQ(s.ui().currentAlert(), nullptr);
        s.settle();
        s.settle();
        ASSERT_EQ(s.got.size(), 1u);
        EXPECT_EQ(s.got[0].get("id"), Value("fake-2222222222"));
        EXPECT_EQ(s.got[0].get("name"), Value("Fake Facebook User #2"));
        EXPECT_EQ(s.got[0].get("score").get("data").get(1).get("score"), Value(2));

        s.fb().logout({.callback = s.take()});
        s.settle();
        EXPECT_TRUE(s.remembered().isNil());
        EXPECT_FALSE(s.fb().isLoggedIn());
        s.fb().login({});
        EXPECT_NE(s.ui().currentAlert(), nullptr);  // the choice again
    }
}

TEST(VLFBSimulator, AbortIsACancelledLoginThatFailsEveryWaitingRequest) {
    testing_support::TempDir dir;
    Simulator s(dir.path());
    std::vector<Value> login, waiting;
    s.fb().login({.callback = [&](const Value& e) { login.push_back(e); }});
    s.fb().getScore({.callback = [&](const Value& e) { waiting.push_back(e); }});
    s.ui().clickAlertButton(1);
    s.settle();
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].get("phase"), Value("loginCancelled"));
    EXPECT_TRUE(failed(login[0]));
    EXPECT_EQ(waiting, std::vector<Value>{Value(false)});
    EXPECT_FALSE(s.fb().didLogin());
    EXPECT_TRUE(s.remembered().isNil());

    // A dismissed choice is the same.
    s.fb().login({.callback = [&](const Value& e) { login.push_back(e); }});
    s.ui().dismissAlert();
    s.settle();
    ASSERT_EQ(login.size(), 2u);
    EXPECT_EQ(login[1].get("phase"), Value("loginCancelled"));
}

TEST(VLFBSimulator, TheGraphAnswersAreFixedData) {
    testing_support::TempDir dir;
    Simulator s(dir.path());
    s.t->get<vl::VLSettingsFile>().write(DummyFacebook::kCurrentUserKey, 2);
    auto names = [](const Value& list) {
        Lines out;
        if (list.isTable())
            for (const Value& f : list.asTable()->array()) out.push_back(f.get("id").toString());
        return out;
    };
    s.fb().getUserFriends({.callback = s.take()});
    s.settle();  // the login, as the remembered user
    s.settle();
    s.fb().getUserFriendsWithoutApp({.callback = s.take()});
    s.settle();
    s.fb().getReceivedRequests({.callback = s.take()});
    s.settle();
    ASSERT_EQ(s.got.size(), 3u);
    EXPECT_EQ(names(s.got[0]), (Lines{"fake-1111111111", "fake-3333333333"}));
    EXPECT_EQ(names(s.got[1]), Lines{"fake-88123123123"});
    EXPECT_TRUE(s.got[1].get(1).get("score").isNil());  // the friend without the app has no score
    EXPECT_EQ(names(s.got[2]), Lines{});

    // What it cannot answer: a score post and a permissions request.
    s.got.clear();
    s.t->console().take();
    s.fb().setScore({.callback = s.take(), .score = Value(9)});
    s.fb().getPermissions({.callback = s.take()});
    s.settle();
    s.settle();
    ASSERT_EQ(s.got.size(), 2u);
    for (const Value& e : s.got) {
        EXPECT_TRUE(failed(e));
        EXPECT_EQ(e.get("response"), Value("unsupported operation"));
    }
    Lines printed;
    for (const auto& line : s.t->console().lines())
        if (line.rfind("DummyFacebook", 0) == 0) printed.push_back(line);
    EXPECT_EQ(printed, (Lines{"DummyFacebook request doesn't know how to handle this path: me/scores",
                              "DummyFacebook request doesn't know how to handle this path: me/permissions"}));
}

TEST(VLFBSimulator, ShareSucceedsAndNoFails) {
    testing_support::TempDir dir;
    Simulator s(dir.path());
    s.t->get<vl::VLSettingsFile>().write(DummyFacebook::kCurrentUserKey, 1);
    const Value share =
        Value::record({{"name", "Skyhopper"}, {"caption", "Free Game"}, {"description", "Come and play"}});
    for (int button : {1, 2}) {
        s.got.clear();
        s.fb().postToWall({.requestParams = share, .callback = s.take()});
        s.settle();  // the implicit login, answered without a choice
        const engine::Alert* alert = s.ui().currentAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title, "Free Game");
        EXPECT_EQ(alert->message, "Come and play");
        EXPECT_EQ(alert->buttons, (Lines{"Share!", "No"}));
        s.ui().clickAlertButton(button);
        s.settle();
        ASSERT_EQ(s.got.size(), 1u);
        EXPECT_EQ(failed(s.got[0]), button == 2);
    }
    // Another dialog is not one it knows.
    s.got.clear();
    s.fb().showMessageDialog({.callback = s.take()});
    s.settle();
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_EQ(s.got[0].get("response"), Value("unsupported operation"));
}

TEST(VLFBSimulator, AChoiceMadeAfterTheTimeOutLogsInButTheClientIgnoresIt) {
    testing_support::TempDir dir;
    Simulator s(dir.path());
    s.fb().login({.callback = s.take()});
    s.t->runtime().advanceTime(31000);
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_TRUE(failed(s.got[0]));
    s.ui().clickAlertButton(2);
    s.settle();
    EXPECT_EQ(s.got.size(), 1u);
    EXPECT_TRUE(s.fb().isLoggedIn());  // the backend did log in
    EXPECT_EQ(s.remembered(), Value(1));
    // The next login is answered for itself.
    s.fb().login({.callback = s.take()});
    s.settle();
    ASSERT_EQ(s.got.size(), 2u);
    EXPECT_EQ(s.got[1].get("phase"), Value("login"));
}

TEST(VLFBSimulator, TheDesktopWithoutAPluginUsesTheSimulatorBackend) {
    testing_support::TempDir dir;
    Simulator s(dir.path(), false);
    EXPECT_NE(dynamic_cast<DummyFacebook*>(&s.fb().backend()), nullptr);
    EXPECT_TRUE(s.t->console().lines().empty());
}

}  // namespace
