/*
 * Turns the touches on a display object into "swipe" events. The module hangs one detector on an
 * object as its touch listener, and `onTouch` compares each touch with its starting point and
 * start time. When a limit or the speed is reached, `fire` dispatches the event and moves the
 * state machine to its ended state, which mutes the detector until a touch begins again.
 */
#include "vllibrary/VLSwipe.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

constexpr const char* kListenerField = "swipeEventListener";

// One immutable table, built on first use and shared by all detectors; each state lists only the
// input that leaves it.
const std::shared_ptr<const StateMachine::States>& swipeStates() {
    static const auto states = [] {
        auto s = std::make_shared<StateMachine::States>();
        (*s)[std::string(kSwipeStateBegan)] = {
            .onEnter = {}, .onExit = {}, .transitionTable = {{std::string(kSwipeInputEnd), std::string(kSwipeStateEnded)}}};
        (*s)[std::string(kSwipeStateEnded)] = {
            .onEnter = {}, .onExit = {}, .transitionTable = {{std::string(kSwipeInputBegin), std::string(kSwipeStateBegan)}}};
        return std::shared_ptr<const StateMachine::States>(std::move(s));
    }();
    return states;
}

}  // namespace

// `name` is set after the touch's own fields are copied, so the record reads "swipe" whatever name
// the touch gave it.
Value SwipeEvent::toValue() const {
    Value e = touch.toValue();
    e.set("name", kName);
    e.set("direction", direction);
    return e;
}

SwipeEvent SwipeEvent::fromValue(const Value& r) { return {engine::TouchEvent::fromValue(r), r.get("direction").stringOr("")}; }

SwipeDetector::SwipeDetector(engine::App& app, std::weak_ptr<engine::DisplayObject> object, SwipeOptions options)
    : app_(app), object_(std::move(object)), options_(options) {
    addStateMachine({.initialState = std::string(kSwipeStateBegan), .initialParameters = {}, .states = swipeStates()});
}

// The locked pointer keeps the object alive through its handlers. Focus is released before the
// dispatch, but the state changes after it, so handlers still see the began state.
void SwipeDetector::fire(const engine::TouchEvent& e, const char* direction) {
    auto object = object_.lock();
    if (!object) return;
    app_.get<engine::Display>().stage()->setFocus(nullptr, e.id);
    SwipeEvent swipe{e, direction};
    object->dispatchEvent(swipe);
    transitionWithInput(std::string(kSwipeInputEnd));
}

bool SwipeDetector::onTouch(const engine::TouchEvent& e) {
    auto object = object_.lock();
    if (!object) return false;
    if (e.phase == engine::TouchPhase::Began) {
        app_.get<engine::Display>().stage()->setFocus(object, e.id);
        startTime_ = e.time;
        transitionWithInput(std::string(kSwipeInputBegin));
        return false;
    }
    // `startTime_` survives a swipe made by a move, because this return skips the reset below; the
    // next touch-down overwrites it.
    if (state() == kSwipeStateEnded) return false;
    const double dx = e.x - e.xStart, dy = e.y - e.yStart;
    if (e.phase == engine::TouchPhase::Moved) {
        // Without a recorded touch-down, timing starts at this move, while travel is still
        // measured from the touch's own start.
        if (!startTime_) startTime_ = e.time;
        // The comparison is strict: with `xLimit` 50, a `dx` of -50 does nothing and -51 fires
        // "left".
        if (options_.xLimit) {
            if (dx < -*options_.xLimit) fire(e, "left");
            else if (dx > *options_.xLimit) fire(e, "right");
        }
        if (options_.yLimit) {
            if (dy < -*options_.yLimit) fire(e, "up");
            else if (dy > *options_.yLimit) fire(e, "down");
        }
    } else if (e.phase == engine::TouchPhase::Ended) {
        app_.get<engine::Display>().stage()->setFocus(nullptr, e.id);
        if (startTime_) {
            // A lift at the touch-down's time divides by 0: any travel is then infinitely fast.
            const double dt = (e.time - *startTime_) / 1000;
            // Times are in milliseconds, so a `dx` of -30 over 200 ms gives 150 units a second and
            // fires "left" at the default 100. With no travel and no elapsed time, 0/0 is NaN,
            // which fails both comparisons.
            const double vx = std::fabs(dx) / dt, vy = std::fabs(dy) / dt;
            if (vx >= options_.speedSensitivity) fire(e, dx < 0 ? "left" : "right");
            if (vy >= options_.speedSensitivity) fire(e, dy < 0 ? "up" : "down");
        }
        startTime_.reset();
    }
    return false;
}

// ---- the module ----

std::shared_ptr<SwipeDetector> SwipeModule::detectorOf(const engine::DisplayObjectPtr& object) {
    if (!object) return nullptr;
    return Value(object).get(kListenerField).asObjectOf<SwipeDetector>();
}

void SwipeModule::addSwipeEventListener(const engine::DisplayObjectPtr& object, SwipeOptions options) const {
    // A second call keeps the first detector and its options; to change them, remove the listener
    // first.
    if (!object || detectorOf(object)) return;
    // The detector gets only a weak reference to the object, since the object's listener holds the
    // detector and a strong one would form a cycle.
    auto detector = std::make_shared<SwipeDetector>(app(), object, options);
    // The object's listener owns the detector; the field refers to it.
    detector->connection = object->on<engine::TouchEvent>([detector](const engine::TouchEvent& e) { return detector->onTouch(e); });
    Value(object).set(kListenerField, Value(detector));
}

void SwipeModule::removeSwipeEventListener(const engine::DisplayObjectPtr& object) const {
    auto detector = detectorOf(object);
    if (!detector) return;
    Value(object).set(kListenerField, Value());
    // The local `detector` pointer keeps the connection's owner alive while the listener holding
    // it is dropped.
    detector->connection.disconnect();
}

// ---- the faces ----

void SwipeOptions::schema(Schema<SwipeOptions>& s) {
    s.field("speedSensitivity", &SwipeOptions::speedSensitivity)
        .field("xLimit", &SwipeOptions::xLimit)
        .field("yLimit", &SwipeOptions::yLimit)
        .completesRecord();
}

void SwipeDetector::bind(Binder<SwipeDetector>& b) {
    b.name("swipeDetector")
        .include<StateMachine>()
        .property("startTime", &SwipeDetector::startTime)
        .property("speedSensitivity", [](const SwipeDetector& d) { return d.options().speedSensitivity; });
}

void SwipeModule::bind(Binder<SwipeModule>& b) {
    b.name("VLSwipe")
        .function("addSwipeEventListener", &SwipeModule::addSwipeEventListener)
        .function("removeSwipeEventListener", &SwipeModule::removeSwipeEventListener);
}

VL_REGISTER_MODULE(modules::VLSwipe, moduleValue<SwipeModule>);

}  // namespace vl
