// Every module of the library answers the loader by its name with its documented members, and
// its value is generated from the module's binding declaration: a caller that
// reaches a module by name (the boot, configuration records, a remapped module) finds what a
// typed caller finds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/old/ExternalLibraries/Twitter-v1.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsDB.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// One row of the table that the first two tests share. The first test loads `module` by name and
// looks up each entry of `members`; the registry test takes the module's name alone. The rows are
// brace-initialised by position, so a change in the order of the two fields would have to be
// carried through the whole table.
struct Face {
    // Serves three purposes: the loader is asked for the module with it, `needsSkeletonRuntime`
    // compares it, and its `full()` name stands in the failure messages and in the set the
    // registry is held against.
    engine::ModuleId module;
    // Pointers to string literals, which live as long as the program, so a row owns no text. An
    // empty list is allowed, as for `VLDevices` and `VLScreenDimensions`: such a module must still
    // load as an object with a binding declaration, but no member of it is looked up.
    std::vector<const char*> members;
};

// The documented members of each module itself (its objects' members are tested
// with the objects).
const std::vector<Face>& faces() {
    // Built on the first call and kept until the program ends, so the tests can hold references
    // into it. The order of the rows carries no meaning: each row is checked in an App of its own,
    // and the names end up in a set. A new module under the library's prefix needs a row here or a
    // name in `plainValued`; without either, the registry test fails.
    static const std::vector<Face> all = {
        {lib::ExternalLibraries::sceneManager,
         {"purgeOnSceneChange", "gotoSceneWithLoading", "showLoadingScreen", "hideLoadingScreen"}},
        {lib::VLAccelerometerControl, {"new"}},
        {lib::VLAchievementsDisplay, {"new"}},
        {lib::VLAchievementsManager, {"new"}},
        {lib::VLAchievementsReporter, {"init", "shutdown"}},
        {lib::VLAds,
         {"init", "showBanner", "hideBanner", "showBannerIfNoCredits", "setBannerPosition", "setBannerAnchorPoint",
          "showInterstitial", "showInterstitialIfNoCredits", "ignorePendingInterstitial",
          "hasInterstitialReadyForScreen", "hasNoAdsCredits", "shouldShowAds", "getIncentivizedOfferTypesAvaible",
          "hasIncentivizedOfferAvailable", "showIncentivizedOffer", "createNative", "createNativeIfNoCredits",
          "hasMoreGamesNetwork", "showMoreGames", "showingBanner", "topLeft", "topCenter", "topRight", "centerLeft",
          "center", "centerRight", "bottomLeft", "bottomCenter", "bottomRight"}},
        {lib::VLActivityIndicator, {"setActivityIndicator", "replaceNative"}},
        {lib::VLAdsFolder::AdConstants,
         {"networkTypes", "kVLAdsIncentivizedInterstitialType", "kVLInterstitialClosedEvent", "kVLAdsWillStartVideo",
          "kVLAdsDidStopVideo", "kVLAdsIncentivizedInterstitialLoaded", "kVLAdsIncentivizedInterstitialUnavailable",
          "kMoreGamesClosedNotification", "kMoreGamesOpenedNotification", "kDefaultBackfillPriority"}},
        {lib::VLAdsFolder::AdObject, {"convertTable", "tostring"}},
        {lib::VLAdsFolder::AdObjectLoader, {"new"}},
        {lib::VLAdsFolder::AdObjectStorage, {"new"}},
        {lib::VLAdsFolder::Modules::VLDummyBanner, {"init", "isAvailable", "showBanner", "hideBanner"}},
        {lib::VLAdsFolder::Modules::VLDummyIncentivizedInterstitial, {"getInstance"}},
        {lib::VLAdsFolder::Modules::VLDummyInterstitial,
         {"init", "isAvailable", "prepareInterstitial", "displayInterstitial", "getPreparedInterstitial",
          "validateCache"}},
        {lib::VLAdsFolder::NetworkLoader,
         {"networkExists", "isNetworkOfType", "availableNetworksOfType", "getInstance", "initializeNetwork",
          "isInitializedForType", "getInitializedNetworkOfType", "addExtraConfigurationToNetwork"}},
        {lib::VLAdsFolder::NetworkOrdering, {"new"}},
        {lib::VLAdsFolder::VLBanner,
         {"addNetwork", "showBanner", "hideBanner", "setBannerPosition", "setAnchorPoint", "setConfiguration",
          "setDebugMode"}},
        {lib::VLAdsFolder::VLAdsMoreGames, {"showMoreGames", "hasMoreGamesNetwork", "addNetwork", "setConfiguration"}},
        {lib::VLAdsFolder::VLIncentivizedInterstitial,
         {"showIncentivizedInterstitial", "hasOfferAvailable", "isOnScreen", "addNetwork", "setConfiguration",
          "setDebugMode", "setup"}},
        {lib::VLAdsFolder::VLNativeAd, {"createNative", "addNetwork", "addScreensInfo", "setConfiguration"}},
        {lib::VLAdsFolder::VLInterstitial,
         {"showInterstitial", "hasInterstitialReady", "addNetwork", "addScreensInfo", "setConfiguration",
          "setDebugMode", "ignorePendingInterstitial", "isOnScreen", "printDebugInformation"}},
        {lib::VLAlert,
         {"addAlert", "addTimeControledAlert", "displayAlert", "dontShowAgain", "resetAlert", "getLastTimeDisplayed"}},
        {lib::VLAmazonIAP,
         {"canMakePurchases", "purchase", "purchaseSubscription", "restore", "consumePurchase",
          "finishTransaction"}},
        {lib::VLAnalytics,
         {"logEvent", "logPurchase", "addModule", "sendEventHit", "sendSocialHit", "sendTimingHit", "sendViewHit",
          "setScreenName", "pushScreenName", "popScreenName", "setGameLevel", "sendMultipleHits", "buildSegments",
          "sendSegmentedValueHit", "sendPurchaseHit", "setSampleRate", "setSessionTimeout", "dispatchLocalHits",
          "setDryRun", "setLocalDispatchPeriod", "setAppOptOut", "isDryRunEnabled", "sendErrorHit",
          "initCollectingHits"}},
        {lib::VLAnimatedLabel, {"new"}},
        {lib::VLAsyncData, {"new", "peekDataFile"}},
        {lib::VLAudio,
         {"initEnableBgm", "initEnableSfx", "getEnableBgm", "getEnableSfx", "setEnableBgm", "setEnableSfx",
          "playSound", "stopSound", "pauseSound", "resumeSound", "setSoundVolume", "stopWithFadeOut", "resumeGroup",
          "pauseGroup", "stopGroup", "stopBgm", "stopSfx", "stopAll", "soundIsLoaded", "loadSound", "loadSoundGroup",
          "mutedGroups", "muteGroup", "unmuteGroup", "isGroupMuted", "stopChannels", "pauseChannels",
          "resumeChannels", "pauseAllChannels", "resumeAllChannels", "setAudioEventLog", "rewindSound",
          "isBgmEnabled", "isSfxEnabled", "temporarilyDisabled"}},
        {lib::VLBackKeyListeners,
         {"new", "getSharedInstance", "insertBackKeyListener", "addBackKeyListener", "removeBackKeyListener",
          "addHomeBackKeyListener", "removeHomeBackKeyListener", "addConfirmExit", "removeConfirmExit",
          "addBackKeyBlocker", "removeBackKeyBlocker", "lock", "unlock", "isLocked", "isLockedBy"}},
        {lib::VLBitmapText, {"isStringInFont", "loadFont", "newText", "overwriteDisplayNewText"}},
        {lib::VLCache,
         {"addCaches", "addCacheForId", "getCacheForId", "addObjectToCacheId", "getObjectFromCacheId",
          "cleanupCacheId", "cleanupAllCaches", "newCache", "addObjectToCache", "getObjectFromCache", "cleanupCache"}},
        {lib::VLChildMode, {"updateChildMode", "setChildModeState", "isChildModeEnabled", "childModeNotification"}},
        {lib::VLChronometer, {"new"}},
        {lib::VLColorTransition, {"colorTransition"}},
        {lib::VLCompatibleTransition, {"performTransition"}},
        {lib::VLConfigSelectorByStore, {"getCurrentStore", "getMultipleStoresDetected", "indexTable", "defaultMappings"}},
        {lib::VLContents::VLContentBlockedVersion::VLContentBlockedVersion, {"new"}},
        {lib::VLContents::VLContentFeedback::VLContentFeedback, {"new"}},
        {lib::VLContents::VLContentLoading::VLContentLoading, {"new"}},
        {lib::VLContents::VLContentParentalGate::VLContentParentalGate, {"new"}},
        {lib::VLContents::VLContentRating::VLContentRating, {"new"}},
        {lib::VLContents::VLContentScreening::VLContentScreening, {"new", "directRate", "rateAction", "thankAction"}},
        {lib::VLContents::VLContentWebview, {"new"}},
        {lib::VLContents::VLContentYearPicker::VLContentYearPicker, {"new"}},
        {lib::VLContentStack, {"new"}},
        {lib::VLCrashlytics,
         {"log", "setString", "setBool", "setFloat", "setInt", "setUserIdentifier", "setUserName", "setUserEmail",
          "crash", "logNonFatalError"}},
        {lib::VLCredits,
         {"init", "getCredits", "setCredits", "addCredits", "removeCredits", "deleteCredits",
          "enableLogCreditsChanged", "disableLogCreditsChanged", "saveCredits"}},
        {lib::VLDataAuth, {"secureData", "authenticateData"}},
        {lib::VLDB, {"fileName", "path", "copyDefaultDB"}},
        {lib::VLDPad, {"new"}},
        {lib::VLDameReader, {"readFile"}},
        {lib::VLDebug, {"setEnabled", "isEnabled", "showFPS"}},
        {lib::VLDefaultContent, {"new"}},
        {lib::VLDevices, {}},
        {lib::VLDummyStore,
         {"canMakePurchases", "purchase", "purchaseSubscription", "restore", "consumePurchase",
          "finishTransaction"}},
        {lib::VLEasing, {"continuousLoop", "bezier1D", "reverseEasing", "mirrorEasing", "concatEasingsFrac"}},
        {lib::VLEntity, {"extend"}},
        {lib::VLExperienceManager::VLExperienceManager, {"new"}},
        {lib::VLExperienceManager::VLExperienceManagerDBPersistentFactory, {"createDBPersistent"}},
        {lib::VLExperienceManager::VLExperienceManagerFilePersistent, {"new"}},
        {lib::VLFB,
         {"RequestTypes", "basicPermissions", "login", "logout", "getPermissions", "isLoggedIn", "getAccessToken",
          "didLogin", "makeRequest", "getPermissionsForRequest", "hasPermissionsForRequest", "hasPermissions",
          "getCacheForId", "processResponse", "processResponseData", "processResponseDataWithFilters",
          "processPostToWallResponse", "postToWall", "postPhotoToWall", "postPhotoToUserAlbum", "showDialog",
          "showMessageDialog", "showInviteFriendsWithoutAppDialog", "showRequestDialog", "getPlatformInfo",
          "getUserInfo", "getUserFriends", "getUserFriendsWithApp", "getUserFriendsWithoutApp", "setScore",
          "getScore", "deleteScore", "getReceivedRequests", "deleteRequest", "setEnableScoreSync",
          "getEnableScoreSync", "openVellorFBPage", "getStoreName", "getSupportedDevices", "getPicture",
          "getUserListPictures", "requestPictureURL", "downloadPictureURL"}},
        {lib::VLFBService, {"new"}},
        {lib::VLFBServiceSingleton,
         {"start", "stop", "connect", "disconnect", "broadcastCurrentState", "fetchUserInfo", "fetchInboundRequests",
          "fetchPicture", "fetchUserFriendsList", "sendRequest", "deleteRequest", "deleteAllInboundRequests"}},
        {lib::VLFeedbackDialogue, {"new"}},
        {lib::VLGameLevelsManager, {"new"}},
        {lib::VLGameLivesManager, {"new"}},
        {lib::VLGameNetwork,
         {"init", "login", "logout", "isConnected", "showLeaderboard", "postHighScore", "showAchievements",
          "unlockAchievement", "isAchievementUnlocked", "isAchievUnlocked", "getAchievementsArray", "getAchievArray",
          "resetAchievements", "loadAchievements"}},
        {lib::VLGameObject, {"addFeaturesTo"}},
        {lib::VLGeolocation, {"updateGeolocation", "getCurrentGeolocation", "register", "deregister"}},
        {lib::VLGestureRecognizer, {"new"}},
        {lib::VLGeometryAndPhysics, {"translateShape", "scaleBodyDimensions", "getBodyArea", "getBodyMass"}},
        {lib::VLGoogleIAPv3,
         {"canMakePurchases", "purchase", "purchaseSubscription", "restore", "consumePurchase",
          "finishTransaction"}},
        {lib::VLGraphicsUtils, {"setGroupFillColor", "setGroupFillColorNoText", "setGroupBlendMode"}},
        {lib::VLGridController, {"newGridController"}},
        {lib::VLHighScoresManager, {"new"}},
        {lib::VLI18n,
         {"setup", "reset", "getLocale", "setLocale", "setFallbackLocale", "getAvailableLocales",
          "getNearestSupportedLocale", "fallbackIterator", "getSystemLocale", "translate", "t", "getNode",
          "localizeTable", "lt", "localizeImageSheet", "ls", "localizeImagePath", "li", "localizeStylesheet",
          "formats"}},
        {lib::VLI18nJsonBackend, {"new", "getLocaleData"}},
        {lib::VLInterAppCommunication, {"redirectTo", "isInstalled"}},
        {lib::VLInternet, {"executeIfInternet"}},
        {lib::VLInteraction::VLInteraction, {"new"}},
        {lib::VLInteraction::VLInteractionCenter, {"new"}},
        {lib::VLInteraction::VLInteractionCommonActions, {"update", "condition", "reset", "afterAction"}},
        {lib::VLInteraction::VLInteractionGTMParser, {"newInteractionsConfig"}},
        {lib::VLInteraction::VLInteractionManager,
         {"notificationCenter", "interactions", "init", "addInteraction", "perform", "reset"}},
        {lib::VLInteraction::VLInteractionUsageData, {"new"}},
        {lib::VLInternet, {"executeIfInternet"}},
        {lib::VLLatchable, {"new"}},
        {lib::VLLazyTable, {"thunk", "new"}},
        {lib::VLLeakDetector, {"new"}},
        {lib::VLLegalLinks,
         {"getTermsOfServiceUrl", "getPrivacyPolicyUrl", "newTermsOfService", "newPrivacyPolicy",
          "newPrivacyPolicyAndTermsOfService"}},
        {lib::VLLevelIndicator, {"newDiscreteIndicator"}},
        {lib::VLLifeBar, {"new", "newLabeled"}},
        {lib::VLLoadingBar,
         {"new", "setValue", "setPercent", "stop", "pause", "resume", "animationMove", "animationScale", "animations"}},
        {lib::VLLoadingScreen, {"gotoSceneWithLoading", "showLoadingScreen", "hideLoadingScreen"}},
        {lib::VLLocalNotifications,
         {"register", "registerIfEnabled", "registerUTC", "unregisterAll", "formatUTCDate", "getUTCDate", "clearBadge",
          "initEnableLocalNotifications", "getEnableLocalNotifications", "setEnableLocalNotifications", "isEnabled"}},
        {lib::VLLogger, {"info", "warning", "error", "log"}},
        {lib::VLMail, {"canMail", "new", "insertAttachment"}},
        {lib::VLMailDialogue, {"new"}},
        {lib::VLMapScroll, {"addMapScrolling"}},
        {lib::VLMath,
         {"distanceBetweenTwoPoints", "pPointInTriangle", "pPointInRect", "pPointInCircle", "closestPointOnLineU",
          "closestPointOnLineSegment", "distanceToLineSegment", "distanceToBox", "distanceToRect",
          "rectIntersectsRect", "getObjectRect", "normalRandom", "drawNumberFromDistribution", "factorial",
          "kRadiansToDegrees", "kDegreesToRadians", "vectorNorm", "normalizeVector", "rotateVector",
          "drawPointOnElipsis", "nextPrime", "bitMask", "getBit", "modifyBit", "setBit", "andBit", "orBit",
          "xandBit", "xorBit", "bitRange"}},
        {lib::VLMovingBackground, {"new"}},
        {lib::VLNativeInfo,
         {"getUserAgent", "getAdvertisingId", "getDeviceId", "calculateSollexToNativeScale",
          "convertSollexSizeToNative", "convertSollexPointToNative", "hasAppInstalled"}},
        {lib::VLNativePluginLoader, {"loadPlugin"}},
        {lib::VLNatives::VLAppTracker, {"logPurchase", "formatProductId"}},
        {lib::VLNatives::VLFacebookAppEvents, {"track", "logPurchase"}},
        {lib::VLNatives::VLFBInstall, {"registerInstall"}},
        {lib::VLNatives::VLGooglePlus,
         {"ButtonSizeSmall", "ButtonSizeMedium", "ButtonSizeTall", "ButtonSizeStandard", "AnnotationTypeNone",
          "AnnotationTypeBubble", "AnnotationTypeInline", "newPlusOneButton", "removePlusOneButton", "isVisible"}},
        {lib::VLNatives::VLAdX, {"getInstance"}},
        {lib::VLNatives::VLAmazonAds, {"init", "isAvailable", "showBanner", "hideBanner"}},
        {lib::VLNatives::VLInMobi, {"init", "isAvailable", "showBanner", "hideBanner", "prepareInterstitial",
                                    "displayInterstitial", "getPreparedInterstitial", "validateCache"}},
        {lib::VLNatives::VLStartApp, {"init", "isAvailable", "showBanner", "hideBanner", "prepareInterstitial",
                                      "displayInterstitial", "getPreparedInterstitial", "validateCache"}},
        {lib::VLNatives::VLVmax, {"init", "showBanner", "hideBanner", "prepareInterstitial", "displayInterstitial",
                                  "getPreparedInterstitial", "validateCache"}},
        {lib::VLNatives::VLMobileCore, {"init", "isAvailable", "prepareInterstitial", "displayInterstitial", "getPreparedInterstitial", "validateCache"}},
        {lib::VLNatives::VLAdcolony, {"init", "isAvailable", "simulateAutoCache", "prepareInterstitial",
                                      "displayInterstitial", "getPreparedInterstitial", "validateCache",
                                      "prepareIncentivizedInterstitial", "showIncentivizedInterstitial"}},
        {lib::VLNatives::VLAppLovin, {"init", "isAvailable", "simulateAutoCache", "prepareInterstitial",
                                      "displayInterstitial", "getPreparedInterstitial", "validateCache",
                                      "prepareIncentivizedInterstitial", "showIncentivizedInterstitial"}},
        {lib::VLNatives::VLMoPub, {"init", "isAvailable", "showBanner", "hideBanner", "prepareInterstitial",
                                   "displayInterstitial", "getPreparedInterstitial", "validateCache",
                                   "prepareIncentivizedInterstitial", "showIncentivizedInterstitial"}},
        {lib::VLNatives::VLSupersonic, {"init", "isAvailable", "prepareInterstitial", "displayInterstitial",
                                        "getPreparedInterstitial", "validateCache", "prepareIncentivizedInterstitial",
                                        "showIncentivizedInterstitial"}},
        {lib::VLNatives::VLChartboost, {"init", "isAvailable", "simulateAutoCache", "prepareInterstitial",
                                        "displayInterstitial", "getPreparedInterstitial", "validateCache",
                                        "showMoreGames", "enableMoreGamesCache", "prepareIncentivizedInterstitial",
                                        "showIncentivizedInterstitial"}},
        {lib::VLNatives::VLVungle, {"init", "isAvailable", "prepareInterstitial", "displayInterstitial",
                                    "getPreparedInterstitial", "validateCache", "prepareIncentivizedInterstitial",
                                    "showIncentivizedInterstitial"}},
        {lib::VLPluginWrappers::VLLeadbolt, {"init", "isAvailable", "prepareInterstitial", "displayInterstitial", "getPreparedInterstitial", "validateCache"}},
        {lib::VLPluginWrappers::VLPubNative, {"init", "prepareNative", "createNative"}},
        {lib::VLAdsFolder::Modules::VLInterstitialHTML, {"init", "showInterstitial", "cacheScreen", "interstitialEnabled"}},
        {lib::VLAdsFolder::Modules::VLInterstitialModule, {"init", "showInterstitial", "cacheScreen", "adsEnabled", "hide"}},
        {lib::VLMoreGames, {"open"}},
        {lib::VLNatives::VLGoogleAnalytics,
         {"newTracker", "setScreenName", "sendViewHit", "dispatchLocalHits", "isDryRunEnabled", "setDryRun",
          "setLocalDispatchPeriod", "setAppOptOut", "setSampleRate", "setSessionTimeout", "sendSocialHit",
          "sendTimingHit", "sendEventHit", "sendPurchaseHit", "sendErrorHit"}},
        {lib::VLNatives::VLGTM,
         {"initGTM", "hasLoadedData", "getTable", "getString", "getNumber", "getBoolean", "pushValue"}},
        {lib::VLNatives::VLNativeLocalNotifications, {"scheduleNotification", "cancelNotification", "isAvailable"}},
        {lib::VLNonStandardTableUtil,
         {"generalNext", "generalPairs", "generalIpairs", "generalLen", "generalTableCopy"}},
        {lib::VLNormalizer, {"normalizeCeil", "normalizeFloor"}},
        {lib::VLNotification, {"register", "deregister", "notify", "deregisterAll", "new", "create", "signal"}},
        {lib::VLOffers::VLOffer, {"new"}},
        {lib::VLOffers::VLOffersManager, {"new"}},
        {lib::VLOmniata,
         {"track", "logPurchase", "trackLoad", "enablePushNotifications", "initGTM", "getCurrentChannelData",
          "hasLoadedData", "getBoolean", "getNumber", "getString", "getTable"}},
        {lib::VLParallax, {"new"}},
        {lib::VLParse, {"ErrorCodes", "registerPush", "callCallback", "combineCallbacks"}},
        {lib::VLParticleLoader, {"newEmitter"}},
        {lib::VLPausableTimer, {"pauseAllTimers", "resumeAllTimers", "cancelAllTimers"}},
        {lib::VLPhysicsGroup, {"newGroup"}},
        {lib::VLPlayerLevelManager, {"new"}},
        {lib::VLPopUp, {"openPopUp", "closePopUp"}},
        {lib::VLPluginWrappers::DummyFacebook,
         {"setFBConnectListener", "getCurrentAccessToken", "login", "logout", "request", "showDialog",
          "rawCurrentUserInfo"}},
        {lib::VLPluginWrappers::DummyVLParse, {"Cloud", "User"}},
        {lib::VLPowerBar, {"new"}},
        {lib::VLProducts, {"getProduct", "getProductForId", "buyProduct", "sellProduct", "refundProduct"}},
        {lib::VLProductsDB,
         {"getProduct", "getProductForId", "getIAPProductsList", "addNewProduct", "addProductFunctions", "createDB",
          "getPurchaseCount", "buyProduct", "purchaseCreditsForProduct", "chargeCreditsForProduct", "productIsIAP",
          "productIsCreditPurchaseable", "canBuyProductWithCredits", "alreadyBoughtProduct", "hasEnoughChargedCredits",
          "quantityChargeCredit", "purchasedCreditsOfType"}},
        {lib::VLProgressionsModule, {"tableProgression", "factorial", "constant", "linear", "exponential"}},
        {lib::VLPush, {"init", "receivedNotification"}},
        {lib::VLPromo, {"displayPromo"}},
        {lib::VLRadioButtons, {"new"}},
        {lib::VLRate, {"canRate", "rate"}},
        {lib::VLRateAction, {"new"}},
        {lib::VLRateDialogue, {"new", "contentStack"}},
        {lib::VLRating,
         {"init", "logEvent", "checkConditionsAndDisplay", "displayFeedbackAlert", "rate", "didRate", "cancelRate",
          "reset", "resetEvent", "resetDaysEvent", "contentStack", "initialized"}},
        {lib::VLReactionTimer, {"new"}},
        {lib::VLRealWorldAlarms, {"new"}},
        {lib::VLRealWorldClocks, {"new", "getValuesOf", "clampElapsedFraction"}},
        {lib::VLRegister, {"register"}},
        {lib::VLRemoteJson, {"download"}},
        {lib::VLRequire, {"require", "oldRequire"}},
        {lib::VLScoreNormalizer, {"normalize", "normalizePlayCount"}},
        {lib::VLScreenDimensions, {}},
        {lib::VLScrollList, {"newHorizontalScrollList", "newVerticalScrollList"}},
        {lib::VLSettingsDB, {"init", "save", "load"}},
        {lib::VLSettingsFile, {"get", "save", "write", "read"}},
        {lib::VLShare, {"share"}},
        {lib::VLShop,
         {"init", "buy", "buyWithCredits", "displayIAPOffer", "displayCreditsOffer", "restore", "unlockProduct",
          "sellWithCredits", "refundWithCredits", "logIAPPurchase", "getLocalizedIAPPrice",
          "getLocalizedIAPPriceValue"}},
        {lib::VLShopTransaction,
         {"init", "loadOnlineProducts", "getOnlineProductsList", "purchaseProductById", "restorePurchases",
          "isIAPEnabled", "consumePurchase", "setLogAsRestore", "getPriceInfo"}},
        {lib::VLStage, {"new"}},
        {lib::VLStateButton, {"newButton", "new"}},
        {lib::VLStateMachine,
         {"addStateMachine", "transitionMachineWithInput", "setMachineState", "enterMachineState",
          "exitMachineState", "loadMachineState", "resetMachineState"}},
        {lib::VLStoreRedirector, {"redirect"}},
        {lib::VLString, {"split", "startsWith"}},
        {lib::VLSwipe, {"addSwipeEventListener", "removeSwipeEventListener"}},
        {lib::VLStyle,
         {"newText", "newImage", "newButton", "newHeader", "newBox", "newBackground", "newLevelBar", "newStateButton",
          "newScrollView", "newTableView"}},
        {lib::VLTabView, {"new"}},
        {lib::VLTableView,
         {"newList", "in_table", "newListItem", "render", "newListItemHandler", "createRender", "updateRender", "scrollList",
          "moveCat", "trackVelocity", "showHighlight"}},
        {lib::VLTable,
         {"shuffle", "search", "copy", "shallowcopy", "instances", "compare", "equals", "merge", "insertDefaultKeys",
          "swap", "concatArray", "concatArrayCopy", "unionArray", "partition", "quicksort", "sortElem",
          "newWeakDictionary", "newWeakTable"}},
        {lib::VLTableProxy, {"readOnlyNewIndex", "new", "newReadOnly"}},
        {lib::VLTableToDB, {"read", "write"}},
        {lib::VLTableToDisk, {"read", "write"}},
        {lib::VLTableToDiskCommon, {"open_connection_with_directory", "close_connection_with_log", "getDefaultParams"}},
        {lib::VLTableToFile, {"readContentsOfFile", "read", "write"}},
        {lib::VLTagsManager,
         {"getString", "getBoolean", "getNumber", "getTableWithoutDefault", "getTable", "remotePairs", "pushValue",
          "pushPersistentValue"}},
        {lib::VLTextBox, {"new"}},
        {lib::VLTextFieldPackage, {"new"}},
        {lib::VLTextField::VLTextField, {"new"}},
        {lib::VLTextField::VLTextFieldHighlighted, {"new"}},
        {lib::VLTextField::VLTextFieldInputHighlightPopup, {"new"}},
        {lib::VLTimedButton, {"new"}},
        {lib::VLTimeManager, {"new"}},
        {lib::VLTimer, {"performWithDelay", "cancel", "pause", "resume"}},
        {lib::VLTouchControl, {"new"}},
        {lib::VLTouchLocker, {"new", "lockGlobalTouch", "lockLocalTouch", "unlockTouch"}},
        {lib::VLTracker, {"addFeaturesTo"}},
        {lib::VLTransition, {"addControlsToTable", "addTransitionControlsToTable", "addImprovedTransitionControlsToTable"}},
        {lib::VLTransitionImproved,
         {"to", "from", "cancel", "pause", "resume", "cancelAll", "pauseAll", "resumeAll",
          "addImprovedTransitionControlsToTable", "addTransitionControlsToTable", "addControlsToTable"}},
        {lib::VLTrialsManager::VLTrialsManager, {"new"}},
        {lib::VLTrialsManager::VLTrialsManagerDBPersistenceFactory, {"createDBPersistence"}},
        {lib::VLTrialsManager::VLTrialsManagerFilePersistenceModel, {"new"}},
        {lib::VLTwitter, {"tweet", "canTraceTweet"}},
        {lib::VLUI, {"newButton", "newLabel", "newParagraph", "newImageAllRect", "createKitText"}},
        {lib::VLURLSchemeHandler, {"buildURL", "init", "params", "notifications"}},
        {lib::VLUpgradableItems, {"getCurrentLevelForItem", "getItemLevel", "getItem"}},
        {lib::VLUpgradables, {"new", "didUpgradeNotification"}},
        {lib::VLUtil, {"kfEmpty", "kfIdentity", "safeCall", "printTable", "copyFile", "doesFileExist", "relativePath"}},
        {lib::VLVersion, {"init", "forwardToVersion", "loadFixture"}},
        {lib::VLVersionChecker, {"getMinimumVersionCode", "validateAppVersion", "showBlockedVersionPopup"}},
        {lib::VLVibrate, {"vibrate", "init", "getEnabled", "setEnabled"}},
        {lib::VLWidget::ButtonBaseBasic, {"new"}},
        {lib::VLWidget::ButtonBaseOld, {"new"}},
        {lib::VLWidget::ButtonBaseSkeleton, {"new", "defaultSkeletonConfig"}},
        {lib::VLWidget::ButtonBasic, {"new"}},
        {lib::VLWidget::ButtonMultiState, {"new"}},
        {lib::VLWidget::ButtonOld, {"new"}},
        {lib::VLWidget::ButtonSkeleton, {"new", "defaultSkeletonConfig"}},
        {lib::VLWidget::Core::VLButton, {"addFeaturesTo", "setDebug", "defaults"}},
        {lib::VLWidget::ScrollPages::ScrollPages, {"new"}},
        {lib::VLWidget::ScrollPages::Models::LineMosaic, {"new"}},
        {lib::VLWidget::ScrollPages::Controllers::LineMosaicSnapScroll, {"new"}},
        {lib::VLWidget::ScrollPages::Controllers::LineMosaicScroll, {"new"}},
        {lib::VLWidget::ScrollPages::Controllers::LineSnapScroll, {"new"}},
        {lib::VLWindowsPhoneIAP,
         {"canMakePurchases", "purchase", "purchaseSubscription", "restore", "consumePurchase",
          "finishTransaction"}},
        {lib::VLWPWrappers::AdxFactoryWrapper, {"new"}},
        {lib::VLWPWrappers::InMobiWrapper,
         {"init", "setAutorefresh", "interstitialEnabled", "cacheInterstitial", "showInterstitial", "hasInterstitialReady",
          "showBanner", "hideBanner", "registerBannerLoadedCallback", "registerInterstitialLoadedCallback",
          "registerInterstitialClosedCallback", "registerBlockInterface", "registerDidClickCallback"}},
        {lib::VLWPWrappers::IAPWrapper,
         {"canMakePurchases", "init", "loadProducts", "purchase", "restore", "finishTransaction", "consumePurchase"}},
        {lib::VLWPWrappers::RateWrapper, {"rate"}},
        {lib::VLWPWrappers::SystemInfoWrapper, {"getAnonId"}},
        {lib::VLWPWrappers::VLGAWrapper,
         {"newTracker", "setScreenName", "sendViewHit", "dispatchLocalHits", "isDryRunEnabled", "setDryRun",
          "setLocalDispatchPeriod", "setAppOptOut", "setSampleRate", "setSessionTimeout", "sendSocialHit",
          "sendTimingHit", "sendEventHit", "sendPurchaseHit", "sendErrorHit"}},
        {lib::VLWPWrappers::VmaxWrapper,
         {"init", "setAutorefresh", "interstitialEnabled", "cacheInterstitial", "showInterstitial", "hasInterstitialReady",
          "showBanner", "hideBanner", "registerBannerLoadedCallback", "registerInterstitialLoadedCallback",
          "registerInterstitialClosedCallback", "registerBlockInterface", "registerDidClickCallback"}},
        {lib::VLWPWrappers::WPDisplayWrapper,
         {"captureScreenToFile", "captureScreenRegionToFile", "save", "captureBounds", "start", "stop",
          "isFileAvailable", "waitForFile"}},
        {lib::VLWPWrappers::WPHtmlInterstitial, {"getInstance"}},
        {lib::VLWPWrappers::WPFacebookWrapper,
         {"setFBConnectListener", "getCurrentAccessToken", "login", "logout", "request", "showDialog"}},
        {lib::VLWPWrappers::WPLocalNotifications, {"scheduleNotification", "cancelNotification"}},
        {lib::VLWPWrappers::WPShareWrapper, {"share"}},
        {lib::bmf::bmf, {"load", "newString"}},
        {lib::old::VLAnalytics_v1, {"sendEventHit", "sendSocialHit"}},
        {lib::old::VLFB_v1, {"login", "getUserFriends", "setScore", "completeAchievement", "didLogin"}},
        {lib::old::VLFB_v2,
         {"login", "getPermissions", "getUserFriendsWithApp", "setScore", "getPicture", "getUserListPictures",
          "deleteRequest", "isLoggedIn"}},
        {lib::old::VLTwitter_v1, {"restoreSavedAccessToken", "login", "logout", "isLoggedIn", "getScreenName", "tweet"}},
        {lib::old::Twitter_v1, {"login", "send_request"}},
        {lib::old::VLProductsDB_v1, {"getProduct", "getIAPProductsList", "createDB", "buyProduct", "getPurchaseCount"}},
        {lib::old::VLStyle_v1, {"configureDefaultStyleSheet", "newText", "newButton", "newBorder", "newLevelBar", "newStateImage"}},
        {lib::old::VLTransition_v1, {"to", "from", "dissolve", "cancel", "cancelAll", "addTransitionControlsToTable"}},
        {lib::old::VLTrialsManager_v1, {"init", "check", "update", "timeToUpdate", "isMaxed", "timeToFullTrials"}},
        {lib::widgetLibrary::widget, {"newButton", "newScrollView", "setTheme"}},
        {lib::widgetLibrary::widget_button, {"new"}},
    };
    // The reference stays valid after the return because the vector is static; the callers loop
    // over it without copying the rows.
    return all;
}

