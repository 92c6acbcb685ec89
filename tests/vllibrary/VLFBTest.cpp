// The Facebook client over a scripted Facebook plug-in ("plugin.facebook.v4", the device's
// backend): the queue's order, a logout failing the waiting requests, the implicit and the
// permission logins, paging into one list, the dialogs' results, time-outs (and what the client
// does about a late answer and a blocked interface), the login flag, and the operations' paths,
// gates and callbacks. The plug-in answers only when a test hands its listener an event.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/FacebookPlugin.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

namespace lib = vl::modules;
using engine::ScriptedModule;
using vl::Value;
using vl::VLFB;
using Lines = std::vector<std::string>;

Value session(const char* phase) { return Value::record({{"type", "session"}, {"phase", phase}}); }
Value reply(const std::string& json) { return Value::record({{"type", "request"}, {"response", json}}); }
// A dialog's response is handed over as raw text. Depending on the dialog and its outcome it is a
// link, a sentence or JSON, and the client has to tell them apart.
Value dialogAnswer(const std::string& response) { return Value::record({{"type", "dialog"}, {"response", response}}); }
// True for an error record only. The bare false given to a waiting or timed-out Graph request does
// not count, so tests compare that with Value(false) directly.
bool failed(const Value& event) { return event.isTable() && event.get("isError").truthy(); }

// The hits and events the client sends, one line each.
struct Hits : vl::Object, vl::AnalyticsTracker {
    Lines lines;
    // Both kinds of hit go into one list in the order sent; the prefixes "social" and "hit" tell
    // them apart. The optional arguments are not kept.
    void sendSocialHit(const std::string& n, const std::string& a, const std::optional<std::string>&) override {
        lines.push_back("social " + n + " " + a);
    }
    void sendEventHit(const std::string& c, const std::string& a, const std::optional<std::string>&,
                      std::optional<double>) override {
        lines.push_back("hit " + c + " " + a);
    }
};
struct Events : vl::AnalyticsModule {
    Lines names;
    void track(const std::string& name, const Value&) override { names.push_back(name); }
    void logPurchase(const std::string&, double, const std::string&) override {}
};
struct Errors : vl::Object, vl::CrashReporter {
    Lines reports;
    // A report without a message is kept as an empty string, so the number of reports still adds
    // up.
    void logNonFatalError(const std::optional<std::string>& m, const std::optional<std::string>&) override {
        reports.push_back(m.value_or(""));
    }
};

// What each callback was given, in order.
struct Answers {
    std::vector<Value> got;
    // The value is stored before `also` runs, so `also` can already look at it. The callback holds
    // a pointer to this object, which must outlive the request.
    vl::FacebookCallback take(std::function<void()> also = {}) {
        return [this, also](const Value& e) {
            got.push_back(e);
            if (also) also();
        };
    }
};

struct Facebook {
    // Installs the doubles before the client exists: nothing here calls fb(), so the client is
    // made at a test's first use and finds the platform, plug-in, trackers and configuration in
    // place. Both factories share their object with the fixture, which lets a test read what was
    // recorded.
    explicit Facebook(engine::AppOptions options = {}, Value config = {}, const char* platform = nullptr) : t(options) {
        if (platform) t->get<engine::DeviceInfo>().facts().platformName = platform;
        testing_support::installFacebookPlugin(*t, plugin, listener, token);
        t->modules().installFactory(lib::VLNatives::VLGoogleAnalytics, [h = hits](engine::App&) { return Value(h); });
        t->modules().installFactory(lib::VLCrashlytics, [e = errors](engine::App&) { return Value(e); });
        // Without a configuration no factory is installed, and the client falls back on its own
        // defaults, such as the 30000 ms time-out.
        if (!config.isNil())
            t->modules().installFactory(lib::VLConfig::VLFBConfig, [config](engine::App&) { return config; });
        auto& analytics = t->get<vl::VLAnalytics>();
        analytics.addModule(events);
        analytics.initCollectingHits();
        auto centre = vl::defaultNotificationCentre(*t);
        for (const char* what : {"requestBegan", "requestFinished"})
            signals_.push_back(centre->registerCallback(
                {"VLFB", what}, Value(vl::Function([this, what](const vl::Args& a) {
                    // A line is the signal and the request's type number. In the tests below 1
                    // goes with a login, 2 with a logout and 3 with a Graph request.
                    signals.push_back(std::string(what) + " " + a.at(1).get("type").toString());
                    return Value();
                }))));
    }
    VLFB& fb() { return t->get<VLFB>(); }
    // A logged-in user holding `granted`.
    void logIn(std::vector<std::string> granted = {"public_profile"}) {
        // Only changes what the plug-in reports; no event is sent. The token's text is distinctive
        // because later tests search the console and the error reports for it.
        token = Value::record({{"token", "T0KEN-SECRET"}, {"grantedPermissions", vl::toValue(granted)}});
    }
    // The plug-in's answer, as it delivers one: from its own event, outside any call.
    void answer(const Value& event) {
        // There is no listener until the client has been created, so a test has to use fb() before
        // it answers. A failure here leaves the helper, not the test.
        ASSERT_TRUE(listener.isFunction());
        listener.call({event});
    }
    std::size_t count(const char* operation) const { return plugin.count(operation); }
    // The paths of the Graph requests so far.
    Lines paths() const {
        Lines out;
        for (const auto& args : plugin.callsOf("request")) out.push_back(args.at(0).toString());
        return out;
    }
    bool indicator() { return t->get<engine::NativeUi>().activityIndicatorVisible(); }
    // Joins the lines so that one search covers the whole output.
    std::string console() {
        std::string all;
        for (const auto& l : t->console().lines()) all += l + "\n";
        return all;
    }

