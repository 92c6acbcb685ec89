/*
 * Lets a display group be panned and zoomed behind a fixed view rectangle, with sliders showing
 * which part is in view. Touches reach hitAreaTouch directly or through the overlay and add up in
 * panX_ and panY_; once a frame the sum goes to move, which keeps the map over the view and shifts
 * the sliders. zoom rescales, pulls the map back over the view and rebuilds the sliders. Flings
 * live in the shared module, so one map flings at a time. The object must be owned by a shared
 * pointer before its listeners are attached.
 */
#include "vllibrary/VLMapScroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

namespace {

// A colour given as 0..255 becomes fractions.
engine::Color fractions(engine::Color c) {
    // One component above 1 makes the whole colour count as 0..255: {255, 128, 0, 1} becomes about
    // {1, 0.5, 0, 1}. Alpha is divided only when it is above 1 itself, so a fractional alpha
    // survives beside byte colours.
    if (c.r > 1 || c.g > 1 || c.b > 1) return {c.r / 255, c.g / 255, c.b / 255, c.a > 1 ? c.a / 255 : c.a};
    return c;
}

double lengthAlong(const engine::DisplayObject& o, bool x) { return x ? o.contentWidth() : o.contentHeight(); }

}  // namespace

// ---- set-up ----

std::shared_ptr<MapScroll> MapScroll::addMapScrolling(engine::App& app, const std::shared_ptr<engine::Group>& group,
                                                      MapBorders borders, std::optional<MapBarParams> bars,
                                                      std::optional<MapMaskParams> mask, MapZoomParams zoom, bool useOverlay) {
    // A null group and a group without a parent both end in the error, since the scroll group
    // needs a parent to go into.
    engine::Group* parent = group ? group->parent() : nullptr;
    if (!parent) throw Error("ERROR : VLMapScroll : addMapScrolling - a map group in a parent is needed");
    auto m = std::shared_ptr<MapScroll>(new MapScroll(app));
    m->map_ = group;
    m->borders_ = borders;
    m->bars_ = bars.value_or(MapBarParams::defaultBars());
    m->zoom_ = zoom;
    // Measured before any regrouping or anchoring; the end of this method compares against it to
    // undo the shift.
    const engine::Bounds b = group->contentBounds();
    const double vw = borders.xMax - borders.xMin, vh = borders.yMax - borders.yMin;
    // The share of the map that the view shows: a 400 wide view on a 1600 wide map gives 0.25. The
    // sliders take this share of their track. A map without extent counts as fully visible, which
    // avoids a division by zero.
    m->xProportion_ = b.width() > 0 ? vw / b.width() : 1;
    m->yProportion_ = b.height() > 0 ? vh / b.height() : 1;

    m->hitArea_ = engine::Rect::create(vw, vh);
    m->hitArea_->setPosition(borders.xMin + vw / 2, borders.yMin + vh / 2);
    // Not drawn, yet still hit: the rectangle is there to receive touches and wheel turns over the
    // view.
    m->hitArea_->setVisible(false);
    m->hitArea_->setHitTestable(true);
    m->barGroup_ = engine::Group::create();
    // Needs the borders, bar settings and proportions set above, because the sliders are sized
    // from them right away.
    m->buildBars(m->bars_);

    // The scroll group (or the unmasked group holding it) takes the map's place in its parent.
    m->scrollGroup_ = engine::Group::create();
    auto parentGroup = std::static_pointer_cast<engine::Group>(parent->shared_from_this());
    if (mask) {
        m->unmaskedGroup_ = engine::Group::create();
        parentGroup->insert(m->unmaskedGroup_);
        m->unmaskedGroup_->insert(m->scrollGroup_);
    } else {
        parentGroup->insert(m->scrollGroup_);
    }
    // Later inserts lie in front: hit area behind the map, then the map, the bars and, if wanted,
    // the overlay over all of them.
    m->scrollGroup_->insert(m->hitArea_);
    m->scrollGroup_->insert(group);
    m->scrollGroup_->insert(m->barGroup_);
    if (useOverlay) {
        m->overlay_ = engine::Rect::create(vw, vh);
        m->overlay_->setPosition(borders.xMin + vw / 2, borders.yMin + vh / 2);
        m->overlay_->setVisible(false);
        m->overlay_->setHitTestable(true);
        m->overlayEdges_ = engine::Bounds::of(borders.xMin, borders.yMin, borders.xMax, borders.yMax);
        m->scrollGroup_->insert(m->overlay_);
    }
    if (mask) {
        // A mask that cannot be created leaves the map unmasked; the bars still move to the outer
        // group.
        if (auto file = engine::Mask::create(app, mask->maskFile)) {
            m->scrollGroup_->setMask(std::move(file));
            m->scrollGroup_->setMaskX(mask->centerX);
            m->scrollGroup_->setMaskY(mask->centerY);
        }
        m->unmaskedGroup_->insert(m->barGroup_);  // out of the mask's reach
    }

    // The touch, wheel and system listeners hold the map weakly. A strong pointer in them would
    // keep it alive after the frame listener has let go.
    const std::weak_ptr<MapScroll> weak = m;
    // The frame listener holds the map until the scroll group leaves the display.
    m->frame_ = app.runtime().on<engine::EnterFrameEvent>([m](const engine::EnterFrameEvent&) { m->frame(); });
    // Uses shared_from_this, so it cannot move into the constructor.
    m->enableMapControl();
    m->hitWheel_ = m->hitArea_->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
        auto self = weak.lock();
        return self && self->wheel(e);
    });
    if (m->overlay_) {
        m->overlayTouch_ = m->overlay_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self && self->overlayTouch(e);
        });
        m->overlayWheel_ = m->overlay_->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
            auto self = weak.lock();
            return self && self->wheel(e);
        });
        // Lifts that nothing took still lower the overlay's count.
        m->globalTouch_ = app.runtime().on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            if (!self || !self->overlay_) return false;
            if (e.phase == engine::TouchPhase::Ended) {
                self->overlayTouches_ = std::max(0, self->overlayTouches_ - 1);
                if (self->firstTouch_ && self->firstTouch_->id == e.id) self->firstTouch_.reset();
            }
            // Answering false leaves the touch to other listeners; this one merely keeps count.
            return false;
        });
    }
    m->system_ = app.runtime().on<engine::SystemEvent>([weak](const engine::SystemEvent& e) {
        // Lifts may not arrive once the app is suspended. Clearing the counts keeps a finger that
        // left meanwhile from making the next single touch look like a pinch.
        if (auto self = weak.lock(); self && e.type == "applicationSuspend") self->resetMapScrollTouches();
    });
    m->zoomEnabled_ = true;
    // zoom depends on this anchoring: the group's x and y are then the map's centre, and scaling
    // grows it evenly to both sides.
    group->setAnchorChildren(true);
    group->setAnchor(0.5, 0.5);
    // Anchored at its centre, the map stays where it was on screen.
    const engine::Bounds after = group->contentBounds();
    if (!b.empty() && !after.empty()) group->translate(b.xMin - after.xMin, b.yMin - after.yMin);
    return m;
}

