#pragma once
// The configuration module "VLConfig.VLCreditsConfig": the game's 27 credits and their initial
// balances, keyed by the credits' stored names (the values of the vocabulary's constants), in
// the ledger's order.
#include "engine/Value.hpp"

namespace game {

// {kCreditNoAds = 0, kCreditCoins = 0, kCreditContinue = 3, kCreditHero2..6 = 0, the magnet,
// smasher, stop, coin-rain and shield steps = 0}
vl::Value creditsConfig();

}  // namespace game