    testing_support::TestApp t;
    ScriptedModule plugin{"plugin.facebook.v4"};
    Value token, listener;
    std::shared_ptr<Hits> hits = std::make_shared<Hits>();
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::shared_ptr<Errors> errors = std::make_shared<Errors>();
    Lines signals;

private:
    // Declared last, hence destroyed first: the callbacks write to signals and must be gone before
    // it is.
    std::vector<engine::ScopedConnection> signals_;
};

engine::AppOptions withDebug() {
    engine::AppOptions o;
    o.debug = true;
    return o;
}

TEST(VLFB, LoadingKeepsTheOptionsRecordAndSetsTheOneListener) {
    Facebook f;
    auto& settings = f.t->get<vl::VLSettingsFile>();
    // Still nil because the fixture has not created the client; the next line does, and creating
    // it writes the record.
    EXPECT_TRUE(settings.read("kVLFBData").isNil());
    f.fb();
    EXPECT_TRUE(settings.read("kVLFBData").isTable());
    EXPECT_EQ(f.count("setFBConnectListener"), 1u);
    EXPECT_EQ(f.fb().timeoutMs(), 30000);
    EXPECT_FALSE(f.fb().didLogin());
    // Two separate questions: didLogin() is the stored flag, moved by session events, while
    // isLoggedIn() follows the plug-in's token. Setting a token below changes the second without
    // an event.
    EXPECT_FALSE(f.fb().isLoggedIn());
    f.logIn();
    EXPECT_TRUE(f.fb().isLoggedIn());
}

TEST(VLFB, RequestsGoOutOneAtATimeInTheOrderTheyWereMade) {
    Facebook f;
    f.logIn();
    Answers a, b, c;
    f.fb().getScore({.userId = "a", .callback = a.take()});
    f.fb().getScore({.userId = "b", .callback = b.take()});
    f.fb().getScore({.userId = "c", .callback = c.take()});
    EXPECT_EQ(f.paths(), Lines{"a/scores"});
    // The request in flight is not counted: "a" went out inside its own call, leaving "b" and "c".
    EXPECT_EQ(f.fb().waiting(), 2u);

    f.answer(reply(R"({"data":[{"score":7}]})"));
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0].get(1).get("score"), Value(7));  // the scores list
    // Handling an answer also sends the next waiting request, so "b" is out before answer()
    // returns.
    EXPECT_EQ(f.paths(), (Lines{"a/scores", "b/scores"}));
    f.answer(reply(R"({"data":[]})"));
    f.answer(reply(R"({"data":[]})"));
    EXPECT_EQ(f.paths(), (Lines{"a/scores", "b/scores", "c/scores"}));
    EXPECT_EQ(b.got.size() + c.got.size(), 2u);
    EXPECT_EQ(f.signals, (Lines{"requestBegan 3", "requestFinished 3", "requestBegan 3", "requestFinished 3",
                                "requestBegan 3", "requestFinished 3"}));
    EXPECT_EQ(f.fb().inFlight(), nullptr);

    // A pushed request is taken before every plain one, the last pushed first.
    std::vector<std::string> served;
    // Builds the request by hand to be able to set queuePush. The id serves as the path and is
    // noted when the callback runs.
    auto made = [&](const char* id, bool push) {
        auto r = std::make_shared<vl::FacebookRequest>(vl::FBRequestType::Request);
        r->path = id;
        r->queuePush = push;
        r->callback = [&served, id](const Value&) { served.push_back(id); };
        f.fb().makeRequest(r);
    };
    // Sent at once, as nothing else is in flight, so the later pushes cannot overtake it. From
    // then on the queue reads pushed2, pushed1, plain1, plain2.
    made("first", false);
    made("plain1", false);
    made("pushed1", true);
    made("plain2", false);
    made("pushed2", true);
    for (int i = 0; i < 5; ++i) f.answer(reply("{}"));
    EXPECT_EQ(served, (Lines{"first", "pushed2", "pushed1", "plain1", "plain2"}));
}