// The modules whose value is of another kind by design: the boot (loading it is the boot,
// its value the marker true), the build settings (the record, or false without the file), the
// skeleton alias (the value of a module outside this system: none here, so the marker), the
// contents' data modules (their default data and stylesheet records, the rating flow's too) and
// the save models of the progression managers (the application's own database class, which they
// raise without).
const std::set<std::string>& plainValued() {
    // A name in this set takes the module out of the member check altogether, so it belongs here
    // only when its value has no binding to look into. Of these modules, the boot, the build
    // settings and the skeleton alias have their values checked in a test further down. The names
    // are owned strings because they are compared with the registry's names as text; each must be
    // spelled exactly as the registry spells it, prefix included.
    static const std::set<std::string> names = {
        std::string(lib::VLLibrary), std::string(lib::VLBuildSettingsInfo), std::string(lib::VLSkeleton),
        std::string(lib::VLAdsOverlay),  // a scene of the scene manager (tests/vllibrary/VLAdsOverlayTest.cpp)
        std::string(lib::VLContents::VLContentBlockedVersion::VLContentBlockedVersionData),
        std::string(lib::VLContents::VLContentLoading::VLContentLoadingStylesheet),
        std::string(lib::VLContents::VLContentParentalGate::VLContentParentalGateDefaultData),
        std::string(lib::VLContents::VLContentYearPicker::VLContentYearPickerDefaultData),
        std::string(lib::VLContents::VLContentFeedback::VLContentFeedbackDefaultData),
        std::string(lib::VLContents::VLContentFeedback::VLContentFeedbackStylesheet),
        std::string(lib::VLContents::VLContentRating::VLContentRatingDefaultData),
        std::string(lib::VLContents::VLContentRating::VLContentRatingStylesheet),
        std::string(lib::VLContents::VLContentScreening::VLContentScreeningDefaultData),
        std::string(lib::VLContents::VLContentScreening::VLContentScreeningStylesheet),
        std::string(lib::VLExperienceManager::VLExperienceSaveModel),
        std::string(lib::VLTrialsManager::VLTrialsManagerDBPersistenceModel)};
    // Returned as const: the registry test needs a larger set, and makes its own copy before it
    // adds to it.
    return names;
}

