/*
 * Holds the orientation name and announces changes through the runtime's event queue.
 */
#include "engine/input/DeviceOrientation.hpp"

#include "engine/App.hpp"

namespace engine {

bool DeviceOrientation::isOrientation(std::string_view n) {
    return n == "portrait" || n == "portraitUpsideDown" || n == "landscapeLeft" || n == "landscapeRight";
}

bool DeviceOrientation::set(std::string_view orientation) {
    if (!isOrientation(orientation)) return false;
    if (orientation == current_) return true;
    // Updated before the event is queued, so a listener that reads current() sees the new name.
    current_ = std::string(orientation);
    vl::Value e = makeEvent("orientation");
    e.set("type", current_);
    app_.runtime().queueEvent(e);
    return true;
}

}  // namespace engine