TEST(VLFB, ALogoutGoesOutNextAndFailsEveryWaitingRequestBeforeTheBackendHearsIt) {
    Facebook f;
    f.logIn();
    Answers first;
    f.fb().getScore({.userId = "a", .callback = first.take()});
    Lines log;
    // Each callback notes how many logout calls the plug-in had seen when it ran. A count of 0
    // proves that the request failed before the backend was told.
    for (const char* id : {"b", "c", "d"})
        f.fb().getScore({.userId = id, .callback = [&, id](const Value& e) {
                             log.push_back(std::string(id) + (e == Value(false) ? " failed" : " answered") + " after " +
                                           std::to_string(f.count("logout")) + " logouts");
                         }});
    Answers loggedOut;
    f.fb().logout({.callback = loggedOut.take()});
    EXPECT_TRUE(log.empty());
    // The logout does not interrupt "a", which still gets its answer. Only then are "b", "c" and
    // "d" failed and the logout sent, so their paths never appear.
    f.answer(reply(R"({"data":[]})"));

    EXPECT_EQ(log, (Lines{"b failed after 0 logouts", "c failed after 0 logouts", "d failed after 0 logouts"}));
    EXPECT_EQ(f.count("logout"), 1u);
    EXPECT_EQ(f.paths(), Lines{"a/scores"});
    // The token is cleared before the event, so that the client finds no session when it handles
    // the logout.
    f.token = Value();
    f.answer(session("logout"));
    ASSERT_EQ(loggedOut.got.size(), 1u);
    EXPECT_FALSE(failed(loggedOut.got[0]));
    EXPECT_FALSE(f.fb().didLogin());
    // Failed while waiting: no notification of their own.
    EXPECT_EQ(f.signals, (Lines{"requestBegan 3", "requestFinished 3", "requestBegan 2", "requestFinished 2"}));
}

TEST(VLFB, AGraphRequestWhileLoggedOutLogsInFirstWithTheBasicSet) {
    Facebook f;
    Answers a;
    f.fb().getScore({.callback = a.take()});
    // The score request is held back and a login takes its place at the plug-in, which is why no
    // path has been requested yet.
    EXPECT_EQ(f.count("login"), 1u);
    EXPECT_EQ(f.plugin.argument("login").get("public_profile"), Value(true));
    EXPECT_FALSE(f.indicator());  // the implicit login never blocks
    EXPECT_TRUE(f.paths().empty());

    // The token comes first again: the held request is sent while the login event is being
    // handled.
    f.logIn();
    f.answer(session("login"));
    EXPECT_TRUE(f.fb().didLogin());
    EXPECT_EQ(f.paths(), Lines{"me/scores"});
    f.answer(reply(R"({"data":[]})"));
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_TRUE(a.got[0].isTable());  // the (empty) scores list
    EXPECT_EQ(f.signals, (Lines{"requestBegan 1", "requestFinished 1", "requestBegan 3", "requestFinished 3"}));

    // A cancelled implicit login fails the request, which never goes out, and the login flag falls.
    Answers b;
    f.token = Value();
    f.fb().getScore({.callback = b.take()});
    // The caller of the score request receives false rather than the login's error record. The one
    // path counted below belongs to the first half of the test.
    f.answer(session("loginCancelled"));
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_EQ(b.got[0], Value(false));
    EXPECT_EQ(f.paths().size(), 1u);
    EXPECT_FALSE(f.fb().didLogin());
}

TEST(VLFB, AMissingPermissionCostsOneLoginAndTheRequestGoesOutAllTheSame) {
    Facebook f;
    f.logIn();
    Answers a;
    auto r = std::make_shared<vl::FacebookRequest>(vl::FBRequestType::Request);
    r->path = "me/things";
    // The token grants public_profile only, so user_likes is missing and the client logs in before
    // sending.
    r->permissions = vl::toValue(std::vector<std::string>{"public_profile", "user_likes"});
    r->callback = a.take();
    f.fb().makeRequest(r);
    ASSERT_EQ(f.count("login"), 1u);
    EXPECT_EQ(vl::permissionNames(f.plugin.argument("login")), (Lines{"public_profile", "user_likes"}));
    // The login succeeds but the token has not changed. Asking again for what the user did not
    // grant would loop, so the request goes out after this one attempt.
    f.answer(session("login"));  // still without user_likes
    EXPECT_EQ(f.paths(), Lines{"me/things"});
    EXPECT_EQ(f.count("login"), 1u);
    f.answer(reply("{}"));
    EXPECT_EQ(a.got.size(), 1u);

    // The friends list is gated: a declined login answers {isError = true} and asks nothing of the graph.
    Answers friends;
    f.fb().getUserFriends({.callback = friends.take()});
    ASSERT_EQ(f.count("login"), 2u);
    // The login asks for the permission already held together with the missing one.
    EXPECT_EQ(vl::permissionNames(f.plugin.argument("login")), (Lines{"public_profile", "user_friends"}));
    f.answer(session("loginCancelled"));
    ASSERT_EQ(friends.got.size(), 1u);
    EXPECT_TRUE(failed(friends.got[0]));
    EXPECT_EQ(f.paths(), Lines{"me/things"});
}

