#pragma once
// Internal to engine/: the window driver's SDL objects and the hooks through which the
// renderer draws the stage and the input layer converts SDL events. Never include this from
// a header outside engine/sdl/.
#include <functional>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/Letterbox.hpp"

namespace engine {

class App;

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Letterbox letterbox;
    // The most the window shows around the content, content units (DriverOptions).
    double maxVisibleWidth = Letterbox::kUnbounded, maxVisibleHeight = Letterbox::kUnbounded;
    // Draws the content into the letterbox (framebuffer pixels); the clip is the visible screen.
    std::function<void(SDL_Renderer*, const Letterbox&)> drawContent;
    // Converts one SDL event into runtime input (touch, keys, accelerometer); true = consumed.
    std::function<bool(const SDL_Event&, const Letterbox&)> input;
    // Called once per loop before the frames run (the accelerometer ramp of the keys).
    std::function<void(double realDeltaMs)> beforeFrames;
    // Drawn after the content, in order, unclipped (the native UI of the desktop).
    std::vector<std::function<void(SDL_Renderer*, const Letterbox&)>> overlays;
    // Offered every event before `input`, in order; the first that returns true consumes it
    // (a modal alert takes the clicks and keys meant for the stage).
    std::vector<std::function<bool(const SDL_Event&, const Letterbox&)>> inputFilters;
    // Framebuffer pixels per window point (above 1 on high-density displays); the letterbox
    // is in pixels, mouse events are in points.
    double pixelsPerPoint = 1;
};

// Hands one event to the input filters, then to `input`; true when one consumed it.
bool routeSdlEvent(SdlWindow& w, const SDL_Event& ev);
// The content point of a mouse or touch event, through the letterbox; nothing for other
// events and for points in a bar (outside the visible screen).
std::optional<Point> eventToContent(const SdlWindow& w, const SDL_Event& ev);

// The window of the running window driver, nullptr when there is none.
SdlWindow* currentSdlWindow(App& app);

}  // namespace engine
