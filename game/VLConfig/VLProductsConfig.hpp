#pragma once
// The configuration module "VLConfig.VLProductsConfig": the game's 34 products, what each grants
// and charges, its store id (the app's store identifier, configVL's androidBundle, followed by the
// product's suffix) and whether it is consumable.
#include <string_view>

#include "engine/Value.hpp"

namespace game {

// The catalogue with store ids made from `bundle`.
vl::Value productsConfig(std::string_view bundle);

}  // namespace game
