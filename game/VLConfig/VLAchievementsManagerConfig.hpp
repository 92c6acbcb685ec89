#pragma once
// The configuration module "VLConfig.VLAchievementsManagerConfig": three open achievements at a
// time and no achievements of the game's own. Nothing loads it; a game that had achievements
// would hand it to VLAchievementsManager.new.
#include "engine/Value.hpp"

namespace game {

vl::Value achievementsManagerConfig();

}  // namespace game