TEST(VLFB, APagedAnswerIsGatheredIntoOneFilteredListInPageOrder) {
    Facebook f;
    f.logIn({"public_profile", "user_friends"});
    Answers a;
    // The fields record is turned into the text "name" for the request. The filter is applied to
    // the answers: "x" and "y" are not installed and drop out of the list.
    f.fb().getUserFriends({.callback = a.take(),
                           .fields = Value::record({{"name", true}}),
                           .filters = Value::record({{"installed", true}})});
    // Builds one page of the answer. Passing a null `next` leaves out the paging link, and that
    // marks the last page.
    auto page = [](std::vector<std::pair<const char*, bool>> friends, const char* next) {
        Value data = Value::table();
        for (auto [name, installed] : friends)
            data.asTable()->push(Value::record({{"name", name}, {"installed", installed}}));
        Value record = Value::record({{"data", data}});
        if (next) record.set("paging", Value::record({{"next", next}}));
        return reply(vl::encodeJson(record));
    };
    // An answer with a paging link does not reach the callback; the client requests the linked
    // page and keeps collecting. The link's access_token is removed, while limit and the
    // still-escaped after value are kept.
    f.answer(page({{"A", true}, {"x", false}, {"B", true}},
                  "https://graph.facebook.com/v2.5/me/friends?access_token=T0KEN-SECRET&limit=3&after=QVF%3D"));
    f.answer(page({{"C", true}, {"D", true}}, "https://graph.facebook.com/v2.5/me/friends?limit=3&after=QVG"));
    f.answer(page({{"y", false}, {"E", true}}, nullptr));

    ASSERT_EQ(a.got.size(), 1u);
    Lines names;
    for (const Value& e : a.got[0].asTable()->array()) names.push_back(e.get("name").toString());
    EXPECT_EQ(names, (Lines{"A", "B", "C", "D", "E"}));
    // The page links' paths, the token left with the backend.
    EXPECT_EQ(f.paths(), (Lines{"me/friends", "me/friends?limit=3&after=QVF%3D&", "me/friends?limit=3&after=QVG&"}));
    // A request's arguments are path, method and parameters, so index 2 holds the parameters.
    EXPECT_EQ(f.plugin.callsOf("request").at(0).at(2).get("fields"), Value("name"));
    // Every page is announced as begun, but the request as a whole finishes once, after the last
    // page.
    EXPECT_EQ(f.signals, (Lines{"requestBegan 3", "requestBegan 3", "requestBegan 3", "requestFinished 3"}));

    // A new request starts from an empty list.
    Answers b;
    f.fb().getUserFriends({.callback = b.take()});
    f.answer(page({{"Z", false}}, nullptr));
    ASSERT_EQ(b.got.size(), 1u);
    // A length of 1 shows two things: nothing is left of the five earlier friends, and without a
    // filter "Z" is kept although not installed.
    EXPECT_EQ(b.got[0].asTable()->length(), 1u);
}

