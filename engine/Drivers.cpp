#include "engine/Drivers.hpp"

#include "engine/App.hpp"

namespace engine {

struct DriverState {
    bool exitRequested = false;
};

void requestExit(App& app) { app.get<DriverState>().exitRequested = true; }

bool exitRequested(App& app) { return app.get<DriverState>().exitRequested; }

void dispatchSystemNow(App& app, const char* type) {
    vl::Value e = makeEvent("system");
    e.set("type", type);
    app.runtime().dispatchEvent(e);
}

int runHeadless(App& app, const DriverOptions& options) {
    Runtime& rt = app.runtime();
    if (options.start && !options.start()) return 1;
    rt.queueSystemEvent("applicationStart");
    for (std::uint64_t i = 0; !options.frames || i < *options.frames; ++i) {
        rt.runFrame(Runtime::kFrameMs);
        if (options.afterFrame) options.afterFrame(rt.frameCount());
        if (exitRequested(app)) break;
    }
    dispatchSystemNow(app, "applicationExit");
    return 0;
}

}  // namespace engine
