#pragma once
// The configuration module "VLConfig.VLRegisterConfig": the product's registration links on the
// maker's short-link service, per store key (build settings; Amazon has none). No module of the
// library reads it.
#include "engine/Value.hpp"

namespace game {

// {iOS = <link>, android = <link>, amazon = ""}
vl::Value registerConfig();

}  // namespace game
