// The older Twitter facade and its client, reached by their versioned names, against a loopback
// server standing for the service (every request's OAuth signature checked there): the web login
// in the popup and its cancels, the saved token (encrypted; a plain one refused once a key
// exists), the credential check, the confirmation alert and the post's expected and unexpected
// error codes, and the configuration's and client's errors.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/OAuth1.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/CredentialStore.hpp"
#include "engine/platform/NativeUi.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/old/LegacyHits.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/old/ExternalLibraries/Twitter-v1.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/old/VLTwitter-v1.hpp"

namespace {

using vl::TwitterClientV1;
using vl::TwitterV1;
using vl::Value;
using Lines = std::vector<std::string>;

// Serves both as the callback sent with the first request and as the address whose opening in the
// popup ends the login.
constexpr const char* kWebUrl = "https://game.example.net/twitter-done";

// A nil event counts as not refused, so the tests first wait until the event is a table and only
// then ask this.
bool refused(const Value& event) { return event.isTable() && event.get("isError").truthy(); }


#ifdef SKYHOPPER_HAVE_HTTPLIB

// The service: OAuth pages and the API, every request's signature checked.
struct Service {
    // One request as it arrived, with its parameters decoded. They come from the body of a POST
    // and from the query of any other method.
    struct Seen {
        std::string method, path;
        std::map<std::string, std::string> params;
    };
    Service() {
        // The handler runs on the server's own threads while the test reads from its thread, which
        // is why everything shared is touched under the mutex. It captures `this`, so the service
        // must stay where it was built.
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t q = req.target.find('?');
            const std::string path = req.target.substr(0, q);
            const std::string form = req.method == "POST" ? req.body : (q == std::string::npos ? "" : req.target.substr(q + 1));
            Seen seen{req.method, path, {}};
            engine::oauth1::Params signedParams;
            std::string signature;
            for (const auto& [k, v] : TwitterClientV1::pairs(form)) {
                seen.params[k] = v;
                // A signature can't cover itself, so it is kept apart. All the other parameters,
                // those of OAuth and of the call alike, go into the recalculation.
                if (k == "oauth_signature")
                    signature = v;
                else
                    signedParams.emplace_back(k, v);
            }
            std::lock_guard<std::mutex> lock(mutex);
            // The request for the first token carries no token yet and is checked with an empty
            // token secret. The lookup also adds an empty oauth_token to the recorded parameters
            // in that case.
            const std::string tokenSecret = tokenSecrets[seen.params["oauth_token"]];
            const bool valid = signature == engine::oauth1::signature(req.method, srv.url(path), signedParams,
                                                                       "C0NSUMER-SECRET", tokenSecret);
            // Recorded before the signature is judged, so requests answered with 401 or 404 appear
            // in the list as well.
            seen_.push_back(seen);
            auto it = answers.find(path);
            if (!valid) {
                res.status = 401;
                res.set_content("bad signature", "text/plain");
            } else if (it == answers.end()) {
                res.status = 404;
            } else {
                res.status = it->second.first;
                res.set_content(it->second.second, "text/plain");
            }
        };
        srv.server().Get(R"(/.*)", handle);
        srv.server().Post(R"(/.*)", handle);
        srv.start();
        // The dash is sent percent-encoded although it needn't be. A client that skipped the
        // decoding would use REQ%2DT as its token, find no secret under that name here and be
        // answered with 401.
        answer("/oauth/request_token", 200, "oauth_token=REQ%2DT&oauth_token_secret=REQ-S&oauth_callback_confirmed=true");
        answer("/oauth/access_token", 200,
               "oauth_token=ACC-T&oauth_token_secret=ACC%2BS&user_id=9&screen_name=ann%5Fb");
        answer("/1.1/account/verify_credentials.json", 200, R"({"screen_name": "ann_b", "id": 9})");
        answer("/1.1/statuses/update.json", 200, R"({"id": 1})");
        // The keys and secrets are the decoded forms. ACC%2BS has to become ACC+S before it is
        // used for signing, or the signatures of later calls won't match.
        tokenSecrets["REQ-T"] = "REQ-S";
        tokenSecrets["ACC-T"] = "ACC+S";
    }
    // May be called while the server is running, and replaces the earlier answer for the path.
    // Tests use it to turn one step of the exchange into a failure.
    void answer(const std::string& path, int status, std::string body) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = {status, std::move(body)};
    }
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // arrive.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen_;
    }
    // Leaves the locking to seen(). Taking the mutex here as well would lock it twice on one
    // thread, which std::mutex doesn't allow.
    Lines paths() {
        Lines out;
        for (const auto& s : seen()) out.push_back(s.method + " " + s.path);
        return out;
    }

    testing_support::LoopbackServer srv;
    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> answers;
    std::map<std::string, std::string> tokenSecrets;
    std::vector<Seen> seen_;
};

