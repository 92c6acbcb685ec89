#pragma once
// The names of the game's own modules and scenes, declared once: registrations, the entry
// script's steps, the scene requests and the vocabulary's scene-file constants use these.
// Scenes not built yet are declared too; entering one finds no module.
#include "engine/Modules.hpp"

namespace game::modules {

inline constexpr engine::ModuleId Constants{"Constants"};
inline constexpr engine::ModuleId config{"config"};
// The library configuration (configVL, VLStore, VLRequireConfig); its folder holds the
// configuration modules of vllibrary/VLModuleNames.hpp.
inline constexpr engine::ModuleId VLConfig{"VLConfig"};
inline constexpr engine::ModuleId VL{"VL"};
inline constexpr engine::ModuleId VLStyleConfig{"VLStyleConfig"};

namespace Screens {
inline constexpr engine::ModuleId ScreenHome{"Screens.ScreenHome.ScreenHome"};
inline constexpr engine::ModuleId ScreenSettings{"Screens.ScreenSettings.ScreenSettings"};
inline constexpr engine::ModuleId ScreenTabShop{"Screens.ScreenShop.ScreenTabShop"};
inline constexpr engine::ModuleId ScreenCredits{"Screens.ScreenCredits.ScreenCredits"};
inline constexpr engine::ModuleId ScreenTutorial{"Screens.ScreenTutorial.ScreenTutorial"};
inline constexpr engine::ModuleId ScreenGame{"Screens.ScreenGame.ScreenGame"};
inline constexpr engine::ModuleId ScreenPause{"Screens.ScreenPause.ScreenPause"};
inline constexpr engine::ModuleId ScreenGameOver{"Screens.ScreenGameOver.ScreenGameOver"};
}  // namespace Screens

}  // namespace game::modules
