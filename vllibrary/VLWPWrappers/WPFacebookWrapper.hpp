#pragma once
// WPFacebookWrapper: the Facebook backend of the Facebook client on Windows Phone
// (VLFBBackend.hpp). Each operation is one host call "WP8-WPFacebookWrapper.<operation>"
// (WPHost.hpp), and the host's Facebook events reach the client through the relay:
//
//   login(permissions)       call "login" {appId = VLFBConfig's appId, read at every login,
//                            permissions = the client's table as it is}
//   logout()                 call "logout", no fields
//   request(path, method, params)  call "request" {path, httpMethod, params}
//   showDialog(action, params)     call "showDialog" {action, params}; the client calls the
//                            dialog's callback itself when the dialog's event comes
//   getCurrentAccessToken()  call "getCurrentAccessToken": a token made of the answer's `token`,
//                            `expirationDate` and `grantedPermissions` when it has a `token`;
//                            nobody logged in otherwise (no answer included)
//   relay                    the news "WP8-WPFacebookWrapper.listener" goes whole to the client's
//                            listener (attached when the module loads; news before the client set
//                            its listener is dropped); the listener's answer (none) goes back
// The host's answers to the four calls are passed back unchanged (the client ignores them).
// The host must report one event per call: a session event for a login or logout, a "request"
// event with the Graph API's JSON reply, a "dialog" event with the dialog's result.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFBBackend.hpp"

namespace engine {
class App;
}

namespace vl {

class WPFacebookWrapper : public ModuleObject, public FacebookBackend {
public:
    static constexpr const char* kPrefix = "WP8-WPFacebookWrapper.";

    explicit WPFacebookWrapper(engine::App& app);
    VL_BOUND(WPFacebookWrapper);

    void setFBConnectListener(FacebookListener listener) override { listener_ = std::move(listener); }
    void login(const Value& permissions) override { (void)loginCall(permissions); }
    void logout() override { (void)logoutCall(); }
    void request(const std::string& path, const std::optional<std::string>& httpMethod, const Value& params) override {
        (void)requestCall(path, httpMethod, params);
    }
    void showDialog(const std::string& action, const Value& params) override { (void)showDialogCall(action, params); }
    std::optional<FacebookAccessToken> getCurrentAccessToken() override;

    // The calls with the host's answers (nil without one).
    Value loginCall(const Value& permissions);
    Value logoutCall();
    Value requestCall(const Value& path, const std::optional<std::string>& httpMethod, const Value& params);
    Value showDialogCall(const Value& action, const Value& params);

private:
    Value relay(const Value& news);
    FacebookListener listener_;
    engine::ScopedConnection relay_;  // the relay: attached at load, it goes with the bridge
};

}  // namespace vl
