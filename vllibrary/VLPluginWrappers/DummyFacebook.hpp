#pragma once
// DummyFacebook: the Facebook backend of the simulator (VLFBBackend.hpp), and of the desktop,
// which has no Facebook plug-in. No network: logins pick one of three fake users through a
// native alert (on the desktop a dialog of the engine's own drawing), Graph requests for the
// user, friends and app requests answer with fixed data, and the feed dialog is an alert whose
// "Share!" makes the post succeed and whose "No" makes it fail. Every answer reaches the
// listener after a random 100 to 150 ms (the App's random source), never inside the call.
//
//   login                 with a token: "login" at once; with a user remembered under
//                         "kDummyVLFBCurrentUser" (settings, so also in later runs): that user;
//                         else the alert "DummyFacebook" / "Who do you wish to login as?" with
//                         "Abort" and the three users' names: a user is remembered and logged in,
//                         "Abort" (or a dismissed alert) forgets it and answers "loginCancelled"
//   logout                drops the token and forgets the user; "logout"
//   request "me"          the logged-in user's record as JSON, else an error
//                         "Not logged, or not self + dummyvlfb"
//   ".../me/friends"      {data = the other two users}; "me/invitable_friends": the one friend
//                         without the app
//   "<id>/apprequests"    {data = []}
//   any other path        the line "DummyFacebook request doesn't know how to handle this path: "
//                         and the path (any token in it hidden), and the error "unsupported operation"
//   showDialog "feed"     the alert titled with the dialog's caption ("DummyVLFB" without one),
//                         its description as message, "Share!" -> {response = ""}, "No" -> error
//   any other dialog      a line and the error "unsupported operation"
// A logged-in user's token is {token = the user's number (1 to 3), grantedPermissions =
// public_profile, user_friends, publish_actions}. The permissions asked for, the method, the
// Graph parameters and the dialog's callback are not used.
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFBBackend.hpp"

namespace engine {
class App;
}

namespace vl {

class DummyFacebook : public ModuleObject, public FacebookBackend {
public:
    static constexpr const char* kCurrentUserKey = "kDummyVLFBCurrentUser";
    static constexpr double kMinDelayMs = 100, kMaxDelayMs = 150;

    struct FakeUser {
        std::string id, name, firstName, lastName;
        std::optional<double> score;  // the friend without the app has none
        Value record() const;         // {id, name, first_name, last_name, score = {data = {{score}}}}
    };
    // The three fake users, in order (their positions are their numbers), and the friend
    // without the app.
    static const std::vector<FakeUser>& users();
    static const FakeUser& friendWithoutApp();

    explicit DummyFacebook(engine::App& app);
    VL_BOUND(DummyFacebook);

    void setFBConnectListener(FacebookListener listener) override;
    void login(const Value& permissions) override;
    void logout() override;
    void request(const std::string& path, const std::optional<std::string>& httpMethod, const Value& params) override;
    void showDialog(const std::string& action, const Value& params) override;
    std::optional<FacebookAccessToken> getCurrentAccessToken() override;
    // The logged-in user's record; nil when logged out.
    Value rawCurrentUserInfo() const;

private:
    // Delivers `event` after the random delay.
    void answer(Value event);
    void logIn(int user);

    std::optional<int> user_;  // the token's user
    FacebookListener listener_;
};

}  // namespace vl
