/*
 * Signs a user in to Twitter, keeps the access token on disk in encrypted form and posts a message
 * once the user has agreed to it. A login first tries the saved token, which is checked with the
 * service, and falls back on the web login. Both paths set the token and the user in memory; the
 * web path also saves the token. Posting logs in when needed, asks in an alert, then sends.
 * Results come through callbacks as records in which a true isError means failure.
 */
#include "vllibrary/old/VLTwitter-v1.hpp"

#include <cstdio>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/platform/CredentialStore.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLActivityIndicator.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {

// The message field is left out when there is none, so a callback can tell a bare failure from one
// with a text.
Value failure(std::optional<std::string> message = std::nullopt) {
    Value event = Value::record({{"isError", true}});
    if (message) event.set("message", *message);
    return event;
}

// `format` with each "%s" replaced by the next of `parts`.
std::string filled(std::string format, const std::vector<std::string>& parts) {
    // The search goes on behind the inserted part, so a marker inside a part is not filled: "%s:
    // %s" with "a%sb" and "c" gives "a%sb: c". Parts left over are dropped, and markers left over
    // stay in the text.
    std::size_t from = 0;
    for (const std::string& part : parts) {
        const std::size_t at = format.find("%s", from);
        if (at == std::string::npos) break;
        format.replace(at, 2, part);
        from = at + part.size();
    }
    return format;
}

// Both fields must be strings, because check reads them as strings without a further test. The
// empty record written by a logout does not pass, so it counts as no token.
bool isTokenRecord(const Value& record) {
    return record.isTable() && record.get("token").isString() && record.get("secret").isString();
}

}  // namespace

void TwitterV1::RestoreParams::schema(Schema<RestoreParams>& s) {
    s.field("callback", &RestoreParams::callback).field("backgroundRequest", &RestoreParams::backgroundRequest);
}
void TwitterV1::LoginParams::schema(Schema<LoginParams>& s) {
    s.field("callback", &LoginParams::callback).field("skipRestore", &LoginParams::skipRestore);
}
void TwitterV1::CallbackParams::schema(Schema<CallbackParams>& s) { s.field("callback", &CallbackParams::callback); }
void TwitterV1::TweetParams::schema(Schema<TweetParams>& s) {
    s.field("requestParams", &TweetParams::requestParams).field("callback", &TweetParams::callback);
}

TwitterV1::TwitterV1(engine::App& app) : ModuleObject(app) {}

// A text means the error is shown to the user; nothing means post reports it to analytics.
std::optional<std::string> TwitterV1::expectedError(int code) {
    switch (code) {
        case 64:
            return "Your Twitter account is suspended and is not permitted to access this feature.";
        case 88:
            return "Rate limit exceeded. Try again later.";
        case 130:
            return "Twitter is over capacity. Try again later.";
        case 187:
            return "You've already recently shared this message.";
        default:
            return std::nullopt;
    }
}

// Throws when the key or the secret is not a string, while a missing web address becomes an empty
// string. The public operations that need the service call this first and drop the result, so a
// bad configuration stops them before they change anything.
TwitterClientV1::Configuration TwitterV1::configuration() const {
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLTwitterConfig));
    if (!config.isTable() || !config.get("key").isString() || !config.get("secret").isString())
        throw Error(kInvalidConfig);
    return {config.get("key").asString(), config.get("secret").asString(), config.get("webURL").stringOr("")};
}

// Looked up at each use; a client that cannot be loaded is an error, so callers need not test the
// reference.
TwitterClientV1& TwitterV1::client() {
    auto client = objectOf<TwitterClientV1>(require(app(), modules::old::Twitter_v1));
    if (!client) throw Error("ERROR : VLTwitter-v1 : the Twitter-v1 client could not be loaded");
    return *client;
}

// Nothing when no user is known or the user record lacks the name.
std::optional<std::string> TwitterV1::getScreenName() const {
    const Value name = user_.isTable() ? user_.get("screen_name") : Value();
    return name.isNil() ? std::nullopt : std::optional<std::string>(name.toString());
}

// ---- the saved token ----