TEST(VLFB, DialogAnswersBecomeResultsOrErrors) {
    struct Case {
        const char* response;
        bool error;
        const char* becomes;  // the response text the caller gets, or the decoded post id
    };
    // A feed dialog reports a cancellation in several ways: a success link with an empty post id,
    // one with "(null)", or a sentence. The client gives its caller the same text for each.
    const Case cases[] = {
        {"fbconnect://success?PostID=", true, "User cancelled"},
        {"fbconnect://success?PostID=(null)", true, "User cancelled"},
        {"The dialog was cancelled by user.", true, "User cancelled"},
        {R"({"post_id":"1_2"})", false, "1_2"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, since hits and events pile up in their lists and a
        // cancelled post must leave both empty.
        Facebook f;
        f.logIn({"public_profile", "publish_actions"});
        Answers a;
        f.fb().postToWall({.requestParams = Value::record({{"name", "N"}, {"caption", "C"}, {"description", "D"}}),
                           .callback = a.take()});
        ASSERT_EQ(f.count("showDialog"), 1u) << c.response;
        EXPECT_EQ(f.plugin.argument("showDialog", 0), Value("feed"));
        f.answer(dialogAnswer(c.response));
        ASSERT_EQ(a.got.size(), 1u) << c.response;
        EXPECT_EQ(failed(a.got[0]), c.error) << c.response;
        const Value response = a.got[0].get("response");
        // On an error the response is plain text. On success it is the decoded JSON, so the post
        // id is one level further down.
        EXPECT_EQ(c.error ? response : response.get("post_id"), Value(c.becomes)) << c.response;
        EXPECT_EQ(f.hits->lines,
                  c.error ? Lines{} : (Lines{"social Facebook VL-Post to Wall", "hit VL-Social Facebook"}))
            << c.response;
        EXPECT_EQ(f.events->names, c.error ? Lines{} : Lines{"vl_fb_post_to_wall"}) << c.response;
    }

    // The invite dialog reads its error codes out of the answer.
    struct Invite {
        const char* response;
        Value code;
        const char* message;
    };
    // The code 4201 comes out as a number and has its own message; 17 stays the text cut from the
    // link and gets the general one. A link with neither a code nor a request is an unknown error
    // without a code. A null message marks the case that succeeds.
    const Invite invites[] = {
        {"fbconnect://success?error_code=4201&error_message=User+canceled", Value(4201),
         "User cancelled the Dialog flow"},
        {"fbconnect://success?error_code=17", Value("17"), "See error code"},
        {"fbconnect://nothing", Value(), "Unknown error"},
        {"fbconnect://success?request=123", Value(), nullptr},
    };
    for (const Invite& i : invites) {
        Facebook f({}, Value::record({{"appId", "APP-1"}}));
        f.logIn();
        Answers a;
        f.fb().showInviteFriendsWithoutAppDialog(
            {.requestParams = Value::record({{"message", "m"}}), .callback = a.take()});
        const Value params = f.plugin.argument("showDialog", 1);
        // The caller passed just a message: the client adds the app id from the configuration, and
        // the filter that restricts the dialog to people without the app.
        EXPECT_EQ(params.get("app_id"), Value("APP-1"));
        EXPECT_EQ(params.get("filters"), Value("app_non_users"));
        f.answer(dialogAnswer(i.response));
        ASSERT_EQ(a.got.size(), 1u);
        EXPECT_EQ(failed(a.got[0]), i.message != nullptr) << i.response;
        if (i.message) {
            EXPECT_EQ(a.got[0].get("error").get("code"), i.code) << i.response;
            EXPECT_EQ(a.got[0].get("error").get("message"), Value(i.message)) << i.response;
        }
    }
}

TEST(VLFB, PostToWallLocalisesACopyAndBlocksTheInterfaceUnlessAskedNotTo) {
    Facebook f;
    f.logIn();
    auto& i18n = f.t->get<vl::VLI18n>();
    // The score comes from the caller's descriptionOptions, while the client itself supplies the
    // device and store names.
    const Value share =
        Value::record({{"name", "Skyhopper"},
                       {"caption", "Free Game for %{device_name}"},
                       {"link", "https://example.net/app/sky-hopper/"},
                       {"description", "I just scored %{score} points! Available for FREE on %{store_name}."},
                       {"descriptionOptions", Value::record({{"score", 120}})}});
    // Taken as text, because a second Value could refer to the same table and would then change
    // along with it.
    const std::string before = vl::encodeJson(share);
    Answers a;
    f.fb().postToWall({.requestParams = share, .callback = a.take()});
    EXPECT_EQ(vl::encodeJson(share), before);  // the caller's record is left as it was
    const Value params = f.plugin.argument("showDialog", 1);
    EXPECT_EQ(params.get("description"),
              Value("I just scored 120 points! Available for FREE on " + i18n.t(f.fb().getStoreName()) + "."));
    EXPECT_EQ(params.get("caption"), Value("Free Game for " + i18n.t(f.fb().getSupportedDevices())));
    EXPECT_EQ(params.get("link"), Value("https://example.net/app/sky-hopper/"));
    // The options have served their purpose once the text is filled in and are not passed on to
    // the plug-in.
    EXPECT_TRUE(params.get("descriptionOptions").isNil());
    EXPECT_TRUE(f.indicator());
    f.answer(dialogAnswer(R"({"post_id":"1"})"));
    EXPECT_FALSE(f.indicator());
    EXPECT_FALSE(f.fb().interfaceBlocked());

    f.fb().postToWall({.requestParams = share, .blockInterface = false});
    EXPECT_EQ(f.count("showDialog"), 2u);
    EXPECT_FALSE(f.indicator());

    // The fields are checked during the call, so the error reaches the caller directly and not
    // through a callback.
    EXPECT_EQ(testing_support::errorOf([&] {
                  f.fb().postToWall({.requestParams = Value::record({{"name", "N"}})});
              }),
              "ERROR : VLFB : postToWall - missing at least one of the required fields 'name', 'caption' and "
              "'description'.");
    EXPECT_EQ(f.count("showDialog"), 2u);
}

TEST(VLFB, LoginsLogoutsAndGraphRequestsTimeOutButDialogsNever) {
    Facebook f;
    f.logIn({"public_profile", "publish_actions"});
    Answers dialog;
    f.fb().showDialog({.callback = dialog.take()});
    // Four times the default time-out. The user may leave a dialog open for as long as they like,
    // and its answer is still accepted afterwards.
    f.t->runtime().advanceTime(120000);
    EXPECT_TRUE(dialog.got.empty());
    f.answer(dialogAnswer(R"({"post_id":"1"})"));
    ASSERT_EQ(dialog.got.size(), 1u);

    Answers graph;
    f.fb().getScore({.callback = graph.take()});
    // 29990 ms is just short of the 30000 ms limit; the 20 ms that follow bring the clock to 30010
    // and past it.
    f.t->runtime().advanceTime(29990);
    EXPECT_TRUE(graph.got.empty());
    f.t->runtime().advanceTime(20);
    ASSERT_EQ(graph.got.size(), 1u);
    EXPECT_EQ(graph.got[0], Value(false));
    EXPECT_EQ(f.fb().inFlight(), nullptr);

    // The configured time-out; a login's callback gets the bare failure record.
    Facebook g({}, Value::record({{"timeoutTime", 5000}}));
    Answers login, logout;
    g.fb().login({.callback = login.take()});
    // Waits behind the login. Its time-out starts when it is sent, not when it is queued: the
    // first 5010 ms end the login, and a second 5010 ms are needed to end the logout.
    g.fb().logout({.callback = logout.take()});
    g.t->runtime().advanceTime(5010);
    ASSERT_EQ(login.got.size(), 1u);
    // Compared as text to show that the record holds nothing but isError. A Graph request that
    // times out gets false instead.
    EXPECT_EQ(vl::encodeJson(login.got[0]), R"({"isError":true})");
    EXPECT_EQ(g.count("logout"), 1u);  // the logout went out next
    g.t->runtime().advanceTime(5010);
    ASSERT_EQ(logout.got.size(), 1u);
    EXPECT_TRUE(failed(logout.got[0]));
    EXPECT_EQ(g.signals, (Lines{"requestBegan 1", "requestFinished 1", "requestBegan 2", "requestFinished 2"}));
}

TEST(VLFB, ALateAnswerIsNeverTakenForTheAnswerOfANewerRequest) {
    Facebook f;
    f.logIn();
    Answers first, second;
    f.fb().getScore({.userId = "a", .callback = first.take()});
    f.t->runtime().advanceTime(30010);
    ASSERT_EQ(first.got.size(), 1u);
    f.fb().getScore({.userId = "b", .callback = second.take()});
    EXPECT_EQ(f.paths(), (Lines{"a/scores", "b/scores"}));
    // This answer has the type the second request expects, so the type alone cannot tell them
    // apart. The client has to remember that the timed-out request is still owed an answer and use
    // this one up for it.
    f.answer(reply(R"({"data":[{"score":1}]})"));  // the first request's answer, late
    EXPECT_TRUE(second.got.empty());
    EXPECT_EQ(f.fb().inFlight()->path, "b/scores");
    f.answer(reply(R"({"data":[{"score":2}]})"));
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_EQ(second.got[0].get(1).get("score"), Value(2));
    // The late answer is not passed to the first callback either, which had its one result at the
    // time-out.
    EXPECT_EQ(first.got.size(), 1u);
}

TEST(VLFB, ABlockingRequestEndedByItsTimeOutTakesTheIndicatorDown) {
    Facebook f;
    f.logIn({"public_profile", "publish_actions"});
    Answers a;
    f.fb().postPhotoToUserAlbum({.requestParams = Value::record({{"source", "x.png"}}), .callback = a.take()});
    EXPECT_TRUE(f.indicator());
    // No event arrives from the plug-in here, so the time-out itself has to release the interface.
    // Otherwise the indicator would stay up for good.
    f.t->runtime().advanceTime(30010);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_FALSE(f.indicator());
    EXPECT_FALSE(f.fb().interfaceBlocked());
}

TEST(VLFB, AnEventOfTheWrongTypeIsIgnoredYetUnblocksTheInterface) {
    Facebook f;
    Answers a;
    f.fb().login({.callback = a.take(), .blockInterface = true});
    EXPECT_TRUE(f.indicator());
    // A dialog event while a login is in flight: the callback is not run and the login goes on
    // waiting, but the interface is released.
    f.answer(dialogAnswer(""));
    EXPECT_TRUE(a.got.empty());
    EXPECT_FALSE(f.indicator());
    EXPECT_NE(f.fb().inFlight(), nullptr);
    f.answer(session("login"));
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0].get("phase"), Value("login"));
    f.answer(session("login"));  // nothing in flight: ignored
    EXPECT_EQ(a.got.size(), 1u);

    // With debug on, the same mismatch is raised as an error out of the listener instead of being
    // ignored.
    Facebook debug(withDebug());
    debug.fb().login({});
    EXPECT_EQ(testing_support::errorOf([&] { debug.answer(dialogAnswer("")); }),
              "Unexpected response type. Expecting session, got dialog");
}

