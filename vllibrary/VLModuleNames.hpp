#pragma once
// The names of the library's modules, and of the configuration modules it reads, declared once.
// A module's registration, the boot tables and every caller use these constants, so a misspelt
// name does not compile. Modules that the boot names but nobody has built yet are declared here
// too: their steps find them absent (tests/game/CompleteBuildTest.cpp lists which).
//
// The library's names start with kLibraryPrefix, the configuration modules' with
// kConfigPrefix; vl::libModule and vl::configModule put the configured paths in their place.
// Folders of the library are nested namespaces (VLWPWrappers::WPDisplayWrapper is
// "vllibrary.VLWPWrappers.WPDisplayWrapper").
#include <string_view>

#include "engine/Modules.hpp"

namespace vl {

inline constexpr std::string_view kLibraryPrefix = "vllibrary.";
inline constexpr std::string_view kConfigPrefix = "VLConfig.";

namespace modules {

// ---- the library ----
inline constexpr engine::ModuleId VLAchievementsManager{"vllibrary.VLAchievementsManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLAchievementsReporter{"vllibrary.VLAchievementsReporter", kLibraryPrefix};
inline constexpr engine::ModuleId VLActivityIndicator{"vllibrary.VLActivityIndicator", kLibraryPrefix};
inline constexpr engine::ModuleId VLAds{"vllibrary.VLAds", kLibraryPrefix};
inline constexpr engine::ModuleId VLAnalytics{"vllibrary.VLAnalytics", kLibraryPrefix};
inline constexpr engine::ModuleId VLAudio{"vllibrary.VLAudio", kLibraryPrefix};
inline constexpr engine::ModuleId VLBackKeyListeners{"vllibrary.VLBackKeyListeners", kLibraryPrefix};
inline constexpr engine::ModuleId VLBitmapText{"vllibrary.VLBitmapText", kLibraryPrefix};
inline constexpr engine::ModuleId VLCache{"vllibrary.VLCache", kLibraryPrefix};
inline constexpr engine::ModuleId VLChronometer{"vllibrary.VLChronometer", kLibraryPrefix};
inline constexpr engine::ModuleId VLCompatibleTransition{"vllibrary.VLCompatibleTransition", kLibraryPrefix};
inline constexpr engine::ModuleId VLCredits{"vllibrary.VLCredits", kLibraryPrefix};
inline constexpr engine::ModuleId VLDebug{"vllibrary.VLDebug", kLibraryPrefix};
inline constexpr engine::ModuleId VLDevices{"vllibrary.VLDevices", kLibraryPrefix};
inline constexpr engine::ModuleId VLFacebookAppEvents{"vllibrary.VLFacebookAppEvents", kLibraryPrefix};
inline constexpr engine::ModuleId VLFB{"vllibrary.VLFB", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameLevelsManager{"vllibrary.VLGameLevelsManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameLivesManager{"vllibrary.VLGameLivesManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameNetwork{"vllibrary.VLGameNetwork", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameObject{"vllibrary.VLGameObject", kLibraryPrefix};
inline constexpr engine::ModuleId VLHighScoresManager{"vllibrary.VLHighScoresManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLLibrary{"vllibrary.VLLibrary", kLibraryPrefix};
inline constexpr engine::ModuleId VLLoadingBar{"vllibrary.VLLoadingBar", kLibraryPrefix};
inline constexpr engine::ModuleId VLLoadingScreen{"vllibrary.VLLoadingScreen", kLibraryPrefix};
inline constexpr engine::ModuleId VLLocalNotifications{"vllibrary.VLLocalNotifications", kLibraryPrefix};
inline constexpr engine::ModuleId VLLogger{"vllibrary.VLLogger", kLibraryPrefix};
inline constexpr engine::ModuleId VLMath{"vllibrary.VLMath", kLibraryPrefix};
inline constexpr engine::ModuleId VLMoreGames{"vllibrary.VLMoreGames", kLibraryPrefix};
inline constexpr engine::ModuleId VLNormalizer{"vllibrary.VLNormalizer", kLibraryPrefix};
inline constexpr engine::ModuleId VLNotification{"vllibrary.VLNotification", kLibraryPrefix};
inline constexpr engine::ModuleId VLOmniata{"vllibrary.VLOmniata", kLibraryPrefix};
inline constexpr engine::ModuleId VLPausableTimer{"vllibrary.VLPausableTimer", kLibraryPrefix};
inline constexpr engine::ModuleId VLProducts{"vllibrary.VLProducts", kLibraryPrefix};
inline constexpr engine::ModuleId VLRating{"vllibrary.VLRating", kLibraryPrefix};
inline constexpr engine::ModuleId VLRegister{"vllibrary.VLRegister", kLibraryPrefix};
inline constexpr engine::ModuleId VLRequire{"vllibrary.VLRequire", kLibraryPrefix};
inline constexpr engine::ModuleId VLScoreNormalizer{"vllibrary.VLScoreNormalizer", kLibraryPrefix};
inline constexpr engine::ModuleId VLScreenDimensions{"vllibrary.VLScreenDimensions", kLibraryPrefix};
inline constexpr engine::ModuleId VLScrollList{"vllibrary.VLScrollList", kLibraryPrefix};
inline constexpr engine::ModuleId VLSettingsFile{"vllibrary.VLSettingsFile", kLibraryPrefix};
inline constexpr engine::ModuleId VLShop{"vllibrary.VLShop", kLibraryPrefix};
inline constexpr engine::ModuleId VLStage{"vllibrary.VLStage", kLibraryPrefix};
inline constexpr engine::ModuleId VLStateButton{"vllibrary.VLStateButton", kLibraryPrefix};
inline constexpr engine::ModuleId VLStateMachine{"vllibrary.VLStateMachine", kLibraryPrefix};
inline constexpr engine::ModuleId VLString{"vllibrary.VLString", kLibraryPrefix};
inline constexpr engine::ModuleId VLStyle{"vllibrary.VLStyle", kLibraryPrefix};
inline constexpr engine::ModuleId VLTable{"vllibrary.VLTable", kLibraryPrefix};
inline constexpr engine::ModuleId VLTimer{"vllibrary.VLTimer", kLibraryPrefix};
inline constexpr engine::ModuleId VLTransition{"vllibrary.VLTransition", kLibraryPrefix};
inline constexpr engine::ModuleId VLTransitionImproved{"vllibrary.VLTransitionImproved", kLibraryPrefix};
inline constexpr engine::ModuleId VLUI{"vllibrary.VLUI", kLibraryPrefix};
inline constexpr engine::ModuleId VLUtil{"vllibrary.VLUtil", kLibraryPrefix};
inline constexpr engine::ModuleId VLVersion{"vllibrary.VLVersion", kLibraryPrefix};
inline constexpr engine::ModuleId VLVersionChecker{"vllibrary.VLVersionChecker", kLibraryPrefix};

namespace ExternalLibraries {
// The library's copy of the scene manager; the loader maps the bare name "sceneManager" to it.
inline constexpr engine::ModuleId sceneManager{"vllibrary.ExternalLibraries.sceneManager", kLibraryPrefix};
}  // namespace ExternalLibraries

namespace VLWPWrappers {
inline constexpr engine::ModuleId WPDisplayWrapper{"vllibrary.VLWPWrappers.WPDisplayWrapper", kLibraryPrefix};
}  // namespace VLWPWrappers

// ---- the configuration modules the application supplies ----
namespace VLConfig {
inline constexpr engine::ModuleId VLAudioConfig{"VLConfig.VLAudioConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLLocalNotificationsConfig{"VLConfig.VLLocalNotificationsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLSettingsConfig{"VLConfig.VLSettingsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLUpgradableItemsConfig{"VLConfig.VLUpgradableItemsConfig", kConfigPrefix};
}  // namespace VLConfig

}  // namespace modules
}  // namespace vl
