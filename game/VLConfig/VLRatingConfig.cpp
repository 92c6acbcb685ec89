/*
 * Returns fixed popup texts, store link prefixes and prompt counts. Both links end in "id=", so
 * the app's store id has to be appended before they can open a page.
 */
#include "game/VLConfig/VLRatingConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game {

vl::Value ratingConfig() {
    // Running totals, not gaps: after the prompt at 20 the next comes at 40. Past 200 the list
    // holds no further count.
    vl::Value gameOvers = vl::Value::array({10, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200});
    return vl::Value::record({
        {"title", "Rate Skyhopper"},
        {"message", "If you enjoy playing Skyhopper please support us by taking a minute to rate it. Thanks!"},
        {"rateButton", "Lets do it!"},
        {"rateLaterButton", "Not now."},
        {"androidURL", "market://details?id="},
        {"iOSURL",
         "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="},
        {"customEvents", vl::Value::record({{kEventGameOver, gameOvers}})},
    });
}

VL_REGISTER_MODULE(vl::modules::VLConfig::VLRatingConfig, [](engine::App&) { return ratingConfig(); });

}  // namespace game
