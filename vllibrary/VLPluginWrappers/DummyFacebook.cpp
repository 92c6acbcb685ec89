/*
 * Plays the part of a Facebook backend with canned data, so that code written against the backend
 * interface can run through login, Graph requests and the feed dialog. The only session state is
 * `user_`, a number from 1 to 3 or nothing, and a copy of it in the settings file outlives the
 * run. Public calls change that state at once and then hand an event record to `answer`, which
 * delivers it later by timer. The two alerts work alike, their callbacks ending in `answer`.
 * Scripts reach the same methods through `bind`.
 */
#include "vllibrary/VLPluginWrappers/DummyFacebook.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// A session event carries only its type and phase; a listener that wants the token or the user has
// to ask for them with `getCurrentAccessToken` or `rawCurrentUserInfo`.
Value session(const char* phase) { return Value::record({{"type", "session"}, {"phase", phase}}); }
Value unsupported(const char* type) {
    return Value::record({{"type", type}, {"response", "unsupported operation"}, {"isError", true}});
}
}  // namespace

Value DummyFacebook::FakeUser::record() const {
    Value r = Value::record({{"id", id}, {"name", name}, {"first_name", firstName}, {"last_name", lastName}});
    // The score is wrapped as a one-element list under "data"; without a score the key is left out
    // altogether.
    if (score) r.set("score", Value::record({{"data", Value::array({Value::record({{"score", *score}})})}}));
    return r;
}

// A user's number is its position plus one, and that number is what gets saved in the settings.
// Reordering the list therefore changes who a remembered login means, and a different length also
// needs the upper bound 3 in `login` changed.
const std::vector<DummyFacebook::FakeUser>& DummyFacebook::users() {
    static const std::vector<FakeUser> all = {
        {"fake-1111111111", "Fake Facebook User #1", "Fake #1", "Friend", 2},
        {"fake-2222222222", "Fake Facebook User #2", "Fake #2", "Friend", 2},
        {"fake-3333333333", "Fake Facebook User #3", "Fake #3", "Friend", 3},
    };
    return all;
}

// Kept apart from `users()`, so this friend has no number, is not offered at login and does not
// appear among the ordinary friends.
const DummyFacebook::FakeUser& DummyFacebook::friendWithoutApp() {
    static const FakeUser f{"fake-88123123123", "Without App Friend #1", "Fake #1", "Friend", std::nullopt};
    return f;
}

DummyFacebook::DummyFacebook(engine::App& app) : ModuleObject(app) {}

void DummyFacebook::setFBConnectListener(FacebookListener listener) { listener_ = std::move(listener); }

void DummyFacebook::answer(Value event) {
    engine::App& app = this->app();
    // Each answer draws its own delay, so two calls made together may be answered in either order:
    // with 140 ms for the first and 105 ms for the second, the second arrives first.
    const double delay = static_cast<double>(
        app.random().integer(static_cast<std::int64_t>(kMinDelayMs), static_cast<std::int64_t>(kMaxDelayMs)));
    // The callback captures a bare `this`, which does not keep the object alive, so the timer is
    // also given a weak pointer to it.
    std::weak_ptr<Object> self = weak_from_this();
    (void)app.runtime().startTimer(delay, self, [this, &app, event](const engine::TimerEvent&) {
        // The listener is looked up when the timer fires, not when the call was made, so a
        // replacement set meanwhile gets the event. Calling a copy lets the listener replace
        // `listener_` from within its own call.
        FacebookListener listener = listener_;
        safeCall(
            app, [&] { listener(event); }, "DummyFacebook");
    });
}

void DummyFacebook::logIn(int user) {
    // Set before the event is queued, so the token is already available during the delay.
    user_ = user;
    answer(session("login"));
}

void DummyFacebook::login(const Value&) {
    if (user_) {
        answer(session("login"));
        return;
    }
    auto& settings = app().get<VLSettingsFile>();
    const Value remembered = settings.read(kCurrentUserKey);
    // Anything but a number from 1 to 3 falls through to the alert. The range matters because
    // `rawCurrentUserInfo` indexes the list without a check; a fraction such as 2.7 is cut to 2.
    if (remembered.isNumber() && remembered.asNumber() >= 1 && remembered.asNumber() <= 3) {
        logIn(static_cast<int>(remembered.asNumber()));
        return;
    }
    // "Abort" comes first and button indexes start at 1, so a user's number is the index minus
    // one: the button for user 2 is the third, and 3 - 1 = 2.
    std::vector<std::string> buttons = {"Abort"};
    for (const auto& u : users()) buttons.push_back(u.name);
    (void)app().get<engine::NativeUi>().showAlert("DummyFacebook", "Who do you wish to login as?", buttons,
                                                  {weak_from_this(), [this](const engine::AlertAnswer& a) {
                                                       auto& settings = app().get<VLSettingsFile>();
                                                       if (a.clicked && a.index > 1) {
                                                           settings.write(kCurrentUserKey, a.index - 1);
                                                           logIn(a.index - 1);
                                                       } else {
                                                           settings.write(kCurrentUserKey, Value());
                                                           answer(session("loginCancelled"));
                                                       }
                                                   }});
}

