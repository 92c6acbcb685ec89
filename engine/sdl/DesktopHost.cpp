/*
 * Connects the app to the SDL window by filling its drawing and input hooks. The lambdas share
 * ownership of the renderer and the input converter, so uninstallDesktop() releases both by
 * clearing the hooks.
 */
#include "engine/sdl/DesktopHost.hpp"

#include <memory>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/sdl/DesktopInput.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/StageRenderer.hpp"

namespace engine {

void installDesktop(App& app, SdlWindow& w) {
    // Art is chosen by the framebuffer's pixels per content unit, as a phone's content scale.
    app.get<Display>().setPixelScale(w.letterbox.scale);
    auto renderer = std::make_shared<StageRenderer>(app, w.renderer);
    w.drawContent = [renderer](SDL_Renderer*, const Letterbox& l) { renderer->draw(l.scale, l.offsetX, l.offsetY); };
    auto input = std::make_shared<DesktopInput>(app);
    // The window is read at each event, so a changed pixelsPerPoint is picked up. It must outlive
    // the hook.
    SdlWindow* window = &w;
    w.input = [input, window](const SDL_Event& ev, const Letterbox& l) {
        return input->handle(ev, WindowView{l, window->pixelsPerPoint});
    };
    app.get<Accelerometer>().start();
}

void uninstallDesktop(App& app, SdlWindow& w) {
    app.get<Accelerometer>().stop();
    w.input = nullptr;
    w.drawContent = nullptr;
}

}  // namespace engine
