/*
 * Makes buttons and scroll views for the app this module belongs to and publishes both
 * constructors to scripts.
 */
#include "engine/widget/WidgetLibrary.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"

namespace engine::widget {

ButtonPtr WidgetLibrary::newButton(ButtonOptions options) { return Button::create(app(), std::move(options)); }

ScrollViewPtr WidgetLibrary::newScrollView(ScrollViewOptions options) {
    return ScrollView::create(app(), std::move(options));
}

void WidgetLibrary::bind(vl::Binder<WidgetLibrary>& b) {
    // Calling through the reference lets a subclass's override of the virtual newButton serve
    // script calls too.
    b.name("widget")
        .function("newButton", [](WidgetLibrary& m, const ButtonOptions& o) { return m.newButton(o); })
        .function("newScrollView", [](WidgetLibrary& m, const ScrollViewOptions& o) { return m.newScrollView(o); });
}

VL_REGISTER_MODULE(modules::widget, vl::moduleValue<WidgetLibrary>);

}  // namespace engine::widget
