#pragma once
// Driving a booted App's scenes from a test, headless: whole frames, waiting until every scene
// request and effect is done, and taps through the touch input (down, a frame, up, a frame),
// at a point or at the centre of an object's bounds.
#include <memory>

#include "engine/App.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/scene/SceneManager.hpp"

namespace testing_support {

class SceneDriver {
public:
    explicit SceneDriver(engine::App& app) : app_(&app) {}
    void rebind(engine::App& app) { app_ = &app; }

    engine::SceneManager& scenes() const { return app_->get<engine::SceneManager>(); }
    void frames(int n) const;
    // Until no scene change is pending or running (at most 240 frames after the first).
    void settle() const;
    void tapAt(double x, double y, engine::TouchId id = 3) const;
    // At the centre of the object's bounds; false (and no touch) for none.
    bool tap(const engine::DisplayObjectPtr& o, engine::TouchId id = 3) const;
    template <class S>
    std::shared_ptr<S> current() const {
        return std::dynamic_pointer_cast<S>(scenes().currentScene());
    }

private:
    engine::App* app_;
};

}  // namespace testing_support
