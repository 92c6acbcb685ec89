#pragma once
// The configuration module "VLConfig.VLAnalyticsConfig": this game's analytics configuration
// holds only the Flurry keys (build settings), so no tracker property is created and no sampling
// settings are downloaded.
#include "engine/Value.hpp"

namespace game {

// {flurry = {iOS = <key>, android = <key>, amazon = ""}}
vl::Value analyticsConfig();

}  // namespace game