// Each track is the given image when it loads, else a plain rounded rectangle. The image path sits
// outside the view by half its own thickness plus the offset.
void MapScroll::buildBars(const MapBarParams& bars) {
    const double t = bars.width;
    const double vw = borders_.xMax - borders_.xMin, vh = borders_.yMax - borders_.yMin;
    auto track = [&](const std::optional<MapBarImage>& image, bool bottom) -> engine::DisplayObjectPtr {
        if (image) {
            if (auto img = engine::Image::create(app_, image->file, image->width, image->height)) {
                if (bottom) {
                    img->setAnchor(0, 0.5);
                    img->setPosition(borders_.xMin + image->xOffset, borders_.yMax + image->height + image->yOffset);
                } else {
                    img->setAnchor(0.5, 0);
                    img->setPosition(borders_.xMax + image->width + image->xOffset, borders_.yMin + image->yOffset);
                }
                return img;
            }
        }
        auto rect = bottom ? engine::RoundedRect::create(vw, t, t / 2) : engine::RoundedRect::create(t, vh, t / 2);
        // With t = 10, yMax = 300 and yOffset = 5 the centre lies at 315 and the upper edge at
        // 310, so the gap to the view is t / 2 plus the offset.
        if (bottom) rect->setPosition(borders_.xMin + vw / 2, borders_.yMax + t / 2 + bars.yOffset + t / 2);
        else rect->setPosition(borders_.xMax + t / 2 + bars.xOffset + t / 2, borders_.yMin + vh / 2);
        // The plain track stays invisible but is still needed: the sliders take their length and
        // position from its bounds.
        rect->setVisible(false);
        if (bottom) bottomBarShouldShow_ = false;
        else sideBarShouldShow_ = false;
        return rect;
    };
    bottomBar_ = track(bars.bottomBarBG, true);
    sideBar_ = track(bars.sideBarBG, false);
    barGroup_->insert(bottomBar_);
    barGroup_->insert(sideBar_);
    // Comes last because it measures both tracks.
    buildSliders();
}

