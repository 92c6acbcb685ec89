/*
 * Plays one finger's touches into the app and runs the frames that deliver them. The single-phase
 * calls share one path, which queues a touch and advances one frame; a drag is built from those
 * calls with idle frames between them.
 */
#include "tests/support/Finger.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"

namespace testing_support {

void Finger::touch(engine::TouchPhase phase, double x, double y) {
    app_.get<engine::TouchInput>().queue(phase, id_, x, y);
    app_.runtime().advanceFrames(1);
}

void Finger::down(double x, double y) { touch(engine::TouchPhase::Began, x, y); }
void Finger::move(double x, double y) { touch(engine::TouchPhase::Moved, x, y); }
void Finger::up(double x, double y) { touch(engine::TouchPhase::Ended, x, y); }
void Finger::cancel(double x, double y) { touch(engine::TouchPhase::Cancelled, x, y); }

void Finger::tap(double x, double y) {
    // Calls the input directly, with no frame between the two phases.
    auto& input = app_.get<engine::TouchInput>();
    input.touchBegan(id_, x, y);
    input.touchEnded(id_, x, y);
    app_.runtime().advanceFrames(1);
}

void Finger::drag(double x0, double y0, double x1, double y1, int steps, double ms, bool lift) {
    down(x0, y0);
    // Frames between the moves, so the drag lasts about `ms`.
    const int framesPerStep = std::max(1, static_cast<int>(std::lround(ms / engine::Runtime::kFrameMs / std::max(1, steps + 1))));
    for (int i = 1; i <= steps; ++i) {
        // Each move runs a frame itself, hence one fewer here. With 4 steps and a time of 20
        // frames, framesPerStep is 20 / 5 = 4: 3 idle frames, then the move.
        if (framesPerStep > 1) app_.runtime().advanceFrames(framesPerStep - 1);
        move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    if (!lift) return;
    if (framesPerStep > 1) app_.runtime().advanceFrames(framesPerStep - 1);
    up(x1, y1);
}

void Finger::wait(double ms) { app_.runtime().advanceTime(ms); }

}  // namespace testing_support
