#pragma once
// The configuration module "VLConfig.VLVersionConfig": the data version of this build and how
// saved data reaches it: data version 1, no fixtures, no first-install setup.
#include "engine/Value.hpp"

namespace game {

// {version = 1, fixtures = {}}
vl::Value versionConfig();

}  // namespace game