// Replaces both sliders, sized and placed from the current map bounds. It runs at set-up and after
// each zoom, since a new map size changes the length and not just the position.
void MapScroll::buildSliders() {
    if (bottomSlider_) bottomSlider_->removeSelf();
    if (sideSlider_) sideSlider_->removeSelf();
    const double t = bars_.width;
    const engine::Color c = fractions(bars_.customSliderRGB);
    const engine::Bounds b = mapBounds();
    const double viewX = (borders_.xMin + borders_.xMax) / 2, viewY = (borders_.yMin + borders_.yMax) / 2;
    // For a map without bounds the view's centre stands in, so the sliders sit in the middle of
    // their tracks and nothing is divided by a zero size.
    const double mapX = b.empty() ? viewX : (b.xMin + b.xMax) / 2, mapY = b.empty() ? viewY : (b.yMin + b.yMax) / 2;
    const double bottomLength = lengthAlong(*bottomBar_, true), sideLength = lengthAlong(*sideBar_, false);
    const engine::Bounds bb = bottomBar_->contentBounds(), sb = sideBar_->contentBounds();
    // The thickness is the least length. On a 400 long track a proportion of 0.25 gives 100, while
    // 0.01 would give 4 and is raised to t when t is 10.
    auto bottom = engine::RoundedRect::create(std::max(t, xProportion_ * bottomLength), t, t / 2);
    bottom->setFillColor(c.r, c.g, c.b, c.a);
    // The slider runs against the map. With the view's centre at 200, the map's at 100, a map
    // width of 800 and a track of 400, it sits (200 - 100) / 800 * 400 = 50 right of the track's
    // middle.
    bottom->setPosition((bb.xMin + bb.xMax) / 2 + (b.empty() ? 0 : (viewX - mapX) / b.width() * bottomLength), (bb.yMin + bb.yMax) / 2);
    auto side = engine::RoundedRect::create(t, std::max(t, yProportion_ * sideLength), t / 2);
    side->setFillColor(c.r, c.g, c.b, c.a);
    side->setPosition((sb.xMin + sb.xMax) / 2, (sb.yMin + sb.yMax) / 2 + (b.empty() ? 0 : (viewY - mapY) / b.height() * sideLength));
    // New sliders take over the visibility last set by hideBars or showBars, so zooming does not
    // bring hidden ones back.
    bottom->setVisible(barsVisible_);
    side->setVisible(barsVisible_);
    bottomSlider_ = bottom;
    sideSlider_ = side;
    barGroup_->insert(bottomSlider_);
    barGroup_->insert(sideSlider_);
    if (bars_.customArrow) {
        auto arrow = [&](const engine::DisplayObjectPtr& slider, engine::DisplayObjectPtr& held, double rotation) {
            // The arrow images are created once and then reused; a rebuild merely moves them to
            // the new sliders. One that fails to load stays null, which is why the other methods
            // test for it.
            if (!held) held = engine::Image::create(app_, bars_.customArrow->file, bars_.customArrow->width, bars_.customArrow->height);
            if (!held) return;
            held->setRotation(rotation);
            held->setPosition(slider->x(), slider->y());
            held->setVisible(barsVisible_);
            barGroup_->insert(held);  // to the front
        };
        arrow(bottomSlider_, bottomArrow_, 90);
        arrow(sideSlider_, sideArrow_, 0);
    }
    if (barControl_) {
        // The drag listeners were attached to the sliders just removed. enableBarControl returns
        // early while the flag is up, so it is lowered first to attach them to the new ones.
        barControl_ = false;
        enableBarControl();
    }
}

// ---- moves ----

engine::Bounds MapScroll::mapBounds() const { return map_ ? map_->contentBounds() : engine::Bounds{}; }

// The precondition of moving, zooming and focusing. The empty-bounds test also protects zoom from
// dividing by a zero size.
bool MapScroll::mapPresent() const { return map_ && !map_->isRemoved() && !mapBounds().empty(); }

// Shifts the map by at most what keeps its edges on or beyond the view. The answer says whether
// there was a map to move, not whether it moved: a step clamped to zero still returns true.
bool MapScroll::move(double dx, double dy) {
    if (!mapPresent()) return false;
    const engine::Bounds b = mapBounds();
    // A step that would uncover the left border is cut to land on it: view from 0, xMin = -50 and
    // dx = 80 give dx = 50. If a gap is already there the result turns negative: xMin = 20 and dx
    // = 10 give -20, which closes it.
    if (dx > 0 && b.xMin + dx >= borders_.xMin) dx = borders_.xMin - b.xMin;
    else if (dx < 0 && b.xMax + dx <= borders_.xMax) dx = borders_.xMax - b.xMax;
    // Stops a map narrower than the view from being pushed about. In a view of 0..400, a map at
    // 20..380 with dx = 10 gets -20 above and 0 here, while a map at 20..600 keeps its -20.
    if ((b.xMin > borders_.xMin && dx > 0) || (b.xMax < borders_.xMax && dx < 0)) dx = 0;
    if (dy > 0 && b.yMin + dy >= borders_.yMin) dy = borders_.yMin - b.yMin;
    else if (dy < 0 && b.yMax + dy <= borders_.yMax) dy = borders_.yMax - b.yMax;
    if ((b.yMin > borders_.yMin && dy > 0) || (b.yMax < borders_.yMax && dy < 0)) dy = 0;
    map_->translate(dx, dy);
    // Adds the clamped step, so the offsets follow the real movement and not the finger's.
    xOffset_ += dx;
    yOffset_ += dy;
    followSliders(dx, dy);
    return true;
}

// Moves each slider the opposite way, scaled from map size to track length: dx = -80 on an 800
// wide map with a 400 long track moves it 40 to the right. The bounds are read after the shift,
// which does not change their size.
void MapScroll::followSliders(double dx, double dy) {
    const engine::Bounds b = mapBounds();
    if (!b.empty()) {
        if (b.width() > 0) bottomSlider_->translate(-dx / b.width() * lengthAlong(*bottomBar_, true), 0);
        if (b.height() > 0) sideSlider_->translate(0, -dy / b.height() * lengthAlong(*sideBar_, false));
    }
    if (bottomArrow_) bottomArrow_->setPosition(bottomSlider_->x(), bottomSlider_->y());
    if (sideArrow_) sideArrow_->setPosition(sideSlider_->x(), sideSlider_->y());
    restartFade();
}

