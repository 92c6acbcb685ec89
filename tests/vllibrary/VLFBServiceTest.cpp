// The Facebook data service over the real client and a scripted Facebook plug-in: the reconnect
// at start and the profile after it, the logout that empties the store, a permission login that
// fails, the requests with and without duplicates, the storing rule, pictures once a run, the
// friends list and its event, and the notifications screens hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/FacebookPlugin.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAsyncData.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLFBService.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::FBService;
using vl::Value;
using Lines = std::vector<std::string>;

// The client compares an event's type with the request in flight, so a session event can end a
// login or a logout but leaves a Graph request alone. The phase carries the outcome: "login",
// "loginFailed" and so on.
Value session(const char* phase) { return Value::record({{"type", "session"}, {"phase", phase}}); }
// The response is JSON text, as the client does the decoding. reply("true") is therefore a valid
// answer too, and the tests use it to confirm a deletion.
Value reply(const std::string& json) { return Value::record({{"type", "request"}, {"response", json}}); }
Value failedReply() { return Value::record({{"type", "request"}, {"isError", true}, {"response", "failed"}}); }

// Keeps each event with its parameters, because the friends test reads the number of friends out
// of the last one. Purchases are dropped.
struct Events : vl::AnalyticsModule {
    std::vector<std::pair<std::string, Value>> logged;
    void track(const std::string& name, const Value& p) override { logged.emplace_back(name, p); }
    void logPurchase(const std::string&, double, const std::string&) override {}
};

struct ServiceApp {
    // Sets up the plug-in, the HTTP double, the Graph address, the analytics module and the login
    // flag before the service exists, so that whatever it looks up is already the test's own.
    // didLogin writes the flag that an earlier run with a login would have left in the settings.
    explicit ServiceApp(bool didLogin = false) {
        testing_support::installFacebookPlugin(*t, plugin, listener, token);
        http = std::make_shared<engine::HttpDouble>(*t);
        t->put<engine::Http>(http);
        t->get<vl::ServiceAddresses>().facebookGraph = "http://graph.test/";
        t->get<vl::VLAnalytics>().addModule(events);
        if (didLogin) t->get<vl::VLSettingsFile>().write("kVLFBDidLogin", true);
        // Registered before the service is created, so that its first notifications are heard as
        // well. A note is the key, with " nil" added when the value is nil: storing false gives
        // "userInfo", emptying gives "userInfo nil".
        for (const char* key : {"userInfo", "inboundRequests", "pictures", "friendsList", "loggedIn"})
            heard_.push_back(vl::defaultNotificationCentre(*t)->registerCallback(
                {"kFacebookService", key}, Value(vl::Function([this](const vl::Args& a) {
                    // (subject, value, key)
                    notes.push_back(a.at(2).toString() + (a.at(1).isNil() ? " nil" : ""));
                    return Value();
                }))));
        // Created but not started. Tests that need the reconnect or the listening call start()
        // themselves; fetches work without it.
        service = FBService::create(*t);
    }
    // Changes only the token the plug-in reports and sends no event, so a login in flight still
    // needs its session("login"). user_friends is among the permissions so that the friends list
    // is requested without a further login.
    void logIn() {
        token = Value::record({{"token", "T"},
                               {"grantedPermissions", vl::toValue(Lines{"public_profile", "user_friends", "publish_actions"})}});
    }
    // A failed ASSERT leaves this helper but not the test that called it. The listener is a
    // function once the client has registered it with the plug-in.
    void answer(const Value& event) {
        ASSERT_TRUE(listener.isFunction());
        listener.call({event});
    }
    Lines paths() const {
        Lines out;
        for (const auto& args : plugin.callsOf("request")) out.push_back(args.at(0).toString());
        return out;
    }
    vl::VLFB& fb() { return t->get<vl::VLFB>(); }

    testing_support::TestApp t;
    engine::ScriptedModule plugin{"plugin.facebook.v4"};
    std::shared_ptr<engine::HttpDouble> http;
    std::shared_ptr<Events> events = std::make_shared<Events>();
    // Both are shared with the scripted plug-in: the token is what it reports as the current
    // session, nil meaning logged out, and the listener is filled when the client registers one.
    Value token, listener;
    Lines notes;
    std::shared_ptr<FBService> service;

private:
    // Declared last and so destroyed first: the callbacks capture this and write to notes, and
    // must be disconnected while notes still exists.
    std::vector<engine::ScopedConnection> heard_;
};

