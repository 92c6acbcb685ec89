/*
 * Joins the skeletal look with the touch-area core and offers this to scripts as `new`, which
 * reads the record, makes the look and lays the core over it. The module also hands out the
 * default skeleton configuration.
 */
#include "vllibrary/VLWidget/ButtonSkeleton.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<ButtonBaseSkeleton> newButtonSkeleton(engine::App& app, std::shared_ptr<ButtonSkeletonConfig> config) {
    return withCore(app, ButtonBaseSkeleton::create(app, std::move(config)));
}

// Loading it loads its look, which needs the skeletal-animation module.
ButtonSkeletonModule::ButtonSkeletonModule(engine::App& app) : ModuleObject(app) { (void)app.get<ButtonBaseSkeletonModule>(); }

void ButtonSkeletonModule::bind(Binder<ButtonSkeletonModule>& b) {
    b.name("ButtonSkeleton")
        .function("new", [](ButtonSkeletonModule& m, const Value& record) {
            // The configuration reader takes the app here as well as the record.
            return newButtonSkeleton(m.app(), buttonSkeletonConfigOf(m.app(), record));
        })
        .property("defaultSkeletonConfig", [](const ButtonSkeletonModule&) { return defaultSkeletonConfig(); });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonSkeleton, moduleValue<ButtonSkeletonModule>);

}  // namespace vl