// Brings the bars in and starts the wait anew, so they fade out kFadeWait after the last move or
// zoom. The handles double as state, with 0 meaning none. fadeIn_ stays set until the fade-out
// starts, so a run of moves does not start a new fade-in each time.
void MapScroll::restartFade() {
    if (!bars_.fade) return;
    auto& transitions = app_.get<engine::Transitions>();
    // A running fade-out has to be cancelled first, or it would keep working against the fade-in
    // on the same group.
    if (fadeOut_) transitions.cancel(fadeOut_);
    fadeOut_ = 0;
    timer::cancel(app_, fadeTimer_);
    if (!fadeIn_) {
        engine::TransitionParams in;
        in.time = kFadeIn;
        in.values = {{"alpha", 1}};
        fadeIn_ = transitions.to(barGroup_, std::move(in));
    }
    const std::weak_ptr<MapScroll> weak = std::static_pointer_cast<MapScroll>(shared_from_this());
    fadeTimer_ = timer::performWithDelay(app_, kFadeWait, [weak](const TimerEvent&) {
        auto self = weak.lock();
        if (!self) return;
        engine::TransitionParams out;
        out.time = kFadeOut;
        out.values = {{"alpha", 0}};
        self->fadeOut_ = self->app_.get<engine::Transitions>().to(self->barGroup_, std::move(out));
        // Cleared so that the next move starts a fresh fade-in.
        self->fadeIn_ = 0;
    });
}

void MapScroll::frame() {
    if (!scrollGroup_ || scrollGroup_->isRemoved()) {
        // The map has ended: so does its frame listener (and with it this object).
        hitTouch_.disconnect();
        // Disconnecting drops the pointer held by the listener, which may be the last one. This
        // local copy keeps the object alive until the method has returned.
        auto keep = std::static_pointer_cast<MapScroll>(shared_from_this());
        frame_.disconnect();
        return;
    }
    // Several touch events can arrive between two frames; their sum is applied as one move. A sum
    // at or below the threshold is dropped and not carried over, because both values are cleared
    // either way.
    if (std::fabs(panX_) + std::fabs(panY_) > kPanThreshold) move(panX_, panY_);
    panX_ = panY_ = 0;
}

bool MapScroll::flinging() const { return app_.get<MapScrollModule>().flingingMap(this); }

// ---- zoom ----

double MapScroll::getMaxZoomOut() const {
    // The result is a factor on the current scale, not a scale of its own. An empty map answers 1,
    // which means no change.
    const engine::Bounds b = mapBounds();
    if (b.empty()) return 1;
    // A 400 x 300 view on an 800 x 400 map gives 0.5 and 0.75. The larger, 0.75, leaves 600 x 300
    // and still covers the view; limitByLargerSide takes 0.5, which shows the whole map at 400 x
    // 200 with a gap in height.
    const double fx = (borders_.xMax - borders_.xMin) / b.width(), fy = (borders_.yMax - borders_.yMin) / b.height();
    return zoom_.limitByLargerSide ? std::min(fx, fy) : std::max(fx, fy);
}

// Scales about the map's centre, shifts it so that the point in the middle of the view stays
// there, then closes gaps at the borders. The bounds are read again after each step because the
// next one depends on them.
void MapScroll::zoom(double scale) {
    if (!mapPresent()) return;
    const engine::Bounds before = mapBounds();
    const double viewX = (borders_.xMin + borders_.xMax) / 2, viewY = (borders_.yMin + borders_.yMax) / 2;
    const engine::Point centre = map_->parent() ? map_->parent()->localToContent(map_->x(), map_->y()) : engine::Point{map_->x(), map_->y()};
    // The centre's distance from the view's centre, in half map sizes. With a width of 800, the
    // map's centre at 100 and the view's at 200, ox is -100 / 400 = -0.25.
    const double ox = (centre.x - viewX) / (before.width() / 2), oy = (centre.y - viewY) / (before.height() / 2);
    const double fit = getMaxZoomOut();
    auto scaled = [&](double current) {
        // The fit limit comes first, then min, then max, so max wins when the limits contradict
        // each other. A map below the fit is raised to it even when zooming out.
        double s = std::max(current * scale, current * fit);
        if (zoom_.min) s = std::max(s, *zoom_.min);
        if (zoom_.max) s = std::min(s, *zoom_.max);
        return s;
    };
    map_->setScale(scaled(map_->xScale()), scaled(map_->yScale()));
    const engine::Bounds grown = mapBounds();
    // Continuing that example at a factor of 1.1, the right edge moves out by 40 and the map
    // shifts by -0.25 * 40 = -10. The distance between the centres grows from 100 to 110, just as
    // the map did, so the view's middle shows the same point.
    map_->translate(ox * (grown.xMax - before.xMax), oy * (grown.yMax - before.yMax));
    // Back over the view, each correction worked out before any is applied.
    const engine::Bounds b = mapBounds();
    // Gaps on both sides offset each other: a map at 20..380 in a view of 0..400 gets -20 + 20 = 0
    // and stays centred, while one at 50..450 gets -50.
    double dx = 0, dy = 0;
    if (b.xMin > borders_.xMin) dx -= b.xMin - borders_.xMin;
    if (b.xMax < borders_.xMax) dx += borders_.xMax - b.xMax;
    if (b.yMin > borders_.yMin) dy -= b.yMin - borders_.yMin;
    if (b.yMax < borders_.yMax) dy += borders_.yMax - b.yMax;
    if (dx != 0 || dy != 0) {
        map_->translate(dx, dy);
        xOffset_ += dx;
        yOffset_ += dy;
    }
    const engine::Bounds now = mapBounds();
    // Must be renewed before buildSliders, which takes the slider lengths from these values.
    xProportion_ = (borders_.xMax - borders_.xMin) / now.width();
    yProportion_ = (borders_.yMax - borders_.yMin) / now.height();
    buildSliders();
    restartFade();
}

// ---- bars and controls ----