struct Twitter {
    // The service's address and the configuration are in place before tw() first loads the module.
    // Without the configuration the module still loads, and the error comes at the login.
    explicit Twitter(bool withConfig = true) {
        t->get<vl::ServiceAddresses>().twitterApi = service.srv.url("");
        if (withConfig)
            t->modules().installFactory(vl::modules::VLConfig::VLTwitterConfig, [](engine::App&) {
                return Value::record({{"key", "C0NSUMER-KEY"}, {"secret", "C0NSUMER-SECRET"}, {"webURL", kWebUrl}});
            });
        analytics.install(*t);
    }
    // Looks the module up at each use. The tests depend on getting the same object every time, as
    // the login state has to last from one call to the next.
    TwitterV1& tw() { return *vl::objectOf<TwitterV1>(vl::require(*t, "VLTwitter-v1")); }
    engine::NativeUi& ui() { return t->get<engine::NativeUi>(); }
    // Runs frames until the condition holds, and returns false if it gives up. The answers come
    // over a real socket, so a fixed number of frames would not do.
    bool until(const std::function<bool()>& done) { return testing_support::runFramesUntil(*t, done); }
    // The popup's page once it is open, then a redirect of it to `url`.
    void redirect(const std::string& url) {
        // ASSERT leaves only this helper, not the test that called it. A popup that never opens is
        // therefore reported here, and the test goes on to its own wait.
        ASSERT_TRUE(until([&] { return ui().webPopup().has_value(); }));
        ui().navigate(ui().webPopup()->id, url);
    }
    // Logs in through the web, the service accepting.
    void webLogin() {
        Value done;
        // Skipping the restore goes straight to the web pages, whatever is saved. The callback
        // writes to a local variable, which is why the helper waits for the event before it
        // returns.
        tw().login({.callback = [&](const Value& e) { done = e; }, .skipRestore = true});
        redirect(std::string(kWebUrl) + "?oauth_token=REQ-T&oauth_verifier=V%2B1");
        ASSERT_TRUE(until([&] { return done.isTable(); }));
        ASSERT_FALSE(refused(done));
    }
    std::string console() {
        std::string all;
        for (const auto& l : t->console().lines()) all += l + "\n";
        return all;
    }

    Service service;
    testing_support::TestApp t;
    legacy_testing::Analytics analytics;
    // References to the pointers held by `analytics`, not copies of them. They are bound before
    // the constructor's body runs, so a pointer replaced by install() is still the one seen here.
    std::shared_ptr<legacy_testing::Errors>& errors = analytics.errors;
    std::shared_ptr<legacy_testing::Hits>& hits = analytics.hits;
};

TEST(VLTwitterV1, OnlyTheVersionedNamesLoadThem) {
    Twitter w;
    ASSERT_TRUE(vl::objectOf<TwitterV1>(vl::require(*w.t, "VLTwitter-v1")));
    EXPECT_TRUE(vl::objectOf<TwitterClientV1>(vl::require(*w.t, vl::modules::old::Twitter_v1)));
    Value plain;
    // The plain name may load another module or raise an error. Either outcome is accepted, as an
    // error leaves the value nil, and that is not the old facade either.
    try {
        plain = vl::require(*w.t, "VLTwitter");
    } catch (const vl::Error&) {
    }
    EXPECT_FALSE(vl::objectOf<TwitterV1>(plain));
}

