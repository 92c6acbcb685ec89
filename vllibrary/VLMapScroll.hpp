#pragma once
// VLMapScroll: turns a display group larger than the area it shows in (the map group) into a
// scrollable, zoomable view of a screen rectangle (the view, `borders`, content units) that the
// map always covers. addMapScrolling moves the map into a new scroll group (in the map's former
// parent, which is taken to stand at the content origin), below which an invisible hit area over
// the view takes the map's touches; above the map, the bar group with its sliders (and tracks);
// with `useOverlay`, an invisible overlay on top. A mask, when given, clips the scroll group (the
// bars stay outside it). The map group ends anchored at its centre (children anchored).
//
// Moving: one finger pans the map, the movement summed and applied once a frame; every move is
// clamped so the map never uncovers the view (a drag right while the map's left edge lies on the
// view's does nothing). A single touch that lifts less than 250 ms after it came down flings the
// map at its average speed (units a ms), 0.9 of it kept each frame until both components are
// under 0.25 (a flick of 100 units in 200 ms moves 7 times, about 43.5 units). The fling is one
// for the whole module: a touch-down or a move on any map ends it. Two fingers pinch: when the
// squared distance of the first two touches grows past 1.1 times the one of the last zoom step
// the map zooms by 1.05, when it shrinks below it by 1/1.1, by 0.95 (the stored distance survives
// from one pinch to the next). zoom(scale) keeps the map point under the view's centre in place;
// each axis's scale is held at least at the fit factor's scale (getMaxZoomOut: the view over the
// map's screen size on each axis, the larger of the two, or the smaller with
// `limitByLargerSide`), then at least at `min`, then at most at `max`, which wins; then the map
// is put back over the view where a zoom out uncovered it.
//
// Bars: the sliders show what part of the map is visible (length: view over map; place: the
// view centre's offset from the map's); they follow every move and are rebuilt at every zoom
// (keeping their visibility); with bar control on they can be dragged; with `fade` they appear
// (150 ms) when something moves and fade out 500 ms after the last movement (in 500 ms). The
// default tracks are hidden; image tracks show. Slider colours may be fractions or 0..255.
//
// focusOnPoint(x, y, callback) moves a point of the map group to the view's centre in 25 equal
// frame steps (map and bar control off meanwhile); a second focus move cancels the first (its
// callback hears `cancelled`). The overlay lets plain taps reach the map's own objects and hands
// a touch to the hit area once it moves or a second finger comes down; a finger within 5 units
// of its edges counts as lifted. An application suspend forgets every touch.
//
// On the desktop a drag pans and the mouse wheel zooms about the view's centre (1.05 a notch
// away from the user, 0.95 a notch towards).
//
// Ownership: the map's frame listener holds the map scroll (MapScroll) until the scroll group
// leaves the display, which ends the map: that listener, the fling and a focus move then end
// by themselves. The map group's dynamic operations (zoom, focusOnPoint, ...) refer to it weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/transition/Transitions.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLTouchFocus.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

struct MapBorders {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    static void schema(Schema<MapBorders>& s);
};

struct MapBarImage {
    std::string file{};
    double width = 0, height = 0, xOffset = 0, yOffset = 0;
    static void schema(Schema<MapBarImage>& s);
};

// The bar parameters; a caller's record lacking a key gets these, the module's own default
// record (no record at all) is defaultBars().
struct MapBarParams {
    double width = 10;
    engine::Color customSliderRGB{75, 75, 75, 1};  // fractions, or 0..255
    double xOffset = 0, yOffset = 0;
    bool fade = false;
    std::optional<MapBarImage> customArrow{}, bottomBarBG{}, sideBarBG{};
    static MapBarParams defaultBars() { return {.width = 5, .customSliderRGB = {175, 175, 175, 1}, .fade = true}; }
    static void schema(Schema<MapBarParams>& s);
};

struct MapMaskParams {
    std::string maskFile{};
    double centerX = 0, centerY = 0;
    static void schema(Schema<MapMaskParams>& s);
};

// zoomParams: a number (the largest scale) or a record.
struct MapZoomParams {
    std::optional<double> max{}, min{};
    bool limitByLargerSide = false;
};
template <>
struct Convert<MapZoomParams> {
    static constexpr std::string_view kind = "number or table";
    static bool fits(const Value& v) { return v.isNumber() || v.isTable(); }
    static MapZoomParams from(const Value& v, const Where& w);
};

class MapScroll : public Object {
public:
    static constexpr double kFriction = 0.9, kFlingStop = 0.25, kQuickFlick = 250, kZoomSensitivity = 1.1;
    static constexpr double kZoomSpeed = 1.05, kFocusSteps = 25, kOverlayMargin = 5, kPanThreshold = 0.000001;
    static constexpr double kFadeIn = 150, kFadeWait = 500, kFadeOut = 500;

    // Sets the map up (see above). Raises "ERROR : VLMapScroll : addMapScrolling - a map group
    // in a parent is needed" for a group without a parent.
    static std::shared_ptr<MapScroll> addMapScrolling(engine::App& app, const std::shared_ptr<engine::Group>& group,
                                                      MapBorders borders, std::optional<MapBarParams> bars,
                                                      std::optional<MapMaskParams> mask, MapZoomParams zoom, bool useOverlay);
    std::string typeName() const override { return "mapScroll"; }
    VL_BOUND(MapScroll);

    // ---- the map group's operations ----
    void zoom(double scale);
    double getMaxZoomOut() const;
    // `callback(cancelled)` hears the end.
    void focusOnPoint(double x, double y, std::function<void(bool cancelled)> callback = {});
    void focusOnItem(const engine::DisplayObject& item, std::function<void(bool cancelled)> callback = {});
    void hideBars();
    void showBars();
    void canZoom(bool enabled) { zoomEnabled_ = enabled; }
    void enableMapControl();
    void disableMapControl();
    void enableBarControl();
    void disableBarControl();
    void resetMapScrollTouches();

