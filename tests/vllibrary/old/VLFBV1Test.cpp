// The first Facebook client, reached by its versioned name, over a scripted first-generation
// library ("facebook") that answers only when a test hands its listener an event: the login
// that goes before a request made while logged out, the buffer handed to callbacks, paging into
// one list and its filter, error and session events, the time-out (an error, the late answer
// dropped), the posts of score and achievement to a loopback Graph endpoint with the token kept
// off the console, and the plain name keeping the current client.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/vllibrary/old/FirstGenFacebook.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/old/VLFB-v1.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace {

using vl::FacebookV1;
using vl::Value;

// The bar and the readable tail both serve the token checks: the bar has to arrive percent-encoded
// as %7C in a posted address, and "S3CRET" is the part searched for in the console, so it must
// stay free of characters that encoding would change.
constexpr const char* kAppToken = "APP|S3CRET";

using legacy_testing::reply;
using legacy_testing::session;

struct Library : legacy_testing::FirstGenFacebook {
    Library() : FirstGenFacebook(Value::record({{"appId", "1234"}, {"appToken", kAppToken}})) {}
    // Asks for the module again on each call and still reaches the same object, so login state and
    // waiting requests carry over from one fb() call to the next within a test.
    FacebookV1& fb() { return *vl::objectOf<FacebookV1>(vl::require(*t, "VLFB-v1")); }
    // Logs in through an explicit login, answered.
    void logIn() {
        // login() only sends the call; the client is logged in once the session event is handed
        // over. Both steps are needed before a test that expects its first request to go out at
        // once.
        fb().login();
        answer(session("login"));
    }
};

TEST(VLFBV1, OnlyTheVersionedNameLoadsIt) {
    Library l;
    const Value legacy = vl::require(*l.t, "VLFB-v1");
    ASSERT_TRUE(vl::objectOf<FacebookV1>(legacy));
    EXPECT_EQ(vl::objectOf<FacebookV1>(vl::require(*l.t, vl::modules::old::VLFB_v1)), vl::objectOf<FacebookV1>(legacy));
    // objectOf gives null when the module holds an object of another type, so this passes only if
    // the plain name loads something other than a FacebookV1.
    EXPECT_FALSE(vl::objectOf<FacebookV1>(vl::require(*l.t, "VLFB")));
    EXPECT_EQ(legacy.get("FB_SHOW_DIALOG"), Value(4));
}

