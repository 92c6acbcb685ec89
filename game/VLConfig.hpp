#pragma once
// The module "VLConfig": the library configuration of this game. Loading it sets the four
// globals configVL, VLStore, VLRequireConfig (kept typed in the library context, see
// vllibrary/VLGlobals.hpp) and kLeaderboardDistance.
#include <string_view>

#include "game/Constants.hpp"

namespace engine {
class App;
}

namespace game {

// Sets the release values of this build: debug from the --debug option, the store flags of the
// Google Play build, the App Store id and Android bundle from the build settings, and the one
// remapping "widget" -> "vllibrary.widgetLibrary.widget".
void applyLibraryConfiguration(engine::App& app);

}  // namespace game
