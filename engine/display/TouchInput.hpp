#pragma once
// engine::TouchInput (app.get<engine::TouchInput>()): where touches enter the engine. Drivers
// and tests call these with content units; each call is queued for stage 1 of the next frame
// and then delivered by the stage (Stage::deliverTouch). Give every touch its own id for its
// whole life (began .. ended or cancelled).
#include "engine/display/Stage.hpp"

namespace engine {

class App;

class TouchInput {
public:
    explicit TouchInput(App& app) : app_(app) {}
    void touchBegan(TouchId id, double x, double y) { queue(TouchPhase::Began, id, x, y); }
    void touchMoved(TouchId id, double x, double y) { queue(TouchPhase::Moved, id, x, y); }
    void touchEnded(TouchId id, double x, double y) { queue(TouchPhase::Ended, id, x, y); }
    void touchCancelled(TouchId id, double x, double y) { queue(TouchPhase::Cancelled, id, x, y); }
    void queue(TouchPhase phase, TouchId id, double x, double y);
    // Multitouch on or off (the stage's switch; off by default).
    void setMultitouch(bool on);
    bool multitouch() const;

private:
    App& app_;
};

}  // namespace engine