void MapScroll::hideBars() {
    bottomSlider_->setVisible(false);
    sideSlider_->setVisible(false);
    if (bottomArrow_) bottomArrow_->setVisible(false);
    if (sideArrow_) sideArrow_->setVisible(false);
    if (!sideBarShouldShow_) {
        bottomBar_->setVisible(false);
        sideBar_->setVisible(false);
    }
    // Remembered because zoom rebuilds the sliders and has to know whether to show them.
    barsVisible_ = false;
}

void MapScroll::showBars() {
    bottomSlider_->setVisible(true);
    sideSlider_->setVisible(true);
    if (bottomArrow_) bottomArrow_->setVisible(true);
    if (sideArrow_) sideArrow_->setVisible(true);
    if (sideBarShouldShow_) {
        bottomBar_->setVisible(true);
        sideBar_->setVisible(true);
    }
    barsVisible_ = true;
}

void MapScroll::enableMapControl() {
    mapControl_ = true;
    const std::weak_ptr<MapScroll> weak = std::static_pointer_cast<MapScroll>(shared_from_this());
    hitTouch_ = hitArea_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->hitAreaTouch(e);
    });
}

// Ends the touches alone. The wheel listeners are separate, so turning the wheel still zooms.
void MapScroll::disableMapControl() {
    mapControl_ = false;
    hitTouch_.disconnect();
}

void MapScroll::enableBarControl() {
    // The flag stands for listeners on the present sliders; buildSliders lowers it to attach them
    // again.
    if (barControl_) return;
    barControl_ = true;
    const std::weak_ptr<MapScroll> weak = std::static_pointer_cast<MapScroll>(shared_from_this());
    bottomDrag_ = bottomSlider_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->sliderTouch(e, true);
    });
    sideDrag_ = sideSlider_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->sliderTouch(e, false);
    });
}

void MapScroll::disableBarControl() {
    barControl_ = false;
    bottomDrag_.disconnect();
    sideDrag_.disconnect();
}

void MapScroll::resetMapScrollTouches() {
    focus_.releaseAll();
    overlayTouches_ = 0;
    firstTouch_.reset();
    numTouches_ = 0;
    touches_.clear();
}

// ---- touches ----

void MapScroll::keep(const engine::TouchEvent& e) {
    // Holds the latest event of each finger, in order of arrival. pinch reads the first two, so an
    // update replaces its entry in place and keeps the order.
    for (auto& [id, event] : touches_)
        if (id == e.id) {
            event = e;
            return;
        }
    touches_.emplace_back(e.id, e);
}

void MapScroll::forget(engine::TouchId id) {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t.first == id; }), touches_.end());
}

// The state machine for fingers on the map. numTouches_ decides the mode: below 2 a move pans,
// from 2 on it pinches. Events come from the hit area, from the overlay's forwarding and, once a
// finger is taken into focus_, from there. Each case answers true, which claims the touch.
bool MapScroll::hitAreaTouch(const engine::TouchEvent& e) {
    auto& module = app_.get<MapScrollModule>();
    const bool held = std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.first == e.id; });
    auto began = [&] {
        last_ = start_ = engine::Point{e.x, e.y};
        startTime_ = e.time;
        const std::weak_ptr<MapScroll> weak = std::static_pointer_cast<MapScroll>(shared_from_this());
        // Later events of this finger come back to this same method, so its move and lift are seen
        // here too.
        focus_.take(e.id, [weak](const engine::TouchEvent& later) {
            auto self = weak.lock();
            return self && self->hitAreaTouch(later);
        });
        // A finger put down stops a running fling, so the map can be caught.
        module.stopFling();
        ++numTouches_;
        keep(e);
    };
    switch (e.phase) {
        case engine::TouchPhase::Began: began(); break;
        case engine::TouchPhase::Moved:
            if (numTouches_ < 2) {
                // A finger first seen while moving counts as put down here. The overlay depends on
                // this: it lets the beginning of a single touch pass and forwards the moves.
                if (!held) {
                    began();
                    break;
                }
                module.stopFling();
                if (!last_) last_ = engine::Point{e.x, e.y};
                if (!start_) start_ = engine::Point{e.x, e.y};
                // Collected, not applied: frame does the moving.
                panX_ += e.x - last_->x;
                panY_ += e.y - last_->y;
                last_ = engine::Point{e.x, e.y};
                keep(e);
            } else if (zoomEnabled_) {
                keep(e);
                pinch();
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (numTouches_ >= 2) {
                --numTouches_;
                forget(e.id);
                focus_.release(e.id);
                // The remaining finger's next move then starts from its own place. With fingers at
                // 100 and 300, keeping the lifted one's position would make the map jump by up to
                // 200.
                last_.reset();
                if (e.phase == engine::TouchPhase::Ended && overlay_) overlayTouch(e);
            } else if (e.phase == engine::TouchPhase::Ended && numTouches_ == 1) {
                // A quick flick flings on at its average speed.
                const double duration = e.time - startTime_;
                // The average speed is distance over duration: 60 units in a time of 100 give 0.6
                // per time unit. The comparison with startTime_ rules out a division by zero.
                if (start_ && duration < kQuickFlick && e.time != startTime_)
                    module.startFling(std::static_pointer_cast<MapScroll>(shared_from_this()), (e.x - start_->x) / duration,
                                      (e.y - start_->y) / duration);
                --numTouches_;
                forget(e.id);
                last_.reset();
                start_.reset();
                focus_.release(e.id);
                // The focus brought the lift here, past the overlay, so it is handed on to lower
                // the overlay's count as well.
                if (overlay_) overlayTouch(e);
            } else if (e.phase == engine::TouchPhase::Cancelled) {
                numTouches_ = std::max(0, numTouches_ - 1);
                forget(e.id);
                last_.reset();
                start_.reset();
                if (numTouches_ == 0) focus_.release(e.id);
            }
            break;
    }
    return true;
}

