#pragma once
// engine::widget::WidgetLibrary: the engine's own UI controls module "widget"
// (engine::modules::widget), what the engine's loader answers for that name. Its two
// constructors make the touch button (Button.hpp) and the scroll view (ScrollView.hpp) from
// their option records; it installs no theme of its own, so a button shows the looks its
// options name. The library's "vllibrary.widgetLibrary.widget" is this module with the
// library's theme lookups and `setTheme` on top (vllibrary/widgetLibrary/widget.hpp); loading
// the library's style module makes that one the global `widget`.
#include "engine/Binding.hpp"
#include "engine/widget/Button.hpp"
#include "engine/widget/ScrollView.hpp"

namespace engine {

class App;

namespace widget {

class WidgetLibrary : public vl::ModuleObject {
public:
    using vl::ModuleObject::ModuleObject;
    VL_BOUND(WidgetLibrary);
    virtual ButtonPtr newButton(ButtonOptions options);
    ScrollViewPtr newScrollView(ScrollViewOptions options);
};

}  // namespace widget
}  // namespace engine
