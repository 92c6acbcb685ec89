// The second Facebook client, reached by its versioned name, over a scripted first-generation
// library ("facebook") that answers only when a test hands its listener an event: the logins
// and permission refreshes that go before a friends request, paging with the user's token kept
// in the path, the head-of-line queue, the time-out (an error, never an empty answer), the
// failing of waiting requests, dialogs' results and hits, and pictures downloaded from a
// loopback server and cached while their file exists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/old/LegacyHits.hpp"
#include "tests/vllibrary/old/FirstGenFacebook.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/old/VLFB-v2.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace {

using vl::FacebookV2;
using vl::Value;
using Lines = std::vector<std::string>;

constexpr const char* kToken = "US3R-T0KEN";

Value loggedIn() { return Value::record({{"type", "session"}, {"phase", "login"}, {"token", kToken}}); }
using legacy_testing::reply;
using legacy_testing::session;
// Builds the body of a permissions answer. The fields are raw JSON pairs put in unescaped:
// "basic_info": 1 gives {"data": [{"basic_info": 1}]}.
std::string granted(const std::string& fields) { return R"({"data": [{)" + fields + "}]}"; }


struct Library : legacy_testing::FirstGenFacebook {
    // With false the base gets a nil configuration, which leaves the client to find its settings
    // in the app's globals.
    explicit Library(bool withConfig = true)
        : FirstGenFacebook(withConfig ? Value::record({{"appId", "1234"}}) : Value()) {
        // Installed before any fb() call, so the recorders are in place when the client is first
        // loaded.
        analytics.install(*t);
    }
    FacebookV2& fb() { return *vl::objectOf<FacebookV2>(vl::require(*t, "VLFB-v2")); }
    // Turns each login call into one line of permission names joined by commas, such as
    // "basic_info,user_friends", so that a test can compare both how many logins went out and what
    // each one asked for.
    Lines logins() const {
        Lines out;
        for (const auto& args : library.callsOf("login")) {
            std::string names;
            for (const auto& n : vl::permissionNames(args.at(2))) names += (names.empty() ? "" : ",") + n;
            out.push_back(names);
        }
        return out;
    }
    // Logged in with a token, granted `fields`: a login made while logged out goes out after
    // the one for "basic_info", each followed by its permissions refresh.
    void logIn(const std::string& fields = R"("basic_info": 1)") {
        fb().login();
        // One login() call leads to two library logins, so the same pair of answers, session event
        // and then permissions, is given twice. Stopping after one round would leave the client
        // busy and hold back the test's next request.
        for (int i = 0; i < 2; ++i) {
            answer(loggedIn());
            answer(reply(granted(fields)));
        }
        ASSERT_EQ(library.count("login"), 2u);
        ASSERT_FALSE(fb().busy());
    }

    legacy_testing::Analytics analytics;
    // These two are references into analytics, which is declared above them so that it is built
    // before they bind. They spare the tests the longer path to the recorders.
    std::shared_ptr<legacy_testing::Hits>& hits = analytics.hits;
    std::shared_ptr<legacy_testing::Errors>& errors = analytics.errors;
};

TEST(VLFBV2, OnlyTheVersionedNameLoadsIt) {
    Library l;
    const Value legacy = vl::require(*l.t, "VLFB-v2");
    ASSERT_TRUE(vl::objectOf<FacebookV2>(legacy));
    EXPECT_EQ(vl::objectOf<FacebookV2>(vl::require(*l.t, vl::modules::old::VLFB_v2)), vl::objectOf<FacebookV2>(legacy));
    EXPECT_FALSE(vl::objectOf<FacebookV2>(vl::require(*l.t, "VLFB")));
    EXPECT_FALSE(vl::objectOf<FacebookV2>(vl::require(*l.t, "VLFB-v1")));
    EXPECT_EQ(legacy.get("FB_REQUEST"), Value(3));
}