Value TwitterV1::readSavedToken() {
    const Value saved = app().get<VLTableToDisk>().read(std::string(kTokenFile), engine::Directory::Documents);
    if (!saved.isTable()) return Value();
    // Read before the form of the file is looked at, because it decides both cases: it opens a
    // sealed record, and its mere presence rules out a plain one.
    const auto key = app().get<engine::CredentialStore>().secret(kTokenKeyName);
    if (const Value sealed = saved.get("sealed"); sealed.isString()) {
        const auto bytes = engine::crypto::base64Decode(sealed.asString());
        // A missing key, text that is not base64 and a failed decryption all end the same way,
        // with a warning and no token, so the user has to log in again.
        const auto plain = key && bytes ? engine::crypto::open(*key, *bytes) : std::nullopt;
        if (!plain) {
            app().console().print("WARNING : VLTwitter-v1 : the saved token could not be decrypted; it is ignored");
            return Value();
        }
        // After a logout this is an empty table and not nothing; the token test in check turns it
        // down.
        return decodeJson(*plain);
    }
    // The key is made by saveToken, so once it exists the plain form is no longer accepted.
    if (key) {
        app().console().print("WARNING : VLTwitter-v1 : the saved token is not encrypted; it is refused");
        return Value();
    }
    // Saved in plain form before this device ever encrypted one: taken once, and saved again
    // encrypted.
    if (isTokenRecord(saved)) saveToken(saved);
    // Returned even when it is no token record, since check makes that test itself.
    return saved;
}

bool TwitterV1::saveToken(const Value& record) {
    auto& store = app().get<engine::CredentialStore>();
    auto key = store.secret(kTokenKeyName);
    // A key of another length is replaced. A record sealed with the former key could not be opened
    // any more, but the write below replaces that record.
    if (!key || key->size() != 32) {
        key = engine::crypto::randomBytes(32);
        // The key must be kept before anything is sealed with it: a record whose key was lost
        // could not be read at the next start.
        if (!store.setSecret(kTokenKeyName, *key)) {
            app().console().print("WARNING : VLTwitter-v1 : no key could be kept for the token; it is not saved");
            return false;
        }
    }
    // Anything but a table is sealed as an empty table, which is how a logout clears the token.
    const std::string sealed = engine::crypto::seal(*key, encodeJson(record.isTable() ? record : Value::table()));
    // An empty result counts as a failure and leaves the file as it was.
    if (sealed.empty()) return false;
    // The sealed bytes are binary, so they are stored as base64 text.
    return app().get<VLTableToDisk>().write(Value::record({{"sealed", engine::crypto::base64Encode(sealed)}}),
                                            std::string(kTokenFile), engine::Directory::Documents);
}

// ---- the credential check and the logins ----

void TwitterV1::check(const Value& record, Callback done) {
    // Asks the service who the token belongs to and answers {isError, screen_name, id}. It changes
    // nothing in the module; the caller decides what to keep.
    const TwitterClientV1::Configuration config = configuration();
    if (!isTokenRecord(record)) {
        // The failure is told from a 0 ms timer and not from inside this call, so the caller's own
        // code finishes before its callback runs.
        timer::performWithDelay(
            app(), 0, [done](const TimerEvent&) { done(failure()); }, 1, false);
        return;
    }
    // The callback holds the app and not the module, so the answer is passed on even when the
    // module has gone; `done` must guard itself.
    engine::App* app = &this->app();
    client().send_request({.key = *config.key,
                           .secret = *config.secret,
                           .access_token = record.get("token").asString(),
                           .access_token_secret = record.get("secret").asString(),
                           .callback =
                               [app, done](const Value& response, bool failed, const std::string& failmessage) {
                                   if (failed)
                                       app->get<VLAnalytics>().sendErrorHit("VLTwitter - send_request failed: " +
                                                                            failmessage);
                                   const Value errors = response.isTable() ? response.get("errors") : Value();
                                   // An empty error list is no error; a failed request is one
                                   // whatever the response holds.
                                   const bool error =
                                       failed || (errors.isTable() && !errors.asTable()->array().empty());
                                   done(Value::record({{"isError", error},
                                                       {"screen_name", response.get("screen_name")},
                                                       {"id", response.get("id")}}));
                               },
                           .values = Value::array({"tweet", "account/verify_credentials.json", "GET",
                                                   Value::array({"skip_status", true})})});
}

