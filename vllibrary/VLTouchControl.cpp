/*
 * Turns the raw touches of one display object into a single steering position and a stream of
 * runtime events. While active, touches heard on the group and on the focus holder both go to
 * onTouch, which updates the id stack and the began events, then the position, and passes only
 * some of them to post. The stack and the map change together in onTouch and are emptied together
 * by deactivate. TouchControlEvent converts between the typed event and its record form.
 */
#include "vllibrary/VLTouchControl.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// With a touch present its own record is the base and only the name is replaced, so the separate
// phase, x and y are not consulted.
Value TouchControlEvent::toValue() const {
    if (touch) {
        Value e = touch->toValue();
        e.set("name", Value(kName));
        return e;
    }
    Value e = engine::makeEvent(kName);
    e.set("phase", engine::touchPhaseName(phase));
    if (x) e.set("x", *x);
    if (y) e.set("y", *y);
    return e;
}

// A missing or unknown phase reads as ended. A numeric id is what marks a real touch, since the
// closing event of deactivate carries none.
TouchControlEvent TouchControlEvent::fromValue(const Value& r) {
    TouchControlEvent e;
    e.phase = engine::touchPhaseFromName(r.get("phase").stringOr("")).value_or(engine::TouchPhase::Ended);
    if (Value x = r.get("x"); x.isNumber()) e.x = x.asNumber();
    if (Value y = r.get("y"); y.isNumber()) e.y = y.asNumber();
    if (r.get("id").isNumber()) e.touch = engine::TouchEvent::fromValue(r);
    return e;
}

VLTouchControl::VLTouchControl(engine::App& app, Options options)
    : app_(app), group_(std::move(options.group)), focusHolder_(engine::Group::create()) {}

std::shared_ptr<VLTouchControl> VLTouchControl::create(engine::App& app, Options options) {
    auto c = std::make_shared<VLTouchControl>(app, std::move(options));
    c->initialize();
    return c;
}

void VLTouchControl::initialize() {
    x_.reset();
    y_.reset();
}

void VLTouchControl::activate() {
    if (active_) return;
    active_ = true;
    // The weak owner exists only when a shared_ptr holds the control, hence create.
    const std::weak_ptr<const void> owner = weak_from_this();
    const auto hear = [this](const engine::TouchEvent& e) { return onTouch(e); };
    if (group_) listening_ = group_->on<engine::TouchEvent>(owner, hear);
    // The steering fingers' later phases come through the holder.
    holderListening_ = focusHolder_->on<engine::TouchEvent>(owner, hear);
}

void VLTouchControl::deactivate() {
    if (!active_) return;
    // Cleared before the closing event goes out, so a listener that calls deactivate again returns
    // at once.
    active_ = false;
    listening_.disconnect();
    holderListening_.disconnect();
    removeFocus();
    app_.runtime().dispatchEvent(TouchControlEvent{engine::TouchPhase::Ended, x_, y_, std::nullopt});
    touchIds_.clear();
    touches_.clear();
}

void VLTouchControl::setFocus(engine::TouchId id) { app_.get<engine::Display>().stage()->setFocus(focusHolder_, id); }

void VLTouchControl::removeFocus() { app_.get<engine::Display>().stage()->releaseFocus(focusHolder_.get()); }

void VLTouchControl::setPosition(const engine::TouchEvent& event) {
    x_ = event.x;
    y_ = event.y;
}

void VLTouchControl::post(const engine::TouchEvent& event) {
    TouchControlEvent e{event.phase, event.x, event.y, event};
    // A later phase arrives through the focus holder, so the target is set to the group for
    // listeners to see one source throughout.
    if (group_) e.touch->target = group_;
    app_.runtime().dispatchEvent(std::move(e));
}

bool VLTouchControl::onTouch(const engine::TouchEvent& event) {
    using engine::TouchPhase;
    const engine::TouchId id = event.id;
    const bool wasDown = !touchIds_.empty();
    // Both flags must be read before the stack changes: with ids 1, 2 down and 2 lifting, the back
    // is already 1 after the erase.
    const bool wasActive = wasDown && touchIds_.back() == id;

    if (event.phase == TouchPhase::Began) {
        touchIds_.push_back(id);
        touches_[id] = event;
        setFocus(id);
        setPosition(event);
        if (!wasDown) post(event);
    } else if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) {
        if (auto it = std::find(touchIds_.begin(), touchIds_.end(), id); it != touchIds_.end()) touchIds_.erase(it);
        touches_.erase(id);
        // With 1, 2 down, lifting 2 returns x and y to where 1 began, because touches_ is not
        // updated by moves. Lifting 1 instead leaves them alone, as 2 still steers.
        if (touchIds_.empty()) {
            removeFocus();
            setPosition(event);
            post(event);
        } else if (auto began = touches_.find(touchIds_.back()); wasActive && began != touches_.end()) {
            setPosition(began->second);
        }
    } else if (wasActive) {
        setPosition(event);
        post(event);
    }
    return true;
}

// ---- the faces ----

void TouchControlOptions::schema(Schema<TouchControlOptions>& s) { s.field("group", &TouchControlOptions::group); }

void VLTouchControl::bind(Binder<VLTouchControl>& b) {
    using C = VLTouchControl;
    b.name("touchControl")
        .include<SteeringControl>()
        .method("onTouch", [](C& c, const Value& event) { return c.onTouch(engine::TouchEvent::fromValue(event)); })
        .method("setFocus", &C::setFocus)
        .method("removeFocus", &C::removeFocus)
        .property("group", &C::group)
        .property("touchIds", &C::touchIds);
}

VL_REGISTER_MODULE(modules::VLTouchControl, moduleValue<TouchControlModule>);

}  // namespace vl