TEST(VLFB, TheLoginFlagFollowsTheSessionEventsAndIsKeptAcrossRuns) {
    testing_support::TempDir dir;
    engine::AppOptions options;
    // Both apps use this directory, so the second starts with the settings the first one wrote.
    // The inner blocks end the first app before the second begins.
    options.dataDir = dir.path();
    {
        Facebook f(options);
        EXPECT_FALSE(f.fb().didLogin());
        f.fb().login({});
        f.answer(session("login"));
        EXPECT_TRUE(f.fb().didLogin());
    }
    {
        Facebook f(options);
        // True before any event has arrived in this run, so the value can only come from the saved
        // settings.
        EXPECT_TRUE(f.fb().didLogin());
        Answers a, waiting;
        f.fb().login({.callback = a.take()});
        f.fb().getScore({.callback = waiting.take()});
        // A failed login ends the requests behind it too: the login's own callback gets an error
        // record, the waiting score request gets false.
        f.answer(session("loginFailed"));
        EXPECT_FALSE(f.fb().didLogin());
        ASSERT_EQ(a.got.size(), 1u);
        EXPECT_TRUE(failed(a.got[0]));  // a failed login is an error
        ASSERT_EQ(waiting.got.size(), 1u);
        EXPECT_EQ(waiting.got[0], Value(false));
    }
}

