#pragma once
// VLTouchControl: steering by touching the screen. The touches of `group` (the run gives an
// invisible, hit-testable rectangle over the screen) are kept on a stack, oldest first; the
// last one is the active touch, and `x`, `y` follow it. What the control hears is re-posted as
// the runtime event "touchControl", so its listeners see one touch at a time: "began" only for
// the first finger down, the active touch's moves, and "ended" or "cancelled" only when the last
// finger lifts.
//
// The touch stack, for every touch of the group while active:
//   - "began": pushed and recorded (the event kept under its id), x and y set to it; when no
//     touch was down before, it is posted. A second finger thus becomes the active touch at
//     once and moves x, y to where it went down, without an event.
//   - "ended" or "cancelled": taken off the stack. The last one lifting is posted (x and y set
//     to it). When the active touch lifts and others stay, the new last one becomes active and
//     x, y go back to where it began; nothing is posted. A touch that never began on the
//     control changes nothing, except that with no touch down its end is still posted.
//   - any other phase: posted (x and y set to it) only for the active touch; moves of other
//     touches are dropped.
// Every touch of the group is consumed, so it reaches nothing below the group.
//
// Focus: each steering finger is held for the control by the touch focus of its own id, so it
// keeps steering wherever it moves. The focus is not the group's own, and so the group stays
// open to hit-testing: a further finger that goes down on a control above the group (the pause
// button) reaches that control and the steering never sees it, while one that goes down
// anywhere else reaches the group as before.
//
// Event "touchControl" (TouchControlEvent): the touch's fields with name = "touchControl" and
// target = the group (phase, x, y, id and the rest as the stage delivered them); or, on
// deactivation, {name, phase = "ended", x, y} with the control's last x and y.
//
// Ownership: whoever made the control holds it and its group; its listening on the group and
// on the focus holder ends with the control.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSteeringControl.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kTouchControlEvent = "touchControl";

// The event "touchControl" (vllibrary/VLEvents.hpp).
struct TouchControlEvent {
    static constexpr std::string_view kName = kTouchControlEvent;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    std::optional<double> x, y;  // absent only when a control that never saw a touch closes
    // The touch re-posted (its target the group); absent for the closing event of deactivate.
    std::optional<engine::TouchEvent> touch;
    Value toValue() const;
    static TouchControlEvent fromValue(const Value& record);
};

// The options of `new`.
struct TouchControlOptions {
    engine::DisplayObjectPtr group{};  // the display object whose touches steer
    static void schema(Schema<TouchControlOptions>& s);
};

class VLTouchControl : public SteeringControl {
public:
    using Options = TouchControlOptions;

    // `new`: an inactive control without a position, with no touch down.
    static std::shared_ptr<VLTouchControl> create(engine::App& app, Options options = {});
    VLTouchControl(engine::App& app, Options options);
    std::string typeName() const override { return "touchControl"; }
    // The face: the steering control's, onTouch, setFocus and removeFocus as methods, `group`
    // and `touchIds`.
    VL_BOUND(VLTouchControl);

    // ---- steering ----
    // Listens to the group's touches (a control without a group hears none).
    void activate() override;
    // Stops listening, lets go of the touch focus, posts the closing "ended" event and forgets
    // every touch: a finger held across a pause steers nothing until a new touch begins.
    void deactivate() override;
    void calibrate() override {}
    void initialize() override;

    // ---- touches ----
    // One touch event of the group (the stack above); always true: the touch is consumed.
    bool onTouch(const engine::TouchEvent& event);
    // Holds touch `id` for the control wherever it moves.
    void setFocus(engine::TouchId id);
    // Lets go of every touch the control holds.
    void removeFocus();

    // ---- fields ----
    const engine::DisplayObjectPtr& group() const { return group_; }
    // Ids of the touches down, oldest first; the last is the active touch.
    const std::vector<engine::TouchId>& touchIds() const { return touchIds_; }
    // The event each touch down began with, by id.
    const std::map<engine::TouchId, engine::TouchEvent>& touches() const { return touches_; }

private:
    void setPosition(const engine::TouchEvent& event);
    void post(const engine::TouchEvent& event);

    engine::App& app_;
    engine::DisplayObjectPtr group_;
    // Holds the steering fingers' focus (it is in no display tree, so nothing hit-tests it).
    std::shared_ptr<engine::Group> focusHolder_;
    engine::ScopedConnection listening_;        // the group's touches, while active
    engine::ScopedConnection holderListening_;  // the steering fingers' later phases
    std::vector<engine::TouchId> touchIds_;
    std::map<engine::TouchId, engine::TouchEvent> touches_;
};

// The module "vllibrary.VLTouchControl": its `new` is VLTouchControl::create.
using TouchControlModule = FactoryModule<VLTouchControl, modules::VLTouchControl>;

}  // namespace vl