const char* const kUser = R"({"id":"42","name":"Ana"})";

TEST(VLFBService, AStartAfterALoginLogsInAgainAndFetchesTheProfile) {
    ServiceApp a(true);
    a.service->start();
    ASSERT_EQ(a.plugin.count("login"), 1u);
    a.logIn();
    // The token has to be set before this event. The profile request goes out while the event is
    // handled, and a Graph request without a token would start another login instead.
    a.answer(session("login"));
    EXPECT_EQ(a.paths(), Lines{"me"});
    a.answer(reply(kUser));
    EXPECT_EQ(a.service->data("userInfo").get("name"), Value("Ana"));
    // Saved: a new service restores it at its start.
    auto again = FBService::create(*a.t);
    // Goes to the store directly, so the value checked next comes from the saved data with no
    // login or request involved.
    again->store().restoreLocalData();
    EXPECT_EQ(again->data("userInfo").get("id"), Value("42"));
    EXPECT_NE(std::find(a.notes.begin(), a.notes.end(), "loggedIn"), a.notes.end());
}

TEST(VLFBService, AFailedProfileFetchStoresFalseAndLogsOutWhichEmptiesTheStore) {
    ServiceApp a(true);
    a.service->start();
    a.logIn();
    a.answer(session("login"));
    // Drops the notes of the login, so that the list below holds just what the failed profile
    // fetch sets off.
    a.notes.clear();
    a.answer(failedReply());
    EXPECT_EQ(a.plugin.count("logout"), 1u);
    EXPECT_TRUE(a.service->data("userInfo").isNil()) << "the logout emptied the store";
    // The first "userInfo" is the stored false, which is a value and not nil. The logout then
    // empties the keys one by one, and "loggedIn" comes last. No session("logout") was delivered:
    // the store is emptied without waiting for the plug-in's answer.
    EXPECT_EQ(a.notes, (Lines{"userInfo", "userInfo nil", "inboundRequests nil", "pictures nil", "friendsList nil",
                              "loggedIn"}));
}

TEST(VLFBService, WithoutAnEarlierLoginOrWithDontReconnectNothingLogsIn) {
    ServiceApp a(false);
    a.service->start();
    EXPECT_EQ(a.plugin.count("login"), 0u);
    // Listening does not depend on the login flag: start() listens even when it has no session to
    // renew, and stop() ends it.
    EXPECT_TRUE(a.service->listening());
    a.service->stop();
    EXPECT_FALSE(a.service->listening());
}

TEST(VLFBService, APermissionLoginThatFailsDoesNotLogThePlayerOut) {
    ServiceApp a;
    a.service->start();
    // additionalPermissions is what separates the two logins of this test. With it, a failure
    // means a refused permission and the session stays; without it, the same loginFailed event
    // makes the service log out.
    a.fb().login({.permissions = vl::toValue(Lines{"user_friends"}), .additionalPermissions = true});
    a.answer(session("loginFailed"));
    EXPECT_EQ(a.plugin.count("logout"), 0u);
    // A plain login that fails does.
    a.fb().login({});
    a.answer(session("loginFailed"));
    EXPECT_EQ(a.plugin.count("logout"), 1u);
}

TEST(VLFBService, DuplicatedRequestsAreDeletedAndRequestsWithoutDataToo) {
    ServiceApp a;
    a.logIn();
    a.service->start();
    // Two requests are duplicates when sender and decoded data agree. r2 differs from r1 in
    // spacing alone and goes; r3 has the same data but comes from s2 and stays; r4 has no data and
    // goes.
    a.service->fetchInboundRequests({.filterDuplicatedRequests = true});
    a.answer(reply(R"({"data":[
        {"id":"r1","from":{"id":"s1"},"data":"{\"gift\":1}"},
        {"id":"r2","from":{"id":"s1"},"data":"{ \"gift\" : 1 }"},
        {"id":"r3","from":{"id":"s2"},"data":"{\"gift\":1}"},
        {"id":"r4","from":{"id":"s1"}}]})"));
    // Read before any deletion is answered: the filtered list is stored at once. Lists count from
    // 1, so r3 has moved up to place 2.
    const Value stored = a.service->data("inboundRequests");
    ASSERT_TRUE(stored.isTable());
    ASSERT_EQ(stored.asTable()->length(), 2u);
    EXPECT_EQ(stored.get(1).get("id"), Value("r1"));
    EXPECT_EQ(stored.get(2).get("id"), Value("r3"));
    // The duplicate r2 and the data-less r4 are deleted at Facebook, one after the other.
    a.answer(reply("true"));
    a.answer(reply("true"));
    // The client sends one request at a time, so r4 goes out when r2 has been answered. That is
    // why two answers were needed.
    EXPECT_EQ(a.paths(), (Lines{"me/apprequests", "r2", "r4"}));
}

