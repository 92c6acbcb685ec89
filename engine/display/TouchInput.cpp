/*
 * Defers touches and forwards the multitouch switch at once: a queued call keeps its values, but
 * looks up the stage only when it runs.
 */
#include "engine/display/TouchInput.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"

namespace engine {

void TouchInput::queue(TouchPhase phase, TouchId id, double x, double y) {
    (void)app_.runtime().queue([this, phase, id, x, y] { app_.get<Display>().stage()->deliverTouch(phase, id, x, y); });
}

void TouchInput::setMultitouch(bool on) { app_.get<Display>().stage()->setMultitouch(on); }

bool TouchInput::multitouch() const { return app_.get<Display>().stage()->multitouch(); }

}  // namespace engine
