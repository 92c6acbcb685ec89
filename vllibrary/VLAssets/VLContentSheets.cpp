// The sprite-sheet data modules of the library's contents (the table in
// vllibrary/VLModuleNames.hpp): each reads its data file from vllibrary/VLAssets/ in the resource
// directory when it first loads.
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace vl {
namespace {
const SheetRegistration kContentSheetModules(modules::VLAssets::kSheets);
}  // namespace
}  // namespace vl
