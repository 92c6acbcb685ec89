// The sprite-sheet data modules of the game's screens (the table in game/ModuleNames.hpp): each
// reads its data file, which the art generator wrote beside the sheet's image, when it first loads.
#include "game/ModuleNames.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace game {
namespace {
const vl::SheetRegistration kSheetModules(modules::assets::kSheets);
}  // namespace
}  // namespace game
