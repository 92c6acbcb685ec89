#pragma once
// The module "VL": loading it sets thirteen library globals, in this order, each to the library
// module of the same name under libPath (a module not part of the build leaves its global empty).
#include <array>

#include "vllibrary/VLModuleNames.hpp"

namespace game {

inline constexpr std::array<engine::ModuleId, 13> kVLGlobals = {
    vl::modules::VLFB,
    vl::modules::VLStage,
    vl::modules::VLStateButton,
    vl::modules::VLScoreNormalizer,
    vl::modules::VLScrollList,
    vl::modules::VLGameLevelsManager,
    vl::modules::VLChronometer,
    vl::modules::VLGameLivesManager,
    vl::modules::VLGameNetwork,
    vl::modules::VLAchievementsManager,
    vl::modules::VLAchievementsReporter,
    vl::modules::VLHighScoresManager,
    vl::modules::VLAnalytics,
};

}  // namespace game