TEST(VLTwitterV1, AWebLoginExchangesTheRedirectsPairsDecodedAndSavesTheTokenEncrypted) {
    Twitter w;
    Value done;
    w.tw().login({.callback = [&](const Value& e) { done = e; }, .skipRestore = false});
    // Checked before any frame runs, and on a fresh app without a saved token: the restore fails
    // without asking the service.
    EXPECT_TRUE(w.service.seen().empty()) << "nothing saved: no request for the restore";
    ASSERT_TRUE(w.until([&] { return w.ui().webPopup().has_value(); }));
    // The popup opens only after the request token has arrived, so at this point the first request
    // is sure to be in the list.
    const auto first = w.service.seen().at(0);
    EXPECT_EQ(first.method + " " + first.path, "POST /oauth/request_token");
    EXPECT_EQ(first.params.at("oauth_callback"), kWebUrl);
    EXPECT_EQ(first.params.at("oauth_consumer_key"), "C0NSUMER-KEY");
    EXPECT_EQ(w.ui().webPopup()->requestedUrl, w.service.srv.url("/oauth/authenticate?oauth_token=REQ-T"))
        << "the request token percent-decoded, then escaped again";
    ASSERT_TRUE(w.until([&] { return !w.ui().webPopup()->requests.empty(); }));
    EXPECT_TRUE(w.ui().webPopup()->requests.at(0).allowed) << "the login page itself loads";

    w.redirect(std::string(kWebUrl) + "?oauth_token=REQ-T&oauth_verifier=V%2B1");
    ASSERT_TRUE(w.until([&] { return done.isTable(); }));
    EXPECT_FALSE(w.ui().webPopup().has_value()) << "the popup closed";
    EXPECT_FALSE(refused(done));
    const auto exchange = w.service.seen().back();
    EXPECT_EQ(exchange.path, "/oauth/access_token");
    EXPECT_EQ(exchange.params.at("oauth_token"), "REQ-T");
    // The verifier is decoded from the redirect, encoded again for the request and decoded by the
    // service. A missing step would show up as V%2B1 or as a space in place of the plus.
    EXPECT_EQ(exchange.params.at("oauth_verifier"), "V+1");
    EXPECT_TRUE(w.tw().isLoggedIn());
    EXPECT_EQ(w.tw().getScreenName(), std::optional<std::string>("ann_b"));

    // Saved sealed: nothing of the token in the file, read back whole.
    const Value saved = w.t->get<vl::VLTableToDisk>().read(std::string(TwitterV1::kTokenFile));
    ASSERT_TRUE(saved.get("sealed").isString());
    // The token and its secret both start with ACC, so a single search covers the two of them.
    EXPECT_EQ(vl::encodeJson(saved).find("ACC"), std::string::npos);
    const Value token = w.tw().readSavedToken();
    EXPECT_EQ(token.get("token"), Value("ACC-T"));
    EXPECT_EQ(token.get("secret"), Value("ACC+S"));
    EXPECT_EQ(w.console().find("ACC+S"), std::string::npos);
}

TEST(VLTwitterV1, APlainTokenIsTakenOnlyBeforeAnyWasEncrypted) {
    Twitter w;
    auto& disk = w.t->get<vl::VLTableToDisk>();
    const Value plain = Value::record({{"token", "ACC-T"}, {"secret", "ACC+S"}});
    // Written past saveToken, which would seal it and create the key. This way the file looks like
    // one from before encryption.
    disk.write(plain, std::string(TwitterV1::kTokenFile));
    // Reading changes things here: it creates the key and writes the record back sealed, as the
    // next two checks show. From then on a plain file is no longer accepted.
    EXPECT_EQ(w.tw().readSavedToken().get("token"), Value("ACC-T")) << "no key yet: an older plain file is taken";
    EXPECT_TRUE(disk.read(std::string(TwitterV1::kTokenFile)).get("sealed").isString()) << "and saved again sealed";
    EXPECT_TRUE(w.t->get<engine::CredentialStore>().secret(TwitterV1::kTokenKeyName).has_value());

    disk.write(plain, std::string(TwitterV1::kTokenFile));
    EXPECT_TRUE(w.tw().readSavedToken().isNil()) << "a key exists: a plain file is refused";
    Value restored;
    // The restore reports the refusal through its callback, as a failed restore would, and not by
    // raising an error.
    w.tw().restoreSavedAccessToken({.callback = [&](const Value& e) { restored = e; }, .backgroundRequest = true});
    ASSERT_TRUE(w.until([&] { return restored.isTable(); }));
    EXPECT_TRUE(refused(restored));
    EXPECT_TRUE(w.service.seen().empty()) << "the refused record never reaches the service";
    EXPECT_FALSE(w.tw().isLoggedIn());

    // A sealed record with a changed byte is refused as well.
    w.tw().saveToken(plain);
    Value sealed = disk.read(std::string(TwitterV1::kTokenFile));
    std::string text = sealed.get("sealed").asString();
    // Chooses a letter other than the one in place, so the text does change, at the same length.
    // An A becomes a B, and anything else becomes an A.
    text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
    disk.write(Value::record({{"sealed", text}}), std::string(TwitterV1::kTokenFile));
    EXPECT_TRUE(w.tw().readSavedToken().isNil());
}

