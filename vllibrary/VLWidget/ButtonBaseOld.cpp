/*
 * Builds a two-image button look from a style record, with one group for each touch state and an
 * overlay common to both. create completes the style, then makes the groups, the images, the extra
 * content and the labels, and measures the pressed group once everything is in it. It writes the
 * size, graphics and actions into the config for the touch core. By default a change of state only
 * switches the visibility of groups, and setLabel can change the texts later through the map that
 * create fills.
 */
#include "vllibrary/VLWidget/ButtonBaseOld.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Fonts.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl {

namespace {
// Writing goes through to the caller's table although the parameter is const, because a Value of a
// table refers to it and does not copy it.
void completeOld(const Value& record, const char* key, const Value& value) {
    if (record.get(key).isNil()) record.set(key, value);
}

// Both images share the style's sheet, width and height and differ only in the name found under
// key. Each is set to 0, 0 so that they take the same place in their groups.
engine::DisplayObjectPtr styleImage(engine::App& app, const Value& style, const char* key) {
    const Value record = Value::record({{"imageSheet", style.get("imageSheet")},
                                        {"sheetInfo", style.get("sheetInfo")},
                                        {"name", style.get(key)},
                                        {"width", style.get("width")},
                                        {"height", style.get("height")}});
    auto image = VLStyle::newImage(app, fromValue<ImageParams>(record));
    if (!image) throw Error(std::string("ERROR : VLWidget.ButtonBaseOld : new - ") + key + " could not be made");
    image->setPosition(0, 0);
    return image;
}
}  // namespace

std::shared_ptr<ButtonBaseOld> ButtonBaseOld::create(engine::App& app, std::shared_ptr<ButtonOldConfig> config) {
    if (!config) config = std::make_shared<ButtonOldConfig>();
    if (!config->style.isTable()) config->style = Value::table();
    const Value& style = config->style;
    completeOld(style, "font", Value(engine::Fonts::kSystemFont));
    completeOld(style, "fontSize", 12.0);
    completeOld(style, "labelColor", Value::table());
    // This relies on the line before, which makes sure there is a labelColor to write to. A style
    // that gives only an over colour gets black for its default label.
    completeOld(style.get("labelColor"), "default", Value::array({0.0, 0.0, 0.0, 1.0}));

    auto look = std::shared_ptr<ButtonBaseOld>(new ButtonBaseOld());
    look->setConfig(config);
    look->released_ = engine::Group::create();
    look->pressed_ = engine::Group::create();
    look->overlay_ = engine::Group::create();
    look->pressed_->setVisible(false);
    look->insert(look->released_);
    look->insert(look->pressed_);
    look->insert(look->overlay_);
    look->released_->insert(styleImage(app, style, "defaultImage"));
    look->pressed_->insert(styleImage(app, style, "overImage"));

    if (config->extraContent) {
        auto place = [](const engine::widget::ButtonContent& c, const engine::GroupPtr& into) {
            if (!c.group) return;
            c.group->setPosition(c.xOffset, c.yOffset);
            into->insert(c.group);
        };
        const auto& extra = *config->extraContent;
        if (extra.over) {
            place(*extra.over, look->pressed_);
            if (extra.normal) place(*extra.normal, look->released_);
        } else if (extra.normal) {
            place(*extra.normal, look->overlay_);
        }
    }

    const Value colors = style.get("labelColor");
    // The label's own offset wins, then the style's general one, then 0. With labelXOffset 4 and
    // pressedLabelXOffset 6 the over label stands at 6 and the default one at 4; without the
    // pressed key both stand at 4.
    auto label = [&](const Value& color, const Value& xOffset, const Value& yOffset, const engine::GroupPtr& into,
                     const char* name) {
        TextParams t;
        t.style = StyleRef(Value::record({{"font", style.get("font")}, {"size", style.get("fontSize")}, {"color", color}}));
        // Without a label the text is still made, empty, so that setLabel has something to fill
        // later.
        t.label = config->label.value_or("");
        if (style.get("labelWidth").isNumber()) t.width = style.get("labelWidth").asNumber();
        if (style.get("labelAlign").isString()) t.align = style.get("labelAlign").asString();
        t.x = xOffset.isNumber() ? xOffset.asNumber() : style.get("labelXOffset").numberOr(0);
        t.y = yOffset.isNumber() ? yOffset.asNumber() : style.get("labelYOffset").numberOr(0);
        auto text = VLStyle::newText(app, t);
        into->insert(text);
        look->labels_[name] = text;
    };
    if (!colors.get("over").isNil()) {
        label(colors.get("over"), style.get("pressedLabelXOffset"), style.get("pressedLabelYOffset"), look->pressed_, "over");
        label(colors.get("default"), Value(), Value(), look->released_, "default");
    } else {
        label(colors.get("default"), Value(), Value(), look->overlay_, "default");
    }

    // Done after the images, extra content and labels are in place, since content added to the
    // group later would not be counted.
    if (!config->width) config->width = look->pressed_->contentWidth();
    if (!config->height) config->height = look->pressed_->contentHeight();
    const std::weak_ptr<ButtonBaseOld> weak = look;
    auto show = [weak](bool pressed) -> ButtonHandler {
        return [weak, pressed](const engine::GroupPtr&, const engine::TouchEvent&) {
            if (auto self = weak.lock()) {
                self->pressed_->setVisible(pressed);
                self->released_->setVisible(!pressed);
            }
        };
    };
    // A custom effect replaces the switch of groups for its phase and does not add to it, so a
    // pressEffect that wants the over image must show it itself.
    config->graphics = ButtonGraphics{{}, config->pressEffect ? config->pressEffect : show(true), {},
                                      config->releaseEffect ? config->releaseEffect : show(false)};
    ButtonHandler onEvent = config->onEvent;
    // When both are given, onRelease takes the in-bounds entry and onReleaseInBounds is not
    // called. The drag and cancel entries stay empty.
    config->action = ButtonActions{config->onPress,
                                   {},
                                   config->onCrossToInBounds,
                                   config->onCrossToOutBounds,
                                   config->onRelease ? config->onRelease : config->onReleaseInBounds,
                                   config->onReleaseOutBounds,
                                   {},
                                   [onEvent](const engine::GroupPtr& button, const engine::TouchEvent& e) {
                                       if (onEvent) onEvent(button, e);
                                       return true;
                                   }};
    return look;
}

