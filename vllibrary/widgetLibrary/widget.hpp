#pragma once
// The library's UI controls module "vllibrary.widgetLibrary.widget" (the loader maps the bare name
// "widget" to it, and loading VLStyle makes it the global `widget`): the face of the engine's UI
// controls core (engine/widget): the engine's module "widget" (engine/widget/WidgetLibrary.hpp)
// with the library's themes. `newButton(options)` makes the widget button through the button's
// module "vllibrary.widgetLibrary.widget_button", with the current theme's button options;
// `newScrollView(options)` is the engine's. Loading installs the theme lookups that read a
// theme's sheet data (its `data` module) and make its sheet (its `sheet` file), so a theme can
// name frames by name.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/widget/Button.hpp"
#include "engine/widget/ScrollView.hpp"
#include "engine/widget/WidgetLibrary.hpp"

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

class WidgetModule : public engine::widget::WidgetLibrary {
public:
    explicit WidgetModule(engine::App& app);
    VL_BOUND(WidgetModule);
    engine::widget::ButtonPtr newButton(engine::widget::ButtonOptions options) override;
    // A theme record: {button = the button options, flat = labels fade while pressed}.
    void setTheme(const Value& theme);
};

}  // namespace vl
