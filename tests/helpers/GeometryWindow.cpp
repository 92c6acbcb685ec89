// A window that reports the screen geometry globals, for the test that resizes a real window.
// Usage: geometry_window DATA_DIR OUT_FILE. Appends one line of globals to OUT_FILE when the library's
// geometry is first computed and after every "VLScreenDimensionsChanged" notification, and
// runs until it is closed or terminated.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace {

void report(engine::App& app, const std::string& path) {
    std::ofstream out(path, std::ios::app);
    for (const char* name : {"centerX", "centerY", "screenWidth", "screenHeight", "screenLeft", "screenRight",
                             "screenTop", "screenBottom", "screenFixedXZero", "screenFixedYZero"})
        out << name << '=' << vl::global(app, name).numberOr(-9999) << ' ';
    out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: geometry_window DATA_DIR OUT_FILE\n");
        return 2;
    }
    const std::string path = argv[2];
    engine::AppOptions appOptions;
    appOptions.headless = false;
    appOptions.dataDir = argv[1];
    engine::App app(appOptions);
    app.get<vl::ScreenDimensions>();
    engine::ScopedConnection changed = vl::defaultNotificationCentre(app)->registerCallback(
        vl::Signal("VLScreenDimensionsChanged"), vl::Value(vl::Function([&](const vl::Args&) {
            report(app, path);
            return vl::Value();
        })));
    engine::DriverOptions options;
    options.title = "Geometry";
    options.suspendOnFocusLoss = false;
    options.start = [&] {
        app.get<vl::ScreenDimensions>().recompute();
        report(app, path);
        return true;
    };
    return engine::runWindow(app, options);
}
