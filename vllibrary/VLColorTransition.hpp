#pragma once
// VLColorTransition: the fill colour of a display object faded between two colours by one
// engine value transition, and colour channels that any tween can write.
//
// Colours are lists of three or four fractions (red, green, blue and optionally alpha). A fade
// runs a progress from 0 to 1 ("colorScale") and fills the object with from + progress ×
// (to − from) per channel; alpha takes part only when both colours have one, and the object is
// filled with four channels when `from` has an alpha, else with three (alpha 1).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {
class App;
}

namespace vl {

using ColorList = std::vector<double>;

struct ColorFade {
    ColorList colorFrom{1, 1, 1, 1};  // opaque white
    ColorList colorTo{0, 0, 0, 1};    // opaque black
    double time = 1000;               // ms
    double delay = 0;                 // ms
    engine::Easing ease{};            // empty: linear
    std::function<void()> onComplete{};
};

// Starts the fade of `obj`'s fill colour; the handle of the engine transition (0 without an
// object). An object that takes no fill colour (a group) is left as it is while the fade runs.
engine::TransitionId colorTransition(engine::App& app, const engine::DisplayObjectPtr& obj, ColorFade fade = {});

// Four colour channels standing for a target's fill colour: channel 1..4 reads that entry of
// `color` (first {1, 1, 1, 1}); writing one sets it and fills the target with all of `color`.
// Fields 1..4 and `color` (a list); writes to other keys are dropped. As a property target the
// channels are named "1" to "4", so tweens and transitions can run them.
class ColorChannels : public Object, public engine::PropertyTarget {
public:
    explicit ColorChannels(std::weak_ptr<engine::DisplayObject> target) : target_(std::move(target)) {}
    std::string typeName() const override { return "colorChannels"; }

    const ColorList& color() const { return color_; }
    // Channel 1..4; nothing for another index or a channel the colour lacks.
    std::optional<double> channel(int index) const;
    void setChannel(int index, double value);
    // `color` becomes the list given, and the target is filled with it.
    void setColor(ColorList color);

    Value getField(const Value& key) const override;
    void setField(const Value& key, Value value) override;
    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

private:
    void fill() const;
    std::weak_ptr<engine::DisplayObject> target_;
    ColorList color_{1, 1, 1, 1};
};

// The module "vllibrary.VLColorTransition": `colorTransition(module, obj, colorFrom, colorTo,
// time, delay, ease, onComplete)` (called with the module as receiver) and
// `addFeaturesTo(transitionableTable, targetTable)`, which gives the record the field
// `colorTransition` (the channels of the target) and the method `setColor(...)`.
class ColorTransitionModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ColorTransitionModule);
    // The record given the channels of `target`; returns the record.
    static Value addFeaturesTo(const Value& transitionable, const engine::DisplayObjectPtr& target);
};

}  // namespace vl