// A fresh App per module, with what a library module requires of the application: the data
// version's configuration, the rating scheduler's, for the older settings module an open
// database as `db`, and for the purchase front end one enabled store and a catalogue (empty).
struct FacesApp : testing_support::TestApp {
    // The base is complete before this body runs, so `app` and `dir` can be used here. Everything
    // is in place before a test makes its first `require`, which matters for a module that reads
    // its configuration while it loads: a factory installed after that would come too late for it.
    FacesApp() {
        // The lambda captures nothing and builds a new record each time it is called, so a module
        // that changes its configuration cannot change that of another App.
        app->modules().installFactory(lib::VLConfig::VLVersionConfig,
                                      [](engine::App&) { return Value::record({{"version", 1}}); });
        // One field is enough for this fixture, since the tests here load the rating module and
        // read its members but never ask it to display anything.
        app->modules().installFactory(lib::VLConfig::VLRatingConfig,
                                      [](engine::App&) { return Value::record({{"message", "Rate us"}}); });
        // Set on this fixture's App before any module is required, so a module that picks its
        // store while loading already finds one.
        vl::VLStore(*app).google = true;
        // An empty table is not the same as no configuration: the name resolves and gives a
        // catalogue without products, so code that walks it has nothing to visit, while code that
        // looks the module up still gets a table.
        app->modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) { return Value::table(); });
        // A record with the single field `userVersion`, answered under the `VLParseConfig` name.
        // It is installed for each App like the others, although few of the listed modules have a
        // use for it, so that the loop over the faces needs no special case for it.
        app->modules().installFactory(lib::VLConfig::VLParseConfig,
                                      [](engine::App&) { return Value::record({{"userVersion", 1}}); });
        // The database is opened at once, in the fixture's own folder, and the handle is shared:
        // the global `db` holds it after this statement's temporaries are gone. Each fixture opens
        // its own file, so settings stored while one module is checked are not there for the next.
        // The global has to exist before the older settings module is required.
        vl::setGlobal(*app, "db",
                      Value(std::make_shared<vl::DatabaseHandle>(engine::sql::Database::open(dir.file("settings.db")))));
    }
};