TEST(VLFBV2, FriendsWhileLoggedOutGoOutAfterTwoLoginsAndTwoPermissionRefreshes) {
    Library l;
    l.t->get<vl::ServiceAddresses>().facebookGraph = "https://graph.example.net/";
    Value friends;
    // One call sets off five steps before any friend is asked for: login, refresh, login with the
    // missing permission, refresh, and then the request. The answers below have to come in exactly
    // that order.
    l.fb().getUserFriendsWithApp({.callback = [&](const Value& a) { friends = a; }});
    EXPECT_EQ(l.logins(), Lines{"basic_info"}) << "logged out: a login for the basic permission first";
    l.answer(loggedIn());
    EXPECT_EQ(l.fb().accessToken(), std::optional<std::string>(kToken));
    EXPECT_TRUE(l.fb().didLogin());
    EXPECT_EQ(l.paths(), Lines{"me/permissions"}) << "the refresh goes out right after the login";
    // A permission listed as false counts as not granted, which is what forces the second login
    // for "user_friends".
    l.answer(reply(granted(R"("basic_info": 1, "user_friends": false)")));
    ASSERT_EQ(l.logins().size(), 2u);
    EXPECT_EQ(l.logins()[1], "basic_info,user_friends");
    l.answer(loggedIn());
    // The second path is the repeated permissions refresh; the friends request stays held until
    // its answer grants "user_friends".
    EXPECT_EQ(l.paths().size(), 2u);
    l.answer(reply(granted(R"("basic_info": 1, "user_friends": 1)")));
    ASSERT_EQ(l.paths().size(), 3u);
    const std::string first = l.paths()[2];
    // rfind from position 0 compares only the start of the path, so this is a prefix test; the
    // exact list of fields is left open.
    EXPECT_EQ(first.rfind("me/friends?fields=", 0), 0u) << first;
    EXPECT_NE(first.find("installed"), std::string::npos);
    EXPECT_NE(first.find("&access_token=US3R-T0KEN&"), std::string::npos) << first;

    l.answer(reply(R"({"data": [{"id": "1", "installed": true}, {"id": "2"}],
                      "paging": {"next": "https://graph.example.net/me/friends?after=A&access_token=US3R-T0KEN"}})"));
    l.answer(reply(R"({"data": [{"id": "3", "installed": true}],
                      "paging": {"next": "https://graph.example.net/me/friends?after=B&access_token=US3R-T0KEN"}})"));
    l.answer(reply(R"({"data": [{"id": "4", "installed": false}, {"id": "5", "installed": true}]})"));
    // The link already carries the token, so it is not added a second time; only the closing "&"
    // is new compared with the link in the answer.
    EXPECT_EQ(l.paths()[3], "me/friends?after=A&access_token=US3R-T0KEN&") << "a page link followed as it stands";
    ASSERT_TRUE(friends.isTable());
    Lines ids;
    for (const Value& f : friends.asTable()->array()) ids.push_back(f.get("id").toString());
    EXPECT_EQ(ids, (Lines{"1", "3", "5"}));
    EXPECT_EQ(l.console().find(kToken), std::string::npos) << "no dump shows the token";
}

TEST(VLFBV2, FriendsWithoutFieldsPutTheTokenFirstInTheQuery) {
    Library l;
    // Both permissions are granted up front, so the friends request needs no further login and is
    // the last path made.
    l.logIn(R"("basic_info": 1, "user_friends": 1)");
    l.fb().getUserFriends({});
    // With no query yet, the token opens it with "?"; after "?fields=..." it is joined with "&"
    // instead. The path ends in "&" either way.
    EXPECT_EQ(l.paths().back(), "me/friends?access_token=US3R-T0KEN&");
}

TEST(VLFBV2, APushedRequestGoesOutBeforeTheOthersWaiting) {
    Library l;
    l.logIn();
    // Builds a bare request of the first client's Request type, which this client's makeRequest
    // takes too. Only the path and the push flag are set; the rest keeps its defaults.
    auto graph = [](const char* path, bool push) {
        auto r = std::make_shared<vl::FacebookV1::Request>();
        r->path = path;
        r->queuePush = push;
        return r;
    };
    // Nothing is in flight, so this one goes out at once and cannot be overtaken. The push only
    // reorders those still waiting: "pushed" passes "plain", and "later plain" joins the end.
    l.fb().makeRequest(graph("first", false));
    l.fb().makeRequest(graph("plain", false));
    l.fb().makeRequest(graph("pushed", true));
    l.fb().makeRequest(graph("later plain", false));
    for (int i = 0; i < 4; ++i) l.answer(reply("{}"));
    // The two leading entries are the refreshes made by logIn; each of the four answers then lets
    // one more request out.
    EXPECT_EQ(l.paths(), (Lines{"me/permissions", "me/permissions", "first", "pushed", "plain", "later plain"}));
}

TEST(VLFBV2, ATimeOutIsAnErrorAfterTheLongDefault) {
    Library l;
    l.logIn();
    Value first, second;
    l.fb().getUserInfo({.callback = [&](const Value& a) { first = a; }});
    l.fb().getUserInfo({.callback = [&](const Value& a) { second = a; }});
    // The limit lies between 299990 and 300010 ms, about five minutes, ten times that of the first
    // client.
    l.t->runtime().advanceTime(299990);
    EXPECT_TRUE(first.isNil());
    l.t->runtime().advanceTime(20);
    EXPECT_EQ(first, Value(false)) << "the time-out is an error: the caller gets no user";
    // Two refreshes from logIn plus the two user requests make four.
    EXPECT_EQ(l.paths().size(), 4u) << "the next request went out";
    // As in the first client, one answer is still owed to the timed-out request and is swallowed,
    // although the second request is already in flight.
    l.answer(reply(R"({"id": "late"})"));
    EXPECT_TRUE(second.isNil()) << "the late answer is dropped";
    l.answer(reply(R"({"id": "7"})"));
    EXPECT_EQ(second.get("id"), Value("7"));

    // A dialog times out too; its callback gets an error, never an empty event.
    Value dialog;
    l.fb().showRequestDialog({.callback = [&](const Value& a) { dialog = a; }});
    l.t->runtime().advanceTime(300010);
    EXPECT_EQ(dialog, Value(false));
}

