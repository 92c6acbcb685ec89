#pragma once
// engine::StageRenderer: draws an App's display tree onto an SDL renderer, the OpenGL one of
// the window or the software one of offscreen pictures. Internal to engine/ (it takes an
// SDL_Renderer; SDL itself stays in the .cpp).
//
// What it draws, in the display layer's draw order (visitDrawOrder), each through its transform:
// - shapes filled and stroked with colours, two-colour gradients and image fills (repeated,
//   mirrored or clamped as the fill's wrap modes say), with a one-pixel feathered edge;
// - images, sheet frames and sprites (their current frame) as textured quads tinted by their
//   fill colour; texts line by line as the display layer laid them out, each line a texture
//   rendered white by SDL2_ttf at its on-screen pixel size and tinted by the text's colour
//   (so a colour change or a move reuses it), kept while it is drawn;
// - alpha multiplied down the tree; hidden objects and everything in them skipped;
// - blend modes: "normal", "add" and "multiply" on both renderers, "screen" exactly where the
//   renderer composes custom blend modes (OpenGL) and as "add" where it cannot (software);
// - masks: the masked object is drawn into an offscreen layer the size of the mask's
//   on-screen rectangle, read back, multiplied per pixel by the mask image's brightness
//   (sampled through the mask's placement; nothing outside the image), and laid back. One
//   method for both renderers, so the window and the pictures agree; the cost is one read-back
//   of the mask's area per masked object per frame.
//
// Textures: one SDL texture per engine texture (that is, per image file), made on first use
// and released once the engine texture is gone, or with the renderer; every 120 frames those
// and the text lines not drawn since the last sweep are released.
//
// Draw modes (Display::setDrawMode): wireframe draws every object's shape, or its box for
// images and texts, as a one-pixel outline; hybrid draws the scene, then the physics world's
// debugShapes() over it (translucent fixtures: green static, orange dynamic, blue sensors, grey
// asleep; only when the App has a world). SDL's software renderer needs two work-arounds, both
// here: half-pixel offsets with whole-pixel rectangles, and a zero-area triangle after each
// triangle, so that an upright quad keeps its blend mode.
//
// Offscreen pictures (the software renderer over a surface it is told of): turned or scaled
// images and sprites are drawn straight into the surface (engine/render/Raster.hpp, the same
// pixels as SDL's triangles at a fraction of the cost), from a copy of the image's pixels kept
// beside its texture; an upright unscaled one is a blit.
#include <memory>

#include "engine/render/RenderStats.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class App;

class StageRenderer {
public:
    // The renderer must outlive this object. `softwareTarget`: the RGBA32 surface a software
    // renderer draws into, for the direct drawing of turned images (nullptr: none).
    StageRenderer(App& app, SDL_Renderer* renderer, SDL_Surface* softwareTarget = nullptr);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Draws the stage into the renderer's current target: content point (x, y) lands on pixel
    // (offsetX + x * scale, offsetY + y * scale).
    void draw(double scale, double offsetX, double offsetY);
    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
