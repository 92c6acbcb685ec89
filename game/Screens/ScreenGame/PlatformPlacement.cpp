// Placement of pickups and obstacles on a platform's solid sections.
#include "game/Screens/ScreenGame/Platform.hpp"

namespace game {

void Platform::pauseCarried() {}
void Platform::resumeCarried() {}
void Platform::deactivateBlock(const std::shared_ptr<Block>&) {}

}  // namespace game