TEST(VLTwitterV1, ASavedTokenIsCheckedAndARefusedOneLeadsToTheWebLogin) {
    Twitter w;
    w.tw().saveToken(Value::record({{"token", "ACC-T"}, {"secret", "ACC+S"}}));
    Value done;
    w.tw().login({.callback = [&](const Value& e) { done = e; }, .skipRestore = false});
    // The indicator covers the wait for the credential check. It is visible right after the call
    // and has to be gone once the callback has run.
    EXPECT_TRUE(w.ui().activityIndicatorVisible());
    ASSERT_TRUE(w.until([&] { return done.isTable(); }));
    EXPECT_FALSE(refused(done));
    EXPECT_FALSE(w.ui().activityIndicatorVisible());
    const auto check = w.service.seen().at(0);
    EXPECT_EQ(check.method + " " + check.path, "GET /1.1/account/verify_credentials.json");
    EXPECT_EQ(check.params.at("skip_status"), "true");
    EXPECT_EQ(w.tw().getScreenName(), std::optional<std::string>("ann_b"));

    // Refused by the service: the web login follows.
    Twitter again;
    again.tw().saveToken(Value::record({{"token", "ACC-T"}, {"secret", "ACC+S"}}));
    // Set before the login, as the check is the first request sent. The token is still correctly
    // signed; it is the service's answer that turns it down.
    again.service.answer("/1.1/account/verify_credentials.json", 401, R"({"errors": [{"code": 89, "message": "x"}]})");
    again.tw().login({.callback = [](const Value&) {}, .skipRestore = false});
    ASSERT_TRUE(again.until([&] { return again.ui().webPopup().has_value(); }));
    // The exact list shows the order, and that the check was tried only once before the web login
    // took over.
    EXPECT_EQ(again.service.paths(),
              (Lines{"GET /1.1/account/verify_credentials.json", "POST /oauth/request_token"}));

    // After a logout the empty record fails the restore at once.
    Twitter out;
    out.webLogin();
    out.tw().logout({});
    EXPECT_FALSE(out.tw().isLoggedIn());
    // A logout leaves a table without a token, while a refused file reads as nil. The two cases
    // can be told apart, and both leave nothing to log in with.
    EXPECT_TRUE(out.tw().readSavedToken().isTable());
    EXPECT_FALSE(out.tw().readSavedToken().get("token").isString());
}

TEST(VLTwitterV1, LeavingTheLoginPagesIsACancel) {
    // The two ways out: the service's own refusal, which comes back to the callback address with
    // `denied`, and a move to some other site.
    for (const std::string& url : {std::string(kWebUrl) + "?denied=REQ-T", std::string("https://elsewhere.example.net/")}) {
        Twitter w;
        Value done;
        w.tw().login({.callback = [&](const Value& e) { done = e; }, .skipRestore = true});
        w.redirect(url);
        ASSERT_TRUE(w.until([&] { return done.isTable(); })) << url;
        EXPECT_EQ(done.get("message"), Value("User cancelled login.")) << url;
        EXPECT_FALSE(w.ui().webPopup().has_value());
        // One request only: after a cancel no access token is asked for, even though the first
        // redirect names a token.
        EXPECT_EQ(w.service.paths(), Lines{"POST /oauth/request_token"});
    }
}

