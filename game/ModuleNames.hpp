#pragma once
// The names of the game's own modules and scenes, declared once: registrations, the entry
// script's steps, the scene requests and the vocabulary's scene-file constants use these.
// Scenes not built yet are declared too; entering one finds no module.
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace game::modules {

inline constexpr engine::ModuleId Constants{"Constants"};
inline constexpr engine::ModuleId config{"config"};
// The library configuration (configVL, VLStore, VLRequireConfig); its folder holds the
// configuration modules of vllibrary/VLModuleNames.hpp.
inline constexpr engine::ModuleId VLConfig{"VLConfig"};
inline constexpr engine::ModuleId VL{"VL"};
inline constexpr engine::ModuleId VLStyleConfig{"VLStyleConfig"};
inline constexpr engine::ModuleId SkinsManager{"SkinsManager"};

// The sprite factories.
namespace Sprites {
inline constexpr engine::ModuleId SpriteHero{"Sprites.SpriteHero"};
inline constexpr engine::ModuleId SpriteItem{"Sprites.SpriteItem"};
inline constexpr engine::ModuleId SpriteEffects{"Sprites.SpriteEffects"};
inline constexpr engine::ModuleId SpriteBlocks{"Sprites.SpriteBlocks"};
inline constexpr engine::ModuleId SpritePlatform{"Sprites.SpritePlatform"};
inline constexpr engine::ModuleId SpriteHome{"Sprites.SpriteHome"};
}  // namespace Sprites

namespace Screens {
inline constexpr engine::ModuleId ScreenHome{"Screens.ScreenHome.ScreenHome"};
inline constexpr engine::ModuleId ScreenSettings{"Screens.ScreenSettings.ScreenSettings"};
inline constexpr engine::ModuleId ScreenTabShop{"Screens.ScreenShop.ScreenTabShop"};
// The shop's tab contents (in the shop's tab module folder, shopScreenFolder).
inline constexpr engine::ModuleId TabViews{"Screens.ScreenShop.TabViews"};
inline constexpr engine::ModuleId ScreenCredits{"Screens.ScreenCredits.ScreenCredits"};
inline constexpr engine::ModuleId ScreenTutorial{"Screens.ScreenTutorial.ScreenTutorial"};
inline constexpr engine::ModuleId ScreenGame{"Screens.ScreenGame.ScreenGame"};
inline constexpr engine::ModuleId ScreenPause{"Screens.ScreenPause.ScreenPause"};
inline constexpr engine::ModuleId ScreenGameOver{"Screens.ScreenGameOver.ScreenGameOver"};
// The menu screens' shared background, and the run's head-up display.
inline constexpr engine::ModuleId ScreenBackgroundBuilder{"Screens.ScreenBackgroundBuilder"};
inline constexpr engine::ModuleId Hud{"Screens.ScreenGame.Hud"};
// The game scene's run objects.
inline constexpr engine::ModuleId Hero{"Screens.ScreenGame.Hero"};
inline constexpr engine::ModuleId Item{"Screens.ScreenGame.Item"};
inline constexpr engine::ModuleId MagneticEffect{"Screens.ScreenGame.MagneticEffect"};
inline constexpr engine::ModuleId SmasherEffect{"Screens.ScreenGame.SmasherEffect"};
inline constexpr engine::ModuleId Block{"Screens.ScreenGame.Block"};
// The shaft: platforms, run parameters, waves, generation, coin rain.
inline constexpr engine::ModuleId GameConfiguration{"Screens.ScreenGame.GameConfiguration"};
inline constexpr engine::ModuleId GameWaves{"Screens.ScreenGame.GameWaves"};
inline constexpr engine::ModuleId GameWavesManager{"Screens.ScreenGame.GameWavesManager"};
inline constexpr engine::ModuleId Platform{"Screens.ScreenGame.Platform"};
inline constexpr engine::ModuleId PlatformStage{"Screens.ScreenGame.PlatformStage"};
inline constexpr engine::ModuleId CoinsRainStage{"Screens.ScreenGame.CoinsRainStage"};
// The run controller.
inline constexpr engine::ModuleId Game{"Screens.ScreenGame.Game"};
}  // namespace Screens

// The sprite-sheet data modules of the game's screens, (folder, sheet): the data of
// assets/<folder>/<sheet>-sheet.png is "assets.<folder>.<sheet>-sheet", with its twins
// "...-sheet-ipad" and "...-sheet-ipadhd". Each becomes the handles assets::<folder>::<sheet>Sheet,
// <sheet>SheetIpad and <sheet>SheetIpadhd.
#define SKYHOPPER_GAME_SHEETS(X)                                                                       \
    X(ScreenGame, Badger) X(ScreenGame, Bat) X(ScreenGame, Blocks) X(ScreenGame, Coins)                \
    X(ScreenGame, Floater) X(ScreenGame, Game) X(ScreenGame, Items) X(ScreenGame, Nimbo)               \
    X(ScreenGame, Platforms) X(ScreenGame, Roruv) X(ScreenGame, Zuvi)                                  \
    X(General, Background) X(General, General) X(General, Tiles)                                       \
    X(ScreenGameOver, GameOver) X(ScreenHome, Home) X(ScreenShop, Shop) X(ScreenTutorial, Tutorial)

namespace assets {
#define SKYHOPPER_DECLARE_SHEET(folder, sheet)                                                           \
    namespace folder {                                                                                 \
    inline constexpr engine::ModuleId sheet##Sheet{"assets." #folder "." #sheet "-sheet"};             \
    inline constexpr engine::ModuleId sheet##SheetIpad{"assets." #folder "." #sheet "-sheet-ipad"};    \
    inline constexpr engine::ModuleId sheet##SheetIpadhd{"assets." #folder "." #sheet "-sheet-ipadhd"}; \
    }
SKYHOPPER_GAME_SHEETS(SKYHOPPER_DECLARE_SHEET)
#undef SKYHOPPER_DECLARE_SHEET

namespace ScreenGame {
// The physics shapes of the game scene's bodies.
inline constexpr engine::ModuleId GameShapes{"assets.ScreenGame.Game-shapes"};
}  // namespace ScreenGame

// Every sheet of the game's screens, its base module first.
inline constexpr vl::SheetModules kSheets[] = {
#define SKYHOPPER_LIST_SHEET(folder, sheet) \
    {folder::sheet##Sheet, folder::sheet##SheetIpad, folder::sheet##SheetIpadhd},
    SKYHOPPER_GAME_SHEETS(SKYHOPPER_LIST_SHEET)
#undef SKYHOPPER_LIST_SHEET
};
}  // namespace assets

}  // namespace game::modules
