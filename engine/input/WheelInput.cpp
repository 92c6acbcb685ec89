/*
 * Queues wheel turns and later offers each one to the display objects under the pointer, then to
 * the runtime's listeners if no object handled it. The event also converts to and from a record.
 */
#include "engine/input/WheelInput.hpp"

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"

namespace engine {

vl::Value WheelEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("x", x);
    e.set("y", y);
    e.set("scrollX", scrollX);
    e.set("scrollY", scrollY);
    e.set("time", time);
    if (target) e.set("target", vl::Value(target));
    return e;
}

WheelEvent WheelEvent::fromValue(const vl::Value& r) {
    WheelEvent e;
    e.x = r.get("x").numberOr(0);
    e.y = r.get("y").numberOr(0);
    e.scrollX = r.get("scrollX").numberOr(0);
    e.scrollY = r.get("scrollY").numberOr(0);
    e.time = r.get("time").numberOr(0);
    e.target = r.get("target").asObjectOf<DisplayObject>();
    return e;
}

// An object that is not a DisplayObject leaves the target null.
void WheelEvent::setTarget(const vl::ObjectPtr& object) { target = std::dynamic_pointer_cast<DisplayObject>(object); }

void WheelInput::wheel(double x, double y, double scrollX, double scrollY) {
    (void)app_.runtime().queue([this, x, y, scrollX, scrollY] { deliver(x, y, scrollX, scrollY); });
}

bool WheelInput::deliver(double x, double y, double scrollX, double scrollY) {
    const StagePtr& stage = app_.get<Display>().stage();
    // Tested at delivery, so a lock set after wheel() queued the turn still drops it.
    if (stage->touchesLocked()) return false;
    WheelEvent wheel{x, y, scrollX, scrollY, app_.runtime().now(), nullptr};
    EventPayload e(wheel);
    // A snapshot: listeners may remove objects while the event travels.
    for (const auto& object : stage->hitTest(x, y)) {
        // An earlier listener may have removed an object that is still in the snapshot.
        if (object->isRemoved() || !object->hasEventListener(WheelEvent::kName)) continue;
        if (object->dispatch(e, true)) return true;
    }
    e.setTarget(nullptr);
    app_.runtime().events().dispatch(e);
    // The result covers display objects only; a runtime listener's answer is not passed on.
    return false;
}

}  // namespace engine
