#pragma once
// The configuration module "VLConfig.VLRatingConfig": the rate alert and when to prompt. The
// texts of the rate popup ("Lets do it!" to rate, "Not now." for later, no never button), the
// store link prefixes, and one custom event: the prompt comes at the 10th, 20th, 40th, 60th and
// so on up to the 200th logged kEventGameOver. No date or use condition.
#include "engine/Value.hpp"

namespace game {

vl::Value ratingConfig();

}  // namespace game