// The skeleton buttons load only beside the skeletal-animation runtime, which this build lacks:
// their faces are read with a stand-in for it.
bool needsSkeletonRuntime(engine::ModuleId module) {
    return module == lib::VLWidget::ButtonBaseSkeleton || module == lib::VLWidget::ButtonSkeleton;
}

// Turns a value into text so that a whole table or list can be compared in one expectation, and a
// failure prints both sides in readable form. The comparison is then one of characters: the order
// of keys and the way numbers are written count too, as in `{"x":0.6,"y":0.8}`.
std::string json(const Value& v) { return vl::encodeJson(v); }

// Checks from the list towards the code: each listed member must be declared in the module's
// binding and must read as something. The other direction is not covered, so a member that the
// binding declares and the row leaves out goes unnoticed here. No member is called; what calls do
// is tried in the last test, for a few modules.
TEST(ModuleFaces, EveryModuleAnswersByNameWithItsDocumentedMembers) {
    // A row's position decides only when it is checked. A failed ASSERT in the body returns from
    // the whole test, so the rows after that one are not reached in the same run, whereas a failed
    // EXPECT lets the loop go on.
    for (const auto& face : faces()) {
        // Made anew for each row, so a module cannot pass because an earlier one loaded something
        // or set a global for it. It is declared before the values taken from it, and as locals
        // are destroyed in reverse order, the module's value is released before the App goes.
        FacesApp t;
        // This has to come before the `require` below, as the skeleton modules look for the
        // runtime when they load. It is done for these two alone, so the other modules are loaded
        // in an App that has no such runtime.
        if (needsSkeletonRuntime(face.module))
            t->modules().installFactory("vlspine.VLSkeleton", [](engine::App&) {
                // The smallest runtime that serves: a record with one function, `new`, which
                // answers an empty table whatever it is given. That is enough for reading the
                // faces, because this test never creates a button.
                return Value::record({{"new", vl::Function([](const vl::Args&) { return Value::table(); })}});
            });
        // Goes through the loader by name, the way a dynamic caller does, and not through the
        // typed `app.get`; a module that only typed callers could reach would fail here. The
        // result is the module's value, which the next lines open up.
        const Value module = vl::require(*t, face.module);
        // Gets the object behind the value. A module that answers something without one, such as a
        // bare `true`, belongs in `plainValued` and not in the table of faces.
        const auto object = vl::objectOf(module);
        // An ASSERT and not an EXPECT, because the next line dereferences `object`. The message
        // gives the full module name, which is the only clue to the row, since all rows run
        // through this same line.
        ASSERT_TRUE(object) << face.module.full() << " answers no module object";
        // The declaration the module's members come from. The pointer is borrowed: it is only read
        // while `object` is in scope, and nothing here frees it.
        const vl::Binding* binding = object->binding();
        // Guards the lookups in the loop below, which call `find` through this pointer. It also
        // keeps a module from passing with a table put together by hand: its members might all be
        // there, yet no declaration would stand behind them.
        ASSERT_NE(binding, nullptr) << face.module.full() << " has no binding declaration";
        // Does nothing for a row with an empty list; such a module has passed once it has an
        // object and a binding.
        for (const char* member : face.members) {
            // `find` gives null for a name the binding does not declare. As an EXPECT, it lets one
            // run report all the undeclared members of a module instead of stopping at the first.
            EXPECT_NE(binding->find(member), nullptr) << face.module.full() << " lacks " << member;
            // Fails only if three things hold at once: the member reads nil, it is declared, and
            // it is not a property. A declared function that reads nil fails; a property may be
            // nil, as its value can depend on state that is not there yet. An undeclared name was
            // reported by the line above, and the second `find` keeps it from being reported twice
            // and from being dereferenced for its kind.
            EXPECT_FALSE(module.get(member).isNil() && binding->find(member) &&
                         binding->find(member)->kind != vl::Binding::Member::Kind::Property)
                << face.module.full() << "." << member << " reads nil";
        }
    }
}

