#pragma once
// What the content tests share: the clock read from a mark, a tap and a back press through the
// engine's input, and a stand-in for the store redirector (a module of another part of the
// library, not in this build), which records what it was asked.
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/KeyInput.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace content_testing {

// The clock from a mark: at(ms) runs every frame up to `ms` after the mark.
class Clock {
public:
    explicit Clock(engine::App& app) : app_(app) { mark(); }
    void mark() { origin_ = app_.runtime().now(); }
    void at(double ms) {
        while (app_.runtime().now() + 1000.0 / 60 <= origin_ + ms + 1e-6) app_.runtime().advanceFrames(1);
    }

private:
    engine::App& app_;
    double origin_ = 0;
};

// A touch that begins and ends at one point, delivered in the next frame.
inline void tap(engine::App& app, double x, double y, engine::TouchId id = 1) {
    auto& touch = app.get<engine::TouchInput>();
    touch.touchBegan(id, x, y);
    touch.touchEnded(id, x, y);
    app.runtime().advanceFrames(1);
}

// The release of the back key, delivered in the next frame.
inline void pressBack(engine::App& app) {
    app.get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
    app.runtime().advanceFrames(1);
}

// Installs a store redirector whose `redirect` records its parameters.
inline void installRedirector(engine::App& app, std::vector<vl::Value>* redirects) {
    app.modules().installFactory(vl::modules::VLStoreRedirector, [redirects](engine::App&) {
        return vl::Value::record({{"redirect", vl::Function([redirects](const vl::Args& a) {
                                       redirects->push_back(a.empty() ? vl::Value() : a[0]);
                                       return vl::Value();
                                   })}});
    });
}

}  // namespace content_testing