// Proves the saved token with the service before taking it. The configuration is checked and the
// file read before the indicator is shown, so an exception there cannot leave it on.
void TwitterV1::restoreSavedAccessToken(RestoreParams params) {
    (void)configuration();
    const Value record = readSavedToken();
    const bool indicator = !params.backgroundRequest;
    if (indicator) app().get<ActivityIndicator>().setActivityIndicator(true);
    // Held weakly, so a pending request does not keep the module alive.
    std::weak_ptr<TwitterV1> self = std::static_pointer_cast<TwitterV1>(shared_from_this());
    check(record, [self, record, indicator, callback = std::move(params.callback)](const Value& answer) {
        auto facade = self.lock();
        if (!facade) return;
        if (indicator) facade->app().get<ActivityIndicator>().setActivityIndicator(false);
        const bool error = answer.get("isError").truthy();
        if (!error) {
            // The token comes from the saved record and the user from the service's answer. On an
            // error both members keep what they held.
            facade->token_ = Token{record.get("token").asString(), record.get("secret").asString()};
            facade->user_ = Value::record({{"screen_name", answer.get("screen_name")}, {"id", answer.get("id")}});
        }
        if (callback) callback(Value::record({{"isError", error}}));
    });
}

// Runs the client's login page. Its success, error and cancel handlers each report through `done`,
// but a cancel sends no error hit, being the user's choice.
void TwitterV1::webLogin(Callback done) {
    const TwitterClientV1::Configuration config = configuration();
    std::weak_ptr<TwitterV1> self = std::static_pointer_cast<TwitterV1>(shared_from_this());
    auto onError = [self, done](const std::string& message) {
        if (auto facade = self.lock())
            facade->app().get<VLAnalytics>().sendErrorHit("VLTwitter - requestAccessToken onError: " + message);
        done(failure(message));
    };
    client().login(config, {.onSuccess =
                                [self, done](const Value& fields) {
                                    auto facade = self.lock();
                                    if (!facade) return;
                                    facade->token_ = Token{fields.get("oauth_token").stringOr(""),
                                                           fields.get("oauth_token_secret").stringOr("")};
                                    facade->user_ = Value::record(
                                        {{"id", fields.get("user_id")}, {"screen_name", fields.get("screen_name")}});
                                    // The result of saving is not looked at: the login holds for
                                    // this run even when the token could not be written, and the
                                    // user then has to log in again at a later start.
                                    facade->saveToken(Value::record(
                                        {{"token", facade->token_->token}, {"secret", facade->token_->secret}}));
                                    // Success is an empty record, so callers must test isError for
                                    // truth and not compare it with false.
                                    done(Value::table());
                                },
                            .onError = onError,
                            .onCancel = [done] { done(failure("User cancelled login.")); }});
}

void TwitterV1::login(LoginParams params) {
    (void)configuration();
    std::weak_ptr<TwitterV1> self = std::static_pointer_cast<TwitterV1>(shared_from_this());
    // An empty function stands in for a missing callback, because the code below and webLogin call
    // it without a test.
    Callback callback = params.callback ? std::move(params.callback) : [](const Value&) {};
    auto web = [self, callback] {
        if (auto facade = self.lock()) facade->webLogin(callback);
    };
    if (params.skipRestore) {
        web();
        return;
    }
    // Every failed restore leads to the web login, whether no token was saved, the service refused
    // it or the request failed. The callback therefore hears nothing of the restore's failure,
    // just the result of the web login.
    restoreSavedAccessToken({.callback =
                                 [callback, web](const Value& event) {
                                     if (event.get("isError").truthy())
                                         web();
                                     else
                                         callback(event);
                                 },
                             .backgroundRequest = false});
}

void TwitterV1::logout(CallbackParams params) {
    token_.reset();
    user_ = Value();
    // Overwrites the saved token with an empty record; without it the next login would restore the
    // same user. Nothing is sent to the service.
    saveToken(Value::table());
    if (params.callback) params.callback(Value::table());
}

// ---- posting ----

