/*
 * Builds a button look around one display object and writes the graphics, the actions and a
 * default size back into the config it was given, where the touch core finds them. A script record
 * first goes through buttonBasicConfigOf, which leaves missing fields unset, and then through
 * create, which insists on a builder and supplies the other defaults. The graphics handlers
 * outlive create and reach the look through a weak pointer.
 */
#include "vllibrary/VLWidget/ButtonBaseBasic.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<ButtonBaseBasic> ButtonBaseBasic::create(engine::App&, std::shared_ptr<ButtonBasicConfig> config) {
    if (!config || !config->contents) throw Error("ERROR : VLWidget.ButtonBaseBasic : new - contents expected");
    auto look = std::shared_ptr<ButtonBaseBasic>(new ButtonBaseBasic());
    look->setConfig(config);
    // The builder runs while the look is still an empty group, so it can use the group but cannot
    // read contents() yet.
    look->contents_ = config->contents(look);
    if (!look->contents_) throw Error("ERROR : VLWidget.ButtonBaseBasic : new - contents expected");
    look->insert(look->contents_);
    // Each field falls back by itself: a config that gives only a pressed xScale of 0.8 is shown
    // pressed at 0.8 by 0.9 in grey 0.75.
    const engine::Color pressed = config->pressedParams.color.value_or(engine::Color{kPressedGrey, kPressedGrey, kPressedGrey, 1});
    const double pressedX = config->pressedParams.xScale.value_or(kPressedScale);
    const double pressedY = config->pressedParams.yScale.value_or(kPressedScale);
    const engine::Color released = config->releasedParams.color.value_or(engine::Color{1, 1, 1, 1});
    const double releasedX = config->releasedParams.xScale.value_or(1), releasedY = config->releasedParams.yScale.value_or(1);
    // The look keeps the config and the config will keep these handlers, so a strong pointer here
    // would form a cycle that keeps them all alive.
    const std::weak_ptr<ButtonBaseBasic> weak = look;
    auto show = [weak](engine::Color c, double sx, double sy) {
        return [weak, c, sx, sy](const engine::GroupPtr&, const engine::TouchEvent&) {
            if (auto self = weak.lock()) {
                self->contents_->setFillColor(c.r, c.g, c.b, c.a);
                self->contents_->setScale(sx, sy);
            }
        };
    };
    // The entries run pressing, pressed, releasing, released. The two transitions stay empty, and
    // any graphics already in the config are replaced.
    config->graphics = ButtonGraphics{{}, show(pressed, pressedX, pressedY), {}, show(released, releasedX, releasedY)};
    ButtonHandler onEvent = config->onEvent;
    // The fifth entry is onReleaseInBounds, so onRelease is not used for a release outside the
    // button. The last one answers true whether or not onEvent is set.
    config->action = ButtonActions{config->onPress, {}, {}, {}, config->onRelease, {}, {},
                                   [onEvent](const engine::GroupPtr& button, const engine::TouchEvent& e) {
                                       if (onEvent) onEvent(button, e);
                                       return true;
                                   }};
    if (!config->width) config->width = look->contents_->contentWidth();
    if (!config->height) config->height = look->contents_->contentHeight();
    return look;
}

// A value that is no table gives an empty config, which create then refuses because it has no
// builder.
std::shared_ptr<ButtonBasicConfig> buttonBasicConfigOf(const Value& r) {
    auto config = std::make_shared<ButtonBasicConfig>();
    if (!r.isTable()) return config;
    if (r.get("width").isNumber()) config->width = r.get("width").asNumber();
    if (r.get("height").isNumber()) config->height = r.get("height").asNumber();
    if (const Value f = r.get("contents"); f.isFunction())
        config->contents = [f](const engine::GroupPtr& group) {
            return f.call({Value(std::static_pointer_cast<Object>(group))}).asObjectOf<engine::DisplayObject>();
        };
    auto state = [&](const char* key) {
        ButtonLookState s;
        const Value p = r.get(key);
        if (!p.isTable()) return s;
        if (!p.get("color").isNil()) s.color = fromValue<std::optional<engine::Color>>(p.get("color"));
        if (const Value scale = p.get("scale"); scale.isTable()) {
            if (scale.get("xScale").isNumber()) s.xScale = scale.get("xScale").asNumber();
            if (scale.get("yScale").isNumber()) s.yScale = scale.get("yScale").asNumber();
        }
        return s;
    };
    config->pressedParams = state("pressedParams");
    config->releasedParams = state("releasedParams");
    config->onPress = buttonHandlerOf(r.get("onPress"));
    config->onRelease = buttonHandlerOf(r.get("onRelease"));
    config->onEvent = buttonHandlerOf(r.get("onEvent"));
    return config;
}

void ButtonBaseBasic::bind(Binder<ButtonBaseBasic>& b) {
    b.name("ButtonBaseBasic").include<engine::Group>().property("contents", [](const ButtonBaseBasic& l) { return l.contents(); });
}

void ButtonBaseBasicModule::bind(Binder<ButtonBaseBasicModule>& b) {
    b.name("ButtonBaseBasic").function("new", [](ButtonBaseBasicModule& m, const Value& record) {
        return ButtonBaseBasic::create(m.app(), buttonBasicConfigOf(record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonBaseBasic, moduleValue<ButtonBaseBasicModule>);

}  // namespace vl
