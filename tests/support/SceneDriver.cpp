/*
 * Plays a booted App forward in whole frames and feeds it taps, with settle as the wait between
 * steps.
 */
#include "tests/support/SceneDriver.hpp"

#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"

namespace testing_support {

void SceneDriver::frames(int n) const { app_->runtime().advanceFrames(n); }

void SceneDriver::settle() const {
    frames(1);
    // Gives up silently after 240 more frames, so a caller that depends on the scene must check it
    // afterwards.
    for (int i = 0; i < 240 && (scenes().isTransitioning() || scenes().pendingCount() > 0); ++i) frames(1);
}

void SceneDriver::tapAt(double x, double y, engine::TouchId id) const {
    auto& touch = app_->get<engine::TouchInput>();
    touch.touchBegan(id, x, y);
    frames(1);
    touch.touchEnded(id, x, y);
    frames(1);
}

bool SceneDriver::tap(const engine::DisplayObjectPtr& o, engine::TouchId id) const {
    if (!o) return false;
    const engine::Bounds b = o->contentBounds();
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, id);
    return true;
}

}  // namespace testing_support
