#pragma once
// VLTrialsManagerDBPersistenceModel: the database class of the regenerating credit's last update
// time. Its value is the class the application declared as the global
// VLTrialsManagerPersistence (a ModelClass: its table, primary key `id`, database file and
// connection), with the number attribute `lastUpdateTime` declared on it. Without that
// declaration loading it raises "ERROR :: VLTrialsManagerDBPersistenceModel :: VLTrialsManager
// :: Missing VLTrialsManagerPersistence database declaration in ModelDeclarations. Check usage
// details in VLTrialsManager header" (vllibrary/VLTrialsManager/VLTrialsManager.hpp).
#include "vllibrary/VLDB.hpp"

namespace engine {
class App;
}

namespace vl {

// The declared class, completed with its attribute (raises as above).
ModelClassPtr trialsManagerPersistenceModel(engine::App& app);

}  // namespace vl