TEST(VLTwitterV1, LoginFailuresCarryTheClientsMessages) {
    struct Case {
        const char* path;
        int status;
        const char* body;
        const char* message;
    };
    // The first two cases fail while getting the request token and the last two while exchanging
    // it. Each stage is tried with an error status and with a body that can't be used, and both
    // put the body into the message.
    for (const Case c : {Case{"/oauth/request_token", 500, "oops",
                              "Network error getting Request Token. Status: 500, Content: oops"},
                         Case{"/oauth/request_token", 200, "nothing=here",
                              "Missing request token in oAuth request. Got: nothing=here"},
                         Case{"/oauth/access_token", 503, "down",
                              "Network error getting Access Token. Status: 503, Content: down"},
                         Case{"/oauth/access_token", 200, "garbage",
                              "Request -> Access Token conversion response in unexpect format: garbage"}}) {
        Twitter w;
        w.service.answer(c.path, c.status, c.body);
        Value done;
        w.tw().login({.callback = [&](const Value& e) { done = e; }, .skipRestore = true});
        // Only the exchange needs a redirect. In the other cases no popup opens, so waiting for
        // one would fail the test.
        if (std::string(c.path) == "/oauth/access_token") w.redirect(std::string(kWebUrl) + "?oauth_token=REQ-T&oauth_verifier=V");
        ASSERT_TRUE(w.until([&] { return done.isTable(); })) << c.message;
        EXPECT_EQ(done.get("message"), Value(c.message));
        EXPECT_FALSE(w.ui().activityIndicatorVisible());
        // The report names requestAccessToken for the failures of both stages, so the message
        // after it is what tells them apart.
        EXPECT_EQ(w.errors->reports, Lines{std::string("VLTwitter - requestAccessToken onError: ") + c.message});
    }
}

TEST(VLTwitterV1, ATweetIsConfirmedThenPostedAndItsErrorCodesAnswered) {
    struct Case {
        const char* answer;
        Lines reports;
        std::optional<std::string> alert;
        // `error` says that the post failed, `expected` that the failure has a text meant for the
        // player. An unreadable answer is an error without being an expected one.
        bool error, expected;
    };
    const std::string shared = "You've already recently shared this message.";
    // The codes are taken in order up to the first expected one. With 999 before 187, 999 is
    // reported and 187 then gives the alert; with 187 first, the search ends there and 999 is
    // never reported.
    for (const Case& c :
         {Case{R"({"id": 1})", {}, std::nullopt, false, false},
          Case{R"({"errors": [{"code": 999, "message": "x"}, {"code": 187, "message": "dup"}]})",
               {"Twitter-Error: 999 -- x"}, "Failed to post message: " + shared, true, true},
          Case{R"({"errors": [{"code": 187, "message": "dup"}, {"code": 999, "message": "x"}]})", {},
               "Failed to post message: " + shared, true, true},
          Case{"<html>down</html>", {"VLTwitter - send_request failed: <html>down</html>"}, std::nullopt, true, false}}) {
        Twitter w;
        w.tw().saveToken(Value::record({{"token", "ACC-T"}, {"secret", "ACC+S"}}));
        Value done;
        // The app is not logged in yet. The saved token lets tweet() log in by the credential
        // check, without a popup, and that check also supplies the name shown in the confirmation.
        w.tw().tweet({.requestParams = Value::record({{"message", "I flew 300 m!"}}),
                      .callback = [&](const Value& e) { done = e; }});
        ASSERT_TRUE(w.until([&] { return w.ui().currentAlert() != nullptr; })) << "logged in first";
        const auto* confirm = w.ui().currentAlert();
        EXPECT_EQ(confirm->title, "Twitter");
        EXPECT_EQ(confirm->message, "The following message will be posted to ann_b's timeline:\nI flew 300 m!");
        EXPECT_EQ(confirm->buttons, (Lines{"Cancel", "Tweet!"}));
        w.service.answer("/1.1/statuses/update.json", 200, c.answer);
        // Buttons count from 1, so 2 is "Tweet!". The confirmation is examined before this click,
        // as a later alert may take its place.
        w.ui().clickAlertButton(2);
        ASSERT_TRUE(w.until([&] { return done.isTable(); })) << c.answer;
        EXPECT_EQ(w.hits->lines, Lines{"social Twitter VL-Send Tweet"});
        EXPECT_EQ(w.service.seen().back().params.at("status"), "I flew 300 m!");
        EXPECT_EQ(w.errors->reports, c.reports) << c.answer;
        EXPECT_EQ(done.get("isError").truthy(), c.error) << c.answer;
        EXPECT_EQ(done.get("expected").truthy(), c.expected) << c.answer;
        if (c.alert) {
            ASSERT_TRUE(w.ui().currentAlert());
            EXPECT_EQ(w.ui().currentAlert()->message, *c.alert);
            // The event carries the bare text, while the alert puts "Failed to post message: " in
            // front of it.
            EXPECT_EQ(done.get("message"), Value(shared));
        }
        EXPECT_FALSE(w.ui().activityIndicatorVisible());
    }
}

