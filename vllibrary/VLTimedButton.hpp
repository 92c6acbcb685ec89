#pragma once
// VLTimedButton: a button with a cool-down. Its two looks are the two states of one state
// button (VLStyle.newStateButton): state 1, the enabled look, and state 2, the cooling look, each
// with its own label and callbacks. The owner starts a cool-down (`delay`, from the enabled
// look's release callback, say); the button shows the cooling look and, over it, a fill image
// that slides through a masked window (`fillGroup`, masked by `fillMask`) for `delayTime` ms,
// linearly; at the end it shows the enabled look again by itself. `restore` ends a cool-down at
// once. The button never starts a cool-down on its own.
//
// The fill's path: it starts at (fillInitialOffsetX, fillInitialOffsetY) shifted by one image
// width (height) against the orientation's sign on that axis (none for a 0 component) and ends at
// (fillFinalOffsetX, fillFinalOffsetY). With the defaults (orientation x 0, y -1) the image
// starts one image height below y -50 and rises to -50 in 1000 ms, filling the window from the
// bottom up.
//
// States (a state machine, VLStateMachine): "kStateEnabled" (initial; the state button shows
// state 1, the fill is hidden; "kInputDelay" leads to the other) and "kStateDisabled" (state 2,
// the fill shown and its tween started, whose end sends "kInputRestore" back). Other inputs are
// ignored. A restore during a cool-down leaves the fill tween running unseen: its end then finds
// the enabled state and changes nothing, unless a new cool-down began meanwhile, which it then
// ends early (both tweens move the same image until then).
//
// The fill tween lives in the button's own registry (VLTransitionImproved), so pause and resume
// hold and continue it with its progress and stop cancels it; a cancelled fill never sends
// "kInputRestore", so a stopped cool-down lasts until `restore`. The button is no game object:
// its owner pauses, resumes and stops it.
//
// Ownership: the group owns the state button and the fill group; the tween's callback holds the
// button weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kTimedButtonStateEnabled = "kStateEnabled";
inline constexpr std::string_view kTimedButtonStateDisabled = "kStateDisabled";
inline constexpr std::string_view kTimedButtonInputDelay = "kInputDelay";
inline constexpr std::string_view kTimedButtonInputRestore = "kInputRestore";

// Which way the fill moves: the sign of each component counts.
struct TimedButtonOrientation {
    double x = 0, y = -1;
    static void schema(Schema<TimedButtonOrientation>& s);
};

// The options of `new`.
struct TimedButtonOptions {
    ButtonParams enabledButtonParams{};   // the state record of the enabled look (state 1)
    ButtonParams disabledButtonParams{};  // of the cooling look (state 2)
    ImageParams fillImage{};              // required
    std::string fillMask{};               // the window's mask image, required
    double fillInitialOffsetX = 0, fillInitialOffsetY = -50;
    double fillFinalOffsetX = 0, fillFinalOffsetY = -50;
    double fillOffsetX = 0, fillOffsetY = 0;  // the fill group in the button
    double delayTime = 1000;                  // ms of a cool-down
    TimedButtonOrientation orientation{};
    static void schema(Schema<TimedButtonOptions>& s);
};

class VLTimedButton : public engine::Group, public StateMachine, public ImprovedTransitionControls {
public:
    using Options = TimedButtonOptions;

    // `new`: the state button centred on the origin, the fill group above it, the enabled state
    // entered. Raises "ERROR : VLTimedButton : new - fillImage could not be made" (or fillMask)
    // when an image is missing.
    static std::shared_ptr<VLTimedButton> create(engine::App& app, Options options = {});
    VL_BOUND(VLTimedButton);
    std::string typeName() const override { return "timedButton"; }

    // "kInputDelay": a cool-down, when enabled.
    void delay() { transitionWithInput(std::string(kTimedButtonInputDelay)); }
    // "kInputRestore": the enabled look at once, during a cool-down.
    void restore() { transitionWithInput(std::string(kTimedButtonInputRestore)); }
    // Every tween of the button (the fill) paused, resumed with its progress, or cancelled.
    void pause() { pauseAllTransitions(); }
    void resume() { resumeAllTransitions(); }
    void stop() { cancelAllTransitions(); }
    // The fill image at the start, tweened to the end in delayTime ms; then `onComplete`.
    void makeDelayAnimation(std::function<void()> onComplete);
    bool coolingDown() const { return state() == kTimedButtonStateDisabled; }

    // ---- fields ----
    const StateButtonPtr& button() const { return button_; }
    const std::shared_ptr<engine::Group>& fillGroup() const { return fillGroup_; }
    const engine::DisplayObjectPtr& fillImage() const { return fillImage_; }
    double initialX() const { return initialX_; }
    double initialY() const { return initialY_; }
    double finalX() const { return finalX_; }
    double finalY() const { return finalY_; }
    double delayTime() const { return delayTime_; }

private:
    explicit VLTimedButton(engine::App& app) : app_(app) {}
    engine::App& app_;
    StateButtonPtr button_;
    std::shared_ptr<engine::Group> fillGroup_;
    engine::DisplayObjectPtr fillImage_;
    double initialX_ = 0, initialY_ = 0, finalX_ = 0, finalY_ = 0, delayTime_ = 1000;
};

// The module "vllibrary.VLTimedButton": its `new` is VLTimedButton::create.
using TimedButtonModule = FactoryModule<VLTimedButton, modules::VLTimedButton>;

}  // namespace vl
