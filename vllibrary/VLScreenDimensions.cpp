/*
 * Works out the visible screen rectangle from the engine's content size and letterbox origin, and
 * offers it as globals and to C++ readers. Construction computes it once; a resize computes it
 * anew and then posts a notification. Items tied to a screen edge wait for that notification, read
 * the fresh geometry and shift by the distance their edge moved, so the geometry must be stored
 * before the notification goes out.
 */
#include "vllibrary/VLScreenDimensions.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"

namespace vl {

// With content 320 x 480, centre (160, 240) and origin (-20, 0), the width is 320 + 40 = 360, the
// left edge -20 and the right edge 340. The height stays 480, so the fixed frame is upright and
// its corner is at (0, 0).
ScreenGeometry ScreenGeometry::compute(double centerX, double centerY, double originX, double originY,
                                       double contentWidth, double contentHeight, std::string_view model) {
    ScreenGeometry g;
    g.centerX = centerX;
    g.centerY = centerY;
    g.screenX = originX;
    g.screenY = originY;
    g.screenWidth = contentWidth - 2 * originX;
    g.screenHeight = contentHeight - 2 * originY;
    if (model == "Kindle Fire") {  // its soft button bar covers the bottom of the screen
        g.screenHeight -= 10;
        g.centerY -= 5;
    }
    g.screenLeft = g.screenX;
    g.screenRight = g.screenX + g.screenWidth;
    g.screenTop = g.screenY;
    g.screenBottom = g.screenY + g.screenHeight;
    // Taken from the corrected height; a square screen counts as upright.
    const bool landscape = g.screenHeight < g.screenWidth;
    g.screenFixedXZero = g.centerX - (landscape ? 480 : 320) / 2.0;
    g.screenFixedYZero = g.centerY - (landscape ? 320 : 480) / 2.0;
    return g;
}

ScreenDimensions::ScreenDimensions(engine::App& app) : ModuleObject(app) {
    // An existing record is kept, and `old` is added only when it has none, so values set earlier
    // survive.
    Value vlRecord = global(app, "VL");
    if (!vlRecord.isTable() && !vlRecord.isObject()) {
        vlRecord = Value::table();
        setGlobal(app, "VL", vlRecord);
    }
    if (vlRecord.get("old").isNil()) vlRecord.set("old", Value::table());
    recompute();
    // The handler captures this, so the connection is held in a member and ends with the module.
    resize_ = app.runtime().addEventListener("resize", [this](const Value&) {
        onResize();
        return false;
    });
}

// An override replaces the content size alone; the centre and origin still come from the engine. A
// width override of 300 with origin 0 gives a right edge of 300, while centerX stays where it was.
void ScreenDimensions::recompute() {
    const auto& display = app().get<engine::Display>();
    geometry_ = ScreenGeometry::compute(display.contentCenterX(), display.contentCenterY(), display.screenOriginX(),
                                        display.screenOriginY(), widthOverride_.value_or(display.contentWidth()),
                                        heightOverride_.value_or(display.contentHeight()),
                                        app().get<engine::DeviceInfo>().facts().model);
    const ScreenGeometry& g = geometry_;
    for (auto [name, value] : {std::pair{"centerX", g.centerX}, {"centerY", g.centerY}, {"screenX", g.screenX},
                               {"screenY", g.screenY}, {"screenWidth", g.screenWidth},
                               {"screenHeight", g.screenHeight}, {"screenLeft", g.screenLeft},
                               {"screenRight", g.screenRight}, {"screenTop", g.screenTop},
                               {"screenBottom", g.screenBottom}, {"screenFixedXZero", g.screenFixedXZero},
                               {"screenFixedYZero", g.screenFixedYZero}})
        setGlobal(app(), name, Value(value));
}

bool ScreenDimensions::immersiveWanted() const {
    return VLStore(app()).google && configVL(app()).forceImmersive.value_or(false);
}

void ScreenDimensions::onResize() {
    recompute();
    defaultNotificationCentre(app())->notify(Signal{"VLScreenDimensionsChanged"});
    // Immersive mode has no counterpart on the desktop: the window has no system bars to hide.
}

void ScreenDimensions::bind(Binder<ScreenDimensions>& b) {
    b.name("VLScreenDimensions")
        .property("contentWidth", &ScreenDimensions::contentWidth)
        .property("contentHeight", &ScreenDimensions::contentHeight)
        .function("recompute", &ScreenDimensions::recompute);
}

ScreenGeometry screenGeometry(engine::App& app) { return app.get<ScreenDimensions>().geometry(); }

namespace {
double edgeOf(ScreenEdge edge, double start, double end) {
    switch (edge) {
        case ScreenEdge::Start: return start;
        case ScreenEdge::End: return end;
        case ScreenEdge::Centre: break;
    }
    return (start + end) / 2;
}
}  // namespace

// The callback keeps the point in `last` between calls and moves the object by the difference, so
// movement from elsewhere is preserved. With End across, a right edge going from 320 to 360 moves
// it by 40.
void followScreenEdges(engine::App& app, const std::shared_ptr<engine::DisplayObject>& object, ScreenEdge horizontal,
                       ScreenEdge vertical) {
    if (!object) return;
    auto point = [horizontal, vertical](const ScreenGeometry& g) {
        return engine::Point{edgeOf(horizontal, g.screenLeft, g.screenRight), edgeOf(vertical, g.screenTop, g.screenBottom)};
    };
    auto last = std::make_shared<engine::Point>(point(screenGeometry(app)));
    // Held weakly, so the callback does not keep the object alive.
    std::weak_ptr<engine::DisplayObject> weak = object;
    engine::App* a = &app;
    // Ends with the object (its weak owner).
    (void)defaultNotificationCentre(app)->registerCallback(
        Signal{"VLScreenDimensionsChanged"}, Value(Function([a, weak, last, point](const Args&) {
            auto o = weak.lock();
            if (!o || o->isRemoved()) return Value();
            const engine::Point now = point(screenGeometry(*a));
            o->translate(now.x - last->x, now.y - last->y);
            *last = now;
            return Value();
        })),
        object);
}

VL_REGISTER_MODULE(modules::VLScreenDimensions, moduleValue<ScreenDimensions>);

}  // namespace vl
