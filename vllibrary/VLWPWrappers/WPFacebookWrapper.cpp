/*
 * Turns each Facebook operation into one host call and hands the host's Facebook news to a single
 * stored listener. The calls go out through wp::callValue under names built by nameOf; the outcome
 * comes back separately as news, which passes through relay to listener_. The listener therefore
 * has to be set before an operation whose event matters, since news without one is dropped.
 * Scripts reach the call methods through bind and get the host's answer, while the FacebookBackend
 * overrides discard it.
 */
#include "vllibrary/VLWPWrappers/WPFacebookWrapper.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

namespace {
std::string nameOf(const char* operation) { return std::string(WPFacebookWrapper::kPrefix) + operation; }
}  // namespace

WPFacebookWrapper::WPFacebookWrapper(engine::App& app) : ModuleObject(app) {
    // relay_ owns the connection, so listening ends with this object and the captured this is not
    // used after it.
    relay_ = wp::listen(app, nameOf("listener"), [this](const Value& news) { return relay(news); });
}

Value WPFacebookWrapper::relay(const Value& news) {
    if (!listener_) return {};
    // Runs a copy, because the listener may itself call setFBConnectListener, which would
    // otherwise destroy the function while it is still running.
    FacebookListener listener = listener_;
    safeCall(
        app(), [&] { listener(news); }, "WPFacebookWrapper");
    return {};
}

Value WPFacebookWrapper::loginCall(const Value& permissions) {
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLFBConfig));
    return wp::callValue(app(), nameOf("login"), {{"appId", config.get("appId")}, {"permissions", permissions}});
}

Value WPFacebookWrapper::logoutCall() { return wp::callValue(app(), nameOf("logout")); }

Value WPFacebookWrapper::requestCall(const Value& path, const std::optional<std::string>& httpMethod,
                                     const Value& params) {
    // An absent method becomes nil and message() then omits httpMethod, so the host can tell it
    // from an empty string.
    return wp::callValue(
        app(), nameOf("request"),
        {{"path", path}, {"httpMethod", httpMethod ? Value(*httpMethod) : Value()}, {"params", params}});
}

Value WPFacebookWrapper::showDialogCall(const Value& action, const Value& params) {
    return wp::callValue(app(), nameOf("showDialog"), {{"action", action}, {"params", params}});
}

std::optional<FacebookAccessToken> WPFacebookWrapper::getCurrentAccessToken() {
    return FacebookAccessToken::from(wp::callValue(app(), nameOf("getCurrentAccessToken")));
}

void WPFacebookWrapper::bind(Binder<WPFacebookWrapper>& b) {
    b.name("WPFacebookWrapper")
        .function("setFBConnectListener",
                  [](WPFacebookWrapper& w, const Value& listener) {
                      // A value that is not a function, nil included, clears the listener, and
                      // relay drops news until another is set.
                      if (!listener.isFunction()) {
                          w.setFBConnectListener({});
                          return;
                      }
                      w.setFBConnectListener([listener](const Value& event) { listener.call({event}); });
                  })
        .function("login", [](WPFacebookWrapper& w, const Value& permissions) { return w.loginCall(permissions); })
        .function("logout", [](WPFacebookWrapper& w, const Args&) { return w.logoutCall(); })
        .function("request", [](WPFacebookWrapper& w, const Value& path, std::optional<std::string> method,
                                const Value& params) { return w.requestCall(path, method, params); })
        .function("showDialog", [](WPFacebookWrapper& w, const Value& action, const Value& params,
                                   const Value&) { return w.showDialogCall(action, params); })
        .function("getCurrentAccessToken", [](WPFacebookWrapper& w) {
            auto t = w.getCurrentAccessToken();
            return t ? t->record() : Value();
        });
}

VL_REGISTER_MODULE(modules::VLWPWrappers::WPFacebookWrapper, moduleValue<WPFacebookWrapper>);

}  // namespace vl
