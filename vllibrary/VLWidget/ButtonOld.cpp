/*
 * Joins the style-record look with the touch-area core: the module's `new` reads the record into a
 * configuration, makes the look from it, and `withCore` puts the core over that same
 * configuration.
 */
#include "vllibrary/VLWidget/ButtonOld.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<ButtonBaseOld> newButtonOld(engine::App& app, std::shared_ptr<ButtonOldConfig> config) {
    return withCore(app, ButtonBaseOld::create(app, std::move(config)));
}

void ButtonOldModule::bind(Binder<ButtonOldModule>& b) {
    b.name("ButtonOld").function("new", [](ButtonOldModule& m, const Value& record) {
        return newButtonOld(m.app(), buttonOldConfigOf(record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonOld, moduleValue<ButtonOldModule>);

}  // namespace vl
