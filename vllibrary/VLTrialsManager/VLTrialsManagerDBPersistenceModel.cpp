/*
 * Looks up the database class the application declared under a global name and adds the attribute
 * the persistence rows need.
 */
#include "vllibrary/VLTrialsManager/VLTrialsManagerDBPersistenceModel.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ModelClassPtr trialsManagerPersistenceModel(engine::App& app) {
    // A global that is absent or holds another kind of value gives null here, and both end in the
    // same error.
    auto cls = objectOf<ModelClass>(global(app, "VLTrialsManagerPersistence"));
    if (!cls)
        throw Error(
            "ERROR :: VLTrialsManagerDBPersistenceModel :: VLTrialsManager :: Missing VLTrialsManagerPersistence database "
            "declaration in ModelDeclarations. Check usage details in VLTrialsManager header");
    // TrialsDBPersistence reads and writes this field on the rows, so it must be declared before
    // the class is handed out.
    cls->declareAttribute("lastUpdateTime");
    return cls;
}

VL_REGISTER_MODULE(modules::VLTrialsManager::VLTrialsManagerDBPersistenceModel,
                   [](engine::App& app) { return Value(trialsManagerPersistenceModel(app)); });

}  // namespace vl