    // One clamped move (screen units); false when the map was removed.
    bool move(double dx, double dy);

    // ---- fields ----
    const std::shared_ptr<engine::Group>& mapGroup() const { return map_; }
    const std::shared_ptr<engine::Group>& scrollGroup() const { return scrollGroup_; }
    const std::shared_ptr<engine::Rect>& hitArea() const { return hitArea_; }
    const std::shared_ptr<engine::Group>& barGroup() const { return barGroup_; }
    const std::shared_ptr<engine::Rect>& overlay() const { return overlay_; }
    const engine::DisplayObjectPtr& bottomBar() const { return bottomBar_; }
    const engine::DisplayObjectPtr& sideBar() const { return sideBar_; }
    const engine::DisplayObjectPtr& bottomSlider() const { return bottomSlider_; }
    const engine::DisplayObjectPtr& sideSlider() const { return sideSlider_; }
    const MapBorders& scrollBorders() const { return borders_; }
    double xProportion() const { return xProportion_; }
    double yProportion() const { return yProportion_; }
    double xOffset() const { return xOffset_; }
    double yOffset() const { return yOffset_; }
    bool barsVisible() const { return barsVisible_; }
    bool mapControl() const { return mapControl_; }
    bool barControl() const { return barControl_; }
    bool zoomEnabled() const { return zoomEnabled_; }
    int hitAreaTouches() const { return numTouches_; }
    int overlayTouches() const { return overlayTouches_; }
    bool focusMoving() const { return focusMove_.connected(); }
    bool flinging() const;
    std::pair<double, double> pendingPan() const { return {panX_, panY_}; }

private:
    explicit MapScroll(engine::App& app) : app_(app), focus_(app) {}
    engine::Bounds mapBounds() const;
    bool mapPresent() const;
    void buildBars(const MapBarParams& bars);
    void buildSliders();
    void followSliders(double dx, double dy);
    void restartFade();
    bool hitAreaTouch(const engine::TouchEvent& e);
    bool overlayTouch(const engine::TouchEvent& e);
    bool sliderTouch(const engine::TouchEvent& e, bool bottom);
    bool wheel(const engine::WheelEvent& e);
    void pinch();
    void stopFocusMove(bool cancelled);
    void keep(const engine::TouchEvent& e);
    void forget(engine::TouchId id);
    void frame();

    engine::App& app_;
    std::shared_ptr<engine::Group> map_, scrollGroup_, unmaskedGroup_, barGroup_;
    std::shared_ptr<engine::Rect> hitArea_, overlay_;
    engine::DisplayObjectPtr bottomBar_, sideBar_, bottomSlider_, sideSlider_, bottomArrow_, sideArrow_;
    bool bottomBarShouldShow_ = false;
    bool sideBarShouldShow_ = false;  // the default tracks' `shouldShow`
    MapBorders borders_;
    MapBarParams bars_;
    MapZoomParams zoom_;
    engine::Bounds overlayEdges_;
    double xProportion_ = 1, yProportion_ = 1, xOffset_ = 0, yOffset_ = 0;
    bool barsVisible_ = true, mapControl_ = true, barControl_ = false, zoomEnabled_ = true;
    // ---- touches ----
    int numTouches_ = 0, overlayTouches_ = 0;
    std::vector<std::pair<engine::TouchId, engine::TouchEvent>> touches_;  // the hit area's, in order
    std::optional<engine::TouchEvent> firstTouch_;                         // the overlay's
    std::optional<engine::Point> last_, start_;
    double startTime_ = 0;
    std::optional<double> pinchDistance_;  // squared, of the last zoom step
    TouchFocus focus_;  // each finger's own focus, so a second one reaches the hit area too
    double panX_ = 0, panY_ = 0;
    // ---- fading ----
    engine::TransitionId fadeOut_ = 0, fadeIn_ = 0;
    std::shared_ptr<PausableTimer> fadeTimer_;
    // ---- the focus move ----
    engine::ScopedConnection focusMove_;
    std::function<void(bool cancelled)> focusCallback_;
    bool mapControlBefore_ = true, barControlBefore_ = false;
    engine::ScopedConnection hitTouch_, hitWheel_, overlayTouch_, overlayWheel_, globalTouch_, system_, bottomDrag_, sideDrag_;
    engine::Connection frame_;  // the frame listener that owns this object
};

// The module "vllibrary.VLMapScroll": addMapScrolling(group, borders, customBarParams,
// maskParams, zoomParams, useOverlay), which returns nothing and gives the map group its
// operations (zoom, getMaxZoomOut, focusOnPoint, focusOnItem, hideBars, showBars, canZoom,
// enableMapControl, disableMapControl, enableBarControl, disableBarControl,
// resetMapScrollTouches) and fields; and the module's one fling.
class MapScrollModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(MapScrollModule);
    std::string typeName() const override { return "VLMapScroll"; }

    // ---- the fling, shared by every map ----
    void startFling(const std::shared_ptr<MapScroll>& map, double vx, double vy);
    void stopFling();
    bool flingingMap(const MapScroll* map) const { return fling_.connected() && flingMap_.lock().get() == map; }
    std::pair<double, double> flingSpeed() const { return {vx_, vy_}; }

private:
    engine::ScopedConnection fling_;
    std::weak_ptr<MapScroll> flingMap_;
    double vx_ = 0, vy_ = 0;
    std::optional<double> lastTime_;
};

}  // namespace vl
