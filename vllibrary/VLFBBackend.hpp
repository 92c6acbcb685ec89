#pragma once
// The Facebook backend: what the Facebook client VLFB (VLFB.hpp) hands its requests to, one at
// a time. Three of them: the engine's Facebook plug-in "plugin.facebook.v4" on devices
// (PluginFacebook below), the simulator's stand-in DummyFacebook
// (VLPluginWrappers/DummyFacebook.hpp), which also stands in on the desktop, where there is no
// plug-in, and the Windows Phone host's WPFacebookWrapper (VLWPWrappers/WPFacebookWrapper.hpp).
//
// The client calls exactly these operations and relies on these answers, each one event to the
// one listener set at load (a later setFBConnectListener replaces it), never from inside the
// call that caused it:
//   login(permissions)                a "session" event, phase "login", "loginFailed" or "loginCancelled"
//   logout()                          a "session" event, phase "logout"
//   request(path, method, params)     a "request" event with `isError` and `response` (the reply's JSON text)
//   showDialog(action, params)        a "dialog" event with `isError` and `response` (the dialog's result text)
//   getCurrentAccessToken()           the access token while a user is logged in (synchronous)
// Permissions go as the client holds them: a list of names, or the basic set {public_profile =
// true} for a login that names none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Listener.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

// The access token record of a logged-in user. `token` is whatever the backend gives (a text;
// the simulator's is the fake user's number); it never goes into a path, a query or the console.
struct FacebookAccessToken {
    Value token;
    Value expirationDate;
    std::vector<std::string> grantedPermissions;

    bool grants(const std::string& permission) const;
    // {token, expirationDate, grantedPermissions} (an absent expiration date is absent).
    Value record() const;
    // The token of a record with a `token`; nothing for any other value.
    static std::optional<FacebookAccessToken> from(const Value& record);
};

// Every answer of a backend reaches the client through this listener.
using FacebookListener = engine::Listener<void(const Value& event)>;

class FacebookBackend {
public:
    virtual ~FacebookBackend() = default;
    virtual void setFBConnectListener(FacebookListener listener) = 0;
    virtual void login(const Value& permissions) = 0;
    virtual void logout() = 0;
    virtual void request(const std::string& path, const std::optional<std::string>& httpMethod,
                         const Value& params) = 0;
    virtual void showDialog(const std::string& action, const Value& params) = 0;
    virtual std::optional<FacebookAccessToken> getCurrentAccessToken() = 0;
};

// The engine's Facebook plug-in "plugin.facebook.v4", as the library's loader finds it (absent
// on the desktop). Its listener, once set, ends with this backend.
class PluginFacebook : public FacebookBackend {
public:
    static constexpr const char* kPlugin = "plugin.facebook.v4";

    explicit PluginFacebook(engine::App& app);
    bool present() const { return plugin_.present(); }

    void setFBConnectListener(FacebookListener listener) override;
    void login(const Value& permissions) override;
    void logout() override;
    void request(const std::string& path, const std::optional<std::string>& httpMethod, const Value& params) override;
    void showDialog(const std::string& action, const Value& params) override;
    std::optional<FacebookAccessToken> getCurrentAccessToken() override;

private:
    Native plugin_;
};

// The names of a permission list ({"a", "b"}) or set ({a = true}).
std::vector<std::string> permissionNames(const Value& permissions);

}  // namespace vl
