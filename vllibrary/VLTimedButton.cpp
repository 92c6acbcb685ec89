/*
 * Builds a button that shows a sliding fill during a cool-down, driven by a state machine with two
 * states. An input from delay enters the disabled state, whose onEnter shows the fill and starts
 * its tween; the tween's end calls restore, which leads back to the enabled state. The state table
 * is shared, so its handlers keep no data of a button and reach the one concerned through the
 * machine they are given. create must finish the parts before it starts the machine, because the
 * handlers use them.
 */
#include "vllibrary/VLTimedButton.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Image.hpp"

namespace vl {

namespace {

// The cast is unchecked: it holds because this state table is given only to a VLTimedButton.
VLTimedButton& buttonOf(StateMachine& machine) { return static_cast<VLTimedButton&>(machine); }

// The two states, shared by every timed button.
const std::shared_ptr<const StateMachine::States>& timedButtonStates() {
    // Built once, on the first call, and const from then on, so one button cannot alter the states
    // of another.
    static const auto states = [] {
        auto s = std::make_shared<StateMachine::States>();
        (*s)[std::string(kTimedButtonStateEnabled)] = {
            .onEnter =
                [](StateMachine& m, const Args&) {
                    auto& b = buttonOf(m);
                    // The number is the position in the states list passed by create: 1 for the
                    // enabled look, 2 for the disabled one.
                    b.button()->setState(Value(1.0));
                    b.fillGroup()->setVisible(false);
                },
            .onExit = {},
            .transitionTable = {{std::string(kTimedButtonInputDelay), std::string(kTimedButtonStateDisabled)}}};
        (*s)[std::string(kTimedButtonStateDisabled)] = {
            .onEnter =
                [](StateMachine& m, const Args&) {
                    auto& b = buttonOf(m);
                    b.button()->setState(Value(2.0));
                    b.fillGroup()->setVisible(true);
                    // The callback ends up in a tween that the button itself registers, so a
                    // strong pointer would let the button keep itself alive until the tween ended.
                    const std::weak_ptr<VLTimedButton> weak = std::static_pointer_cast<VLTimedButton>(b.shared_from_this());
                    b.makeDelayAnimation([weak] {
                        if (auto self = weak.lock()) self->restore();
                    });
                },
            .onExit = {},
            .transitionTable = {{std::string(kTimedButtonInputRestore), std::string(kTimedButtonStateEnabled)}}};
        return std::shared_ptr<const StateMachine::States>(std::move(s));
    }();
    return states;
}

// The start of the fill on one axis: one image size against the orientation's sign.
double startOf(double offset, double size, double sign) {
    // Only the sign counts: 0.2 shifts as far as 1. With offset 10 and size 80, a positive sign
    // gives -70 and a zero sign leaves 10.
    if (sign > 0) return offset - size;
    if (sign < 0) return offset + size;
    return offset;
}

}  // namespace

std::shared_ptr<VLTimedButton> VLTimedButton::create(engine::App& app, Options o) {
    // The constructor is private, which std::make_shared could not call.
    auto b = std::shared_ptr<VLTimedButton>(new VLTimedButton(app));
    b->button_ = VLStyle::newStateButton(app, {.states = {o.enabledButtonParams, o.disabledButtonParams}, .initialState = 1.0});
    b->button_->setAnchor(0.5, 0.5);
    b->button_->setPosition(0, 0);
    b->insert(b->button_);

    b->fillImage_ = VLStyle::newImage(app, o.fillImage);
    // Checked here because the image's size is read further down. The throw releases the
    // half-built button through its shared pointer.
    if (!b->fillImage_) throw Error("ERROR : VLTimedButton : new - fillImage could not be made");
    auto mask = engine::Mask::create(app, o.fillMask);
    if (!mask) throw Error("ERROR : VLTimedButton : new - fillMask could not be made");
    b->fillGroup_ = engine::Group::create();
    b->fillGroup_->insert(b->fillImage_);
    // The button binds no property for the fill image, so dynamic callers find it as the fill
    // group's "image".
    Value(std::static_pointer_cast<Object>(b->fillGroup_)).set("image", Value(std::static_pointer_cast<Object>(b->fillImage_)));
    b->fillGroup_->setMask(std::move(mask));
    b->fillGroup_->setPosition(o.fillOffsetX, o.fillOffsetY);
    b->insert(b->fillGroup_);

    // Needs the finished image, since the shift is its content size. With the default options and
    // an image 80 high, initialY_ is -50 + 80 = 30, and the fill travels from 30 to -50.
    b->initialX_ = startOf(o.fillInitialOffsetX, b->fillImage_->contentWidth(), o.orientation.x);
    b->initialY_ = startOf(o.fillInitialOffsetY, b->fillImage_->contentHeight(), o.orientation.y);
    b->finalX_ = o.fillFinalOffsetX;
    b->finalY_ = o.fillFinalOffsetY;
    b->delayTime_ = o.delayTime;
    // The enabled state's onEnter uses button_ and fillGroup_, so the machine is added and reset
    // only once both exist.
    b->addStateMachine({.initialState = std::string(kTimedButtonStateEnabled), .initialParameters = {}, .states = timedButtonStates()});
    b->resetState();
    return b;
}

void VLTimedButton::makeDelayAnimation(std::function<void()> onComplete) {
    // An earlier cool-down leaves the image at its final position; without this step the next
    // tween would have no distance to cover.
    fillImage_->setPosition(initialX_, initialY_);
    TweenParams p;
    p.x = finalX_;
    p.y = finalY_;
    p.time = delayTime_;
    // The tween passes a value to its callback, which the wrapper drops. An empty function is not
    // wrapped, as calling it would throw.
    if (onComplete) p.onComplete = [done = std::move(onComplete)](const Value&) { done(); };
    // Goes through startTransition so that pause, resume and stop, which act on all of the
    // button's transitions, reach this tween.
    startTransition(VLTransitionImproved::to(app_, fillImage_, std::move(p)));
}

// ---- the faces ----

void TimedButtonOrientation::schema(Schema<TimedButtonOrientation>& s) {
    s.field("x", &TimedButtonOrientation::x).field("y", &TimedButtonOrientation::y);
}

void TimedButtonOptions::schema(Schema<TimedButtonOptions>& s) {
    using O = TimedButtonOptions;
    s.field("enabledButtonParams", &O::enabledButtonParams)
        .field("disabledButtonParams", &O::disabledButtonParams)
        .field("fillImage", &O::fillImage)
        .field("fillMask", &O::fillMask)
        .field("fillInitialOffsetX", &O::fillInitialOffsetX)
        .field("fillInitialOffsetY", &O::fillInitialOffsetY)
        .field("fillFinalOffsetX", &O::fillFinalOffsetX)
        .field("fillFinalOffsetY", &O::fillFinalOffsetY)
        .field("fillOffsetX", &O::fillOffsetX)
        .field("fillOffsetY", &O::fillOffsetY)
        .field("delayTime", &O::delayTime)
        .field("orientation", &O::orientation)
        .completesRecord();
}

void VLTimedButton::bind(Binder<VLTimedButton>& b) {
    using T = VLTimedButton;
    // makeDelayAnimation called directly only moves the image and runs its callback: it changes no
    // state and does not show a hidden fill group.
    b.name("VLTimedButton")
        .include<engine::Group>()
        .include<StateMachine>()
        .include<ImprovedTransitionControls>()
        .method("delay", &T::delay)
        .method("restore", &T::restore)
        .method("pause", &T::pause)
        .method("resume", &T::resume)
        .method("stop", &T::stop)
        .method("makeDelayAnimation", &T::makeDelayAnimation)
        .property("button", &T::button)
        .property("fillGroup", &T::fillGroup)
        .property("initialX", &T::initialX)
        .property("initialY", &T::initialY)
        .property("finalX", &T::finalX)
        .property("finalY", &T::finalY)
        .property("delayTime", &T::delayTime);
}

VL_REGISTER_MODULE(modules::VLTimedButton, moduleValue<TimedButtonModule>);

}  // namespace vl
