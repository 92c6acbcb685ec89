#pragma once
// The two drivers of the runtime's frame loop.
// Headless: exact frames on the virtual clock, no window, no real time.
// Window (SDL2, engine/sdl/WindowDriver.cpp): a resizable portrait window showing the
// letterboxed content and as much of the plane around it as the window and DriverOptions'
// bound allow (bars beyond). Real time accumulates into fixed frames of 1000 ticks: one loop's
// delta is clamped to four frames, at most four frames catch up in one pass, and a window drag
// or a resume after a suspend restarts from a zero delta. After each pass that ran a frame it
// draws: the stage through StageRenderer (the desktop host installs it as the window's
// drawContent) into the visible screen, then the native UI overlays, then one present. Without
// a display SDL would fall back to its offscreen or dummy video driver; the driver takes those
// only when SDL_VIDEODRIVER names them, else it prints "skyhopper: no window could be opened:
// no display" and returns 1. The window and SDL are closed however the loop ends, an error
// escaping a frame included.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Letterbox.hpp"

namespace engine {

class App;

struct DriverOptions {
    std::optional<std::uint64_t> frames;  // stop after this many frames (nothing = until closed)
    int windowWidth = 480, windowHeight = 720;
    // The most of the plane around the content the window shows, content units (the game's
    // full-screen art covers this much); bars fill the rest. Unbounded: the whole window.
    double maxVisibleWidth = Letterbox::kUnbounded, maxVisibleHeight = Letterbox::kUnbounded;
    std::string title = "Skyhopper";
    bool suspendOnFocusLoss = true;  // focus loss and return as applicationSuspend / Resume
    // Runs once the driver is ready (in the window driver: the window is open and its pixel
    // scale known, so art resolves at the right size), before the first frame. Returning false
    // stops the driver with exit status 1.
    std::function<bool()> start;
    // Called after each frame with the frame number (screenshots, scripted input).
    std::function<void(std::uint64_t frame)> afterFrame;
};

// Sends "applicationStart", runs the frames, then "applicationExit"; returns the exit status.
int runHeadless(App& app, const DriverOptions& options);
// The same in a window; returns non-zero when no window could be opened.
int runWindow(App& app, const DriverOptions& options);
// Asks the running driver to stop after the current frame (an exit request).
void requestExit(App& app);
// True once an exit was requested.
bool exitRequested(App& app);

}  // namespace engine