TEST(VLFBV2, ACancelledLoginFailsEveryWaitingRequest) {
    Library l;
    Lines calls;
    // Makes a callback that notes its name and whether it was given an error record. The table
    // check comes first because some calls report failure as plain false, which has no fields to
    // read.
    auto note = [&](const char* what) {
        return [&calls, what](const Value& a) {
            calls.push_back(std::string(what) + (a.isTable() && a.get("isError").truthy() ? " error" : " other"));
        };
    };
    l.fb().login({.callback = note("login")});
    l.fb().logout({.callback = note("logout")});
    l.answer(session("loginCancelled"));
    // The callbacks end from the queue outwards, and unlike in the first client the waiting ones
    // do hear of the failed login.
    EXPECT_EQ(calls, (Lines{"logout error", "login error"})) << "the waiting one first, then the login it waited on";
    EXPECT_FALSE(l.fb().didLogin());
    EXPECT_FALSE(l.fb().busy());
}

TEST(VLFBV2, AnErrorAnswerIsAnErrorHitAndReachesTheCallback) {
    Library l;
    l.logIn();
    Value got;
    l.fb().getUserInfo({.callback = [&](const Value& a) { got = a; }});
    // The token is put into the error text on purpose: the report made from it must show
    // "<hidden>" in its place, while the caller just gets false.
    l.answer(Value::record({{"type", "request"}, {"isError", true}, {"response", "bad access_token=" + std::string(kToken)}}));
    EXPECT_EQ(got, Value(false));
    ASSERT_FALSE(l.errors->reports.empty());
    EXPECT_EQ(l.errors->reports.back(), "FB-Error: bad access_token=<hidden>");
}

TEST(VLFBV2, FeedDialogsEndAsPostedOrCancelled) {
    struct Case {
        const char* response;
        bool error;
    };
    for (const Case c : {Case{"fbconnect://success?post_id=12_34", false}, Case{"fbconnect://success", true},
                         Case{"success ?post_id=1", true}}) {
        // A new fixture for each case keeps the dialog count at one and the list of hits to a
        // single line.
        Library l;
        l.logIn(R"("basic_info": 1, "publish_stream": 1)");
        Value got;
        l.fb().postToWall({.requestParams = Value::record({{"name", "n"}}), .callback = [&](const Value& a) { got = a; }});
        ASSERT_EQ(l.library.count("showDialog"), 1u) << c.response;
        EXPECT_EQ(l.library.callsOf("showDialog").at(0).at(0), Value("feed"));
        l.answer(Value::record({{"type", "dialog"}, {"response", c.response}}));
        EXPECT_EQ(got.get("isError").truthy(), c.error) << c.response;
        if (c.error) {
            EXPECT_EQ(got.get("response"), Value("User cancelled"));
        }
        // The hit is the same in all three cases, so it marks that the dialog was used and not
        // that something was posted.
        EXPECT_EQ(l.hits->lines, Lines{"social Facebook Post to Wall"});
    }
}

TEST(VLFBV2, ScoresCarryTheUserTokenAndAskForThePublishPermission) {
    Library l;
    l.logIn();
    Value got;
    l.fb().setScore({.callback = [&](const Value& a) { got = a; }, .score = Value(250)});
    // logIn granted only "basic_info", so the score is held behind a login that asks for the old
    // permission together with the new one.
    EXPECT_EQ(l.logins().back(), "basic_info,publish_actions");
    l.answer(loggedIn());
    l.answer(reply(granted(R"("basic_info": 1, "publish_actions": 1)")));
    EXPECT_EQ(l.paths().back(), "me/scores?score=250&access_token=US3R-T0KEN&");
    EXPECT_EQ(l.library.callsOf("request").back().at(1), Value("POST"));
    l.answer(reply("true"));
    // The caller gets the event record with the text "true" and has to read its "response" field;
    // it is not turned into a boolean.
    EXPECT_EQ(got.get("response"), Value("true")) << "the library's event unchanged";

    // The permission refused: nothing is posted and the caller hears of it.
    Library refusing;
    refusing.logIn();
    Value refused;
    refusing.fb().deleteScore({.callback = [&](const Value& a) { refused = a; }});
    refusing.answer(session("loginCancelled"));
    EXPECT_EQ(refused.get("isError"), Value(true));
    // Both paths are refreshes from logIn. The cancelled login ends the call before any request to
    // delete the score is made.
    EXPECT_EQ(refusing.paths(), (Lines{"me/permissions", "me/permissions"}));
}

