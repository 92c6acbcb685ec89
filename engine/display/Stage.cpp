/*
 * Turns touch and tap events into script records and back, and routes each touch through the
 * display tree. A touch goes first to the object focused for its id, then to the global focus,
 * then to the objects under the point, and if none of them handles it, to the runtime's own
 * listeners. Focus is held weakly and shared by all deliveries, while the table of touches under
 * way lets later phases find where a touch began. A phase other than began therefore has an effect
 * only after a began that was accepted for the same id.
 */
#include "engine/display/Stage.hpp"

#include <cmath>

#include "engine/Runtime.hpp"

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "began";
}

// Searches through touchPhaseName, so both directions share one set of names; an unknown name
// gives nullopt and the caller picks the fallback.
std::optional<TouchPhase> touchPhaseFromName(std::string_view name) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        if (name == touchPhaseName(p)) return p;
    return std::nullopt;
}

// ---- touch events ----

namespace {
// The numeric fields of a touch-like event, in record order.
template <class E>
using NumberFields = std::initializer_list<std::pair<const char*, double E::*>>;

template <class E>
void writeNumbers(const vl::Value& record, const E& e, NumberFields<E> fields) {
    for (const auto& [name, member] : fields) record.set(name, e.*member);
}

template <class E>
void readNumbers(const vl::Value& record, E& e, NumberFields<E> fields) {
    // The field's current value is the fallback, so a missing or non-numeric entry leaves the
    // struct's default in place.
    for (const auto& [name, member] : fields) e.*member = record.get(name).numberOr(e.*member);
}

// The target as a record field (none for the runtime) and back.
void writeTarget(const vl::Value& record, const std::shared_ptr<DisplayObject>& target) {
    if (target) record.set("target", vl::Value(target));
}
std::shared_ptr<DisplayObject> targetOf(const vl::Value& record) {
    return record.get("target").asObjectOf<DisplayObject>();
}

// One table serves both reading and writing, so a numeric field added here travels in both
// directions.
const NumberFields<TouchEvent> kTouchNumbers = {{"x", &TouchEvent::x},           {"y", &TouchEvent::y},
                                                {"xStart", &TouchEvent::xStart}, {"yStart", &TouchEvent::yStart},
                                                {"time", &TouchEvent::time}};
const NumberFields<TapEvent> kTapNumbers = {{"x", &TapEvent::x}, {"y", &TapEvent::y}, {"time", &TapEvent::time}};
}  // namespace

vl::Value TouchEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("phase", touchPhaseName(phase));
    e.set("id", static_cast<double>(id));
    writeNumbers(e, *this, kTouchNumbers);
    writeTarget(e, target);
    return e;
}

TouchEvent TouchEvent::fromValue(const vl::Value& r) {
    TouchEvent e;
    // A missing or unknown phase reads as began.
    e.phase = touchPhaseFromName(r.get("phase").stringOr("")).value_or(TouchPhase::Began);
    e.id = static_cast<TouchId>(r.get("id").numberOr(0));
    readNumbers(r, e, kTouchNumbers);
    // A record without a start began where it is.
    if (!r.get("xStart").isNumber()) e.xStart = e.x;
    // Must follow readNumbers, since it copies the y just read: a record with y = 40 and no yStart
    // gets yStart = 40.
    if (!r.get("yStart").isNumber()) e.yStart = e.y;
    e.target = targetOf(r);
    return e;
}

void TouchEvent::setTarget(const vl::ObjectPtr& object) { target = std::dynamic_pointer_cast<DisplayObject>(object); }

vl::Value TapEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("numTaps", numTaps);
    writeNumbers(e, *this, kTapNumbers);
    writeTarget(e, target);
    return e;
}

TapEvent TapEvent::fromValue(const vl::Value& r) {
    TapEvent e;
    e.numTaps = static_cast<int>(r.get("numTaps").numberOr(1));
    readNumbers(r, e, kTapNumbers);
    e.target = targetOf(r);
    return e;
}

void TapEvent::setTarget(const vl::ObjectPtr& object) { target = std::dynamic_pointer_cast<DisplayObject>(object); }

// Copies the top-level entries into a new table; an event that is not a table gives an empty one.
vl::Value copyEvent(const vl::Value& event) {
    vl::Value out = vl::Value::table();
    if (event.isTable())
        for (const auto& [k, v] : event.asTable()->entries()) out.set(k, v);
    return out;
}

std::shared_ptr<Stage> Stage::create(Runtime& runtime) { return std::shared_ptr<Stage>(new Stage(runtime)); }

// ---- focus ----

void Stage::setFocus(const DisplayObjectPtr& object) {
    // Null passes this test and clears the global focus, whereas a removed object leaves the
    // present focus as it was.
    if (object && object->isRemoved()) return;
    globalFocus_ = object;
}

void Stage::setFocus(const DisplayObjectPtr& object, TouchId id) {
    if (!object) {
        idFocus_.erase(id);
        return;
    }
    if (object->isRemoved()) return;
    idFocus_[id] = object;
}

