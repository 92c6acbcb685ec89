#pragma once
// A finger on the screen, through the engine's real touch path (engine::TouchInput): each
// touch is queued and delivered by the frame it runs, so a test sees what the stage, its focus
// and the controls make of it, on the virtual clock.
#include "engine/display/TouchEvent.hpp"

namespace engine {
class App;
}

namespace testing_support {

class Finger {
public:
    explicit Finger(engine::App& app, engine::TouchId id = 1) : app_(app), id_(id) {}
    // One touch phase at a content point, then one frame.
    void down(double x, double y);
    void move(double x, double y);
    void up(double x, double y);
    void cancel(double x, double y);
    // Down and up in one frame.
    void tap(double x, double y);
    // Down at (x0, y0), `steps` moves one frame apart to (x1, y1), then up there unless `lift`
    // is false; the whole drag lasts about `ms` (at least a frame a step).
    void drag(double x0, double y0, double x1, double y1, int steps, double ms = 0, bool lift = true);
    // Lets time pass with the finger where it is.
    void wait(double ms);

private:
    void touch(engine::TouchPhase phase, double x, double y);
    engine::App& app_;
    engine::TouchId id_;
};

}  // namespace testing_support
