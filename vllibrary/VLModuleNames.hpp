/*
 * Declares compile-time handles for the library's modules and for the application's configuration
 * modules, each pairing a full dotted name with the prefix that name starts with. Flat library
 * modules come first, then one nested namespace per folder, then the content sheets, which a macro
 * list generates, and the configuration names. Registrations and callers share these constants, as
 * VLMath.cpp does when it registers under modules::VLMath. Nothing here loads a module or keeps
 * changing state; the literals are what has to agree with the names used elsewhere.
 */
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

// Every library handle below passes this as its second argument, while its literal spells the same
// text again at the start. The two have to change together, or the names would no longer begin
// with the prefix they carry. The final dot is part of the prefix, so taking it off
// "vllibrary.VLMath" leaves "VLMath".
inline constexpr std::string_view kLibraryPrefix = "vllibrary.";
// Has the same type as kLibraryPrefix, so the type system does not notice a handle that pairs a
// name with the other prefix. Taking it off "VLConfig.VLAdsConfig" leaves "VLAdsConfig".
inline constexpr std::string_view kConfigPrefix = "VLConfig.";

// The three data modules of one sprite sheet: the base and its "-ipad" and "-ipadhd" twins.
struct SheetModules {
    // kSheets fills these by position, and all three have the same type. Changing the order here
    // without changing the macro that lists the sheets would exchange the variants with no compile
    // error.
    engine::ModuleId base, ipad, ipadhd;
};