// Zooms in fixed steps: each time the fingers' distance has changed enough, one step is made and
// the distance becomes the new reference.
void MapScroll::pinch() {
    if (touches_.size() < 2) return;
    const engine::TouchEvent& a = touches_[0].second;
    const engine::TouchEvent& b = touches_[1].second;
    // Left squared, which spares the root; the sensitivity is therefore a ratio of squares.
    // Fingers 100 apart give 10000.
    const double d = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    // With no reference yet, the first measurement just sets it and nothing zooms.
    if (!pinchDistance_) {
        pinchDistance_ = d;
        return;
    }
    // The reference moves on with a step and not with each event, so a slow spread adds up until
    // it passes the threshold.
    if (*pinchDistance_ * kZoomSensitivity < d) {
        zoom(kZoomSpeed);
        pinchDistance_ = d;
    } else if (d * kZoomSensitivity < *pinchDistance_) {
        // The mirror of zooming in: a speed of 1.05 would give 0.95.
        zoom(2 - kZoomSpeed);
        pinchDistance_ = d;
    }
}

// Lies over the map and decides who gets a touch. A single finger's beginning passes through by
// answering false, so what lies below can react. A second finger turns both into map touches.
bool MapScroll::overlayTouch(const engine::TouchEvent& e) {
    auto toHitArea = [&](const engine::TouchEvent& event) {
        engine::TouchEvent copy = event;
        hitArea_->dispatchEvent(copy);
    };
    // True within the margin of any of the four sides.
    const bool nearEdge = e.x - overlayEdges_.xMin <= kOverlayMargin || overlayEdges_.xMax - e.x <= kOverlayMargin ||
                          e.y - overlayEdges_.yMin <= kOverlayMargin || overlayEdges_.yMax - e.y <= kOverlayMargin;
    // With two fingers down, everything but a lift goes to the hit area and is claimed; lifts have
    // to reach the counting below.
    if (overlayTouches_ >= 2 && e.phase != engine::TouchPhase::Ended) {
        toHitArea(e);
        return true;
    }
    switch (e.phase) {
        case engine::TouchPhase::Began:
            if (overlayTouches_ == 1) {
                overlayTouches_ = 2;
                // The hit area has not seen the first finger if it did not move, so its stored
                // event is replayed as a beginning. Both fingers are then counted there and a
                // pinch can start.
                if (numTouches_ == 0 && firstTouch_) {
                    engine::TouchEvent first = *firstTouch_;
                    first.phase = engine::TouchPhase::Began;
                    toHitArea(first);
                }
                toHitArea(e);
                return true;
            }
            overlayTouches_ = 1;
            firstTouch_ = e;
            return false;
        case engine::TouchPhase::Ended:
            overlayTouches_ = std::max(0, overlayTouches_ - 1);
            if (overlayTouches_ == 0) firstTouch_.reset();
            return false;
        case engine::TouchPhase::Moved:
            // Near an edge the finger is let go: its count is lowered, it is forgotten as first
            // finger and the move is not forwarded.
            if (nearEdge) {
                overlayTouches_ = std::max(0, overlayTouches_ - 1);
                if (firstTouch_ && firstTouch_->id == e.id) firstTouch_.reset();
                return false;
            }
            // A finger that arrives already moving is entered as the first one, so that a second
            // can still make a pair.
            if (overlayTouches_ == 0) {
                overlayTouches_ = 1;
                firstTouch_ = e;
            }
            toHitArea(e);
            return false;
        case engine::TouchPhase::Cancelled: return false;
    }
    return false;
}

bool MapScroll::sliderTouch(const engine::TouchEvent& e, bool bottom) {
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    const engine::DisplayObjectPtr& slider = bottom ? bottomSlider_ : sideSlider_;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            last_ = engine::Point{e.x, e.y};
            // Keeps the drag going when the finger slips off the narrow slider.
            stage->setFocus(slider, e.id);
            break;
        case engine::TouchPhase::Moved:
            if (last_) {
                // The reverse of followSliders. With a view and track of 400 and a map of 1600 the
                // proportion is 0.25: a drag of 10 moves the map by -40, and the slider follows by
                // 40 / 1600 * 400 = 10, staying under the finger.
                if (bottom) move(-(e.x - last_->x) / xProportion_, 0);
                else move(0, -(e.y - last_->y) / yProportion_);
            }
            last_ = engine::Point{e.x, e.y};
            break;
        default:
            last_.reset();
            stage->setFocus(nullptr, e.id);
            break;
    }
    return true;
}

bool MapScroll::wheel(const engine::WheelEvent& e) {
    if (!zoomEnabled_ || e.scrollY == 0) return false;
    // One notch is one step and others scale by the exponent: at a speed of 1.05 two notches give
    // 1.1025, half a notch the square root. The sign picks the base, so the exponent stays
    // positive.
    zoom(std::pow(e.scrollY > 0 ? kZoomSpeed : 2 - kZoomSpeed, std::fabs(e.scrollY) / engine::WheelInput::kNotch));
    return true;
}

