#pragma once
// The desktop's stand-ins for the phone, installed on the window driver's window: the stage
// renderer as its content drawing, the desktop input conversion as its input hook, the
// accelerometer's samples, and the art variant of the framebuffer's scale. Internal to
// engine/sdl/.
namespace engine {

class App;
struct SdlWindow;

// Called once the window and its renderer exist, before the first frame.
void installDesktop(App& app, SdlWindow& window);
// Called before the window's renderer goes (the renderer's textures go first).
void uninstallDesktop(App& app, SdlWindow& window);

}  // namespace engine