void Stage::releaseFocus(const DisplayObject* object) {
    if (!object) return;
    // An expired entry locks to null and cannot match, because object is not null here.
    if (globalFocus_.lock().get() == object) globalFocus_.reset();
    for (auto it = idFocus_.begin(); it != idFocus_.end();) {
        if (it->second.lock().get() == object)
            it = idFocus_.erase(it);
        else
            ++it;
    }
}

DisplayObjectPtr Stage::focus() const {
    auto f = globalFocus_.lock();
    // A removed object that is still alive counts as no focus, so touches fall through to the next
    // route.
    return f && !f->isRemoved() ? f : nullptr;
}

DisplayObjectPtr Stage::focus(TouchId id) const {
    auto it = idFocus_.find(id);
    if (it == idFocus_.end()) return nullptr;
    auto f = it->second.lock();
    return f && !f->isRemoved() ? f : nullptr;
}

bool Stage::focusedByOther(const DisplayObject* object, TouchId id) const {
    for (const auto& [fid, weak] : idFocus_)
        if (fid != id && weak.lock().get() == object) return true;
    return false;
}

// ---- hit testing ----

void Stage::collectHits(const DisplayObject& object, const Matrix& world, double x, double y,
                        std::vector<DisplayObjectPtr>& out) const {
    // Skipping a group here skips its whole subtree.
    if (object.isRemoved() || !(object.isVisible() || object.isHitTestable())) return;
    if (object.kind() == Kind::Group) {
        const auto& group = static_cast<const Group&>(object);
        const std::size_t before = out.size();
        const auto& kids = group.children();
        // Children are walked last to first, so hits of later children come before those of
        // earlier ones.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(**it, world * (*it)->localMatrix(), x, y, out);
        // A group is hit only through its descendants and follows them in the list, so an event
        // reaches the child before its group.
        if (out.size() > before) out.push_back(std::const_pointer_cast<DisplayObject>(object.self()));
        return;
    }
    auto inv = world.inverse();
    // A matrix without an inverse, such as one with zero scale, covers no area and cannot be hit.
    if (!inv) return;
    const Point p = inv->apply(x, y);
    if (object.containsLocal(p.x, p.y)) out.push_back(std::const_pointer_cast<DisplayObject>(object.self()));
}

std::vector<DisplayObjectPtr> Stage::hitTest(double x, double y) const {
    std::vector<DisplayObjectPtr> out;
    collectHits(*this, localMatrix(), x, y, out);
    return out;
}

// ---- delivery ----

bool Stage::deliverToHits(EventPayload& event, TouchId id, double x, double y) {
    // A snapshot: listeners may remove objects (or themselves) while the event travels.
    const auto hits = hitTest(x, y);
    for (const auto& obj : hits) {
        // Checked again for each object, since a listener called earlier in this loop may have
        // removed it.
        if (obj->isRemoved() || !obj->hasEventListener(event.name())) continue;
        if (focusedByOther(obj.get(), id)) continue;
        if (obj->dispatch(event, true)) return true;
    }
    return false;
}

void Stage::deliverTouch(TouchPhase phase, TouchId id, double x, double y) {
    // Holds the stage while listeners run, as they may drop other references to it.
    auto keep = self();
    auto active = touches_.find(id);
    if (phase == TouchPhase::Began) {
        // Locks stop new touches only; those already under way still move and end.
        if (locks_ > 0) return;
        // With multitouch off, a second id is refused while another is down, but a repeated began
        // for a known id passes and resets its start.
        if (active == touches_.end() && !multitouch_ && !touches_.empty()) return;
        touches_[id] = Active{x, y};
        active = touches_.find(id);
    } else if (active == touches_.end()) {
        return;  // a touch that was never delivered as begun
    }
    // Copied because the entry may be erased just below, and the start is still needed for the
    // event and the tap test.
    const Active start = active->second;
    const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (last) touches_.erase(active);

    TouchEvent touch{phase, id, x, y, start.xStart, start.yStart, runtime_.now(), nullptr};
    EventPayload e(touch);
    bool handled = false;
    if (auto f = focus(id)) {
        handled = f->dispatch(e, true);
    } else if (auto g = focus()) {
        handled = g->dispatch(e, true);
    } else {
        handled = deliverToHits(e, id, x, y);
    }
    if (!handled) {
        e.setTarget(nullptr);
        runtime_.events().dispatch(e);
    }
    // Released only after delivery, so the focused object still receives the final phase; the
    // global focus stays.
    if (last) idFocus_.erase(id);

    // Only the straight distance from start to end counts: (10, 10) to (13, 14) is 5, however far
    // the touch strayed between. A cancelled touch makes no tap.
    if (phase == TouchPhase::Ended && std::hypot(x - start.xStart, y - start.yStart) <= kTapDistance) {
        TapEvent tap{1, x, y, runtime_.now(), nullptr};
        EventPayload t(tap);
        // Hits are tested afresh, after the touch's listeners may have changed the tree. Taps
        // bypass focus, except that objects focused by another id are skipped, and an unhandled
        // tap goes no further.
        deliverToHits(t, id, x, y);
    }
}

}  // namespace engine
