#pragma once
// The configuration module "VLConfig.VLPromoConfig": the address of the promotions document that
// VLPromo fetches, {url = the promotions host + kPromoPath}. The host is a setting
// (vl::ServiceAddresses::promotions), https in production.
#include <string_view>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kPromoPath = "/promotions/promo-iap-skyhopper.json";

vl::Value promoConfig(engine::App& app);

}  // namespace game
