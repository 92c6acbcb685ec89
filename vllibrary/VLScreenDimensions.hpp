#pragma once
// VLScreenDimensions: the screen geometry in content units, from the engine's letterbox fit.
// Loading it sets the geometry globals (`centerX`, `centerY`, `screenX`, `screenY`,
// `screenWidth`, `screenHeight`, `screenLeft`, `screenRight`, `screenTop`, `screenBottom`,
// `screenFixedXZero`, `screenFixedYZero`), creates the global record `VL` (with its record
// `old`) when there is none, and recomputes everything on every "resize" runtime event, after
// which it posts {"VLScreenDimensionsChanged"} on the default notification centre.
//
// The geometry: `centerX/Y` the content centre, `screenX/Y` the screen origin (negative where
// bars would show), `screenWidth/Height` the content size minus twice the origin,
// `screenLeft/Right/Top/Bottom` its edges, and `screenFixedXZero/YZero` the corner of a 320 x 480
// frame (480 x 320 when the visible area is wider than tall) centred on the content centre. On a
// "Kindle Fire" the height loses 10 units at the bottom and the centre 5. The debug strip's fake
// navigation bar shortens the content through setContentSizeOverride, consulted before the
// engine's own. Immersive mode (Google builds with `forceImmersive`) has nothing to hide on the
// desktop.
//
// Layout that fills the screen asks the module for the content size: `contentWidth()` and
// `contentHeight()` answer the visible size (the module's geometry), never the engine's content
// area (there is no proxy object). C++ readers take `vl::screenGeometry(app)` (the loading
// screen and bar, the tilt control's ranges, the item stage, the touch locker).
//
// Items placed at a screen edge keep to it when the geometry changes (a desktop window resized
// after the screen was built): `followScreenEdges` moves such an item by as much as its edge
// moved, after every recomputation.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"

namespace engine {
class App;
class DisplayObject;
}

namespace vl {

// The geometry globals (defaults: the 320 x 480 content filling the screen).
struct ScreenGeometry {
    double centerX = 160, centerY = 240;
    double screenX = 0, screenY = 0;
    double screenWidth = 320, screenHeight = 480;
    double screenLeft = 0, screenRight = 320, screenTop = 0, screenBottom = 480;
    double screenFixedXZero = 0, screenFixedYZero = 0;

    // From the content centre, the screen origin, the content size and the device's model
    // name (a "Kindle Fire" loses 10 units of height at the bottom).
    static ScreenGeometry compute(double centerX, double centerY, double originX, double originY,
                                  double contentWidth, double contentHeight, std::string_view model);
};

class ScreenDimensions : public ModuleObject {
public:
    explicit ScreenDimensions(engine::App& app);
    VL_BOUND(ScreenDimensions);

    const ScreenGeometry& geometry() const { return geometry_; }
    // The content size every layout reads: the visible size.
    double contentWidth() const { return geometry_.screenWidth; }
    double contentHeight() const { return geometry_.screenHeight; }

    // Reads the engine's letterbox again and sets the globals (what a resize does, without the
    // notification).
    void recompute();
    // A content size that replaces the engine's in the next recomputation (the debug strip's
    // fake navigation bar); nothing: the engine's own.
    void setContentSizeOverride(std::optional<double> width, std::optional<double> height) {
        widthOverride_ = width;
        heightOverride_ = height;
    }
    // Android immersive full-screen mode: wanted on Google builds that force it.
    bool immersiveWanted() const;

private:
    void onResize();
    ScreenGeometry geometry_;
    std::optional<double> widthOverride_, heightOverride_;
    engine::ScopedConnection resize_;
};

// The module's geometry (the module loads on first use).
ScreenGeometry screenGeometry(engine::App& app);

// A point of the visible screen an item keeps its distance to, per axis: the left or top edge
// (Start), the centre, or the right or bottom edge (End).
enum class ScreenEdge { Start, Centre, End };

// Keeps `object` where it stands relative to the screen's point (horizontal, vertical): after
// every change of the geometry it moves by as much as that point moved, for as long as it
// lives. An item built at the right edge thus stays at the right edge at every window shape.
// The object's parent is taken to be unscaled (content units).
void followScreenEdges(engine::App& app, const std::shared_ptr<engine::DisplayObject>& object, ScreenEdge horizontal,
                       ScreenEdge vertical);

}  // namespace vl