TEST(VLFBV2, WithoutTheModuleTheGlobalConfigurationIsRead) {
    Library l(false);
    // Set before the first fb() call, which loads the client. The time-out of 50 also replaces the
    // five-minute default, so 60 ms are enough below.
    l.t->globals().set("configVLFB", Value::record({{"appId", "777"}, {"timeoutTime", 50}}));
    Value got;
    l.fb().login({.callback = [&](const Value& a) { got = a; }});
    EXPECT_EQ(l.library.callsOf("login").at(0).at(0), Value("777"));
    l.t->runtime().advanceTime(60);
    EXPECT_EQ(got.get("isError"), Value(true));
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
TEST(VLFBV2, PicturesOfAListOfUsersAreFetchedOneAfterTheOtherAndCachedWhileTheirFileExists) {
    testing_support::LoopbackServer srv;
    // Counted on the server's thread and read by the test, hence atomic. It tells a real download
    // from a picture served out of the cache.
    std::atomic<int> downloads{0};
    srv.server().Get(R"(/pics/(\w+\.jpg))", [&](const httplib::Request&, httplib::Response& res) {
        ++downloads;
        res.set_content("JPEGDATA", "image/jpeg");
    });
    srv.start();
    Library l;
    // At a scale of 2 the wanted 100 by 100 becomes "&width=200&height=200" in the path.
    l.t->get<engine::Display>().setPixelScale(2);
    l.logIn();
    const Value users = Value::array({Value::record({{"id", "u1"}}), Value::record({{"id", "u2"}}),
                                      Value::record({{"id", "u3"}})});
    const Value size = Value::record({{"width", 100}, {"height", 100}});
    Value result;
    l.fb().getUserListPictures({.userList = users, .requestParams = size, .callback = [&](const Value& r) { result = r; }});
    for (const char* user : {"u1", "u2", "u3"}) {
        // The next user's request appears only after the previous picture has come over real HTTP,
        // so frames are run until the path starts with that user's id.
        ASSERT_TRUE(testing_support::runFramesUntil(*l.t, [&] {
            return !l.paths().empty() && l.paths().back().rfind(std::string(user) + "/picture", 0) == 0;
        })) << user;
        const std::string path = l.paths().back();
        // Makes Graph answer with JSON that holds the picture's address, where it would otherwise
        // redirect to the image itself.
        EXPECT_NE(path.find("redirect=false"), std::string::npos);
        EXPECT_NE(path.find("&width=200"), std::string::npos) << path;
        EXPECT_NE(path.find("&height=200"), std::string::npos) << path;
        EXPECT_EQ(path.back(), '&');
        l.answer(reply(R"({"data": {"url": ")" + srv.url(std::string("/pics/") + user + ".jpg") + R"(", "is_silhouette": false}})"));
    }
    ASSERT_TRUE(testing_support::runFramesUntil(*l.t, [&] { return result.isTable(); }));
    EXPECT_EQ(size.get("width"), Value(100)) << "the caller's sizes stay as given";
    ASSERT_EQ(result.asTable()->array().size(), 3u);
    // List positions count from 1, so get(2) is the second user. Each entry pairs the user with
    // the picture fetched for them, and the file is named after the end of its address.
    EXPECT_EQ(result.get(2).get("user").get("id"), Value("u2"));
    EXPECT_EQ(result.get(2).get("picture").get("filename"), Value("u2.jpg"));
    EXPECT_EQ(downloads.load(), 3);

    // Asked again: the address and the file come from the caches, no request made.
    const std::size_t made = l.paths().size();
    Value again;
    l.fb().getPicture({.userId = "u1", .requestParams = size, .callback = [&](const Value& f) { again = f; }});
    // No frames are run before this check, so a cached picture reaches the callback before
    // getPicture returns.
    EXPECT_EQ(again.get("filename"), Value("u1.jpg"));
    EXPECT_EQ(l.paths().size(), made);
    EXPECT_EQ(downloads.load(), 3);

    // Its file deleted: downloaded again.
    std::remove(l.t->files().pathFor("u1.jpg", engine::Directory::Temporary).c_str());
    Value fresh;
    l.fb().getPicture({.userId = "u1", .requestParams = size, .callback = [&](const Value& f) { fresh = f; }});
    // With the file gone the cached entry no longer counts, and the callback has to wait for a
    // fourth download.
    ASSERT_TRUE(testing_support::runFramesUntil(*l.t, [&] { return fresh.isTable(); }));
    EXPECT_EQ(downloads.load(), 4);
}
#endif

}  // namespace
