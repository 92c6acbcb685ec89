/*
 * Writes the game's values straight into the library's settings, which it reaches by reference
 * through the app, when the module is loaded. Code that reads those settings earlier sees the
 * values they had before.
 */
#include "game/VLConfig.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace game {

void applyLibraryConfiguration(engine::App& app) {
    vl::ConfigVL& config = vl::configVL(app);
    config.debug = app.options().debug;
    config.appstoreID = SKYHOPPER_APPSTORE_ID;
    config.androidBundle = SKYHOPPER_ANDROID_BUNDLE;
    config.appTrackerDevKey = SKYHOPPER_APPTRACKER_DEV_KEY;
    config.libPath = "vllibrary.";
    config.libAssetsFolder = "vllibrary/VLAssets/";
    config.libConfigPath = "VLConfig.";

    // The release store of this build; bypassOnlineProducts carries over (unset here).
    vl::StoreFlags release;
    release.google = true;
    // The old flag has to be read before the assignment below, which replaces the whole structure
    // and returns each flag not set here to its default.
    release.bypassOnlineProducts = vl::VLStore(app).bypassOnlineProducts;
    vl::VLStore(app) = release;

    // Assigning the table replaces any earlier remappings.
    vl::VLRequireConfig(app) = {{"widget", "vllibrary.widgetLibrary.widget"}};
    vl::setGlobal(app, "kLeaderboardDistance", vl::Value(kLeaderboardDistance));

    auto& addresses = app.get<vl::ServiceAddresses>();
    addresses.makerFacebookPageId = SKYHOPPER_FACEBOOK_PAGE_ID;
    addresses.makerFacebookPage = SKYHOPPER_FACEBOOK_PAGE;
}

VL_REGISTER_MODULE(modules::VLConfig, [](engine::App& app) {
    applyLibraryConfiguration(app);
    return vl::Value(true);
});

}  // namespace game
