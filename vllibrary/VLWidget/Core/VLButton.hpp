#pragma once
// VLWidget.Core.VLButton: the touch-area button core. addFeaturesTo gives any display group an
// invisible touch rectangle (`width` x `height`, centred on the group's origin, the group's top
// child when made) and a `vlbutton` record that turns the touches on it into graphics phases
// (how the button looks) and actions (what the caller is told). Looks (ButtonBaseBasic,
// ButtonBaseOld, ButtonBaseSkeleton) draw a button and complete its configuration; the buttons
// (ButtonBasic, ButtonOld, ButtonSkeleton) join a look with this core; ButtonMultiState puts one
// core over an inner look exchanged by state name.
//
// One touch owns the button at a time, by the stage's focus for its id; other touches pass
// through to what lies below. Touch states: idle, pressed inside, pressed outside:
//   idle            "began" inside      -> inside   pressing, onPress, onEvent
//   idle            "began" outside     -> outside  onEvent
//   idle            "moved" onto it     -> as "began", then the move (onDrag, onEvent)
//   inside          "moved" inside      -> inside   onDrag, onEvent
//   inside          "moved" outside     -> outside  releasing, onCrossToOutBounds, onEvent
//   outside         "moved" outside     -> outside  onDrag, onEvent
//   outside         "moved" inside      -> inside   pressing, onCrossToInBounds, onEvent
//   inside          "ended"             -> idle     onReleaseInBounds, releasing, onEvent
//   outside         "ended"             -> idle     onReleaseOutBounds, onEvent
//   inside/outside  "cancelled"         -> idle     onCancel, (releasing when inside), onEvent
// An absent `pressing` shows `pressed`, an absent `releasing` shows `released`; an absent
// action does nothing and an absent onEvent answers true (VLButton::defaults). While a touch
// owns the button the back key does nothing (a lock of VLBackKeyListeners per button).
//
// Ownership: the configuration is shared (the look, the group and the core see one record, so
// a look's later changes count); the core lives as long as its touch area, which its group
// owns; the group's field `vlbutton` refers to the core weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"

namespace engine {
class App;
}

namespace vl {

// Every graphics phase and action is called with the button group and the touch event.
using ButtonHandler = std::function<void(const engine::GroupPtr& button, const engine::TouchEvent& event)>;
// onEvent's answer is the touch handler's.
using ButtonEventHandler = std::function<bool(const engine::GroupPtr& button, const engine::TouchEvent& event)>;

struct ButtonGraphics {
    ButtonHandler pressing{}, pressed{}, releasing{}, released{};
};
struct ButtonActions {
    ButtonHandler onPress{}, onDrag{}, onCrossToInBounds{}, onCrossToOutBounds{}, onReleaseInBounds{}, onReleaseOutBounds{},
        onCancel{};
    ButtonEventHandler onEvent{};
};

// What the core reads of a button's configuration; the looks' own configurations extend it.
struct ButtonConfig {
    virtual ~ButtonConfig() = default;
    std::optional<double> width{}, height{};  // the touch rectangle (looks always set them)
    std::optional<ButtonGraphics> graphics{};
    std::optional<ButtonActions> action{};
};
using ButtonConfigPtr = std::shared_ptr<ButtonConfig>;

// A look's group: a display group that carries its configuration.
class ButtonLook : public engine::Group {
public:
    VL_BOUND(ButtonLook);
    std::string typeName() const override { return "buttonLook"; }
    const ButtonConfigPtr& config() const { return config_; }
    void setConfig(ButtonConfigPtr config) { config_ = std::move(config); }

protected:
    ButtonLook() = default;

private:
    ButtonConfigPtr config_;
};

class VLButton : public Object {
public:
    VL_BOUND(VLButton);
    std::string typeName() const override { return "vlbutton"; }

    // Returns `group`; one that has a core already is returned untouched (its configuration
    // stays). Otherwise: the core, setupInteraction(), setActive(true).
    static engine::GroupPtr addFeaturesTo(engine::App& app, const engine::GroupPtr& group, ButtonConfigPtr config);
    // The core of a group (its `vlbutton`), or nullptr.
    static std::shared_ptr<VLButton> of(const engine::DisplayObject& group);
    // The configuration of a group: its core's, else its look's; nullptr for neither.
    static ButtonConfigPtr configOf(const engine::DisplayObject& group);
    // The behaviours of absent entries, as callbacks (what ButtonMultiState forwards to).
    static const ButtonGraphics& defaultGraphics();
    static const ButtonActions& defaultActions();

    // A new touch area of the configuration's size on top of the group (the old one removed,
    // its touch's focus released first), not hit-testable until setActive(true).
    void setupInteraction();
    // Whether new touches hit the area.
    void setActive(bool active);
    // Whether the content point lies in the rectangle (edges inside).
    bool isInBounds(double x, double y) const;
    // true inside, false outside, nothing while no touch owns the button.
    std::optional<bool> getTouchState() const { return inBounds_; }
    // Cancels like a "cancelled" of `event` (or of a touch without an identifier).
    void cancelTouch(std::optional<engine::TouchEvent> event = std::nullopt);
    void setTouchAreaPosition(double x, double y);

    const ButtonConfigPtr& config() const { return config_; }
    std::shared_ptr<engine::Rect> touchArea() const { return area_.lock(); }
    engine::GroupPtr group() const { return group_.lock(); }
    // The touch that owns the button (nothing: none; an owner without an id owns every touch).
    bool isOwned() const { return owned_; }

private:
    VLButton(engine::App& app, std::weak_ptr<engine::Group> group, ButtonConfigPtr config)
        : app_(app), group_(std::move(group)), config_(std::move(config)) {}
    // The handler of the touch area; `hasId` false for an event without an identifier.
    bool handle(const engine::TouchEvent& e, bool hasId);
    bool began(const engine::TouchEvent& e, bool hasId);
    void graphics(ButtonHandler ButtonGraphics::*phase, const engine::TouchEvent& e);
    void act(ButtonHandler ButtonActions::*action, const engine::TouchEvent& e);
    bool onEvent(const engine::TouchEvent& e);
    void lockBackKey(bool lock);

    engine::App& app_;
    std::weak_ptr<engine::Group> group_;
    ButtonConfigPtr config_;
    std::weak_ptr<engine::Rect> area_;  // the group owns it; its listener owns this core
    bool owned_ = false, ownsAll_ = false;
    engine::TouchId owner_ = 0;
    std::optional<bool> inBounds_{};
};

// A look joined with the core over it, configured by the look's own configuration (what the
// buttons ButtonBasic, ButtonOld and ButtonSkeleton are).
template <class Look>
std::shared_ptr<Look> withCore(engine::App& app, std::shared_ptr<Look> look) {
    VLButton::addFeaturesTo(app, look, look->config());
    return look;
}

// The module "vllibrary.VLWidget.Core.VLButton": `addFeaturesTo(group, config)`, `defaults` and
// `setDebug(flag)` (debug touch areas, made from then on, show red).
class VLButtonModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(VLButtonModule);
    std::string typeName() const override { return "VLButton"; }
    bool debug = false;
};

// A handler from a function value (called with the button and the event record), and back.
ButtonHandler buttonHandlerOf(const Value& f);
ButtonEventHandler buttonEventHandlerOf(const Value& f);
// A configuration record's core keys: width, height and the graphics and action records, read
// at each call, so later changes to the record count.
void readButtonConfig(ButtonConfig& config, const Value& record);

}  // namespace vl
