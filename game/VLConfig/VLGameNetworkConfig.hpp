#pragma once
// The configuration module "VLConfig.VLGameNetworkConfig": the game's one leaderboard, the
// distance board under kLeaderboardDistance, known to Game Center only (its id is the bundle id
// followed by ".highscore.distance"; no Google Play id, no multiplier), and no achievements.
#include "engine/Value.hpp"

namespace game {

// {leaderboards = {kLeaderboardDistance = {gamecenterID = "<bundle>.highscore.distance"}}}
vl::Value gameNetworkConfig();

}  // namespace game
