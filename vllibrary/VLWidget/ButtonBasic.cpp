/*
 * Makes a complete basic button: the look is built first, which fills in its config's size,
 * graphics and actions, and only then is it handed to withCore, which adds the touch area over it.
 */
#include "vllibrary/VLWidget/ButtonBasic.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<ButtonBaseBasic> newButtonBasic(engine::App& app, std::shared_ptr<ButtonBasicConfig> config) {
    return withCore(app, ButtonBaseBasic::create(app, std::move(config)));
}

void ButtonBasicModule::bind(Binder<ButtonBasicModule>& b) {
    b.name("ButtonBasic").function("new", [](ButtonBasicModule& m, const Value& record) {
        return newButtonBasic(m.app(), buttonBasicConfigOf(record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonBasic, moduleValue<ButtonBasicModule>);

}  // namespace vl