TEST(VLFB, PermissionsAreAskedOnceAndThenAnsweredFromTheCache) {
    Facebook f;
    f.logIn();
    Answers a, b;
    f.fb().getPermissions({.callback = a.take()});
    f.answer(reply(R"({"data":[{"permission":"public_profile","status":"granted"}]})"));
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0].get("response").get("data").get(1).get("permission"), Value("public_profile"));
    f.fb().getPermissions({.callback = b.take()});
    // A cached answer arrives inside the call, so a caller must be ready for its callback to run
    // before getPermissions() returns.
    EXPECT_EQ(b.got.size(), 1u);  // at once, before the call returned
    EXPECT_EQ(f.paths(), Lines{"me/permissions"});
    Answers c;
    // Skips the cached list and sends a second request. The callback then waits for the plug-in as
    // it did the first time.
    f.fb().getPermissions({.callback = c.take(), .invalidateCache = true});
    EXPECT_TRUE(c.got.empty());
    EXPECT_EQ(f.paths().size(), 2u);
}

TEST(VLFB, ScoreSyncAnswersFromATimerAndOverridesThePermission) {
    Facebook f;
    f.logIn({"public_profile", "publish_actions"});
    EXPECT_TRUE(f.fb().getEnableScoreSync());
    std::vector<bool> got;
    f.fb().setEnableScoreSync(false, [&](bool on) { got.push_back(on); });
    // Even when nothing has to be asked of the plug-in, the callback is left to a timer and runs
    // with the next frame, not inside the call.
    EXPECT_TRUE(got.empty());
    f.t->runtime().advanceFrames(1);
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_FALSE(f.fb().getEnableScoreSync());
    // With score sync off the score is not sent, although the token would permit it, and the
    // callback is not run: got still holds the single entry from the switch.
    f.fb().setScore({.callback = [&](const Value&) { got.push_back(true); }, .score = Value(5)});
    f.t->runtime().advanceFrames(2);
    EXPECT_EQ(f.count("request"), 0u);
    EXPECT_EQ(got.size(), 1u);

    // Switched on while the token lacks the publish set: a login decides.
    f.logIn();
    f.fb().setEnableScoreSync(true, [&](bool on) { got.push_back(on); });
    EXPECT_EQ(vl::permissionNames(f.plugin.argument("login")), (Lines{"public_profile", "publish_actions"}));
    // The login succeeds, but the token still lacks publish_actions. The switch therefore stays
    // off and the callback hears false, not the value that was asked for.
    f.answer(session("login"));
    EXPECT_EQ(got, (std::vector<bool>{false, false}));
    EXPECT_FALSE(f.fb().getEnableScoreSync());
}

