#pragma once
// The library's UI controls module "vllibrary.widgetLibrary.widget" (the loader maps the bare name
// "widget" to it, and loading VLStyle makes it the global `widget`): the face of the engine's UI
// controls core (engine/widget). `newButton(options)` makes the widget button through the
// button's module "vllibrary.widgetLibrary.widget_button", with the current theme's button
// options; `newScrollView(options)` makes the scroll view (engine/widget/ScrollView.hpp). Loading installs the theme lookups that read a theme's sheet data (its `data`
// module) and make its sheet (its `sheet` file), so a theme can name frames by name.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/widget/Button.hpp"
#include "engine/widget/ScrollView.hpp"

namespace engine {
class App;
}

namespace vl {

// The button's module: its one operation is `new(options)`.
class WidgetButtonModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(WidgetButtonModule);
    engine::widget::ButtonPtr create(engine::widget::ButtonOptions options) const;
};

class WidgetModule : public ModuleObject {
public:
    explicit WidgetModule(engine::App& app);
    VL_BOUND(WidgetModule);
    engine::widget::ButtonPtr newButton(engine::widget::ButtonOptions options);
    engine::widget::ScrollViewPtr newScrollView(engine::widget::ScrollViewOptions options);
    // A theme record: {button = the button options, flat = labels fade while pressed}.
    void setTheme(const Value& theme);
};

}  // namespace vl