// The opposite direction to the test above: it starts from what is registered and asks whether it
// is listed, so a new module cannot slip past the member check. It compares names only and loads
// nothing, hence no App. A name in `plainValued` that is not registered would not be noticed here.
TEST(ModuleFaces, EveryRegisteredLibraryModuleIsListed) {
    // A copy on purpose, since the loop below adds to it while the set in `plainValued` is shared
    // and const.
    std::set<std::string> listed = plainValued();
    // The set drops repeats, so a module that has several rows counts once. The full name is
    // copied into a string to match the key type and the names the registry gives.
    for (const auto& face : faces()) listed.insert(std::string(face.module.full()));
    // The registry is asked without an App, so the answer does not depend on any fixture. In the
    // filter below, `rfind` with position 0 can match only at the very start, which makes it a
    // test for a prefix: a name like `vlspine.VLSkeleton` is passed over because it lacks the
    // library's prefix, and one below `vllibrary.VLAssets.` because it has the longer one.
    for (const auto& name : engine::ModuleRegistry::global().names()) {
        // The sheet data of the library's art are data modules, not modules with operations.
        if (name.rfind("vllibrary.", 0) != 0 || name.rfind("vllibrary.VLAssets.", 0) == 0) continue;
        // An EXPECT, so that one run names all the unlisted modules. The remedy depends on the
        // module's value: a row in `faces` if it is an object with a binding, a name in
        // `plainValued` if not.
        EXPECT_TRUE(listed.count(name)) << name << " is a library module without a listed face";
    }
}

