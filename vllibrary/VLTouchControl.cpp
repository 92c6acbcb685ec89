#include "vllibrary/VLTouchControl.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

constexpr std::string_view kTouchEvent = "touch";

engine::TouchId touchId(const Value& event) {
    const double id = event.get("id").numberOr(0);
    return id > 0 ? static_cast<engine::TouchId>(id) : 0;
}

}  // namespace

VLTouchControl::VLTouchControl(engine::App& app, Options options)
    : app_(app),
      group_(std::move(options.group)),
      listener_(std::make_shared<Listener>(
          [this](const std::string& name, const Value& event) { return name == kTouchEvent && onTouch(event); })),
      focusHolder_(engine::Group::create()) {
    // The steering fingers' later phases come through the holder.
    holderListening_ = focusHolder_->addEventListener(std::string(kTouchEvent),
                                                      std::weak_ptr<engine::EventListenerObject>(listener_));
}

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
    if (group_) listening_ = group_->addEventListener(std::string(kTouchEvent), std::weak_ptr<engine::EventListenerObject>(listener_));
}

void VLTouchControl::deactivate() {
    if (!active_) return;
    active_ = false;
    listening_.disconnect();
    removeFocus();
    Value e = engine::makeEvent(kTouchControlEvent);
    e.set("phase", "ended");
    if (x_) e.set("x", *x_);
    if (y_) e.set("y", *y_);
    app_.runtime().dispatchEvent(e);
    touchIds_.clear();
    touches_.clear();
}

void VLTouchControl::setFocus(engine::TouchId id) { app_.get<engine::Display>().stage()->setFocus(focusHolder_, id); }

void VLTouchControl::removeFocus() { app_.get<engine::Display>().stage()->releaseFocus(focusHolder_.get()); }

void VLTouchControl::setPosition(const Value& event) {
    x_ = event.get("x").numberOr(0);
    y_ = event.get("y").numberOr(0);
}

void VLTouchControl::post(const Value& event) {
    Value e = engine::copyEvent(event);
    e.set("name", Value(kTouchControlEvent));
    if (group_) e.set("target", Value(group_));
    app_.runtime().dispatchEvent(e);
}

bool VLTouchControl::onTouch(const Value& event) {
    const engine::TouchId id = touchId(event);
    const std::string phase = event.get("phase").stringOr("");
    const bool wasDown = !touchIds_.empty();
    const bool wasActive = wasDown && touchIds_.back() == id;

    if (phase == "began") {
        touchIds_.push_back(id);
        touches_[id] = event;
        setFocus(id);
        setPosition(event);
        if (!wasDown) post(event);
    } else if (phase == "ended" || phase == "cancelled") {
        if (auto it = std::find(touchIds_.begin(), touchIds_.end(), id); it != touchIds_.end()) touchIds_.erase(it);
        touches_.erase(id);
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
        .method("onTouch", &C::onTouch)
        .method("setFocus", &C::setFocus)
        .method("removeFocus", &C::removeFocus)
        .property("group", &C::group)
        .property("touchIds", &C::touchIds);
}

VL_REGISTER_MODULE(modules::VLTouchControl, moduleValue<TouchControlModule>);

}  // namespace vl
