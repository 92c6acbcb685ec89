#pragma once
// VLExperienceSaveModel: the database class of saved experience. Its value is the class the
// application declared as the global VLExperienceSave (a ModelClass: its table, primary key
// `id`, database file and connection), with the number attributes `level` and `experience`
// declared on it. Without that declaration loading it raises "ERROR : VLExperienceSaveModel :
// Missing VLExperienceSave database declaration in ModelDeclarations".
#include "vllibrary/VLDB.hpp"

namespace engine {
class App;
}

namespace vl {

// The declared class, completed with its attributes (raises as above).
ModelClassPtr experienceSaveModel(engine::App& app);

}  // namespace vl
