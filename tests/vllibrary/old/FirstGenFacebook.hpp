#pragma once
// The engine's first-generation Facebook library ("facebook") as the legacy Facebook clients'
// tests script it: it answers only when a test hands its listener an event, and keeps every
// call. `config` is the VLFBConfig record installed (nil: none).
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace legacy_testing {

using vl::Value;

inline Value session(const char* phase) { return Value::record({{"type", "session"}, {"phase", phase}}); }
inline Value reply(const std::string& json) { return Value::record({{"type", "request"}, {"response", json}}); }

struct FirstGenFacebook {
    explicit FirstGenFacebook(Value config) {
        library.on("login",
                   [this](const vl::Args& a) {
                       listener = a.at(1);
                       return Value();
                   })
            .returns("logout")
            .returns("request")
            .returns("showDialog");
        t->get<engine::NativeModules>().install(library.name(), library.value());
        if (!config.isNil())
            t->modules().installFactory(vl::modules::VLConfig::VLFBConfig, [config](engine::App&) { return config; });
    }
    // The library's answer, as it delivers one: from its own event, outside any call.
    void answer(const Value& event) {
        ASSERT_TRUE(listener.isFunction());
        listener.call({event});
    }
    // The paths of the Graph requests so far.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& args : library.callsOf("request")) out.push_back(args.at(0).toString());
        return out;
    }
    std::string console() {
        std::string all;
        for (const auto& l : t->console().lines()) all += l + "\n";
        return all;
    }

    testing_support::TestApp t;
    engine::ScriptedModule library{"facebook"};
    Value listener;
};

}  // namespace legacy_testing