TEST(VLTwitterV1, ARefusedOrDismissedConfirmationPostsNothing) {
    Twitter w;
    w.webLogin();
    Value refusedTweet;
    int calls = 0;
    w.tw().tweet({.requestParams = Value::record({{"message", "m"}}), .callback = [&](const Value& e) {
                      refusedTweet = e;
                      ++calls;
                  }});
    // Already logged in, so the confirmation is up as soon as tweet() returns, with no frames in
    // between. Button 1 is "Cancel".
    w.ui().clickAlertButton(1);
    w.t->runtime().advanceFrames(2);
    EXPECT_EQ(refusedTweet.get("message"), Value("User refused Tweet."));
    w.tw().tweet({.requestParams = Value::record({{"message", "m"}}), .callback = [&](const Value&) { ++calls; }});
    // Closes the alert without a choice. The counter stays at 1, the call made by the refusal
    // above, so a caller can't count on hearing back for each tweet.
    w.ui().dismissAlert();
    w.t->runtime().advanceFrames(3);
    EXPECT_EQ(calls, 1) << "a dismissed alert calls nothing back";
    for (const auto& p : w.service.paths()) EXPECT_NE(p, "POST /1.1/statuses/update.json");
}

TEST(VLTwitterV1, WithoutItsConfigurationOrKeysNothingIsAsked) {
    Twitter w(false);
    try {
        // The missing configuration raises an error straight from the call, so the empty callback
        // is never needed.
        w.tw().login({.callback = {}, .skipRestore = true});
        ADD_FAILURE() << "no error raised";
    } catch (const vl::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ERRROR - Invalid VLTwitterConfig."), std::string::npos);
    }
    std::string message;
    auto& client = *vl::objectOf<TwitterClientV1>(vl::require(*w.t, vl::modules::old::Twitter_v1));
    // The client is used directly here, without the facade's own check. Its missing secret is
    // reported through onError before the call returns, so no frame has to run.
    client.login({.key = "k", .secret = std::nullopt, .webURL = kWebUrl},
                 {.onSuccess = {}, .onError = [&](const std::string& m) { message = m; }, .onCancel = {}});
    EXPECT_EQ(message, "Missing API keys");
    EXPECT_TRUE(w.service.seen().empty());
}

#endif

// Stands outside the part that needs the HTTP library, so the splitting is tested in builds
// without it as well.
TEST(VLTwitterV1, PairsAreSplitInOrderAndPercentDecoded) {
    using P = std::vector<std::pair<std::string, std::string>>;
    // Names are decoded like values, so b%5Fc becomes b_c, and a name with nothing after the
    // equals sign is kept with an empty value.
    EXPECT_EQ(TwitterClientV1::pairs("a=1&b%5Fc=x%2By&d="), (P{{"a", "1"}, {"b_c", "x+y"}, {"d", ""}}));
    // Only the first equals sign separates the name from the value. A piece with none at all is
    // dropped, as the next check shows.
    EXPECT_EQ(TwitterClientV1::pairs("k=v=w"), (P{{"k", "v=w"}}));
    EXPECT_TRUE(TwitterClientV1::pairs("no pairs").empty());
    // A code with a text of its own counts as expected. 89 has none, so it would be reported
    // rather than shown.
    EXPECT_EQ(TwitterV1::expectedError(88), std::optional<std::string>("Rate limit exceeded. Try again later."));
    EXPECT_FALSE(TwitterV1::expectedError(89));
}

}  // namespace