namespace modules {

// ---- the library ----
inline constexpr engine::ModuleId VLAccelerometerControl{"vllibrary.VLAccelerometerControl", kLibraryPrefix};
// The usual pattern is one constant per module, with an identifier equal to the last segment of
// its name. Being constexpr, the handles are ready before any dynamic initialiser in any source
// file runs, and inline lets every file that includes this header share one object.
inline constexpr engine::ModuleId VLAchievementsDisplay{"vllibrary.VLAchievementsDisplay", kLibraryPrefix};
inline constexpr engine::ModuleId VLAchievementsManager{"vllibrary.VLAchievementsManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLAchievementsReporter{"vllibrary.VLAchievementsReporter", kLibraryPrefix};
inline constexpr engine::ModuleId VLActivityIndicator{"vllibrary.VLActivityIndicator", kLibraryPrefix};
// This constant occupies the identifier VLAds in namespace modules, and C++ does not allow a
// namespace of the same name in the same scope. That is why the modules whose names continue with
// "vllibrary.VLAds." are grouped in VLAdsFolder further down.
inline constexpr engine::ModuleId VLAds{"vllibrary.VLAds", kLibraryPrefix};
inline constexpr engine::ModuleId VLAlert{"vllibrary.VLAlert", kLibraryPrefix};
inline constexpr engine::ModuleId VLAmazonIAP{"vllibrary.VLAmazonIAP", kLibraryPrefix};
inline constexpr engine::ModuleId VLAnalytics{"vllibrary.VLAnalytics", kLibraryPrefix};
inline constexpr engine::ModuleId VLAnimatedLabel{"vllibrary.VLAnimatedLabel", kLibraryPrefix};
inline constexpr engine::ModuleId VLAsyncData{"vllibrary.VLAsyncData", kLibraryPrefix};
inline constexpr engine::ModuleId VLAudio{"vllibrary.VLAudio", kLibraryPrefix};
inline constexpr engine::ModuleId VLBackKeyListeners{"vllibrary.VLBackKeyListeners", kLibraryPrefix};
inline constexpr engine::ModuleId VLBitmapText{"vllibrary.VLBitmapText", kLibraryPrefix};
inline constexpr engine::ModuleId VLBuildSettingsInfo{"vllibrary.VLBuildSettingsInfo", kLibraryPrefix};
inline constexpr engine::ModuleId VLCache{"vllibrary.VLCache", kLibraryPrefix};
inline constexpr engine::ModuleId VLChildMode{"vllibrary.VLChildMode", kLibraryPrefix};
inline constexpr engine::ModuleId VLChronometer{"vllibrary.VLChronometer", kLibraryPrefix};
inline constexpr engine::ModuleId VLColorTransition{"vllibrary.VLColorTransition", kLibraryPrefix};
inline constexpr engine::ModuleId VLCompatibleTransition{"vllibrary.VLCompatibleTransition", kLibraryPrefix};
inline constexpr engine::ModuleId VLConfigSelectorByStore{"vllibrary.VLConfigSelectorByStore", kLibraryPrefix};
inline constexpr engine::ModuleId VLContentStack{"vllibrary.VLContentStack", kLibraryPrefix};
inline constexpr engine::ModuleId VLCrashlytics{"vllibrary.VLCrashlytics", kLibraryPrefix};
inline constexpr engine::ModuleId VLCredits{"vllibrary.VLCredits", kLibraryPrefix};
inline constexpr engine::ModuleId VLDameReader{"vllibrary.VLDameReader", kLibraryPrefix};
inline constexpr engine::ModuleId VLDataAuth{"vllibrary.VLDataAuth", kLibraryPrefix};
// A handle may have the same identifier as a C++ class in vl, as in the pairing of modules::VLDB
// with moduleObject<VLDB> shown in VLModule.hpp. The namespace keeps them apart, so write the
// modules:: qualifier; a using-directive for modules inside vl would make the plain name
// ambiguous.
inline constexpr engine::ModuleId VLDB{"vllibrary.VLDB", kLibraryPrefix};
inline constexpr engine::ModuleId VLDebug{"vllibrary.VLDebug", kLibraryPrefix};
inline constexpr engine::ModuleId VLDefaultContent{"vllibrary.VLDefaultContent", kLibraryPrefix};
inline constexpr engine::ModuleId VLDevices{"vllibrary.VLDevices", kLibraryPrefix};
inline constexpr engine::ModuleId VLDummyStore{"vllibrary.VLDummyStore", kLibraryPrefix};
inline constexpr engine::ModuleId VLDPad{"vllibrary.VLDPad", kLibraryPrefix};
inline constexpr engine::ModuleId VLEasing{"vllibrary.VLEasing", kLibraryPrefix};
inline constexpr engine::ModuleId VLEntity{"vllibrary.VLEntity", kLibraryPrefix};
inline constexpr engine::ModuleId VLFB{"vllibrary.VLFB", kLibraryPrefix};
// VLFB, VLFBService and VLFBServiceSingleton are separate modules although each name begins with
// the one before it. Compare whole names: a test on the beginning of the string would take this
// one for VLFB.
inline constexpr engine::ModuleId VLFBService{"vllibrary.VLFBService", kLibraryPrefix};
inline constexpr engine::ModuleId VLFBServiceSingleton{"vllibrary.VLFBServiceSingleton", kLibraryPrefix};
inline constexpr engine::ModuleId VLFeedbackDialogue{"vllibrary.VLFeedbackDialogue", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameLevelsManager{"vllibrary.VLGameLevelsManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameLivesManager{"vllibrary.VLGameLivesManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameNetwork{"vllibrary.VLGameNetwork", kLibraryPrefix};
inline constexpr engine::ModuleId VLGameObject{"vllibrary.VLGameObject", kLibraryPrefix};
inline constexpr engine::ModuleId VLGeometryAndPhysics{"vllibrary.VLGeometryAndPhysics", kLibraryPrefix};
inline constexpr engine::ModuleId VLGraphicsUtils{"vllibrary.VLGraphicsUtils", kLibraryPrefix};
// The list is only roughly alphabetical, and no handle refers to another, so position carries no
// meaning. Search the whole list before adding a name: repeating an identifier fails to compile,
// but repeating a literal under a new identifier is not caught by the type system.
inline constexpr engine::ModuleId VLGeolocation{"vllibrary.VLGeolocation", kLibraryPrefix};
inline constexpr engine::ModuleId VLGestureRecognizer{"vllibrary.VLGestureRecognizer", kLibraryPrefix};
inline constexpr engine::ModuleId VLGoogleIAPv3{"vllibrary.VLGoogleIAPv3", kLibraryPrefix};
inline constexpr engine::ModuleId VLGridController{"vllibrary.VLGridController", kLibraryPrefix};
inline constexpr engine::ModuleId VLHighScoresManager{"vllibrary.VLHighScoresManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLInternet{"vllibrary.VLInternet", kLibraryPrefix};
inline constexpr engine::ModuleId VLInterAppCommunication{"vllibrary.VLInterAppCommunication", kLibraryPrefix};
inline constexpr engine::ModuleId VLLatchable{"vllibrary.VLLatchable", kLibraryPrefix};
inline constexpr engine::ModuleId VLLevelIndicator{"vllibrary.VLLevelIndicator", kLibraryPrefix};
inline constexpr engine::ModuleId VLLazyTable{"vllibrary.VLLazyTable", kLibraryPrefix};
inline constexpr engine::ModuleId VLI18n{"vllibrary.VLI18n", kLibraryPrefix};
inline constexpr engine::ModuleId VLI18nJsonBackend{"vllibrary.VLI18nJsonBackend", kLibraryPrefix};
inline constexpr engine::ModuleId VLLegalLinks{"vllibrary.VLLegalLinks", kLibraryPrefix};
inline constexpr engine::ModuleId VLLeakDetector{"vllibrary.VLLeakDetector", kLibraryPrefix};
inline constexpr engine::ModuleId VLLibrary{"vllibrary.VLLibrary", kLibraryPrefix};
inline constexpr engine::ModuleId VLLifeBar{"vllibrary.VLLifeBar", kLibraryPrefix};
inline constexpr engine::ModuleId VLLoadingBar{"vllibrary.VLLoadingBar", kLibraryPrefix};
inline constexpr engine::ModuleId VLLoadingScreen{"vllibrary.VLLoadingScreen", kLibraryPrefix};
inline constexpr engine::ModuleId VLLocalNotifications{"vllibrary.VLLocalNotifications", kLibraryPrefix};
inline constexpr engine::ModuleId VLLogger{"vllibrary.VLLogger", kLibraryPrefix};
inline constexpr engine::ModuleId VLMail{"vllibrary.VLMail", kLibraryPrefix};
inline constexpr engine::ModuleId VLMailDialogue{"vllibrary.VLMailDialogue", kLibraryPrefix};
inline constexpr engine::ModuleId VLMapScroll{"vllibrary.VLMapScroll", kLibraryPrefix};
// VLMath.cpp registers MathModule under this handle. Constructing that module also sets its
// functions and constants as globals, so loading it has an effect beyond the value it returns.
inline constexpr engine::ModuleId VLMath{"vllibrary.VLMath", kLibraryPrefix};
inline constexpr engine::ModuleId VLMoreGames{"vllibrary.VLMoreGames", kLibraryPrefix};
// There is no dot after VLAds in this name, so it is a flat library module and not a member of the
// VLAds folder. Its handle therefore stands here and not in VLAdsFolder.
inline constexpr engine::ModuleId VLAdsOverlay{"vllibrary.VLAdsOverlay", kLibraryPrefix};
inline constexpr engine::ModuleId VLMovingBackground{"vllibrary.VLMovingBackground", kLibraryPrefix};
inline constexpr engine::ModuleId VLNativeInfo{"vllibrary.VLNativeInfo", kLibraryPrefix};
inline constexpr engine::ModuleId VLNativePluginLoader{"vllibrary.VLNativePluginLoader", kLibraryPrefix};
inline constexpr engine::ModuleId VLNonStandardTableUtil{"vllibrary.VLNonStandardTableUtil", kLibraryPrefix};
inline constexpr engine::ModuleId VLNormalizer{"vllibrary.VLNormalizer", kLibraryPrefix};
inline constexpr engine::ModuleId VLNotification{"vllibrary.VLNotification", kLibraryPrefix};
inline constexpr engine::ModuleId VLOmniata{"vllibrary.VLOmniata", kLibraryPrefix};
inline constexpr engine::ModuleId VLParallax{"vllibrary.VLParallax", kLibraryPrefix};
inline constexpr engine::ModuleId VLParticleLoader{"vllibrary.VLParticleLoader", kLibraryPrefix};
inline constexpr engine::ModuleId VLPausableTimer{"vllibrary.VLPausableTimer", kLibraryPrefix};
inline constexpr engine::ModuleId VLPhysicsGroup{"vllibrary.VLPhysicsGroup", kLibraryPrefix};
inline constexpr engine::ModuleId VLPlayerLevelManager{"vllibrary.VLPlayerLevelManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLPopUp{"vllibrary.VLPopUp", kLibraryPrefix};
inline constexpr engine::ModuleId VLParse{"vllibrary.VLParse", kLibraryPrefix};
inline constexpr engine::ModuleId VLPowerBar{"vllibrary.VLPowerBar", kLibraryPrefix};
inline constexpr engine::ModuleId VLProducts{"vllibrary.VLProducts", kLibraryPrefix};
inline constexpr engine::ModuleId VLProductsDB{"vllibrary.VLProductsDB", kLibraryPrefix};
inline constexpr engine::ModuleId VLProgressionsModule{"vllibrary.VLProgressionsModule", kLibraryPrefix};
inline constexpr engine::ModuleId VLPush{"vllibrary.VLPush", kLibraryPrefix};
inline constexpr engine::ModuleId VLPromo{"vllibrary.VLPromo", kLibraryPrefix};
inline constexpr engine::ModuleId VLRadioButtons{"vllibrary.VLRadioButtons", kLibraryPrefix};
inline constexpr engine::ModuleId VLRate{"vllibrary.VLRate", kLibraryPrefix};
inline constexpr engine::ModuleId VLRateAction{"vllibrary.VLRateAction", kLibraryPrefix};
inline constexpr engine::ModuleId VLRateDialogue{"vllibrary.VLRateDialogue", kLibraryPrefix};
inline constexpr engine::ModuleId VLRating{"vllibrary.VLRating", kLibraryPrefix};
inline constexpr engine::ModuleId VLReactionTimer{"vllibrary.VLReactionTimer", kLibraryPrefix};
inline constexpr engine::ModuleId VLRealWorldAlarms{"vllibrary.VLRealWorldAlarms", kLibraryPrefix};
inline constexpr engine::ModuleId VLRealWorldClocks{"vllibrary.VLRealWorldClocks", kLibraryPrefix};
inline constexpr engine::ModuleId VLRegister{"vllibrary.VLRegister", kLibraryPrefix};
inline constexpr engine::ModuleId VLRemoteJson{"vllibrary.VLRemoteJson", kLibraryPrefix};
inline constexpr engine::ModuleId VLRequire{"vllibrary.VLRequire", kLibraryPrefix};
inline constexpr engine::ModuleId VLScoreNormalizer{"vllibrary.VLScoreNormalizer", kLibraryPrefix};
inline constexpr engine::ModuleId VLScreenDimensions{"vllibrary.VLScreenDimensions", kLibraryPrefix};
inline constexpr engine::ModuleId VLScrollList{"vllibrary.VLScrollList", kLibraryPrefix};
inline constexpr engine::ModuleId VLSettingsDB{"vllibrary.VLSettingsDB", kLibraryPrefix};
// The registration example in VLModule.hpp pairs this handle with moduleObjectAsGlobal, which sets
// a global during loading as well as returning the module. The global's name is passed there as a
// separate string, so renaming the handle does not rename the global.
inline constexpr engine::ModuleId VLSettingsFile{"vllibrary.VLSettingsFile", kLibraryPrefix};
inline constexpr engine::ModuleId VLShare{"vllibrary.VLShare", kLibraryPrefix};
inline constexpr engine::ModuleId VLShop{"vllibrary.VLShop", kLibraryPrefix};
inline constexpr engine::ModuleId VLShopTransaction{"vllibrary.VLShopTransaction", kLibraryPrefix};
inline constexpr engine::ModuleId VLSkeleton{"vllibrary.VLSkeleton", kLibraryPrefix};
inline constexpr engine::ModuleId VLStage{"vllibrary.VLStage", kLibraryPrefix};
inline constexpr engine::ModuleId VLStateButton{"vllibrary.VLStateButton", kLibraryPrefix};
inline constexpr engine::ModuleId VLStateMachine{"vllibrary.VLStateMachine", kLibraryPrefix};
inline constexpr engine::ModuleId VLStoreRedirector{"vllibrary.VLStoreRedirector", kLibraryPrefix};
inline constexpr engine::ModuleId VLString{"vllibrary.VLString", kLibraryPrefix};
inline constexpr engine::ModuleId VLSwipe{"vllibrary.VLSwipe", kLibraryPrefix};
inline constexpr engine::ModuleId VLStyle{"vllibrary.VLStyle", kLibraryPrefix};
inline constexpr engine::ModuleId VLTable{"vllibrary.VLTable", kLibraryPrefix};
inline constexpr engine::ModuleId VLTabView{"vllibrary.VLTabView", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableProxy{"vllibrary.VLTableProxy", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableToDB{"vllibrary.VLTableToDB", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableToDisk{"vllibrary.VLTableToDisk", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableToDiskCommon{"vllibrary.VLTableToDiskCommon", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableToFile{"vllibrary.VLTableToFile", kLibraryPrefix};
inline constexpr engine::ModuleId VLTableView{"vllibrary.VLTableView", kLibraryPrefix};
inline constexpr engine::ModuleId VLTextBox{"vllibrary.VLTextBox", kLibraryPrefix};
// The text field package: the package name answers the plain field's module (VLTextField::VLTextField).
inline constexpr engine::ModuleId VLTextFieldPackage{"vllibrary.VLTextField", kLibraryPrefix};
inline constexpr engine::ModuleId VLTagsManager{"vllibrary.VLTagsManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLTimeManager{"vllibrary.VLTimeManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLTimedButton{"vllibrary.VLTimedButton", kLibraryPrefix};
inline constexpr engine::ModuleId VLTimer{"vllibrary.VLTimer", kLibraryPrefix};
inline constexpr engine::ModuleId VLTouchControl{"vllibrary.VLTouchControl", kLibraryPrefix};
inline constexpr engine::ModuleId VLTouchLocker{"vllibrary.VLTouchLocker", kLibraryPrefix};
inline constexpr engine::ModuleId VLTracker{"vllibrary.VLTracker", kLibraryPrefix};
inline constexpr engine::ModuleId VLTransition{"vllibrary.VLTransition", kLibraryPrefix};
inline constexpr engine::ModuleId VLTransitionImproved{"vllibrary.VLTransitionImproved", kLibraryPrefix};
inline constexpr engine::ModuleId VLTwitter{"vllibrary.VLTwitter", kLibraryPrefix};
inline constexpr engine::ModuleId VLUI{"vllibrary.VLUI", kLibraryPrefix};
inline constexpr engine::ModuleId VLUpgradableItems{"vllibrary.VLUpgradableItems", kLibraryPrefix};
inline constexpr engine::ModuleId VLURLSchemeHandler{"vllibrary.VLURLSchemeHandler", kLibraryPrefix};
inline constexpr engine::ModuleId VLUpgradables{"vllibrary.VLUpgradables", kLibraryPrefix};
// C++ code can use a library header without naming its handle: VLMath.cpp includes
// vllibrary/VLUtil.hpp and never mentions modules::VLUtil. A search for the handle alone therefore
// does not find every dependent.
inline constexpr engine::ModuleId VLUtil{"vllibrary.VLUtil", kLibraryPrefix};
inline constexpr engine::ModuleId VLVersion{"vllibrary.VLVersion", kLibraryPrefix};
inline constexpr engine::ModuleId VLVersionChecker{"vllibrary.VLVersionChecker", kLibraryPrefix};
inline constexpr engine::ModuleId VLVibrate{"vllibrary.VLVibrate", kLibraryPrefix};
// Last of the flat handles. Below, each nested namespace adds a folder segment to the name. Moving
// a module into a folder means changing both its literal and its namespace, after which callers
// that use the old qualified handle stop compiling and can be updated one by one.
inline constexpr engine::ModuleId VLWindowsPhoneIAP{"vllibrary.VLWindowsPhoneIAP", kLibraryPrefix};

namespace ExternalLibraries {
// The library's copy of the scene manager; the loader maps the bare name "sceneManager" to it.
inline constexpr engine::ModuleId sceneManager{"vllibrary.ExternalLibraries.sceneManager", kLibraryPrefix};
}  // namespace ExternalLibraries

namespace widgetLibrary {
// The UI controls ("widget" maps here) and its button.
inline constexpr engine::ModuleId widget{"vllibrary.widgetLibrary.widget", kLibraryPrefix};
// The underscore is part of the last segment. This module is a sibling of widget inside
// widgetLibrary, not a child of it.
inline constexpr engine::ModuleId widget_button{"vllibrary.widgetLibrary.widget_button", kLibraryPrefix};
}  // namespace widgetLibrary

namespace VLWidget {
// The touch-area buttons: the core, the looks and the buttons that join a look with the core.
namespace Core {
// Core is a folder of its own, so the name has four segments and the handle is
// VLWidget::Core::VLButton. The other button handles sit one level up, directly in VLWidget.
inline constexpr engine::ModuleId VLButton{"vllibrary.VLWidget.Core.VLButton", kLibraryPrefix};
}  // namespace Core
// Basic, Old and Skeleton each have two handles, one starting with ButtonBase and one with Button
// alone. Both have the same type, so passing ButtonBaseOld where ButtonOld is meant compiles
// without complaint.
inline constexpr engine::ModuleId ButtonBaseBasic{"vllibrary.VLWidget.ButtonBaseBasic", kLibraryPrefix};
inline constexpr engine::ModuleId ButtonBaseOld{"vllibrary.VLWidget.ButtonBaseOld", kLibraryPrefix};
inline constexpr engine::ModuleId ButtonBaseSkeleton{"vllibrary.VLWidget.ButtonBaseSkeleton", kLibraryPrefix};
inline constexpr engine::ModuleId ButtonBasic{"vllibrary.VLWidget.ButtonBasic", kLibraryPrefix};
inline constexpr engine::ModuleId ButtonOld{"vllibrary.VLWidget.ButtonOld", kLibraryPrefix};
inline constexpr engine::ModuleId ButtonSkeleton{"vllibrary.VLWidget.ButtonSkeleton", kLibraryPrefix};
// Stands apart from the pairs above: no ButtonBase handle is declared for it, so code that derives
// one handle's name from the other cannot treat it like the rest.
inline constexpr engine::ModuleId ButtonMultiState{"vllibrary.VLWidget.ButtonMultiState", kLibraryPrefix};
// The scroll pages: the container, its model and its controller.
namespace ScrollPages {
// Folder and module share a name, so the handle is VLWidget::ScrollPages::ScrollPages. Inside this
// namespace the plain name means the constant, yet ScrollPages::Models still resolves, because C++
// ignores variables when it looks up a name before a double colon.
inline constexpr engine::ModuleId ScrollPages{"vllibrary.VLWidget.ScrollPages.ScrollPages", kLibraryPrefix};
namespace Models {
// Each namespace level supplies one segment: VLWidget, ScrollPages, Models, then the module.
// Leaving one out of the literal would still compile and would simply name a different module.
inline constexpr engine::ModuleId LineMosaic{"vllibrary.VLWidget.ScrollPages.Models.LineMosaic", kLibraryPrefix};
}  // namespace Models
namespace Controllers {
// The three controller names are built from the same few words, and both the identifier and the
// literal carry them. When copying an entry, change both; if only the identifier changes, the new
// handle still names the old module.
inline constexpr engine::ModuleId LineMosaicSnapScroll{"vllibrary.VLWidget.ScrollPages.Controllers.LineMosaicSnapScroll",
                                                       kLibraryPrefix};
inline constexpr engine::ModuleId LineMosaicScroll{"vllibrary.VLWidget.ScrollPages.Controllers.LineMosaicScroll", kLibraryPrefix};
inline constexpr engine::ModuleId LineSnapScroll{"vllibrary.VLWidget.ScrollPages.Controllers.LineSnapScroll", kLibraryPrefix};
}  // namespace Controllers
}  // namespace ScrollPages
}  // namespace VLWidget

namespace VLTextField {
// The folder segment and the module segment are equal, so the name repeats VLTextField. It is a
// different id from VLTextFieldPackage, whose name stops after the folder. The package handle
// needed another identifier because this namespace already uses VLTextField inside modules.
inline constexpr engine::ModuleId VLTextField{"vllibrary.VLTextField.VLTextField", kLibraryPrefix};
// Cutting this name at its last dot gives "vllibrary.VLTextField", which is itself a module name,
// that of VLTextFieldPackage. Code that treats everything before the last dot as a mere folder has
// to allow for this.
inline constexpr engine::ModuleId VLTextFieldHighlighted{"vllibrary.VLTextField.VLTextFieldHighlighted", kLibraryPrefix};
inline constexpr engine::ModuleId VLTextFieldInputHighlightPopup{"vllibrary.VLTextField.VLTextFieldInputHighlightPopup",
                                                                 kLibraryPrefix};
}  // namespace VLTextField

namespace bmf {
// The bitmap-font reader and string layout.
inline constexpr engine::ModuleId bmf{"vllibrary.bmf.bmf", kLibraryPrefix};
}  // namespace bmf

namespace VLContents {
// The web-view content (no art of its own, so no folder).
inline constexpr engine::ModuleId VLContentWebview{"vllibrary.VLContents.VLContentWebview", kLibraryPrefix};
namespace VLContentBlockedVersion {
// The forced-update content and its default data.
inline constexpr engine::ModuleId VLContentBlockedVersion{
    "vllibrary.VLContents.VLContentBlockedVersion.VLContentBlockedVersion", kLibraryPrefix};
// This companion ends in Data, while those of the parental gate, the year picker, feedback,
// screening and rating end in DefaultData. A name built by adding DefaultData to the content's
// name would not match this one.
inline constexpr engine::ModuleId VLContentBlockedVersionData{
    "vllibrary.VLContents.VLContentBlockedVersion.VLContentBlockedVersionData", kLibraryPrefix};
}  // namespace VLContentBlockedVersion
namespace VLContentLoading {
// The loading content and its stylesheet.
inline constexpr engine::ModuleId VLContentLoading{"vllibrary.VLContents.VLContentLoading.VLContentLoading",
                                                   kLibraryPrefix};
// The contents do not share one set of companions. Loading has a stylesheet but no data handle,
// the parental gate and the year picker have default data but no stylesheet, and feedback,
// screening and rating have both. Generic code cannot assume that either companion exists.
inline constexpr engine::ModuleId VLContentLoadingStylesheet{
    "vllibrary.VLContents.VLContentLoading.VLContentLoadingStylesheet", kLibraryPrefix};
}  // namespace VLContentLoading
namespace VLContentParentalGate {
// The parental gate and its default data.
inline constexpr engine::ModuleId VLContentParentalGate{
    "vllibrary.VLContents.VLContentParentalGate.VLContentParentalGate", kLibraryPrefix};
// VLContentParentalGate is also the name of a folder under VLAssets. Qualify from modules:
// VLContents::VLContentParentalGate holds the content and its data, and
// VLAssets::VLContentParentalGate holds its sheets.
inline constexpr engine::ModuleId VLContentParentalGateDefaultData{
    "vllibrary.VLContents.VLContentParentalGate.VLContentParentalGateDefaultData", kLibraryPrefix};
}  // namespace VLContentParentalGate
namespace VLContentYearPicker {
// The birth-year picker and its default data.
inline constexpr engine::ModuleId VLContentYearPicker{"vllibrary.VLContents.VLContentYearPicker.VLContentYearPicker",
                                                      kLibraryPrefix};
// A module of its own beside the content, with the folder segment unchanged. If the folder is
// renamed, this literal, the one above it and the enclosing namespace all have to change together,
// since nothing derives one from another.
inline constexpr engine::ModuleId VLContentYearPickerDefaultData{
    "vllibrary.VLContents.VLContentYearPicker.VLContentYearPickerDefaultData", kLibraryPrefix};
}  // namespace VLContentYearPicker
namespace VLContentFeedback {
// The rating prompt's dispatcher, its default data (the screening content's defaults) and its
// stylesheet.
inline constexpr engine::ModuleId VLContentFeedback{"vllibrary.VLContents.VLContentFeedback.VLContentFeedback",
                                                    kLibraryPrefix};
// Although it holds the screening content's defaults, this id is distinct from
// VLContentScreening::VLContentScreeningDefaultData. A change meant for the data that this name
// loads belongs in the module named here.
inline constexpr engine::ModuleId VLContentFeedbackDefaultData{
    "vllibrary.VLContents.VLContentFeedback.VLContentFeedbackDefaultData", kLibraryPrefix};
inline constexpr engine::ModuleId VLContentFeedbackStylesheet{
    "vllibrary.VLContents.VLContentFeedback.VLContentFeedbackStylesheet", kLibraryPrefix};
}  // namespace VLContentFeedback
namespace VLContentScreening {
// The five-star vote and its second defaults and stylesheet (which nothing loads).
inline constexpr engine::ModuleId VLContentScreening{"vllibrary.VLContents.VLContentScreening.VLContentScreening",
                                                     kLibraryPrefix};
inline constexpr engine::ModuleId VLContentScreeningDefaultData{
    "vllibrary.VLContents.VLContentScreening.VLContentScreeningDefaultData", kLibraryPrefix};
inline constexpr engine::ModuleId VLContentScreeningStylesheet{
    "vllibrary.VLContents.VLContentScreening.VLContentScreeningStylesheet", kLibraryPrefix};
}  // namespace VLContentScreening
namespace VLContentRating {
// The rate popup, its default data and its stylesheet.
inline constexpr engine::ModuleId VLContentRating{"vllibrary.VLContents.VLContentRating.VLContentRating",
                                                  kLibraryPrefix};
// The sheet list gives the folder VLContentRating only a sheet called VLContentRatingTiles. The
// art handles are therefore VLContentRatingTilesSheet and its twins, and no VLContentRatingSheet
// is generated.
inline constexpr engine::ModuleId VLContentRatingDefaultData{
    "vllibrary.VLContents.VLContentRating.VLContentRatingDefaultData", kLibraryPrefix};
inline constexpr engine::ModuleId VLContentRatingStylesheet{
    "vllibrary.VLContents.VLContentRating.VLContentRatingStylesheet", kLibraryPrefix};
}  // namespace VLContentRating
}  // namespace VLContents
namespace VLInteraction {
// The interaction centre's manager and the centre's maker.
inline constexpr engine::ModuleId VLInteractionManager{"vllibrary.VLInteraction.VLInteractionManager", kLibraryPrefix};
inline constexpr engine::ModuleId VLInteractionCenter{"vllibrary.VLInteraction.VLInteractionCenter", kLibraryPrefix};
// One rule, its usage data, the rules read from remote tables and the named criteria functions.
inline constexpr engine::ModuleId VLInteraction{"vllibrary.VLInteraction.VLInteraction", kLibraryPrefix};
// The folder, the single rule and the beginning of every name in this group all read
// VLInteraction. The rule's handle is VLInteraction::VLInteraction, and no flat handle of that
// name exists in modules.
inline constexpr engine::ModuleId VLInteractionUsageData{"vllibrary.VLInteraction.VLInteractionUsageData",
                                                         kLibraryPrefix};
inline constexpr engine::ModuleId VLInteractionGTMParser{"vllibrary.VLInteraction.VLInteractionGTMParser",
                                                         kLibraryPrefix};
inline constexpr engine::ModuleId VLInteractionCommonActions{"vllibrary.VLInteraction.VLInteractionCommonActions",
                                                             kLibraryPrefix};
}  // namespace VLInteraction
// The folder VLAds (its namespace named apart from the facade's handle VLAds above): advertising's
// building blocks, the vocabulary, the ad objects with their loader and storage, the network
// registry and ordering, and the ad types.
namespace VLAdsFolder {
// Here the C++ path and the module name differ: VLAdsFolder::AdConstants stands for
// "vllibrary.VLAds.AdConstants". Keep VLAdsFolder out of the literals when adding to this group.
inline constexpr engine::ModuleId AdConstants{"vllibrary.VLAds.AdConstants", kLibraryPrefix};
inline constexpr engine::ModuleId AdObject{"vllibrary.VLAds.AdObject", kLibraryPrefix};
inline constexpr engine::ModuleId AdObjectLoader{"vllibrary.VLAds.AdObjectLoader", kLibraryPrefix};
inline constexpr engine::ModuleId AdObjectStorage{"vllibrary.VLAds.AdObjectStorage", kLibraryPrefix};
inline constexpr engine::ModuleId NetworkLoader{"vllibrary.VLAds.NetworkLoader", kLibraryPrefix};
inline constexpr engine::ModuleId NetworkOrdering{"vllibrary.VLAds.NetworkOrdering", kLibraryPrefix};
inline constexpr engine::ModuleId VLBanner{"vllibrary.VLAds.VLBanner", kLibraryPrefix};
inline constexpr engine::ModuleId VLInterstitial{"vllibrary.VLAds.VLInterstitial", kLibraryPrefix};
inline constexpr engine::ModuleId VLIncentivizedInterstitial{"vllibrary.VLAds.VLIncentivizedInterstitial",
                                                             kLibraryPrefix};
// The Modules folder below declares dummy versions for the banner, the interstitial and the
// incentivized interstitial. It has none for this type or for VLAdsMoreGames, so a dummy cannot be
// assumed for each ad type.
inline constexpr engine::ModuleId VLNativeAd{"vllibrary.VLAds.VLNativeAd", kLibraryPrefix};
// Not to be confused with modules::VLMoreGames, a flat module, or with
// VLConfig::VLMoreGamesConfig, which the application supplies. The three ids are independent of
// one another.
inline constexpr engine::ModuleId VLAdsMoreGames{"vllibrary.VLAds.VLAdsMoreGames", kLibraryPrefix};
namespace Modules {
// The dummy networks, which draw their own ads.
inline constexpr engine::ModuleId VLDummyBanner{"vllibrary.VLAds.Modules.VLDummyBanner", kLibraryPrefix};
// The enclosing namespace Modules is a folder segment and differs from the outer namespace modules
// only by its capital letter. The full path is modules::VLAdsFolder::Modules, and the capital
// appears in the literal too.
inline constexpr engine::ModuleId VLDummyInterstitial{"vllibrary.VLAds.Modules.VLDummyInterstitial", kLibraryPrefix};
inline constexpr engine::ModuleId VLDummyIncentivizedInterstitial{
    "vllibrary.VLAds.Modules.VLDummyIncentivizedInterstitial", kLibraryPrefix};
// The older interstitial interface: the HTML interstitial and its empty template.
inline constexpr engine::ModuleId VLInterstitialHTML{"vllibrary.VLAds.Modules.VLInterstitialHTML", kLibraryPrefix};
inline constexpr engine::ModuleId VLInterstitialModule{"vllibrary.VLAds.Modules.VLInterstitialModule", kLibraryPrefix};
}  // namespace Modules
}  // namespace VLAdsFolder
namespace VLNatives {
inline constexpr engine::ModuleId VLAppTracker{"vllibrary.VLNatives.VLAppTracker", kLibraryPrefix};
inline constexpr engine::ModuleId VLFacebookAppEvents{"vllibrary.VLNatives.VLFacebookAppEvents", kLibraryPrefix};
inline constexpr engine::ModuleId VLFBInstall{"vllibrary.VLNatives.VLFBInstall", kLibraryPrefix};
inline constexpr engine::ModuleId VLGoogleAnalytics{"vllibrary.VLNatives.VLGoogleAnalytics", kLibraryPrefix};
inline constexpr engine::ModuleId VLGTM{"vllibrary.VLNatives.VLGTM", kLibraryPrefix};
// Three handles have similar names for local notifications: this one, the flat
// modules::VLLocalNotifications and VLWPWrappers::WPLocalNotifications. They name modules in
// different folders, so give the namespace whenever one of them is mentioned.
inline constexpr engine::ModuleId VLNativeLocalNotifications{"vllibrary.VLNatives.VLNativeLocalNotifications",
                                                             kLibraryPrefix};
inline constexpr engine::ModuleId VLGooglePlus{"vllibrary.VLNatives.VLGooglePlus", kLibraryPrefix};
// The ad network adapters the network registry names.
inline constexpr engine::ModuleId VLAdcolony{"vllibrary.VLNatives.VLAdcolony", kLibraryPrefix};
// The X is a capital here, while the handle in VLWPWrappers is spelled AdxFactoryWrapper. Copy
// such names exactly, since the literals differ by case as well as by folder.
inline constexpr engine::ModuleId VLAdX{"vllibrary.VLNatives.VLAdX", kLibraryPrefix};
inline constexpr engine::ModuleId VLAmazonAds{"vllibrary.VLNatives.VLAmazonAds", kLibraryPrefix};
inline constexpr engine::ModuleId VLAppLovin{"vllibrary.VLNatives.VLAppLovin", kLibraryPrefix};
inline constexpr engine::ModuleId VLChartboost{"vllibrary.VLNatives.VLChartboost", kLibraryPrefix};
inline constexpr engine::ModuleId VLInMobi{"vllibrary.VLNatives.VLInMobi", kLibraryPrefix};
inline constexpr engine::ModuleId VLMobileCore{"vllibrary.VLNatives.VLMobileCore", kLibraryPrefix};
inline constexpr engine::ModuleId VLMoPub{"vllibrary.VLNatives.VLMoPub", kLibraryPrefix};
inline constexpr engine::ModuleId VLStartApp{"vllibrary.VLNatives.VLStartApp", kLibraryPrefix};
inline constexpr engine::ModuleId VLSupersonic{"vllibrary.VLNatives.VLSupersonic", kLibraryPrefix};
inline constexpr engine::ModuleId VLVmax{"vllibrary.VLNatives.VLVmax", kLibraryPrefix};
inline constexpr engine::ModuleId VLVungle{"vllibrary.VLNatives.VLVungle", kLibraryPrefix};
}  // namespace VLNatives
namespace VLPluginWrappers {
inline constexpr engine::ModuleId DummyFacebook{"vllibrary.VLPluginWrappers.DummyFacebook", kLibraryPrefix};
// A different id from modules::VLParse. Switching between the dummy and the flat module means
// choosing the other handle, as neither name leads to the other.
inline constexpr engine::ModuleId DummyVLParse{"vllibrary.VLPluginWrappers.DummyVLParse", kLibraryPrefix};
// The ad network adapters over engine plug-ins and client packages.
inline constexpr engine::ModuleId VLLeadbolt{"vllibrary.VLPluginWrappers.VLLeadbolt", kLibraryPrefix};
// Ad network adapters are spread over more than one folder: this one and VLLeadbolt are here,
// others are in VLNatives, and the dummy networks are in VLAdsFolder::Modules. A change to all
// adapters has to visit each group.
inline constexpr engine::ModuleId VLPubNative{"vllibrary.VLPluginWrappers.VLPubNative", kLibraryPrefix};
}  // namespace VLPluginWrappers
// The library's content sheets, (folder, sheet) under vllibrary/VLAssets/: the data of
// vllibrary/VLAssets/<folder>/<sheet>-sheet.png is "vllibrary.VLAssets.<folder>.<sheet>-sheet",
// with its twins; the handles are VLAssets::<folder>::<sheet>Sheet, <sheet>SheetIpad and
// <sheet>SheetIpadhd.
#define VL_CONTENT_SHEETS(X)                                                                           \
    X(VLContentFeedback, VLContentFeedback) X(VLContentLoading, VLContentLoading)                      \
    X(VLContentParentalGate, VLContentParentalGate) X(VLContentParentalGate, VLContentParentalGateTiles) \
    X(VLContentRating, VLContentRatingTiles) X(VLContentYearPicker, VLContentYearPicker)               \
    X(VLContentYearPicker, VLContentYearPickerTiles)

namespace VLAssets {
// The # operator turns both macro arguments into string literals, and adjacent literals join into
// one. Folder VLContentLoading, sheet VLContentLoading and suffix "-ipad" give
// "vllibrary.VLAssets.VLContentLoading.VLContentLoading-sheet-ipad". The suffix must itself be a
// string literal for the joining to work.
#define VL_CONTENT_SHEET_NAME(folder, sheet, suffix) "vllibrary.VLAssets." #folder "." #sheet "-sheet" suffix
// Opens a namespace named after the folder and declares three handles in it, joining the sheet
// name with Sheet, SheetIpad and SheetIpadhd. A folder with two sheets, such as
// VLContentYearPicker, simply reopens its namespace. The sheet names within one folder must
// differ, or the handles would be defined twice.
#define VL_DECLARE_CONTENT_SHEET(folder, sheet)                                                          \
    namespace folder {                                                                                 \
    inline constexpr engine::ModuleId sheet##Sheet{VL_CONTENT_SHEET_NAME(folder, sheet, ""), kLibraryPrefix}; \
    inline constexpr engine::ModuleId sheet##SheetIpad{VL_CONTENT_SHEET_NAME(folder, sheet, "-ipad"),      \
                                                       kLibraryPrefix};                                \
    inline constexpr engine::ModuleId sheet##SheetIpadhd{VL_CONTENT_SHEET_NAME(folder, sheet, "-ipadhd"),  \
                                                         kLibraryPrefix};                              \
    }
// Expands to handles for seven sheets, 21 in all. A text search for VLContentYearPickerTilesSheet
// finds no declaration, because the identifier exists only after expansion; look in
// VL_CONTENT_SHEETS instead. Both helper macros have to stay defined up to this line, since the
// inner one is expanded on use. kSheets is built from the same list, so a sheet added there gets
// its handles and its table row together, in list order.
VL_CONTENT_SHEETS(VL_DECLARE_CONTENT_SHEET)
#undef VL_DECLARE_CONTENT_SHEET
#undef VL_CONTENT_SHEET_NAME

// Every content sheet, its base module first.
inline constexpr SheetModules kSheets[] = {
#define VL_LIST_CONTENT_SHEET(folder, sheet) \
    {folder::sheet##Sheet, folder::sheet##SheetIpad, folder::sheet##SheetIpadhd},
    VL_CONTENT_SHEETS(VL_LIST_CONTENT_SHEET)
#undef VL_LIST_CONTENT_SHEET
};
}  // namespace VLAssets

namespace VLExperienceManager {
// The experience manager and its persistence models.
inline constexpr engine::ModuleId VLExperienceManager{"vllibrary.VLExperienceManager.VLExperienceManager",
                                                      kLibraryPrefix};
// The endings differ between the two managers that have persistence modules: Persistent here,
// Persistence in VLTrialsManager. Copying a name from one group and replacing only the manager's
// part gives a module that is not declared.
inline constexpr engine::ModuleId VLExperienceManagerFilePersistent{
    "vllibrary.VLExperienceManager.VLExperienceManagerFilePersistent", kLibraryPrefix};
// For the database only a factory handle is declared in this group, while VLTrialsManager has
// handles for both a factory and a model.
inline constexpr engine::ModuleId VLExperienceManagerDBPersistentFactory{
    "vllibrary.VLExperienceManager.VLExperienceManagerDBPersistentFactory", kLibraryPrefix};
// Leaves Manager out of its name, unlike the other handles in this folder, so a search for
// VLExperienceManager in the last segment misses it.
inline constexpr engine::ModuleId VLExperienceSaveModel{"vllibrary.VLExperienceManager.VLExperienceSaveModel",
                                                        kLibraryPrefix};
}  // namespace VLExperienceManager

namespace VLOffers {
// Timed shop offers and their manager.
inline constexpr engine::ModuleId VLOffer{"vllibrary.VLOffers.VLOffer", kLibraryPrefix};
// The single offer and the manager differ in more than the ending: VLOffer is singular, while the
// manager and the folder use the plural. The literal repeats the folder segment in the plural for
// both.
inline constexpr engine::ModuleId VLOffersManager{"vllibrary.VLOffers.VLOffersManager", kLibraryPrefix};
}  // namespace VLOffers

namespace VLTrialsManager {
// The regenerating credit and its persistence models.
inline constexpr engine::ModuleId VLTrialsManager{"vllibrary.VLTrialsManager.VLTrialsManager", kLibraryPrefix};
// The file variant is a single model, whereas the database variant is split into a factory and a
// model below. Code that chooses between file and database therefore handles differently shaped
// sets of modules.
inline constexpr engine::ModuleId VLTrialsManagerFilePersistenceModel{
    "vllibrary.VLTrialsManager.VLTrialsManagerFilePersistenceModel", kLibraryPrefix};
inline constexpr engine::ModuleId VLTrialsManagerDBPersistenceFactory{
    "vllibrary.VLTrialsManager.VLTrialsManagerDBPersistenceFactory", kLibraryPrefix};
// Shares its beginning with the factory above and differs only in the last word. Both have the
// same type, so choosing the wrong one is not a compile error.
inline constexpr engine::ModuleId VLTrialsManagerDBPersistenceModel{
    "vllibrary.VLTrialsManager.VLTrialsManagerDBPersistenceModel", kLibraryPrefix};
}  // namespace VLTrialsManager

namespace VLWPWrappers {
// The names in this folder follow no single scheme: WPDisplayWrapper has both the WP prefix and
// the Wrapper ending, WPHtmlInterstitial only the prefix, InMobiWrapper only the ending. Take the
// handle from this list and do not build the name from a rule.
inline constexpr engine::ModuleId AdxFactoryWrapper{"vllibrary.VLWPWrappers.AdxFactoryWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId InMobiWrapper{"vllibrary.VLWPWrappers.InMobiWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId RateWrapper{"vllibrary.VLWPWrappers.RateWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId VmaxWrapper{"vllibrary.VLWPWrappers.VmaxWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId WPDisplayWrapper{"vllibrary.VLWPWrappers.WPDisplayWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId WPFacebookWrapper{"vllibrary.VLWPWrappers.WPFacebookWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId WPHtmlInterstitial{"vllibrary.VLWPWrappers.WPHtmlInterstitial", kLibraryPrefix};
// The host bridge of the Windows Phone store.
inline constexpr engine::ModuleId IAPWrapper{"vllibrary.VLWPWrappers.IAPWrapper", kLibraryPrefix};
// The analytics tracker of the Windows Phone store and the host's anonymous device id.
inline constexpr engine::ModuleId VLGAWrapper{"vllibrary.VLWPWrappers.VLGAWrapper", kLibraryPrefix};
inline constexpr engine::ModuleId SystemInfoWrapper{"vllibrary.VLWPWrappers.SystemInfoWrapper", kLibraryPrefix};
// The host's local notifications and share sheet.
inline constexpr engine::ModuleId WPLocalNotifications{"vllibrary.VLWPWrappers.WPLocalNotifications", kLibraryPrefix};
// Separate from the flat modules::VLShare. The namespace is the part that tells a caller it is
// naming the Windows Phone module and not the general one.
inline constexpr engine::ModuleId WPShareWrapper{"vllibrary.VLWPWrappers.WPShareWrapper", kLibraryPrefix};
}  // namespace VLWPWrappers

// ---- the configuration modules the application supplies ----
namespace VLConfig {
// From here on the names begin with "VLConfig." and the second argument is kConfigPrefix, so an
// entry copied from the library part needs both changed. The handles are still inside modules,
// which makes the full path modules::VLConfig::VLAdsConfig.
inline constexpr engine::ModuleId VLAdsConfig{"VLConfig.VLAdsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLAnalyticsConfig{"VLConfig.VLAnalyticsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLAudioConfig{"VLConfig.VLAudioConfig", kConfigPrefix};
// Configuration names are flat even when the library module is nested. The content itself is
// VLContents::VLContentBlockedVersion::VLContentBlockedVersion, but its configuration carries no
// folder segments.
inline constexpr engine::ModuleId VLContentBlockedVersionConfig{"VLConfig.VLContentBlockedVersionConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLAchievementsManagerConfig{"VLConfig.VLAchievementsManagerConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLCreditsConfig{"VLConfig.VLCreditsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLFBConfig{"VLConfig.VLFBConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLGameNetworkConfig{"VLConfig.VLGameNetworkConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLHighScoresManagerConfig{"VLConfig.VLHighScoresManagerConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLI18nConfig{"VLConfig.VLI18nConfig", kConfigPrefix};
// Takes its name from the VLInteraction folder and its rule module. The manager and the centre in
// that folder have no configuration handle named after them.
inline constexpr engine::ModuleId VLInteractionConfig{"VLConfig.VLInteractionConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLInterAppCommunicationConfig{"VLConfig.VLInterAppCommunicationConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLLocalNotificationsConfig{"VLConfig.VLLocalNotificationsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLMoreGamesConfig{"VLConfig.VLMoreGamesConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLProductsConfig{"VLConfig.VLProductsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLParseConfig{"VLConfig.VLParseConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLPushConfig{"VLConfig.VLPushConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLPromoConfig{"VLConfig.VLPromoConfig", kConfigPrefix};
// Goes by name with the flat modules::VLRating. VLRate, VLRateAction, VLRateDialogue and the
// content VLContentRating are other modules, and none of them has a configuration handle of its
// own name here.
inline constexpr engine::ModuleId VLRatingConfig{"VLConfig.VLRatingConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLRegisterConfig{"VLConfig.VLRegisterConfig", kConfigPrefix};
// Most names in this group become a library module's name when Config is dropped. This one,
// VLScoreConfig and VLSettingsConfig do not: no handle VLRemoteIAP, VLScore or VLSettings is
// declared above. Code that pairs modules with configurations by name has to treat them
// separately.
inline constexpr engine::ModuleId VLRemoteIAPConfig{"VLConfig.VLRemoteIAPConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLScoreConfig{"VLConfig.VLScoreConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLSettingsConfig{"VLConfig.VLSettingsConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLShopTransactionConfig{"VLConfig.VLShopTransactionConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLTableToDiskConfig{"VLConfig.VLTableToDiskConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLTagsManagerConfig{"VLConfig.VLTagsManagerConfig", kConfigPrefix};
inline constexpr engine::ModuleId VLTwitterConfig{"VLConfig.VLTwitterConfig", kConfigPrefix};
// Matches modules::VLUpgradableItems by name, not the similar modules::VLUpgradables, which has no
// configuration handle in this list.
inline constexpr engine::ModuleId VLUpgradableItemsConfig{"VLConfig.VLUpgradableItemsConfig", kConfigPrefix};
// Matches modules::VLVersion by name; VLVersionChecker has no handle of its own here. A further
// configuration module goes inside this namespace with kConfigPrefix, and the application then has
// to supply a module of exactly that name.
inline constexpr engine::ModuleId VLVersionConfig{"VLConfig.VLVersionConfig", kConfigPrefix};
}  // namespace VLConfig

}  // namespace modules
}  // namespace vl
