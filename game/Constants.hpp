/*
 * Keeps the vocabulary as three macro lists, each taking a macro X that decides what a row
 * becomes. Here the rows become compile-time constants; Constants.cpp expands the same lists with
 * other macros to fill the table it publishes to scripts, so one new row reaches both sides. The
 * hero-to-skin map stands outside the lists: it is built from the hero constants, read by
 * skinIdForHero, and copied into the script table by a loop of its own. The order is therefore
 * fixed: lists, then constants, then the map and its lookup.
 */
#pragma once
// The game's vocabulary: named texts used in place of literals everywhere. Every constant's
// value is its own name (kHeroStateIdle is "kHeroStateIdle") except the path constants, the
// listed exceptions and the map kSkinIdHero. Several values are persisted (credit and product
// keys, settings keys and values): they are fixed texts that saved data relies on.
//
// The lists below define the constants (as inline constexpr std::string_view) and let the
// module "Constants" publish them as globals.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "game/ModuleNames.hpp"

namespace game {

// Module paths with "." for folders, asset folders with "/"; the scene files are the scenes'
// module names (game/ModuleNames.hpp).
#define SKYHOPPER_PATH_CONSTANTS(X)                                          \
    X(spritesPath, "Sprites.")                                              \
    X(screensPath, "Screens.")                                              \
    X(homeScreenFolder, "Screens.ScreenHome.")                              \
    X(homeScreenSceneFile, modules::Screens::ScreenHome.full())             \
    X(settingsScreenFolder, "Screens.ScreenSettings.")                      \
    X(settingsScreenSceneFile, modules::Screens::ScreenSettings.full())     \
    X(shopScreenFolder, "Screens.ScreenShop.")                              \
    X(tabShopScreenSceneFile, modules::Screens::ScreenTabShop.full())       \
    X(creditsScreenFolder, "Screens.ScreenCredits.")                        \
    X(creditsScreenSceneFile, modules::Screens::ScreenCredits.full())       \
    X(tutorialScreenPath, "Screens.ScreenTutorial.")                        \
    X(tutorialScreenSceneFile, modules::Screens::ScreenTutorial.full())     \
    X(gameScreenPath, "Screens.ScreenGame.")                                \
    X(gameScreenSceneFile, modules::Screens::ScreenGame.full())             \
    X(pauseScreenFolder, "Screens.ScreenPause.")                            \
    X(pauseScreenSceneFile, modules::Screens::ScreenPause.full())           \
    X(gameOverScreenFolder, "Screens.ScreenGameOver.")                      \
    X(gameOverScreenSceneFile, modules::Screens::ScreenGameOver.full())     \
    X(resourcesPath, "assets.")                                             \
    X(resourcesFolder, "assets/")                                           \
    X(soundsResourcesFolder, "assets/Sounds/")                              \
    X(generalResourcesPath, "assets.General.")                              \
    X(generalResourcesFolder, "assets/General/")                            \
    X(homeResourcesPath, "assets.ScreenHome.")                              \
    X(homeResourcesFolder, "assets/ScreenHome/")                            \
    X(shopResourcesPath, "assets.ScreenShop.")                              \
    X(shopResourcesFolder, "assets/ScreenShop/")                            \
    X(creditsResourcesPath, "assets.ScreenCredits.")                        \
    X(creditsResourcesFolder, "assets/ScreenCredits/")                      \
    X(tutorialResourcesPath, "assets.ScreenTutorial.")                      \
    X(tutorialResourcesFolder, "assets/ScreenTutorial/")                    \
    X(gameResourcesPath, "assets.ScreenGame.")                              \
    X(gameResourcesFolder, "assets/ScreenGame/")                            \
    X(gameOverResourcesPath, "assets.ScreenGameOver.")                      \
    X(gameOverResourcesFolder, "assets/ScreenGameOver/")

// The constants whose value differs from their name.
#define SKYHOPPER_EXCEPTION_CONSTANTS(X)                         \
    X(kCreditUpgradeCoinRain1, "kUpgradeUpgradeCoinRain1")       \
    X(kCreditUpgradeCoinRain2, "kUpgradeUpgradeCoinRain2")       \
    X(kCreditUpgradeCoinRain3, "kUpgradeUpgradeCoinRain3")       \
    X(kCreditUpgradeCoinRain4, "kUpgradeUpgradeCoinRain4")       \
    X(kCreditUpgradeShield1, "kUpgradeUpgradeShield1")           \
    X(kCreditUpgradeShield2, "kUpgradeUpgradeShield2")           \
    X(kCreditUpgradeShield3, "kUpgradeUpgradeShield3")           \
    X(kTimeChangedNotification, "timeChanged")                   \
    X(kScoreChangedNotification, "scoreChanged")                 \
    X(kCoinsChangedNotification, "coinsChanged")                 \
    X(kPauseNotification, "pauseEvent")                          \
    X(kRestartNotification, "restartEvent")                      \
    X(kResumeNotification, "resumeEvent")                        \
    X(kControlAccelerometer, "kControlTypeAccelerometer")

// Every other constant: value = name.
#define SKYHOPPER_SELF_NAMED_CONSTANTS(X)                                                                   \
    /* rating event, high-score category and leaderboard */                                                \
    X(kEventGameOver)                                                                                      \
    X(kHighScoreCategoryDistance) X(kLeaderboardDistance)                                                  \
    /* credits: the keys of the credit ledger (with the seven exceptions above) */                          \
    X(kCreditNoAds) X(kCreditCoins) X(kCreditContinue)                                                     \
    X(kCreditHero2) X(kCreditHero3) X(kCreditHero4) X(kCreditHero5) X(kCreditHero6)                        \
    X(kCreditUpgradeMagnet1) X(kCreditUpgradeMagnet2) X(kCreditUpgradeMagnet3) X(kCreditUpgradeMagnet4)    \
    X(kCreditUpgradeSmasher1) X(kCreditUpgradeSmasher2) X(kCreditUpgradeSmasher3)                          \
    X(kCreditUpgradeSmasher4)                                                                              \
    X(kCreditUpgradeStop1) X(kCreditUpgradeStop2) X(kCreditUpgradeStop3) X(kCreditUpgradeStop4)            \
    /* products: the keys of the product catalogue */                                                      \
    X(kProductRemoveAds)                                                                                   \
    X(kProductCoinsPack1) X(kProductCoinsPack2) X(kProductCoinsPack3) X(kProductCoinsPack4)                \
    X(kProductCoinsPack5)                                                                                  \
    X(kProductFacebookCoinsPack) X(kProductContinue) X(kProductContinueIAp)                                \
    X(kProductHero2) X(kProductHero3) X(kProductHero4) X(kProductHero5) X(kProductHero6)                   \
    X(kProductAllHeros)                                                                                    \
    X(kProductUpgradeMagnet1) X(kProductUpgradeMagnet2) X(kProductUpgradeMagnet3)                          \
    X(kProductUpgradeMagnet4)                                                                              \
    X(kProductUpgradeSmasher1) X(kProductUpgradeSmasher2) X(kProductUpgradeSmasher3)                       \
    X(kProductUpgradeSmasher4)                                                                             \
    X(kProductUpgradeStop1) X(kProductUpgradeStop2) X(kProductUpgradeStop3) X(kProductUpgradeStop4)        \
    X(kProductUpgradeCoinRain1) X(kProductUpgradeCoinRain2) X(kProductUpgradeCoinRain3)                    \
    X(kProductUpgradeCoinRain4)                                                                            \
    X(kProductUpgradeShield1) X(kProductUpgradeShield2) X(kProductUpgradeShield3)                          \
    /* notifications of the run (with the six exceptions above) */                                         \
    X(kExitGameNotification) X(kGameOverNotification) X(kContinueNotification)                             \
    X(kDidBuyFacebookProductNotification)                                                                  \
    /* settings keys */                                                                                    \
    X(kCurrentGameMode) X(kCurrentHero) X(kFacebookCoinPackKey) X(kCurrentGameControl)                     \
    /* control types (kControlAccelerometer above) */                                                      \
    X(kControlTouch)                                                                                       \
    /* hero types */                                                                                       \
    X(kHeroTypeNimbo) X(kHeroTypeFloater) X(kHeroTypePixie) X(kHeroTypeBill) X(kHeroTypeBadger)            \
    X(kHeroTypeBat)                                                                                        \
    /* hero states */                                                                                      \
    X(kHeroStateIdle) X(kHeroStateRunLeft) X(kHeroStateRunRight) X(kHeroStateFallLeft)                     \
    X(kHeroStateFallRight) X(kHeroStateHitLeft) X(kHeroStateHitRight) X(kHeroStateBall)                    \
    X(kHeroStateBallHit) X(kHeroStateDie)                                                                  \
    /* hero inputs */                                                                                      \
    X(kHeroInputIdle) X(kHeroInputRunLeft) X(kHeroInputRunRight) X(kHeroInputFall) X(kHeroInputTurnLeft)   \
    X(kHeroInputTurnRight) X(kHeroInputHit) X(kHeroInputRestore) X(kHeroInputBall) X(kHeroInputSlim)       \
    X(kHeroInputDie)                                                                                       \
    /* platform types */                                                                                   \
    X(kPlatformTypeNormal) X(kPlatformTypeMoving) X(kPlatformTypeIce) X(kPlatformTypeFullBreak)            \
    X(kPlatformTypeHoleBreak)                                                                              \
    /* coin types, power-ups, effects, obstacles */                                                        \
    X(kCoinType1) X(kCoinType2)                                                                            \
    X(kPowerUpMagnetic) X(kPowerUpSmasher) X(kPowerUpFreeze) X(kPowerUpShield) X(kPowerUpCoinsRain)        \
    X(kMagneticEffect) X(kSmokeEffect) X(kShieldEffect)                                                    \
    X(kObstacleTypeBobcat) X(kObstacleTypeSnake) X(kObstacleTypeSpikes)                                    \
    /* physics body identifiers */                                                                         \
    X(kBodyBall) X(kBodyPlatform) X(kBodyPlatformSensor) X(kBodyItem) X(kBodyBlock) X(kBodyDuct)           \
    X(kBodyPlatformDuctEnterSensor) X(kBodyPlatformDuctExitSensor)                                         \
    /* ball states and inputs */                                                                           \
    X(kBallStateDefault) X(kBallStateSlow) X(kBallStateSlippery) X(kBallStateGhost)                       \
    X(kBallInputRestore) X(kBallInputSlow) X(kBallInputDecelerate) X(kBallInputGhost)                      \
    /* skins */                                                                                            \
    X(kSkinTypeHero)

// Serves the rows that carry their own value: X(kPauseNotification, "pauseEvent") becomes a
// string_view constant reading "pauseEvent". The value is pasted in as an expression and evaluated
// by the compiler, so the scene files' full() calls must be usable in constant expressions, and a
// comma outside parentheses would split the row into too many arguments. A view does not own its
// text, so what it points at must last as long as the program, as string literals do. Being
// inline, the constants can be included from many source files without clashing at link time.
#define SKYHOPPER_DEFINE_VALUED_CONSTANT(name, value) inline constexpr std::string_view name = value;
// The # operator turns the row's name into a literal, so X(kCoinType1) becomes a constant reading
// "kCoinType1". Name and text cannot drift apart, but renaming such a constant also changes its
// value. For a key that saved data relies on, a rename in the code alone would stop old saves from
// matching; to rename it safely, move the row to the exception list with the old text as its
// value. kCreditUpgradeShield1, which reads "kUpgradeUpgradeShield1", shows that form: the C++
// name and the stored text are independent there.
#define SKYHOPPER_DEFINE_SELF_NAMED_CONSTANT(name) inline constexpr std::string_view name = #name;
SKYHOPPER_PATH_CONSTANTS(SKYHOPPER_DEFINE_VALUED_CONSTANT)
SKYHOPPER_EXCEPTION_CONSTANTS(SKYHOPPER_DEFINE_VALUED_CONSTANT)
SKYHOPPER_SELF_NAMED_CONSTANTS(SKYHOPPER_DEFINE_SELF_NAMED_CONSTANT)
#undef SKYHOPPER_DEFINE_VALUED_CONSTANT
#undef SKYHOPPER_DEFINE_SELF_NAMED_CONSTANT

// kSkinIdHero: hero type -> skin identifier.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSkinIdHero = {{
    {kHeroTypeNimbo, "kSkinIdHeroNimbo"},
    {kHeroTypeFloater, "kSkinIdHeroFloater"},
    {kHeroTypePixie, "kSkinIdHeroPixie"},
    {kHeroTypeBill, "kSkinIdHeroBill"},
    {kHeroTypeBadger, "kSkinIdHeroBadger"},
    {kHeroTypeBat, "kSkinIdHeroBat"},
}};

// The skin identifier of a hero type; nothing for another text.
constexpr std::optional<std::string_view> skinIdForHero(std::string_view heroType) {
    // Compares the characters, not the pointers, so a hero type read from settings or handed over
    // by a script matches as well as the constant does. The match is exact, including case. For
    // "kHeroTypeBill" the loop passes Nimbo, Floater and Pixie and returns "kSkinIdHeroBill" from
    // the fourth row. The six keys differ, so the order of the rows does not change the answer;
    // were a key entered twice, the first row would win here. The returned view points at a
    // literal and stays valid after the caller's own text is gone.
    for (const auto& [hero, skin] : kSkinIdHero)
        if (hero == heroType) return skin;
    // Reached by a text that is no key of the map, such as "kCreditHero2" or a skin identifier
    // like "kSkinIdHeroBat", so callers have to test the result before using it. A hero type added
    // to the vocabulary without a row in the map also ends here, and the compiler does not point
    // that out. When adding the row, raise the array's size of 6 with it: a seventh row in an
    // array of six does not compile, while a size larger than the number of rows pads the map with
    // blank pairs that Constants.cpp would publish too.
    return std::nullopt;
}

}  // namespace game
