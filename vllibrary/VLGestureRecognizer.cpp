/*
 * Recognises taps and swipes made by one or more fingers together. After start, a touch that
 * begins on the parent group reaches touchEventListener, which also takes the focus for that
 * finger's later events. Each event replaces the finger's entry in touches_, with the gesture that
 * classify or the tap test finds for it. analiseGestures then compares the fingers: when all show
 * the same gesture it calls the callback once and clears the entries, and when all have lifted
 * without agreeing it only clears them.
 */
#include "vllibrary/VLGestureRecognizer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

Value GestureTouch::toValue() const {
    Value record = event.toValue();
    // A finger with no gesture yet has no `gesture` field, rather than an empty text.
    if (!gesture.empty()) record.set("gesture", gesture);
    return record;
}

// The pointer leads into the finger list, so it must not be used after the list changes.
const GestureTouch* GestureTouches::find(engine::TouchId id) const {
    for (const auto& [finger, touch] : fingers)
        if (finger == id) return &touch;
    return nullptr;
}

Value Convert<GestureTouches>::to(const GestureTouches& t) {
    Value map = Value::table();
    // Keyed by touch id, not by position, so the result need not be a list without gaps.
    for (const auto& [id, touch] : t.fingers) map.set(static_cast<double>(id), touch.toValue());
    return map;
}

std::shared_ptr<VLGestureRecognizer> VLGestureRecognizer::create(engine::App& app, Options options) {
    // Both are used without further checks: `group` gives the area where a gesture may begin, and
    // `parentGroup` delivers the touches.
    if (!options.group || !options.parentGroup)
        throw Error("ERROR : VLGestureRecognizer : new - group and parentGroup are needed");
    return std::shared_ptr<VLGestureRecognizer>(new VLGestureRecognizer(app, std::move(options)));
}

void VLGestureRecognizer::start() {
    app_.get<engine::Display>().stage()->setMultitouch(true);
    // The listener holds the recognizer weakly, so that listening does not keep it alive; once it
    // is gone the listener returns false. shared_from_this needs the recognizer to be owned by a
    // shared_ptr, as `create` makes it.
    const std::weak_ptr<VLGestureRecognizer> weak = std::static_pointer_cast<VLGestureRecognizer>(shared_from_this());
    listening_ = options_.parentGroup->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touchEventListener(e);
    });
    touches_.fingers.clear();
}

void VLGestureRecognizer::stop(bool keepMultiTouchEnabled) {
    listening_.disconnect();
    focus_.releaseAll();
    touchIDs_.clear();
    // Multitouch is set on the stage, not on this recognizer, so a caller whose other code still
    // needs it passes true.
    if (!keepMultiTouchEnabled) app_.get<engine::Display>().stage()->setMultitouch(false);
}

std::string VLGestureRecognizer::classify(double dx, double dy) const {
    // Positive dy is downwards. Take H = 50, V = 40 and both limits 20: (60, 10) is a swipe right,
    // (60, -45) upper right and (5, 45) down. (60, 30) is too steep for the first and too shallow
    // for a diagonal, falls through to the end and gives an empty text.
    const double H = options_.minHorizontalDeltaForSwipe, V = options_.minVerticaDeltaForSwipe;
    const double VL = options_.verticalLimitForHorizontalSwipe, HL = options_.horizontalLimitForVerticalSwipe;
    if (dx > 0 && dx >= H) {
        if (std::fabs(dy) <= VL) return std::string(kGestureSwipeRight);
        if (dy > 0 && dy >= V) return std::string(kGestureSwipeBottomRight);
        if (dy < 0 && dy <= -V) return std::string(kGestureSwipeUpperRight);
    }
    if (dx < 0 && -dx >= H) {
        if (dy > 0 && dy >= V) return std::string(kGestureSwipeBottomLeft);
        if (dy < 0 && dy <= -V) return std::string(kGestureSwipeUpperLeft);
        if (std::fabs(dy) <= VL) return std::string(kGestureSwipeLeft);
    }
    if (dy > 0 && dy >= V && std::fabs(dx) <= HL) return std::string(kGestureSwipeDown);
    if (dy < 0 && -dy >= V && std::fabs(dx) <= HL) return std::string(kGestureSwipeUp);
    return {};
}