// Covers the three modules of `plainValued` that have a simple value to compare. They share one
// App, and the boot is required first, so the other two are read from an App that has already
// booted.
TEST(ModuleFaces, ModulesWithAValueOfTheirOwnGiveThatValue) {
    FacesApp t;
    // Compared with `Value(true)` itself and not merely tested for being non-nil, so a boot that
    // answered a table would fail.
    EXPECT_EQ(vl::require(*t, lib::VLLibrary), Value(true));
    // Held in a variable because the check below looks at the same value twice.
    const Value settings = vl::require(*t, lib::VLBuildSettingsInfo);
    // Both outcomes are right, depending on whether the build has its settings file; nil or `true`
    // would fail. The check therefore says nothing about which of the two this build gives.
    EXPECT_TRUE(settings.isTable() || settings == Value(false));
    EXPECT_EQ(vl::require(*t, lib::VLSkeleton), Value(true));
}

// A member called by name does what the typed call does (a few whose conversions are the
// module's own: directories and defaults, sound records written as tables, iterations).
TEST(ModuleFaces, DynamicCallsReachTheTypedOperations) {
    // One App serves all the blocks below, and within a block the order counts: a file is written
    // before it is read, and a sound is asked about before and after it is loaded.
    FacesApp t;
    // A member is fetched with `get` and then called with its arguments in a list. The module
    // itself is not passed along, so the first entry of the list is the operation's first
    // argument.
    const Value disk = vl::require(*t, lib::VLTableToDisk);
    // The directory is spelled out here, while the read that follows leaves it out. That read
    // finds the file only if the default directory is `documents` too.
    disk.get("write").call({Value::record({{"coins", 3}}), Value("wallet.json"), Value("documents")});
    // The number comes back out of the stored record as 3, so the write and the read agree on the
    // format as well as on the place.
    EXPECT_EQ(disk.get("read").call({Value("wallet.json")}).get("coins"), Value(3));
    // Nothing was written through this second module: it finds the record that the first one
    // stored under the same name, so the two have to share their storage.
    EXPECT_EQ(vl::require(*t, lib::VLTableToDB).get("read").call({Value("wallet.json")}).get("coins"), Value(3));
    // Called without arguments, it gives two results, the default file name and the default
    // directory. Several results arrive as one list value, which is why a single text can check
    // both and their order.
    EXPECT_EQ(json(vl::require(*t, lib::VLTableToDiskCommon).get("getDefaultParams").call({})),
              R"(["data.txt","documents"])");
    // The call is wrapped in a lambda so that `errorOf` can run it and hand back the text of the
    // error it raises. `attic` is a string but names no directory the module knows, and so it is
    // refused.
    const std::string wrong = testing_support::errorOf([&] { disk.get("read").call({Value("x"), Value("attic")}); });
    // The whole text is compared, spaces around the colons included, so a change in the wording
    // fails here. Arguments are counted from 1, which makes the directory number 2, and the
    // message reports the type it was given, not the word `attic`.
    EXPECT_EQ(wrong, "ERROR : VLTableToDisk : read - argument #2 expected directory, got string");

    // A module with a `read` and a `write` of its own: these take a key and a value, not a table
    // and a file name as above.
    const Value settings = vl::require(*t, lib::VLSettingsFile);
    // Stores text under a key; the next line reads it in the same App, so this shows the round
    // trip through the dynamic calls and not that the value outlives a restart.
    settings.get("write").call({Value("hero"), Value("kiwi")});
    // Called without a default, so the text can only have come from the write above.
    EXPECT_EQ(settings.get("read").call({Value("hero")}), Value("kiwi"));
    // The second argument is what to answer when the key has no value. `none` was never written,
    // so the 7 comes straight back, still a number.
    EXPECT_EQ(settings.get("read").call({Value("none"), Value(7)}), Value(7));

    // The same table is the same record: loaded once, then known as loaded.
    const Value audio = vl::require(*t, lib::VLAudio);
    // Made once and passed to all four calls below, since a sound is known by its table. Copying a
    // `Value` into an argument list copies the reference and not the contents, so the module sees
    // this same table each time; a second record with the same `file` would not do for this check.
    const Value jingle = Value::record({{"file", "assets/Sounds/sfx_coin.ogg"}});
    // Asked before loading, to have a known starting point; the answer must be false although the
    // table already names a file.
    EXPECT_EQ(audio.get("soundIsLoaded").call({jingle}), Value(false));
    // The first load gives something back. Together with the last line of this block it shows how
    // a caller must read the result: nil can mean that the sound was there already, not only that
    // nothing could be loaded.
    EXPECT_FALSE(audio.get("loadSound").call({jingle}).isNil());
    // The same question as two lines up, now answered with true: the load in between is the only
    // thing that changed.
    EXPECT_EQ(audio.get("soundIsLoaded").call({jingle}), Value(true));
    EXPECT_TRUE(audio.get("loadSound").call({jingle}).isNil()) << "loaded already";

    // The table is made through the dynamic call and then used like any other, with `set` and
    // `get`; the difference is that it does not keep alive the tables put into it.
    const Value weak = vl::require(*t, lib::VLTable).get("newWeakTable").call({});
    // Text is a plain value and not a reference to something shared, so there is no owner outside
    // that could let go of it, and the entry has to stay.
    weak.set("kept", Value("text"));
    {
        // The block exists for this variable: it is the one lasting reference to the new table and
        // ends at the closing brace. Declared outside, it would live until the end of the test,
        // and the check for nil after the block would fail.
        const Value gone = Value::table();
        // Storing it must not count as a further reference, which is just what the checks after
        // this line find out.
        weak.set("gone", gone);
        // While `gone` is alive the entry can be read as usual. The value that `get` returns is a
        // temporary and is released at the end of this statement, so it does not keep the table
        // alive past the block.
        EXPECT_EQ(weak.get("gone"), gone);
    }
    // Read straight after the block, with no clean-up step in between: the entry must vanish as
    // soon as the last reference goes, not at some later collection.
    EXPECT_TRUE(weak.get("gone").isNil()) << "a value referenced nowhere else leaves the weak table";
    // Checked after the other entry has gone, so that clearing a dead entry is shown to leave its
    // neighbour alone.
    EXPECT_EQ(weak.get("kept"), Value("text"));

    // `generalPairs` does not return the pairs but a function that gives the next one on each call
    // and remembers how far it has come. The record has a single entry, so the check does not
    // depend on the order in which keys are visited.
    const Value step = vl::require(*t, lib::VLNonStandardTableUtil)
                           .get("generalPairs")
                           .call({Value::record({{"a", 1}})});
    // The first step gives the key and its value together, as a list of two: `a` and 1.
    EXPECT_EQ(json(step.call({})), R"(["a",1])");
    // The end is marked by nil, so a caller can step until it gets nil without knowing the size
    // beforehand.
    EXPECT_TRUE(step.call({}).isNil());

    // VLMath's face is also its globals; its vectors change in place.
    const Value math = vl::require(*t, lib::VLMath);
    // The points are chosen for a round result: the differences are 3 and 4, and the square root
    // of 9 + 16 is exactly 5. `corner` is used again further down as a vector from the origin.
    const Value origin = Value::record({{"x", 0}, {"y", 0}}), corner = Value::record({{"x", 3}, {"y", 4}});
    // Called through the global and not through `math`, after the module has been required. It
    // also has to run before `corner` is normalised below, as the distance would be 1 from then
    // on.
    EXPECT_EQ(vl::global(*t, "distanceBetweenTwoPoints").call({origin, corner}), Value(5));
    // Compares the two places with each other and not with a number, so it shows that the global
    // and the member agree, whatever the constant is.
    EXPECT_EQ(vl::global(*t, "kRadiansToDegrees"), math.get("kRadiansToDegrees"));
    // `nextPrime` is indexed like a table and not called. The key is the number 0, not its text,
    // and the answer is 2, the first prime above it.
    EXPECT_EQ(vl::global(*t, "nextPrime").get(Value(0)), Value(2));
    // The arguments stand for bits from the lowest upwards: the first `true` gives 1, the number 1
    // in the second place gives nothing, and the third gives 4, so 1 + 4 = 5. If any non-nil
    // argument counted as set, the result would be 7.
    EXPECT_EQ(vl::global(*t, "bitMask").call({Value(true), Value(1), Value(true)}), Value(5)) << "only true sets a bit";
    // The result of the call is ignored, because the vector that was passed is itself changed.
    // `corner` is declared const, but that fixes only which table it refers to and not what the
    // table holds.
    vl::global(*t, "normalizeVector").call({corner});
    // The length was 5, so 3 / 5 = 0.6 and 4 / 5 = 0.8. The text comparison also requires that the
    // numbers are written in their short form and that no further field was added to the vector.
    EXPECT_EQ(json(corner), R"({"x":0.6,"y":0.8})");
}

}  // namespace