// Covers the label of the hidden group too, so the text stays the same when the state changes.
void ButtonBaseOld::setLabel(const std::string& label) {
    for (const auto& [name, text] : labels_) setTextOf(*text, label);
}

std::shared_ptr<ButtonOldConfig> buttonOldConfigOf(const Value& r) {
    auto config = std::make_shared<ButtonOldConfig>();
    if (!r.isTable()) return config;
    if (r.get("width").isNumber()) config->width = r.get("width").asNumber();
    if (r.get("height").isNumber()) config->height = r.get("height").asNumber();
    // The record is kept as it is, so create completes the script's own style table; a value that
    // is no table is replaced there by a new one.
    config->style = r.get("style");
    if (r.get("label").isString()) config->label = r.get("label").asString();
    if (r.get("extraContent").isTable())
        config->extraContent = fromValue<engine::widget::ButtonExtraContent>(r.get("extraContent"));
    config->pressEffect = buttonHandlerOf(r.get("pressEffect"));
    config->releaseEffect = buttonHandlerOf(r.get("releaseEffect"));
    config->onPress = buttonHandlerOf(r.get("onPress"));
    config->onRelease = buttonHandlerOf(r.get("onRelease"));
    config->onReleaseInBounds = buttonHandlerOf(r.get("onReleaseInBounds"));
    config->onReleaseOutBounds = buttonHandlerOf(r.get("onReleaseOutBounds"));
    config->onCrossToInBounds = buttonHandlerOf(r.get("onCrossToInBounds"));
    config->onCrossToOutBounds = buttonHandlerOf(r.get("onCrossToOutBounds"));
    config->onEvent = buttonHandlerOf(r.get("onEvent"));
    return config;
}

void ButtonBaseOld::bind(Binder<ButtonBaseOld>& b) {
    b.name("ButtonBaseOld")
        .include<engine::Group>()
        .method("setLabel", &ButtonBaseOld::setLabel)
        .property("released", [](const ButtonBaseOld& l) { return l.released(); })
        .property("pressed", [](const ButtonBaseOld& l) { return l.pressed(); })
        .property("labels", [](const ButtonBaseOld& l) {
            // The table is made anew at each read, so changes a script makes to it do not reach
            // labels_.
            Value map = Value::table();
            for (const auto& [name, text] : l.labels()) map.set(name, Value(std::static_pointer_cast<Object>(text)));
            return map;
        });
}

void ButtonBaseOldModule::bind(Binder<ButtonBaseOldModule>& b) {
    b.name("ButtonBaseOld").function("new", [](ButtonBaseOldModule& m, const Value& record) {
        return ButtonBaseOld::create(m.app(), buttonOldConfigOf(record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonBaseOld, moduleValue<ButtonBaseOldModule>);

}  // namespace vl