// ---- the focus move ----

void MapScroll::stopFocusMove(bool cancelled) {
    // The connection itself marks a running move, so a second stop does nothing and the callback
    // is not called twice.
    if (!focusMove_.connected()) return;
    focusMove_.disconnect();
    // Gives back just the controls that were on before; one the caller had switched off stays off.
    if (mapControlBefore_) enableMapControl();
    if (barControlBefore_) enableBarControl();
    // Moved out and cleared before the call, so the callback may start another focus move without
    // its new callback being lost.
    auto callback = std::move(focusCallback_);
    focusCallback_ = {};
    if (callback) callback(cancelled);
}

// Brings a point, given in the map's own coordinates, to the middle of the view in equal steps,
// one a frame. Touch and bar control are off meanwhile. Without a map it returns and the callback
// is not run.
void MapScroll::focusOnPoint(double x, double y, std::function<void(bool cancelled)> callback) {
    if (!mapPresent()) return;
    const engine::Point at = map_->localToContent(x, y);
    const double viewX = (borders_.xMin + borders_.xMax) / 2, viewY = (borders_.yMin + borders_.yMax) / 2;
    // A point at 500 with the view's middle at 200 moves by -300 / kFocusSteps each frame.
    const double stepX = (viewX - at.x) / kFocusSteps, stepY = (viewY - at.y) / kFocusSteps;
    // Must come before the controls are read: ending an earlier move restores them, and otherwise
    // the disabled state would be remembered as the one to return to.
    stopFocusMove(true);
    mapControlBefore_ = mapControl_;
    barControlBefore_ = barControl_;
    disableMapControl();
    disableBarControl();
    focusCallback_ = std::move(callback);
    const std::weak_ptr<MapScroll> weak = std::static_pointer_cast<MapScroll>(shared_from_this());
    auto steps = std::make_shared<int>(0);
    focusMove_ = app_.runtime().on<engine::EnterFrameEvent>([weak, steps, stepX, stepY, x, y](const engine::EnterFrameEvent&) {
        auto self = weak.lock();
        if (!self) return;
        if (!self->mapPresent()) {
            self->focusMove_.disconnect();  // the map is gone: no callback
            return;
        }
        // move clamps each step, so a point near the map's edge ends as close to the middle as the
        // borders allow. The step count still ends the move then.
        self->move(stepX, stepY);
        ++*steps;
        if (*steps >= kFocusSteps || (self->map_->x() == -x && self->map_->y() == -y)) self->stopFocusMove(false);
    });
}

void MapScroll::focusOnItem(const engine::DisplayObject& item, std::function<void(bool cancelled)> callback) {
    // An item's x and y are relative to its parent, so this fits items placed directly in the map
    // group.
    focusOnPoint(item.x(), item.y(), std::move(callback));
}

// ---- the module's fling ----

void MapScrollModule::startFling(const std::shared_ptr<MapScroll>& map, double vx, double vy) {
    // Replaces a running fling, whichever map it belongs to.
    stopFling();
    flingMap_ = map;
    vx_ = vx;
    vy_ = vy;
    // The first frame then merely notes the time, so the gap between the lift and that frame is
    // not turned into a jump.
    lastTime_.reset();
    fling_ = app().runtime().on<engine::EnterFrameEvent>([this](const engine::EnterFrameEvent&) {
        const double now = app().runtime().now();
        if (!lastTime_) {
            lastTime_ = now;
            return;
        }
        const double dt = now - *lastTime_;
        lastTime_ = now;
        // Held weakly: a map that has ended gives no move, and that stops the fling.
        auto map = flingMap_.lock();
        const bool moved = map && map->move(vx_ * dt, vy_ * dt);
        // Applied once a frame, whatever dt was, so the slowing depends on the number of frames.
        vx_ *= MapScroll::kFriction;
        vy_ *= MapScroll::kFriction;
        // Both speeds must be below the limit; a fling that is slow in one direction alone goes
        // on.
        if (!moved || (std::fabs(vx_) < MapScroll::kFlingStop && std::fabs(vy_) < MapScroll::kFlingStop)) stopFling();
    });
}

void MapScrollModule::stopFling() {
    fling_.disconnect();
    flingMap_.reset();
}

// ---- the faces ----

void MapBorders::schema(Schema<MapBorders>& s) {
    s.field("xMin", &MapBorders::xMin).field("yMin", &MapBorders::yMin).field("xMax", &MapBorders::xMax).field("yMax", &MapBorders::yMax);
}

void MapBarImage::schema(Schema<MapBarImage>& s) {
    using I = MapBarImage;
    s.field("file", &I::file).field("width", &I::width).field("height", &I::height);
    s.field("xOffset", &I::xOffset).field("yOffset", &I::yOffset);
}

void MapBarParams::schema(Schema<MapBarParams>& s) {
    using B = MapBarParams;
    s.field("width", &B::width).field("customSliderRGB", &B::customSliderRGB).field("xOffset", &B::xOffset);
    s.field("yOffset", &B::yOffset).field("fade", &B::fade).field("customArrow", &B::customArrow);
    s.field("bottomBarBG", &B::bottomBarBG).field("sideBarBG", &B::sideBarBG);
}