void TwitterV1::tweet(TweetParams params) {
    (void)configuration();
    std::weak_ptr<TwitterV1> self = std::static_pointer_cast<TwitterV1>(shared_from_this());
    if (!isLoggedIn()) {
        // After a successful login tweet is called again with the same parameters and goes on to
        // the alert. A failed login hands its own event to the callback, for instance the one with
        // "User cancelled login.".
        login({.callback =
                   [self, params](const Value& event) {
                       auto facade = self.lock();
                       if (!facade) return;
                       if (event.get("isError").truthy()) {
                           if (params.callback) params.callback(event);
                           return;
                       }
                       facade->tweet(params);
                   },
               .skipRestore = false});
        return;
    }
    const std::string message = params.requestParams.get("message").toString();
    // The name goes in before the message, in the order of the markers, so the user sees the exact
    // text that will be posted.
    const std::string text = filled("The following message will be posted to %s's timeline:\n%s",
                                    {getScreenName().value_or(""), message});
    (void)app().get<engine::NativeUi>().showAlert(
        "Twitter", text, {"Cancel", "Tweet!"},
        {weak_from_this(), [self, message, callback = params.callback](const engine::AlertAnswer& answer) {
             auto facade = self.lock();
             if (!facade || !answer.clicked) return;
             // Buttons count from 1 in the order of the labels, so 2 is "Tweet!" and 1 is
             // "Cancel". An answer without a click has already returned above.
             if (answer.index == 2)
                 facade->post(message, callback);
             else if (callback)
                 callback(failure("User refused Tweet."));
         }});
}

// Sends the message at once, without asking; the confirmation belongs to tweet. A token must be
// held, since it is read without a test.
void TwitterV1::post(const std::string& message, Callback callback) {
    const TwitterClientV1::Configuration config = configuration();
    auto& analytics = app().get<VLAnalytics>();
    // Sent before the answer is known, so it counts attempts and not successful posts.
    analytics.sendSocialHit("Twitter", "VL-Send Tweet");
    app().get<ActivityIndicator>().setActivityIndicator(true);
    engine::App* app = &this->app();
    client().send_request(
        {.key = *config.key,
         .secret = *config.secret,
         .access_token = token_->token,
         .access_token_secret = token_->secret,
         .callback =
             [app, callback](const Value& response, bool failed, const std::string& failmessage) {
                 // Comes first, so that the early return for an expected error also leaves the
                 // indicator off.
                 app->get<ActivityIndicator>().setActivityIndicator(false);
                 auto& analytics = app->get<VLAnalytics>();
                 if (failed) analytics.sendErrorHit("VLTwitter - send_request failed: " + failmessage);
                 bool error = failed;
                 const Value errors = response.isTable() ? response.get("errors") : Value();
                 if (errors.isTable()) {
                     // The first expected error ends the answer. With codes 32 and 187 in that
                     // order, 32 sends an error hit, then 187 shows its alert, calls the callback
                     // with `expected` set and returns, so the callback is not called a second
                     // time below.
                     for (const Value& e : errors.asTable()->array()) {
                         // An entry without a code counts as 0, which is not an expected one.
                         const int code = static_cast<int>(e.get("code").numberOr(0));
                         if (auto text = expectedError(code)) {
                             (void)app->get<engine::NativeUi>().showAlert("Twitter", "Failed to post message: " + *text,
                                                                         {"Ok"});
                             if (callback)
                                 callback(Value::record({{"isError", true}, {"message", *text}, {"expected", true}}));
                             return;
                         }
                         // Large enough for any int: 15 characters before the number, at most 11
                         // for it, 4 after it and the closing zero make 31. The message is
                         // appended to a string, so its length does not matter here.
                         char hit[64];
                         std::snprintf(hit, sizeof hit, "Twitter-Error: %d -- ", code);
                         analytics.sendErrorHit(hit + e.get("message").toString());
                         error = true;
                     }
                 }
                 // Reached on success and on unexpected errors; the callback learns that posting
                 // failed, while the details go to analytics.
                 if (callback) callback(Value::record({{"isError", error}}));
             },
         .values = Value::array({"tweet", "statuses/update.json", "POST", Value::array({"status", message})})});
}

void TwitterV1::bind(Binder<TwitterV1>& b) {
    using M = TwitterV1;
    // The parameters may be left out where a default record makes sense; tweet needs its record
    // for the message.
    b.name("VLTwitter-v1")
        .function("restoreSavedAccessToken",
                  [](M& m, const std::optional<RestoreParams>& p) { m.restoreSavedAccessToken(p.value_or(RestoreParams{})); })
        .function("login", [](M& m, const std::optional<LoginParams>& p) { m.login(p.value_or(LoginParams{})); })
        .function("logout", [](M& m, const std::optional<CallbackParams>& p) { m.logout(p.value_or(CallbackParams{})); })
        .function("isLoggedIn", &M::isLoggedIn)
        .function("getScreenName", &M::getScreenName)
        .function("tweet", [](M& m, const TweetParams& p) { m.tweet(p); });
}

VL_REGISTER_MODULE(modules::old::VLTwitter_v1, moduleValue<TwitterV1>);

}  // namespace vl
