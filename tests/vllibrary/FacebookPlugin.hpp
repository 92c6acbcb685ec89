#pragma once
// The scripted Facebook plug-in the client's tests share: it keeps the connect listener the
// client sets, answers the access token the test holds, and answers nothing to the four calls
// a test reads back (login, logout, request, showDialog); installed under its own name.
#include "engine/App.hpp"
#include "engine/Value.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"

namespace testing_support {

inline void installFacebookPlugin(engine::App& app, engine::ScriptedModule& plugin, vl::Value& listener,
                                  const vl::Value& token) {
    plugin
        .on("setFBConnectListener",
            [&listener](const vl::Args& a) {
                listener = a.at(0);
                return vl::Value();
            })
        .on("getCurrentAccessToken", [&token](const vl::Args&) { return token; })
        .returns("login")
        .returns("logout")
        .returns("request")
        .returns("showDialog");
    app.get<engine::NativeModules>().install(plugin.name(), plugin.value());
}

}  // namespace testing_support
