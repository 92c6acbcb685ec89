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

vl::Value copyEvent(const vl::Value& event) {
    vl::Value out = vl::Value::table();
    if (event.isTable())
        for (const auto& [k, v] : event.asTable()->entries()) out.set(k, v);
    return out;
}

std::shared_ptr<Stage> Stage::create(Runtime& runtime) { return std::shared_ptr<Stage>(new Stage(runtime)); }

// ---- focus ----

void Stage::setFocus(const DisplayObjectPtr& object) {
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
    if (object.isRemoved() || !(object.isVisible() || object.isHitTestable())) return;
    if (object.kind() == Kind::Group) {
        const auto& group = static_cast<const Group&>(object);
        const std::size_t before = out.size();
        const auto& kids = group.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(**it, world * (*it)->localMatrix(), x, y, out);
        if (out.size() > before) out.push_back(std::const_pointer_cast<DisplayObject>(object.self()));
        return;
    }
    auto inv = world.inverse();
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

bool Stage::deliverToHits(const vl::Value& event, TouchId id, double x, double y, const char* listenerName) {
    // A snapshot: listeners may remove objects (or themselves) while the event travels.
    const auto hits = hitTest(x, y);
    for (const auto& obj : hits) {
        if (obj->isRemoved() || !obj->hasEventListener(listenerName)) continue;
        if (focusedByOther(obj.get(), id)) continue;
        if (obj->dispatchUntilHandled(event)) return true;
    }
    return false;
}

void Stage::deliverTouch(TouchPhase phase, TouchId id, double x, double y) {
    auto keep = self();
    auto active = touches_.find(id);
    if (phase == TouchPhase::Began) {
        if (locks_ > 0) return;
        if (active == touches_.end() && !multitouch_ && !touches_.empty()) return;
        touches_[id] = Active{x, y};
        active = touches_.find(id);
    } else if (active == touches_.end()) {
        return;  // a touch that was never delivered as begun
    }
    const Active start = active->second;
    const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (last) touches_.erase(active);

    vl::Value e = makeEvent("touch");
    e.set("phase", touchPhaseName(phase));
    e.set("id", static_cast<double>(id));
    e.set("x", x);
    e.set("y", y);
    e.set("xStart", start.xStart);
    e.set("yStart", start.yStart);
    e.set("time", runtime_.now());

    bool handled = false;
    if (auto f = focus(id)) {
        handled = f->dispatchUntilHandled(e);
    } else if (auto g = focus()) {
        handled = g->dispatchUntilHandled(e);
    } else {
        handled = deliverToHits(e, id, x, y, "touch");
    }
    if (!handled) {
        e.set("target", vl::Value());
        runtime_.events().dispatch(e);
    }
    if (last) idFocus_.erase(id);

    if (phase == TouchPhase::Ended && std::hypot(x - start.xStart, y - start.yStart) <= kTapDistance) {
        vl::Value tap = makeEvent("tap");
        tap.set("numTaps", 1);
        tap.set("x", x);
        tap.set("y", y);
        tap.set("time", runtime_.now());
        deliverToHits(tap, id, x, y, "tap");
    }
}

}  // namespace engine
