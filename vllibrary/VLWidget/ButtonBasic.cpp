#include "vllibrary/VLWidget/ButtonBasic.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<ButtonBaseBasic> newButtonBasic(engine::App& app, std::shared_ptr<ButtonBasicConfig> config) {
    auto look = ButtonBaseBasic::create(app, std::move(config));
    VLButton::addFeaturesTo(app, look, look->config());
    return look;
}

void ButtonBasicModule::bind(Binder<ButtonBasicModule>& b) {
    b.name("ButtonBasic").function("new", [](ButtonBasicModule& m, const Value& record) {
        return newButtonBasic(m.app(), buttonBasicConfigOf(record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonBasic, moduleValue<ButtonBasicModule>);

}  // namespace vl
