/*
 * Turns Facebook records between their typed and dynamic forms and forwards the client's calls to
 * the plug-in. Calls out go by method name with plain values; answers come back through the one
 * listener, except the access token, which is read synchronously and rebuilt as a typed record.
 * The listener has to be set before the first call whose answer matters.
 */
#include "vllibrary/VLFBBackend.hpp"

#include <algorithm>

#include "engine/App.hpp"

namespace vl {

bool FacebookAccessToken::grants(const std::string& permission) const {
    return std::find(grantedPermissions.begin(), grantedPermissions.end(), permission) != grantedPermissions.end();
}

Value FacebookAccessToken::record() const {
    Value r = Value::table();
    r.set("token", token);
    if (!expirationDate.isNil()) r.set("expirationDate", expirationDate);
    r.set("grantedPermissions", toValue(grantedPermissions));
    return r;
}

std::optional<FacebookAccessToken> FacebookAccessToken::from(const Value& record) {
    // A record without a token counts as no login at all, whatever else it holds.
    if (!record.isTable() || record.get("token").isNil()) return std::nullopt;
    FacebookAccessToken t;
    t.token = record.get("token");
    t.expirationDate = record.get("expirationDate");
    // Only names count as granted permissions.
    const Value granted = record.get("grantedPermissions");
    if (granted.isTable())
        for (const Value& p : granted.asTable()->array())
            if (p.isString()) t.grantedPermissions.push_back(p.asString());
    return t;
}

std::vector<std::string> permissionNames(const Value& permissions) {
    std::vector<std::string> out;
    if (!permissions.isTable()) return out;
    // Both shapes are read in one pass: {"a", "b"} gives a and b, while {a = true, b = false}
    // gives just a. A non-string list item is dropped.
    for (const auto& [key, value] : permissions.asTable()->entries()) {
        if (key.isNumber() && value.isString())
            out.push_back(value.asString());
        else if (key.isString() && value.truthy())
            out.push_back(key.asString());
    }
    return out;
}

// ---- PluginFacebook ----

PluginFacebook::PluginFacebook(engine::App& app) : plugin_(Native::plugin(app, kPlugin, Native::Missing::Quiet)) {}

void PluginFacebook::setFBConnectListener(FacebookListener listener) {
    plugin_.call("setFBConnectListener", [listener](const Value& event) { listener(event); });
}

void PluginFacebook::login(const Value& permissions) { plugin_.call("login", permissions); }

void PluginFacebook::logout() { plugin_.call("logout"); }

void PluginFacebook::request(const std::string& path, const std::optional<std::string>& httpMethod,
                             const Value& params) {
    // A missing method still goes out as nil, so that `params` stays the third argument.
    plugin_.call("request", path, httpMethod ? Value(*httpMethod) : Value(), params);
}

void PluginFacebook::showDialog(const std::string& action, const Value& params) {
    plugin_.call("showDialog", action, params);
}

std::optional<FacebookAccessToken> PluginFacebook::getCurrentAccessToken() {
    // No answer from the plug-in becomes nil, which `from` turns into "not logged in".
    return FacebookAccessToken::from(plugin_.call<Value>("getCurrentAccessToken").value_or(Value()));
}

}  // namespace vl
