#pragma once
// Internal to engine/: the window driver's SDL objects and the hooks through which the
// renderer draws the stage and the input layer converts SDL events. Never include this from
// a header outside engine/sdl/.
#include <functional>

#include <SDL.h>

#include "engine/Letterbox.hpp"

namespace engine {

class App;

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Letterbox letterbox;
    // Draws the content; the renderer's viewport and scale are already set to the letterbox.
    std::function<void(SDL_Renderer*, const Letterbox&)> drawContent;
    // Converts one SDL event into runtime input (touch, keys, accelerometer); true = consumed.
    std::function<bool(const SDL_Event&, const Letterbox&)> input;
    // Called once per loop before the frames run (the accelerometer ramp of the keys).
    std::function<void(double realDeltaMs)> beforeFrames;
};

// The window of the running window driver, nullptr when there is none.
SdlWindow* currentSdlWindow(App& app);

}  // namespace engine
