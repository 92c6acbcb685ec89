/*
 * Gives each touch id its own holder object, focused on the stage, whose listener forwards to the
 * handler. An empty handler reports the touch as not handled.
 */
#include "vllibrary/VLTouchFocus.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Stage.hpp"

namespace vl {

void TouchFocus::take(engine::TouchId id, Handler handler) {
    // Taking an id again replaces its earlier holder and handler.
    release(id);
    Holder h;
    h.object = engine::Group::create();
    h.listening = h.object->on<engine::TouchEvent>([handler = std::move(handler)](const engine::TouchEvent& e) {
        return handler && handler(e);
    });
    app_->get<engine::Display>().stage()->setFocus(h.object, id);
    holders_[id] = std::move(h);
}

void TouchFocus::release(engine::TouchId id) {
    auto it = holders_.find(id);
    if (it == holders_.end()) return;
    const engine::StagePtr& stage = app_->get<engine::Display>().stage();
    // The stage's focus is cleared only while it is still this holder, so a focus since moved to
    // another object survives.
    if (stage->focus(id) == it->second.object) stage->setFocus(nullptr, id);
    holders_.erase(it);
}

void TouchFocus::releaseAll() {
    while (!holders_.empty()) release(holders_.begin()->first);
}

}  // namespace vl