TEST(VLFB, OperationsBuildTheirPathsFromEscapedIdsAndKeepTheTokenOutOfTheConsole) {
    Facebook f;
    f.logIn({"public_profile", "publish_actions", "user_friends"});
    // The id has to remain a single path segment: "/", "?" and "=" become %2F, %3F and %3D, while
    // the dots stay as they are.
    f.fb().getUserInfo({.userId = "12/../me?x=1"});
    f.answer(reply(R"({"name":"N"})"));
    // The comma that joins the names is kept, but an "&" inside a name is escaped, as it would
    // otherwise begin a new query parameter.
    f.fb().getReceivedRequests({.fields = Value::array({"id", "from&x"})});
    f.answer(reply(R"({"data":[]})"));
    f.fb().setScore({.score = Value(42)});
    f.answer(reply("true"));
    f.fb().deleteRequest({.request = Value::record({{"id", "55_66"}})});
    f.answer(reply("true"));
    EXPECT_EQ(f.paths(), (Lines{"12%2F..%2Fme%3Fx%3D1", "me/apprequests?fields=id,from%26x", "me/scores", "55_66"}));
    EXPECT_EQ(f.plugin.callsOf("request").at(0).at(2).get("fields"),
              Value("name,first_name,last_name,age_range,gender"));
    EXPECT_EQ(f.plugin.callsOf("request").at(2).at(2).get("score"), Value(42));
    // Index 1 is the method: the deletion of 55_66 reaches the plug-in as a POST.
    EXPECT_EQ(f.plugin.callsOf("request").at(3).at(1), Value("POST"));

    // A request record without an id answers at once with nothing.
    std::vector<Value> got;
    // With no id there is no path to build. The callback gets nil during the call, unlike the
    // false or the error record of a request that failed.
    f.fb().deleteRequest({.request = Value::table(), .callback = [&](const Value& v) { got.push_back(v); }});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isNil());

    // An error reply carrying a token goes to the error hit (and the debug print) without it.
    f.fb().getScore({});
    f.answer(Value::record({{"type", "request"},
                            {"isError", true},
                            {"response", "bad link https://graph.facebook.com/x?access_token=T0KEN-SECRET&a=1"}}));
    ASSERT_EQ(f.errors->reports.size(), 1u);
    // Just the token is taken out. The next check makes sure that the rest of the message
    // survives, so the report remains useful.
    EXPECT_EQ(f.errors->reports[0].find("T0KEN-SECRET"), std::string::npos) << f.errors->reports[0];
    EXPECT_NE(f.errors->reports[0].find("FB-Error (Unk): bad link"), std::string::npos) << f.errors->reports[0];
    EXPECT_EQ(f.console().find("T0KEN-SECRET"), std::string::npos);
}

TEST(VLFB, TheMakersPageOpensTheAppLinkThenTheWebPageAndOnTheDesktopNothing) {
    struct Case {
        const char* platform;
        bool appInstalled;
        Lines opened;
    };
    // Android and iOS use different app links, Windows Phone goes straight to the web page, and
    // the desktop opens nothing. The web page follows an app link only if that could not be
    // opened.
    const Case cases[] = {
        {"android", false, {"fb://page/000000000000000", "https://www.facebook.com/vellorgames"}},
        {"android", true, {"fb://page/000000000000000"}},
        {"iphone os", true, {"fb://profile/000000000000000"}},
        {"winphone", true, {"https://www.facebook.com/vellorgames"}},
        {"linux", true, {}},
    };
    for (const Case& c : cases) {
        Facebook f({}, {}, c.platform);
        // Replaces the native interface before the client is first used, so the page is opened on
        // the double.
        auto ui = std::make_shared<engine::NativeUiDouble>(*f.t);
        f.t->put<engine::NativeUi>(ui);
        ui->setOpenUrlAnswer([&](const std::string& url) { return c.appInstalled || url.rfind("fb://", 0) != 0; });
        f.fb().openVellorFBPage();
        EXPECT_EQ(ui->openedUrls(), c.opened) << c.platform;
        // The hit and the event record the player's wish to see the page: they are sent on the
        // desktop too, where nothing opens.
        EXPECT_EQ(f.hits->lines, Lines{"hit VL-Social Facebook Like"}) << c.platform;
        EXPECT_EQ(f.events->names, Lines{"vl_opened_facebook_page"}) << c.platform;
    }
}

}  // namespace
