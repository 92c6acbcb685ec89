#pragma once
// VLAnimatedLabel: a styled text, with an optional shadow text beneath it, that plays a short
// rise-grow-fade animation on the library's tweens and then calls back.
//
// `play` runs one tween of 500 ms ("inQuad"): 20 units up, scaled 1.2, alpha 0; on completion
// the stored callback is called once and cleared. `stop` cancels the label's tweens and calls
// it too, so a stopped label calls back once as well. Nothing restores the label after a play:
// it stays risen, grown and transparent until its owner removes it.
//
// Ownership: the parent holds the label; the label holds its texts; the tween holds the label
// until it ends, and its callback holds the label weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

struct AnimatedLabelParams {
    std::string label{};
    StyleRef defaultStyle = 1;
    std::optional<StyleRef> shadowStyle{};  // no shadow text without one
    double shadowOffsetX = -1, shadowOffsetY = 1;
    std::optional<double> x{}, y{};  // the screen's centre when the module loaded
    // The record: label, defaultStyle, shadowStyle, shadowOffset = {x, y}, x, y.
    static void schema(Schema<AnimatedLabelParams>& s);
};

class AnimatedLabel : public engine::Group, public ImprovedTransitionControls {
public:
    using Callback = std::function<void()>;

    static std::shared_ptr<AnimatedLabel> create(engine::App& app, AnimatedLabelParams params = {});
    explicit AnimatedLabel(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "animatedLabel"; }
    VL_BOUND(AnimatedLabel);

    // Stores the callback (replacing a stored one) and starts the animation.
    void play(Callback callback = {});
    void pause() { pauseAllTransitions(); }
    void resume() { resumeAllTransitions(); }
    // Cancels the tweens, then onCompleteAnimation.
    void stop();
    // Calls the stored callback once and clears it.
    void onCompleteAnimation();

    const engine::DisplayObjectPtr& text() const { return text_; }
    const engine::DisplayObjectPtr& shadowText() const { return shadow_; }
    bool hasCallback() const { return static_cast<bool>(callback_); }

private:
    engine::App& app_;
    engine::DisplayObjectPtr text_, shadow_;
    Callback callback_;
};

// The module "vllibrary.VLAnimatedLabel": `new(params)` (the record's missing keys filled with
// the defaults); the label's methods `play(label, callback)`, `pause`, `resume`, `stop`,
// `onCompleteAnimation` and the own tween registry's.
class AnimatedLabelModule : public ModuleObject {
public:
    explicit AnimatedLabelModule(engine::App& app);
    VL_BOUND(AnimatedLabelModule);
    std::shared_ptr<AnimatedLabel> create(AnimatedLabelParams params = {}) const;
    // The screen's centre when the module loaded.
    double defaultX() const { return defaultX_; }
    double defaultY() const { return defaultY_; }

private:
    double defaultX_ = 0, defaultY_ = 0;
};

}  // namespace vl