TEST(VLFBV1, ARequestWhileLoggedOutWaitsBehindALoginForTheDefaultPermissions) {
    Library l;
    // Written before the first fb() call, because that call loads the module. Set later, the flag
    // could not show that a stored login is ignored at load.
    l.t->get<vl::VLSettingsFile>().write(vl::VLFB::kDidLoginKey, true);
    std::vector<Value> got;
    l.fb().getUserInfo([&](const Value& a) { got.push_back(a); });
    ASSERT_EQ(l.library.count("login"), 1u) << "logged out at load, whatever the flag says";
    const auto login = l.library.callsOf("login").at(0);
    EXPECT_EQ(login.at(0), Value("1234"));
    EXPECT_EQ(vl::permissionNames(login.at(2)),
              (std::vector<std::string>{"basic_info", "publish_stream", "user_likes", "friends_likes", "publish_actions"}));
    // The login is a library call of its own and not a Graph path, so an empty list here means
    // that getUserInfo is still held back; "me" appears only after the session event.
    EXPECT_TRUE(l.paths().empty());
    l.answer(session("login"));
    EXPECT_TRUE(l.fb().didLogin());
    EXPECT_EQ(l.paths(), std::vector<std::string>{"me"});
    l.answer(reply(R"({"id": "42", "name": "Ann"})"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get("name"), Value("Ann"));
    EXPECT_EQ(l.fb().userId(), std::optional<std::string>("42"));

    // A login's callback gets the buffer, not the session event.
    Value loginGot;
    l.fb().login([&](const Value& a) { loginGot = a; });
    l.answer(session("login"));
    EXPECT_EQ(loginGot.get("name"), Value("Ann")) << "what the buffer held";
    EXPECT_TRUE(loginGot.get("phase").isNil());
}

TEST(VLFBV1, FriendsInThreePagesGiveOneListAndTheAppFilterKeepsTheInstalled) {
    Library l;
    l.t->get<vl::ServiceAddresses>().facebookGraph = "https://graph.example.net/";
    l.logIn();
    // Both passes use one client, so pages left over from the first would show up in the second
    // list. Each pass makes three requests: paths 0 to 2 are the plain list, 3 to 5 the filtered
    // one.
    for (bool withApp : {false, true}) {
        Value list;
        if (withApp)
            l.fb().getUserFriendsWithApp([&](const Value& a) { list = a; });
        else
            l.fb().getUserFriends([&](const Value& a) { list = a; });
        l.answer(reply(R"({"data": [{"id": "1", "installed": true}, {"id": "2"}],
                          "paging": {"next": "https://graph.example.net/me/friends?after=A&access_token=T0K"}})"));
        l.answer(reply(R"({"data": [{"id": "3", "installed": true}],
                          "paging": {"next": "https://graph.example.net/me/friends?after=B"}})"));
        // Without a "paging" entry this page is the last, and only now does the callback receive
        // the joined list.
        l.answer(reply(R"({"data": [{"id": "4", "installed": false}, {"id": "5", "installed": true}]})"));
        std::vector<std::string> ids;
        for (const Value& f : list.asTable()->array()) ids.push_back(f.get("id").toString());
        // Friend 2 has no "installed" field and friend 4 has it as false; the filter drops both,
        // leaving 1, 3 and 5 in page order.
        EXPECT_EQ(ids, withApp ? std::vector<std::string>({"1", "3", "5"})
                               : std::vector<std::string>({"1", "2", "3", "4", "5"}));
    }
    const auto paths = l.paths();
    EXPECT_EQ(paths.at(0), "me/friends");
    EXPECT_EQ(paths.at(1), "me/friends?after=A&access_token=<hidden>") << "no token of a page link is kept";
    EXPECT_EQ(paths.at(3), "me/friends?fields=name,installed");
    EXPECT_EQ(l.console().find("T0K"), std::string::npos);
}

TEST(VLFBV1, AnErrorEventEndsTheRequestAndEachWaitingCallbackOnce) {
    Library l;
    l.logIn();
    std::vector<std::string> calls;
    // Only this request goes out. The two after it wait in the queue, which is why a single error
    // event has three callbacks to end.
    l.fb().getUserInfo([&](const Value& a) { calls.push_back("info " + a.get("response").toString()); });
    l.fb().getUserFriends([&](const Value& a) { calls.push_back("friends " + a.get("response").toString()); });
    l.fb().likeObject("o1", [&](const Value& a) { calls.push_back("like " + a.get("response").toString()); });
    l.answer(Value::record({{"type", "request"}, {"isError", true}, {"response", "boom"}}));
    const auto* alert = l.t->get<engine::NativeUi>().currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "FB-Error");
    EXPECT_EQ(alert->message, "boom");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    // The waiting callbacks run first, in queue order, and the request that was in flight comes
    // last. A caller that relies on the order of failures sees "info" after "friends" and "like".
    EXPECT_EQ(calls, (std::vector<std::string>{"friends boom", "like boom", "info boom"}));
    EXPECT_FALSE(l.fb().busy());
    EXPECT_EQ(l.fb().waiting(), 0u);
    EXPECT_EQ(l.paths().size(), 1u) << "the dropped requests never go out";
}

TEST(VLFBV1, AFailedLoginDropsTheWaitingRequestsWithoutTheirCallbacks) {
    Library l;
    int called = 0;
    l.fb().getUserFriends([&](const Value&) { ++called; });
    l.fb().getUserInfo([&](const Value&) { ++called; });
    l.answer(session("loginCancelled"));
    // Unlike the error event in the test above, a cancelled login is silent: the queue is emptied
    // and neither caller hears of it, so no code may count on a callback here.
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(l.fb().didLogin());
    EXPECT_FALSE(l.fb().busy());
    EXPECT_TRUE(l.paths().empty());
}

TEST(VLFBV1, ARequestThatNeverHearsBackTimesOutAsAnError) {
    Library l;
    l.logIn();
    Value first, second;
    l.fb().getUserInfo([&](const Value& a) { first = a; });
    l.fb().getUserInfo([&](const Value& a) { second = a; });
    // The two steps bracket a limit of about 30 seconds: nothing has happened at 29990 ms, and the
    // error has arrived at 30010 ms.
    l.t->runtime().advanceTime(29990);
    EXPECT_TRUE(first.isNil());
    l.t->runtime().advanceTime(20);
    EXPECT_EQ(first.get("isError"), Value(true)) << "never read as an answer";
    EXPECT_EQ(l.paths().size(), 2u) << "the next request went out";
    // The second request is already in flight when this arrives, yet the answer must not go to it.
    // The first answer after a time-out is counted as the timed-out request's, and the next one
    // belongs to the second.
    l.answer(reply(R"({"id": "late"})"));
    EXPECT_TRUE(second.isNil()) << "the late answer is the timed-out request's, dropped";
    l.answer(reply(R"({"id": "7"})"));
    EXPECT_EQ(second.get("id"), Value("7"));
}

