/*
 * Defers each key to the runtime's queue and dispatches it there as an event.
 */
#include "engine/input/KeyInput.hpp"

#include "engine/App.hpp"
#include "engine/Drivers.hpp"

namespace engine {

void KeyInput::queue(const std::string& keyName, KeyPhase phase) {
    (void)app_.runtime().queue([this, keyName, phase] {
        vl::Value e = makeEvent("key");
        e.set("keyName", keyName);
        e.set("phase", phase == KeyPhase::Down ? "down" : "up");
        const bool handled = app_.runtime().dispatchEvent(e);
        // backCloses_ is read after the dispatch, so a listener can still change it for this
        // press.
        if (!handled && phase == KeyPhase::Up && keyName == "back" && backCloses_) requestExit(app_);
    });
}

}  // namespace engine
