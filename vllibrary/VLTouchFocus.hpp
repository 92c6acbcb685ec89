#pragma once
// vl::TouchFocus: the stage's focus for single touches, held for a control that several fingers
// use at once (the d-pad, the gesture recogniser). The stage passes over an object that another
// touch holds focused, so focusing the control itself would keep a second finger from reaching
// it; instead each touch's focus goes to an undrawn holder of its own, which hands that touch's
// later events to the control's handler wherever the finger goes. The stage forgets a touch's
// focus after its "ended" or "cancelled"; release() lets go earlier.
//
// Ownership: the holders live in this object; their handlers must hold the control weakly.
#include <functional>
#include <map>
#include <memory>

#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/TouchEvent.hpp"

namespace engine {
class App;
}

namespace vl {

class TouchFocus {
public:
    using Handler = std::function<bool(const engine::TouchEvent& event)>;
    explicit TouchFocus(engine::App& app) : app_(&app) {}
    // The later events of touch `id` go to `handler`.
    void take(engine::TouchId id, Handler handler);
    void release(engine::TouchId id);
    void releaseAll();
    bool holds(engine::TouchId id) const { return holders_.count(id) > 0; }

private:
    struct Holder {
        engine::DisplayObjectPtr object;
        engine::ScopedConnection listening;
    };
    engine::App* app_;
    std::map<engine::TouchId, Holder> holders_;
};

}  // namespace vl