TEST(VLFBV1, WithoutTheLibraryARequestFailsAtOnce) {
    testing_support::TestApp t;
    Value got;
    vl::objectOf<FacebookV1>(vl::require(*t, "VLFB-v1"))->getUserInfo([&](const Value& a) { got = a; });
    // No frame or time passes before this check, so the callback has to run inside getUserInfo
    // itself when there is no library to ask.
    EXPECT_EQ(got.get("isError"), Value(true));
}

TEST(VLFBV1, AWallPostWithoutCallbackSaysItWasPosted) {
    Library l;
    l.logIn();
    l.fb().postToWall(Value::record({{"message", "hi"}}));
    EXPECT_EQ(l.library.callsOf("request").at(0).at(1), Value("POST"));
    EXPECT_EQ(l.paths().at(0), "me/feed");
    l.answer(reply(R"({"id": "post1"})"));
    const auto* alert = l.t->get<engine::NativeUi>().currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Share on Facebook");
    EXPECT_EQ(alert->message, "Message posted!");
}

TEST(VLFBV1, AScoreWaitsForTheUserIdAndIsNotPostedWithoutOne) {
    Library l;
    l.logIn();
    bool called = false;
    // The score address contains the user id, which is not known yet, so the client asks for "me"
    // before it can post.
    l.fb().setScore(100, [&] { called = true; });
    EXPECT_EQ(l.paths(), std::vector<std::string>{"me"}) << "the user info first";
    l.answer(reply(R"({"name": "no id"})"));
    // Two frames give a post the chance to start; without them the zero below could just mean that
    // it had not been sent yet.
    l.t->runtime().advanceFrames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(l.t->get<engine::Http>().pending(), 0u) << "nothing posted";
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
TEST(VLFBV1, ScoresAndAchievementsArePostedWithTheAppTokenKeptOffTheConsole) {
    testing_support::LoopbackServer srv;
    std::vector<std::string> targets;
    std::mutex mutex;
    // Written by the test and read in the server's handler on another thread, hence atomic. The
    // list of targets is shared in the same way and is guarded by the mutex.
    std::atomic<int> answer{0};
    srv.server().Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            targets.push_back(req.target);
        }
        // The index is the loop's value below: plain success, error 3501, error 100, and an error
        // without a code.
        const char* bodies[] = {"true", R"({"error": {"code": 3501}})", R"({"error": {"code": 100}})",
                                R"({"error": {"message": "x"}})"};
        res.set_content(bodies[answer.load()], "application/json");
    });
    srv.start();
    Library l;
    l.t->get<vl::ServiceAddresses>().facebookGraph = srv.url("/");
    l.logIn();
    l.fb().getUserInfo();
    // Stores the user id first, so the posts below go straight to "/42/..." without another
    // request for "me".
    l.answer(reply(R"({"id": "42"})"));

    bool scored = false;
    l.fb().setScore(250, [&] { scored = true; });
    ASSERT_TRUE(testing_support::runFramesUntil(*l.t, [&] { return scored; }));
    for (int a : {0, 1, 2, 3}) {
        answer = a;
        Value got;
        l.fb().completeAchievement("https://game.example.net/ach?id=1&x", [&](const Value& r) { got = r; });
        ASSERT_TRUE(testing_support::runFramesUntil(*l.t, [&] { return !got.isNil(); }));
        // Answers 0 and 1 count as completed, so error 3501 is treated like success, while code
        // 100 and an error without a code are failures.
        EXPECT_EQ(got.get("didComplete"), Value(a < 2)) << "answer " << a;
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(targets.at(0), "/42/scores?score=250&access_token=APP%7CS3CRET");
    // Unescaped, the "&x" in the achievement's address would start a new query parameter and cut
    // the address short.
    EXPECT_EQ(targets.at(1),
              "/42/achievements?achievement=https%3A%2F%2Fgame.example.net%2Fach%3Fid%3D1%26x&access_token=APP%7CS3CRET")
        << "the address escaped";
    EXPECT_EQ(l.console().find("S3CRET"), std::string::npos);
    // Shows that the request was logged at all; otherwise the missing token above would prove
    // nothing.
    EXPECT_NE(l.console().find("MAKING REQUEST OLD"), std::string::npos);
}
#endif

}  // namespace
