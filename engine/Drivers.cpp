/*
 * Runs frames without a window until the count is reached or an exit is requested; requestExit
 * sets a flag held through the App, which the loop reads after each frame.
 */
#include "engine/Drivers.hpp"

#include "engine/App.hpp"

namespace engine {

struct DriverState {
    bool exitRequested = false;
};

void requestExit(App& app) { app.get<DriverState>().exitRequested = true; }

bool exitRequested(App& app) { return app.get<DriverState>().exitRequested; }

void dispatchSystemNow(App& app, const char* type) { app.runtime().dispatchEvent(SystemEvent{type}); }

int runHeadless(App& app, const DriverOptions& options) {
    Runtime& rt = app.runtime();
    if (options.start && !options.start()) return 1;
    rt.queueSystemEvent("applicationStart");
    // A frame count of 0 runs no frame but still sends applicationExit.
    for (std::uint64_t i = 0; !options.frames || i < *options.frames; ++i) {
        rt.runFrameTicks(Runtime::kFrameTicks);
        if (options.afterFrame) options.afterFrame(rt.frameCount());
        if (exitRequested(app)) break;
    }
    dispatchSystemNow(app, "applicationExit");
    return 0;
}

}  // namespace engine