void VLGestureRecognizer::keep(const engine::TouchEvent& event, std::string gesture) {
    // The newest event and gesture replace the old ones, so a finger that moves back out of a
    // swipe loses it. An unknown finger is added at the end, which keeps the fingers in order of
    // arrival.
    for (auto& [id, touch] : touches_.fingers)
        if (id == event.id) {
            touch = {event, std::move(gesture)};
            return;
        }
    touches_.fingers.emplace_back(event.id, GestureTouch{event, std::move(gesture)});
}

bool VLGestureRecognizer::touchEventListener(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            const auto local = options_.group->contentToLocal(e.x, e.y);
            // The touch must lie less than the full width and height from the group's local
            // origin, on either side: a width of 100 accepts local x between -100 and 100, ends
            // excluded.
            if (local && std::fabs(local->x) < options_.group->width() && std::fabs(local->y) < options_.group->height()) {
                recognizing_ = true;
                keep(e, {});
            }
            // Fingers that begin outside the group are listed and focused too, but do not start
            // recognition; the search prevents a double entry.
            if (std::find(touchIDs_.begin(), touchIDs_.end(), e.id) == touchIDs_.end()) touchIDs_.push_back(e.id);
            if (!focus_.holds(e.id)) {
                const std::weak_ptr<VLGestureRecognizer> weak = std::static_pointer_cast<VLGestureRecognizer>(shared_from_this());
                focus_.take(e.id, [weak](const engine::TouchEvent& later) {
                    auto self = weak.lock();
                    return self && self->touchEventListener(later);
                });
            }
            break;
        }
        case engine::TouchPhase::Moved:
            if (recognizing_) {
                // Measured from where the finger began, not from its last position, so a slow
                // swipe counts as soon as the total distance is enough. If another finger has
                // started recognition, one that began outside the group joins on its first move.
                keep(e, classify(e.x - e.xStart, e.y - e.yStart));
                analiseGestures();
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (recognizing_) {
                const GestureTouch* before = touches_.find(e.id);
                // Copied before `keep` below overwrites the entry that `before` points to. A
                // finger without an entry uses the start given by its own event.
                const double x0 = before ? before->event.xStart : e.xStart, y0 = before ? before->event.yStart : e.yStart;
                const bool tap = std::fabs(e.x - x0) <= options_.deltaLimitForTap && std::fabs(e.y - y0) <= options_.deltaLimitForTap;
                // A lifted finger is either a tap or has no gesture, which also erases a swipe
                // from its last move. Swipes are therefore reported while fingers move, not when
                // they lift.
                keep(e, tap ? std::string(kGestureTap) : std::string());
                analiseGestures();
            }
            // Done whether or not recognition is on, since Began takes the focus in both cases.
            focus_.release(e.id);
            touchIDs_.erase(std::remove(touchIDs_.begin(), touchIDs_.end(), e.id), touchIDs_.end());
            break;
    }
    return true;
}

void VLGestureRecognizer::analiseGestures() {
    const auto& fingers = touches_.fingers;
    if (fingers.empty()) return;
    const std::string& first = fingers.front().second.gesture;
    // The first finger must have a gesture, or fingers that all have none would count as agreeing.
    // Two fingers both swiping left are reported with a count of 2; if one has no gesture yet,
    // nothing is reported.
    const bool same = !first.empty() && std::all_of(fingers.begin(), fingers.end(), [&](const auto& f) {
        return f.second.gesture == first;
    });
    if (same) {
        // The state is cleared before the callback, so code called from it finds no old touches.
        // Later moves of the same fingers are ignored until a new touch begins in the group, so
        // one movement is not reported twice.
        recognizing_ = false;
        const GestureTouches made = std::move(touches_);
        touches_ = {};
        if (options_.callback) options_.callback(first, static_cast<int>(made.fingers.size()), made);
        return;
    }
    // Lifted fingers stay in the list until the last one is up, so a tap with several fingers is
    // still counted whole when they lift one after another.
    const bool allLifted = std::all_of(fingers.begin(), fingers.end(), [](const auto& f) {
        return f.second.event.phase == engine::TouchPhase::Ended || f.second.event.phase == engine::TouchPhase::Cancelled;
    });
    if (allLifted) {
        recognizing_ = false;
        touches_ = {};
    }
}