void MapMaskParams::schema(Schema<MapMaskParams>& s) {
    s.field("maskFile", &MapMaskParams::maskFile).field("centerX", &MapMaskParams::centerX).field("centerY", &MapMaskParams::centerY);
}

// A bare number is taken as the largest scale. In a table, limits that are not numbers are
// ignored, and any other value leaves the defaults.
MapZoomParams Convert<MapZoomParams>::from(const Value& v, const Where&) {
    MapZoomParams z;
    if (v.isNumber()) {
        z.max = v.asNumber();
    } else if (v.isTable()) {
        if (v.get("max").isNumber()) z.max = v.get("max").asNumber();
        if (v.get("min").isNumber()) z.min = v.get("min").asNumber();
        z.limitByLargerSide = v.get("limitByLargerSide").truthy();
    }
    return z;
}

void MapScroll::bind(Binder<MapScroll>& b) {
    using M = MapScroll;
    auto callbackOf = [](const Value& f) -> std::function<void(bool)> {
        // Anything but a function gives an empty callback, which stopFocusMove skips. The function
        // gets a record whose `cancelled` is set only when the move was cut short.
        if (!f.isFunction()) return {};
        return [f](bool cancelled) {
            Value record = Value::table();
            if (cancelled) record.set("cancelled", true);
            f.call({record});
        };
    };
    b.name("mapScroll")
        .method("zoom", &M::zoom)
        .method("getMaxZoomOut", &M::getMaxZoomOut)
        .method("focusOnPoint", [callbackOf](M& m, double x, double y, const Value& f) { m.focusOnPoint(x, y, callbackOf(f)); })
        .method("focusOnItem",
                [callbackOf](M& m, const engine::DisplayObjectPtr& item, const Value& f) {
                    if (item) m.focusOnItem(*item, callbackOf(f));
                })
        .method("hideBars", &M::hideBars)
        .method("showBars", &M::showBars)
        .method("canZoom", &M::canZoom)
        .method("enableMapControl", &M::enableMapControl)
        .method("disableMapControl", &M::disableMapControl)
        .method("enableBarControl", &M::enableBarControl)
        .method("disableBarControl", &M::disableBarControl)
        .method("resetMapScrollTouches", &M::resetMapScrollTouches)
        .property("scrollBorders", [](const M& m) { return vl::toValue(m.scrollBorders()); })
        .property("xProportion", &M::xProportion)
        .property("yProportion", &M::yProportion)
        .property("xOffset", &M::xOffset)
        .property("yOffset", &M::yOffset)
        .property("limitByLargerSide", [](const M& m) { return m.zoom_.limitByLargerSide; })
        .property("barsVisible", &M::barsVisible)
        .property("mapControl", &M::mapControl)
        .property("barControl", &M::barControl)
        .property("zoomEnabled", &M::zoomEnabled)
        .property("hitArea", &M::hitArea)
        .property("overlay", &M::overlay)
        .property("barGroup", &M::barGroup);
}

void MapScrollModule::bind(Binder<MapScrollModule>& b) {
    b.name("VLMapScroll")
        .function("addMapScrolling",
                  [](MapScrollModule& m, const std::shared_ptr<engine::Group>& group, const MapBorders& borders,
                     const Value& customBarParams, const Value& maskParams, const MapZoomParams& zoomParams, bool useOverlay,
                     const Where& where) {
                      // Left empty for nil, so that addMapScrolling can tell no settings from
                      // given ones and use its default bars.
                      std::optional<MapBarParams> bars;
                      if (!customBarParams.isNil()) bars = fromValue<MapBarParams>(customBarParams, where);
                      std::optional<MapMaskParams> mask;
                      if (!maskParams.isNil()) mask = fromValue<MapMaskParams>(maskParams, where);
                      auto map = MapScroll::addMapScrolling(m.app(), group, borders, bars, mask, zoomParams, useOverlay);
                      // The map group answers its operations and fields through its map scroll.
                      const Value view(std::static_pointer_cast<Object>(map));
                      const Value target(std::static_pointer_cast<Object>(group));
                      const std::weak_ptr<MapScroll> weak = map;
                      for (const char* name : {"zoom", "getMaxZoomOut", "focusOnPoint", "focusOnItem", "hideBars", "showBars",
                                               "canZoom", "enableMapControl", "disableMapControl", "enableBarControl",
                                               "disableBarControl", "resetMapScrollTouches"}) {
                          const std::string member = name;
                          // Puts a forwarding function on the group for each operation. The
                          // caller's first argument, the group itself, is replaced by the map
                          // scroll: (group, 1.1) for zoom arrives as (map scroll, 1.1). Without
                          // arguments there is nothing to drop, hence the test for empty.
                          target.set(member, Value(Function([weak, member](const Args& args) -> Value {
                                         auto self = weak.lock();
                                         // Once the map scroll has ended, the functions left on
                                         // the group answer nil.
                                         if (!self) return Value();
                                         Args rest{Value(std::static_pointer_cast<Object>(self))};
                                         rest.insert(rest.end(), args.begin() + (args.empty() ? 0 : 1), args.end());
                                         return Value(std::static_pointer_cast<Object>(self)).get(member).call(rest);
                                     })));
                      }
                      target.set("mapScroll", view);
                  });
}

VL_REGISTER_MODULE(modules::VLMapScroll, moduleValue<MapScrollModule>);

}  // namespace vl