void DummyFacebook::logout() {
    user_.reset();
    app().get<VLSettingsFile>().write(kCurrentUserKey, Value());
    answer(session("logout"));
}

Value DummyFacebook::rawCurrentUserInfo() const {
    if (!user_) return {};
    // Numbers start at 1 and the vector at 0, so user 3 is element 2.
    return users()[static_cast<std::size_t>(*user_ - 1)].record();
}

void DummyFacebook::request(const std::string& path, const std::optional<std::string>&, const Value&) {
    // Only the exact path "me" matches here, while the friend paths below are searched for
    // anywhere in the string, so a leading slash or a trailing query does not stop them matching.
    if (path == "me") {
        if (user_)
            answer(Value::record({{"type", "request"}, {"response", encodeJson(rawCurrentUserInfo())}}));
        else
            answer(Value::record(
                {{"type", "request"}, {"isError", true}, {"response", "Not logged, or not self + dummyvlfb"}}));
        return;
    }
    const bool invitable = path.find("me/invitable_friends") != std::string::npos;
    if (invitable || path.find("me/friends") != std::string::npos) {
        Value list = Value::table();
        if (invitable) {
            list.asTable()->push(friendWithoutApp().record());
        } else {
            // Leaves out the logged-in user: for user 2 the element at index 1 is skipped, giving
            // users 1 and 3. With nobody logged in, all three are listed.
            for (std::size_t i = 0; i < users().size(); ++i)
                if (!user_ || static_cast<int>(i) + 1 != *user_) list.asTable()->push(users()[i].record());
        }
        answer(Value::record({{"type", "request"}, {"response", encodeJson(Value::record({{"data", list}}))}}));
        return;
    }
    // Something must precede the slash: "123/apprequests" matches, but a bare "/apprequests" goes
    // on to the unsupported answer.
    if (const std::size_t at = path.find("/apprequests"); at != std::string::npos && at > 0) {
        answer(
            Value::record({{"type", "request"}, {"response", encodeJson(Value::record({{"data", Value::table()}}))}}));
        return;
    }
    app().console().print("DummyFacebook request doesn't know how to handle this path: " + withoutToken(path));
    answer(unsupported("request"));
}

void DummyFacebook::showDialog(const std::string& action, const Value& params) {
    if (action != "feed") {
        app().console().print("DummyFacebook showDialog doesn't know how to handle this action:" + action);
        answer(unsupported("dialog"));
        return;
    }
    const Value caption = params.get("caption"), description = params.get("description");
    (void)app().get<engine::NativeUi>().showAlert(
        caption.isNil() ? "DummyVLFB" : caption.toString(), description.isNil() ? "" : description.toString(),
        {"Share!", "No"}, {weak_from_this(), [this](const engine::AlertAnswer& a) {
                               // Only the first button counts as sharing; the second, or closing
                               // the alert without a click, gives the error.
                               if (a.clicked && a.index == 1)
                                   answer(Value::record({{"type", "dialog"}, {"response", ""}}));
                               else
                                   answer(Value::record({{"type", "dialog"}, {"isError", true}}));
                           }});
}

std::optional<FacebookAccessToken> DummyFacebook::getCurrentAccessToken() {
    if (!user_) return std::nullopt;
    FacebookAccessToken t;
    // The token is the bare user number, not a string.
    t.token = Value(*user_);
    t.grantedPermissions = {"public_profile", "user_friends", "publish_actions"};
    return t;
}

void DummyFacebook::bind(Binder<DummyFacebook>& b) {
    b.name("DummyFacebook")
        .function("setFBConnectListener",
                  [](DummyFacebook& d, const Value& listener) {
                      // Passing nil, or any other value that is not a function, removes the
                      // current listener.
                      if (!listener.isFunction()) {
                          d.setFBConnectListener({});
                          return;
                      }
                      d.setFBConnectListener([listener](const Value& event) { listener.call({event}); });
                  })
        .function("login", [](DummyFacebook& d, const Value& permissions) { d.login(permissions); })
        .function("logout", [](DummyFacebook& d) { d.logout(); })
        .function("request", [](DummyFacebook& d, const std::string& path, std::optional<std::string> method,
                                const Value& params) { d.request(path, method, params); })
        .function("showDialog", [](DummyFacebook& d, const std::string& action, const Value& params,
                                   const Value&) { d.showDialog(action, params); })
        .function("getCurrentAccessToken",
                  [](DummyFacebook& d) {
                      auto t = d.getCurrentAccessToken();
                      return t ? t->record() : Value();
                  })
        .function("rawCurrentUserInfo", &DummyFacebook::rawCurrentUserInfo);
}

VL_REGISTER_MODULE(modules::VLPluginWrappers::DummyFacebook, moduleValue<DummyFacebook>);

}  // namespace vl