// ---- the faces ----

void GestureRecognizerOptions::schema(Schema<GestureRecognizerOptions>& s) {
    using O = GestureRecognizerOptions;
    s.field("group", &O::group)
        .field("parentGroup", &O::parentGroup)
        .field("callback", &O::callback)
        .field("minHorizontalDeltaForSwipe", &O::minHorizontalDeltaForSwipe)
        .field("verticalLimitForHorizontalSwipe", &O::verticalLimitForHorizontalSwipe)
        .field("minVerticaDeltaForSwipe", &O::minVerticaDeltaForSwipe)
        .field("horizontalLimitForVerticalSwipe", &O::horizontalLimitForVerticalSwipe)
        .field("deltaLimitForTap", &O::deltaLimitForTap)
        .completesRecord();
}

void VLGestureRecognizer::bind(Binder<VLGestureRecognizer>& b) {
    using G = VLGestureRecognizer;
    // `stop` without an argument switches multitouch off, as false does.
    b.name("VLGestureRecognizer")
        .method("start", &G::start)
        .method("stop", [](G& g, std::optional<bool> keep) { g.stop(keep.value_or(false)); })
        .method("touchEventListener", [](G& g, const Value& event) { return g.touchEventListener(engine::TouchEvent::fromValue(event)); })
        .method("analiseGestures", &G::analiseGestures)
        .property("touches", [](const G& g) { return vl::toValue(g.touches()); })
        .property("touchIDs",
                  [](const G& g) {
                      // A set with the ids as keys, so a caller tests a finger by looking up its
                      // id.
                      Value set = Value::table();
                      for (engine::TouchId id : g.touchIDs()) set.set(static_cast<double>(id), true);
                      return set;
                  })
        .property("startRecognizing", &G::startRecognizing)
        .property("group", [](const G& g) { return g.options().group; })
        .property("parentGroup", [](const G& g) { return g.options().parentGroup; })
        .property("minHorizontalDeltaForSwipe", [](const G& g) { return g.options().minHorizontalDeltaForSwipe; })
        .property("verticalLimitForHorizontalSwipe", [](const G& g) { return g.options().verticalLimitForHorizontalSwipe; })
        .property("minVerticaDeltaForSwipe", [](const G& g) { return g.options().minVerticaDeltaForSwipe; })
        .property("horizontalLimitForVerticalSwipe", [](const G& g) { return g.options().horizontalLimitForVerticalSwipe; })
        .property("deltaLimitForTap", [](const G& g) { return g.options().deltaLimitForTap; });
}

GestureRecognizerModule::GestureRecognizerModule(engine::App& app) : ModuleObject(app) {
    // Making the module sets these names as globals, so dynamic callers can compare the callback's
    // first argument with them.
    for (auto [name, value] : {std::pair{"kGestureTap", kGestureTap}, std::pair{"kGestureSwipeLeft", kGestureSwipeLeft},
                               std::pair{"kGestureSwipeUpperLeft", kGestureSwipeUpperLeft},
                               std::pair{"kGestureSwipeUpperRight", kGestureSwipeUpperRight},
                               std::pair{"kGestureSwipeBottomLeft", kGestureSwipeBottomLeft},
                               std::pair{"kGestureSwipeBottomRight", kGestureSwipeBottomRight},
                               std::pair{"kGestureSwipeRight", kGestureSwipeRight}, std::pair{"kGestureSwipeDown", kGestureSwipeDown},
                               std::pair{"kGestureSwipeUp", kGestureSwipeUp}, std::pair{"kGestureEvent", kGestureEvent}})
        setGlobal(app, name, Value(value));
}

void GestureRecognizerModule::bind(Binder<GestureRecognizerModule>& b) {
    b.name("VLGestureRecognizer").function("new", &GestureRecognizerModule::create);
}

VL_REGISTER_MODULE(modules::VLGestureRecognizer, moduleValue<GestureRecognizerModule>);

}  // namespace vl