TEST(VLFBService, AFailedDuplicateDeletionIsPrinted) {
    ServiceApp a;
    a.logIn();
    a.service->fetchInboundRequests({.filterDuplicatedRequests = true});
    a.answer(reply(R"({"data":[{"id":"r1","from":{"id":"s"},"data":"1"},{"id":"r2","from":{"id":"s"},"data":"1"}]})"));
    // This event answers the deletion of r2, not the fetch, which the line before has already
    // completed.
    a.answer(failedReply());
    EXPECT_TRUE(a.t->console().contains("Delete request ERROR"));
}

// Nil and functions are refused, and so is a record whose isError is true, even when empty values
// are allowed. An empty table depends on allowEmpty alone. False and a record with isError false
// are ordinary values: the failed profile fetch relies on false being stored.
TEST(VLFBService, TheStoringRule) {
    struct Case {
        Value value;
        bool allowEmpty, stored;
    } cases[] = {
        {Value("text"), false, true},     {Value(3), false, true},
        {Value(false), false, true},      {Value(), false, false},
        {Value::table(), false, false},   {Value::table(), true, true},
        {Value::record({{"isError", true}}), true, false},
        {Value::record({{"isError", false}}), false, true},
        {Value(vl::Function([](const vl::Args&) { return Value(); })), false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FBService::storable(c.value, c.allowEmpty), c.stored) << c.value.toString();
}

TEST(VLFBService, AnEmptyFriendsListIsStoredAndAnEmptyRequestsListIsNot) {
    ServiceApp a;
    a.logIn();
    a.service->fetchInboundRequests();
    a.answer(reply(R"({"data":[{"id":"r1","from":{"id":"s"},"data":"1"}]})"));
    a.notes.clear();
    a.service->fetchInboundRequests();
    a.answer(reply(R"({"data":[]})"));
    // The empty answer is not storable here, so the list with r1 survives and no notification is
    // sent. The friends list below takes the opposite choice, since having no friends in the game
    // is a valid result.
    EXPECT_EQ(a.service->data("inboundRequests").asTable()->length(), 1u) << "the stored list stays";
    EXPECT_TRUE(a.notes.empty());

    a.service->fetchUserFriendsList({});
    a.answer(reply(R"({"data":[]})"));
    ASSERT_TRUE(a.service->data("friendsList").isTable());
    EXPECT_TRUE(a.service->data("friendsList").asTable()->empty());
    EXPECT_EQ(a.notes, Lines{"friendsList"});
    ASSERT_FALSE(a.events->logged.empty());
    EXPECT_EQ(a.events->logged.back().first, "vl_fb_friends");
    // The event is sent for an empty list too, with 0 as its count; after the second fetch it
    // carries 2.
    EXPECT_EQ(a.events->logged.back().second.get("vl_number_of_friends"), Value(0));

    a.service->fetchUserFriendsList({});
    a.answer(reply(R"({"data":[{"id":"1"},{"id":"2"}]})"));
    EXPECT_EQ(a.events->logged.back().second.get("vl_number_of_friends"), Value(2));
    EXPECT_EQ(a.service->data("friendsList").asTable()->length(), 2u);
}

TEST(VLFBService, APictureIsFetchedOnceARunAndThenOnlyNotified) {
    ServiceApp a;
    a.http->route("http://graph.test/v2.5/42/picture", engine::HttpDouble::Reply::ok(R"({"data":{"url":"http://cdn.test/42.jpg"}})"));
    a.http->route("http://cdn.test/42.jpg", engine::HttpDouble::Reply::ok("IMAGE"));
    // Puts a profile in the store without a login, so the picture is requested for, and filed
    // under, the id 42. The notes are cleared next because this write is not what the test is
    // about.
    a.service->store().writeLocalData(Value("userInfo"), Value::record({{"id", "42"}}));
    a.notes.clear();
    a.service->fetchPicture();
    a.t->runtime().advanceFrames(3);
    const Value pictures = a.service->data("pictures");
    ASSERT_TRUE(pictures.isTable());
    EXPECT_EQ(pictures.get("42").get("directory"), Value("TemporaryDirectory"));
    EXPECT_EQ(pictures.get("42").get("width"), Value(40));
    // One request for the JSON that names the picture's address and one for the image itself. The
    // frames advanced above give both time to finish.
    EXPECT_EQ(a.http->requests().size(), 2u);
    EXPECT_EQ(a.notes, Lines{"pictures"});

    a.service->fetchPicture();
    EXPECT_EQ(a.notes, Lines{"pictures"}) << "the notification comes from a timer";
    a.t->runtime().advanceFrames(2);
    EXPECT_EQ(a.notes, (Lines{"pictures", "pictures"}));
    EXPECT_EQ(a.http->requests().size(), 2u) << "one download a run";

    // A file gone from the temporary directory is dropped by the broadcast.
    ASSERT_TRUE(engine::Files::remove(
        a.t->files().pathFor(pictures.get("42").get("filename").asString(), engine::Directory::Temporary)));
    // The table still names the file that has just been removed, so the broadcast has to check the
    // disk before it announces the pictures.
    a.service->broadcastCurrentState();
    EXPECT_TRUE(a.service->data("pictures").get("42").isNil());
}

TEST(VLFBService, WithoutAProfileThePictureIsTheCurrentUsersUnderTheEmptyId) {
    ServiceApp a;
    // With no userInfo stored there is no id to put in the path, so the request is for "me".
    a.http->route("http://graph.test/v2.5/me/picture", engine::HttpDouble::Reply::ok(R"({"data":{"url":"http://cdn.test/me.jpg"}})"));
    a.http->route("http://cdn.test/me.jpg", engine::HttpDouble::Reply::ok("ME"));
    a.service->fetchPicture({.width = 20, .height = 30});
    a.t->runtime().advanceFrames(3);
    EXPECT_EQ(a.service->data("pictures").get("").get("height"), Value(30));
}

TEST(VLFBService, DeletingRequestsKeepsTheStoredListInStep) {
    ServiceApp a;
    a.logIn();
    a.service->fetchInboundRequests();
    a.answer(reply(R"({"data":[{"id":"r1","data":"1"},{"id":"r2","data":"2"},{"id":"r3","data":"3"}]})"));
    // The list is shortened in the call itself, before Facebook answers: r2 leaves and r3 moves
    // from place 3 to place 2.
    a.service->deleteRequest(a.service->data("inboundRequests").get(2));
    EXPECT_EQ(a.service->data("inboundRequests").asTable()->length(), 2u);
    EXPECT_EQ(a.service->data("inboundRequests").get(2).get("id"), Value("r3"));
    // Neither an error record nor an empty table has an id to delete. Both calls send nothing,
    // which the paths below confirm by ending at r2.
    a.service->deleteRequest(Value::record({{"isError", true}}));
    a.service->deleteRequest(Value::table());
    a.answer(reply("true"));
    EXPECT_EQ(a.paths(), (Lines{"me/apprequests", "r2"}));

    a.service->deleteAllInboundRequests();
    // Emptied at once as well, while the deletions of r1 and r3 still have to go out one after the
    // other.
    EXPECT_TRUE(a.service->data("inboundRequests").asTable()->empty());
    a.answer(reply("true"));
    a.answer(reply("true"));
    EXPECT_EQ(a.paths(), (Lines{"me/apprequests", "r2", "r1", "r3"}));
}

TEST(VLFBService, TheSingletonIsAStartedServiceWithTheDefaults) {
    ServiceApp a;
    const Value singleton = vl::require(*a.t, vl::modules::VLFBServiceSingleton);
    auto service = vl::objectOf<FBService>(singleton);
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->listening());
    EXPECT_EQ(service->store().filename(), "vlfbservice.json");
    // The plain module offers a constructor instead of a finished service, and its options record
    // replaces the default filename.
    const Value made = vl::require(*a.t, vl::modules::VLFBService).get("new").call({Value::record({{"filename", "other.json"}})});
    ASSERT_TRUE(vl::objectOf<FBService>(made));
    EXPECT_EQ(vl::objectOf<FBService>(made)->store().filename(), "other.json");
}

}  // namespace
