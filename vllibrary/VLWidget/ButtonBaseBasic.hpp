#pragma once
// VLWidget.ButtonBaseBasic: the basic look. One display object from the `contents` builder,
// tinted and scaled while pressed (grey 0.75 and 0.9 by default) and back to white at full size
// when released; only the contents scale, the touch rectangle (by default the contents' size
// when built) keeps its size. Its actions: `onPress`, `onRelease` (released inside) and
// `onEvent`. ButtonBasic (VLWidget/ButtonBasic.hpp) joins it with the core.
#include <functional>
#include <memory>
#include <optional>

#include "engine/display/ColorValue.hpp"
#include "vllibrary/VLWidget/Core/VLButton.hpp"

namespace engine {
class App;
}

namespace vl {

struct ButtonLookState {
    std::optional<engine::Color> color{};
    std::optional<double> xScale{}, yScale{};
};

struct ButtonBasicConfig : ButtonConfig {
    // Makes the visible part (given the look's group).
    std::function<engine::DisplayObjectPtr(const engine::GroupPtr& group)> contents{};
    ButtonLookState pressedParams{}, releasedParams{};
    ButtonHandler onPress{}, onRelease{}, onEvent{};
};

class ButtonBaseBasic : public ButtonLook {
public:
    static constexpr double kPressedGrey = 0.75, kPressedScale = 0.9;
    // Raises "ERROR : VLWidget.ButtonBaseBasic : new - contents expected" without a builder.
    static std::shared_ptr<ButtonBaseBasic> create(engine::App& app, std::shared_ptr<ButtonBasicConfig> config);
    VL_BOUND(ButtonBaseBasic);
    std::string typeName() const override { return "buttonBasic"; }
    const engine::DisplayObjectPtr& contents() const { return contents_; }

private:
    ButtonBaseBasic() = default;
    engine::DisplayObjectPtr contents_;
};

// A configuration record's keys (`contents`, `pressedParams`, `releasedParams`, the callbacks,
// `width`, `height`).
std::shared_ptr<ButtonBasicConfig> buttonBasicConfigOf(const Value& record);

// The module "vllibrary.VLWidget.ButtonBaseBasic": `new(config)`.
class ButtonBaseBasicModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ButtonBaseBasicModule);
    std::string typeName() const override { return "ButtonBaseBasic"; }
};

}  // namespace vl
