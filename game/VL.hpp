#pragma once
// The module "VL": loading it sets thirteen library globals, in this order, each to the module
// of the same name under libPath (a module not part of the build leaves its global empty).
#include <array>
#include <string_view>

namespace game {

inline constexpr std::array<std::string_view, 13> kVLGlobals = {
    "VLFB",           "VLStage",          "VLStateButton",          "VLScoreNormalizer",     "VLScrollList",
    "VLGameLevelsManager", "VLChronometer", "VLGameLivesManager",   "VLGameNetwork",         "VLAchievementsManager",
    "VLAchievementsReporter", "VLHighScoresManager", "VLAnalytics"};

}  // namespace game
