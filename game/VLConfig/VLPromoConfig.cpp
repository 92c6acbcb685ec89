/*
 * Joins the configured promotions host to kPromoPath. The path starts with a slash, so the host
 * setting must come without a trailing one.
 */
#include "game/VLConfig/VLPromoConfig.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace game {

vl::Value promoConfig(engine::App& app) {
    return vl::Value::record({{"url", app.get<vl::ServiceAddresses>().promotions + std::string(kPromoPath)}});
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLPromoConfig, promoConfig);

}  // namespace game
