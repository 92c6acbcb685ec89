/*
 * Completes the application's VLExperienceSave class with the attributes that database persistence
 * reads and writes, and gives it as the module's value.
 */
#include "vllibrary/VLExperienceManager/VLExperienceSaveModel.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ModelClassPtr experienceSaveModel(engine::App& app) {
    auto cls = objectOf<ModelClass>(global(app, "VLExperienceSave"));
    // Also reached when the global holds something other than a ModelClass.
    if (!cls)
        throw Error("ERROR : VLExperienceSaveModel : Missing VLExperienceSave database declaration in ModelDeclarations");
    cls->declareAttribute("level");
    cls->declareAttribute("experience");
    return cls;
}

VL_REGISTER_MODULE(modules::VLExperienceManager::VLExperienceSaveModel,
                   [](engine::App& app) { return Value(experienceSaveModel(app)); });

}  // namespace vl
