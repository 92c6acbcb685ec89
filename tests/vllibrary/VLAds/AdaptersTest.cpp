// The ad network adapters over the scriptable native double: for each adapter, what a contract
// call makes of the native (its calls, in order, with their arguments) and which callbacks the
// ad types then hear; the size tables; the assertion texts; and each adapter without its native.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"
#include "vllibrary/VLNatives/VLChartboost.hpp"
#include "vllibrary/VLNatives/VLMobileCore.hpp"
#include "vllibrary/VLPluginWrappers/VLLeadbolt.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLUtil.hpp"

namespace {

using engine::ScriptedModule;
using vl::AdObjectPtr;
using vl::Value;
using Lines = std::vector<std::string>;

// "op(a, b)" for a native call: numbers by %g, texts as they are, functions as "f", nil "nil".
std::string render(const Value& v) {
    // The kind is tested before the text is made, so a function or table never prints an address
    // that would differ between runs. A plain text "f" or "nil" would look the same as a function
    // or nil here.
    if (v.isFunction()) return "f";
    if (v.isNil()) return "nil";
    if (v.isBool()) return v.truthy() ? "true" : "false";
    if (v.isNumber()) {
        char text[32];
        // `%g` drops trailing zeros, so -60.0 becomes "-60" as the tables spell it. It keeps six
        // significant digits, so its output fits well within 32 characters, but larger numbers
        // would lose precision.
        std::snprintf(text, sizeof text, "%g", v.asNumber());
        return text;
    }
    // The contents of a table are left out, so Leadbolt's init table with its listener appears as
    // `init({})`; a wrong entry inside it would not show in the call line.
    if (v.isTable()) return "{}";
    return v.toString();
}
std::string render(const ScriptedModule::Call& call) {
    std::string out = call.operation + "(";
    // The separator goes before each argument but the first, so a call without arguments renders
    // as `init()` and a nil argument still takes its place, as in `init(B, nil)`.
    for (std::size_t i = 0; i < call.args.size(); ++i) out += (i ? ", " : "") + render(call.args[i]);
    return out + ")";
}

// Every operation an adapter may ask of its native; the double offers them all unless a case
// takes one away.
const char* const kNativeOperations[] = {
    "init", "setAutorefresh", "registerBannerLoadedCallback", "registerBlockInterface",
    "registerInterstitialLoadedCallback", "registerInterstitialClosedCallback", "registerVideoCallbacks",
    "registerIncentivizedInterstitialLoadedCallback", "registerIncentivizedInterstitialClosedCallback",
    "registerIncentivizedInterstitialAvailabilityChangedCallback", "registerInterstitialInvalidatedCallback",
    "registerMoreGamesClosedCallback", "registerMoreGamesFailCallback", "registerRemoveBackKeyListener", "showBanner",
    "hideBanner", "cacheInterstitial", "showInterstitial", "cacheIncentivizedInterstitial",
    "showIncentivizedInterstitial", "showMoreGames", "enableMoreGamesCache", "backKeyPressed", "startSession",
    "loadModuleToCache", "loadModule"};

// The resources of a build: only its settings file.
std::string buildResources(const testing_support::TempDir& dir) {
    (void)engine::Files::writeAtomic(dir.file("VLBuildSettings.json"), R"({"version": "1.0", "bundleId": "net.example.sky"})");
    // Only the path is handed back, so the caller's directory object must live as long as the app
    // reads from it.
    return dir.path();
}
// The resource directory has to be in the options because the app is built from them; the version
// 1.0 in AdColony's init call comes from the settings file there.
engine::AppOptions withResources(const std::string& path) {
    engine::AppOptions options;
    options.resourceDir = path;
    return options;
}

// One device and one adapter's native, installed under its name, and the journal of what the
// ad types hear.
struct Rig {
    // Sets the whole device up before an adapter exists. Adapters are made later, through
    // `network`, so they find the platform, the model and the installed natives already in place.
    explicit Rig(const std::string& nativeName, const char* platform = "iphone os", const char* model = "iPhone",
                 bool installed = true)
        : native(nativeName) {
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.platformName = platform;
        facts.model = model;
        // A scale of 1 keeps content units and native units equal, so the coordinates in the
        // tables can be worked out from the banner sizes alone.
        facts.contentScaleX = facts.contentScaleY = 1;
        for (const char* op : kNativeOperations) native.returns(op);
        // Both readiness checks say yes, so adapters that ask the native whether an ad is there,
        // such as AdColony and Supersonic, get a successful prepare.
        native.returns("hasInterstitialReady", true).returns("hasIncentivizedInterstitialReady", true);
        // With `installed` false the scripted native exists but the app cannot find it, which lets
        // a case test parameters without a native behind them.
        if (installed) t->get<engine::NativeModules>().install(nativeName, native.value());
        // This value comes back as the second argument of MoPub's `init(PI, 123, PV)`.
        vl::configVL(*t).appstoreID = "123";
        // Supersonic passes this advertising id as the first argument of its `init(ADV, K)`.
        info.returns("getAdvertisingId", "ADV");
        t->get<engine::NativeModules>().install(info.name(), info.value());
        // AdX gets its native through a factory, which answers with the name of the module to use;
        // here that is the rig's own native.
        factory.returns("new", nativeName);
        t->get<engine::NativeModules>().install(factory.name(), factory.value());
    }

    // `ADD_FAILURE` records the problem but does not stop, so null can come back and callers that
    // go on to use the network check it first.
    vl::AdNetworkPtr network(const std::string& registryName) {
        auto n = t->get<vl::NetworkLoader>().getInstance(registryName);
        if (!n) ADD_FAILURE() << "no network " << registryName;
        return n;
    }

    // The callbacks of one ad type, journalling into `heard`.
    vl::NetworkCallbacks callbacksFor(const std::string& type) {
        // Fills just the group of the named type and leaves the others unset, so an init on behalf
        // of one ad type cannot journal events for another. The lambdas hold `this`, so the rig
        // must stay where it was built.
        vl::NetworkCallbacks c;
        if (type == "banner") c.banner = vl::BannerCallbacks{[this] { heard.push_back("blockUI"); }};
        if (type == "interstitial")
            c.interstitial = vl::InterstitialCallbacks{[this] { heard.push_back("close"); },
                                                       [this](const AdObjectPtr&) { heard.push_back("invalidate interstitial"); }};
        if (type == "incentivizedInterstitial")
            c.incentivizedInterstitial =
                vl::IncentivizedCallbacks{[this](const AdObjectPtr&) { heard.push_back("available"); },
                                          [this](const AdObjectPtr&) { heard.push_back("invalidate video"); }};
        if (type == "moreGames")
            c.moreGames = vl::MoreGamesCallbacks{[this] { heard.push_back("more games closed"); },
                                                 [this] { heard.push_back("more games failed"); }};
        return c;
    }

    // Every native call since the last look, rendered.
    Lines calls() {
        // `seen` lives on between looks, so each look returns just the calls made since the last
        // one. A caller that wants to skip the calls of a setup reads them once and drops the
        // result.
        Lines out;
        const auto& all = native.calls();
        for (; seen < all.size(); ++seen) out.push_back(render(all[seen]));
        return out;
    }
    std::size_t seen = 0;
    // Hands the journal over and leaves it empty, so an event is checked in one step and cannot
    // satisfy or spoil the next.
    Lines take() { return std::exchange(heard, {}); }
    // Calls the callback the adapter registered with `operation` (argument `index`).
    void fire(const std::string& operation, vl::Args args = {}, std::size_t index = 0) {
        // The function is taken from the arguments the adapter passed to the native, so the
        // adapter must have made that call earlier. `index` picks among several: for
        // `registerVideoCallbacks`, 0 is the start callback and 1 the stop callback.
        Value f = native.argument(operation, index);
        if (f.isTable()) f = f.get("listener");  // a plug-in's init table carries its listener
        // `ASSERT_TRUE` leaves only this method; it keeps the call below from running on something
        // that is no function, and the test itself goes on.
        ASSERT_TRUE(f.isFunction()) << operation << " registered nothing";
        (void)f.call(args);
    }

    // Builds the callback a prepare call expects. With `what` as "video", a success that carries
    // an object is journalled as "video true ad" and a failure without one as "video false".
    vl::AdPrepared prepared(const std::string& what) {
        return [this, what](bool ok, const AdObjectPtr& ad) {
            heard.push_back(what + (ok ? " true" : " false") + (ad ? " ad" : ""));
            // `last` changes only when an object arrives, so after a failed prepare it still holds
            // the previous ad. The display and video steps pass it on.
            if (ad) last = ad;
        };
    }

    // Declared before the app, since members are built in this order: the directory must exist,
    // and the settings file be written, before the app is made from it. Destruction runs the other
    // way round, so the directory outlasts the app.
    testing_support::TempDir resources;
    testing_support::TestApp t{withResources(buildResources(resources))};
    // The double for `native` gets its name from the constructor, while the other two carry fixed
    // names because the adapters look for those modules by name.
    ScriptedModule native, info{"VLNNativeInfo"}, factory{"VLNAdXFactory"};
    Lines heard;
    AdObjectPtr last;
};

// One shared nil for cases that init without parameters. It is static, so the reference stays
// valid wherever it is used.
const Value& nil() {
    static const Value v;
    return v;
}

// Lets a table row spell its parameters as key and value pairs inline.
Value params(std::initializer_list<std::pair<Value, Value>> entries) { return Value::record(entries); }

// ---- the table: contract call -> native calls in order, callbacks heard ----

// One step of a case: what the ad type does, the native calls it makes, what the types hear.
struct Step {
    // `nativeCalls` and `heard` are compared whole and in order, so an empty list is a claim too:
    // the step must make no native call, or the ad types must hear nothing.
    std::string what;
    std::function<void(Rig&, const vl::AdNetworkPtr&)> run;
    Lines nativeCalls;
    Lines heard;
};
// Platform and model default to an iPhone, so a row names them only when it needs another device,
// as vmax does for the iPad and mobilecore for Android.
struct Case {
    std::string registry, native;
    std::vector<Step> steps;
    const char* platform = "iphone os";
    const char* model = "iPhone";
};

// `type` decides which callbacks the network is given, and `answer` is what init must return. The
// expected journal is empty, so an adapter that calls back during init fails the step.
Step init(const std::string& type, Value p, Lines calls, bool answer = true) {
    return {"init " + type,
            [type, p, answer](Rig& r, const vl::AdNetworkPtr& n) { EXPECT_EQ(n->init(p, r.callbacksFor(type)), answer); },
            std::move(calls),
            {}};
}
// The point (100, 200) is where the anchor lies, here the middle of the bottom edge, while the
// natives take the top left corner. A 320 by 50 banner gives 100 - 160 = -60 and 200 - 50 = 150;
// StartApp's 480 wide one gives 100 - 240 = -140.
Step showBanner(Lines calls, Lines heard = {}) {
    return {"showBanner",
            [](Rig& r, const vl::AdNetworkPtr& n) {
                // The callback keeps a reference to the rig, because the answer comes in a later
                // step, when the native's loaded callback is fired.
                n->showBanner(100, 200, vl::BannerAnchor{0.5, 1}, [&r](bool ok, const std::string& name) {
                    r.heard.push_back(std::string("banner ") + (ok ? "true " : "false ") + name);
                });
            },
            std::move(calls), std::move(heard)};
}
// An answer given at once belongs in this step's `heard`; one that waits for the native or the
// clock shows up in the following `fire` or `pass` step.
Step prepareInterstitial(const std::string& screen, Lines calls, Lines heard = {}) {
    return {"prepareInterstitial " + screen,
            [screen](Rig& r, const vl::AdNetworkPtr& n) { n->prepareInterstitial(screen, r.prepared("interstitial")); },
            std::move(calls), std::move(heard)};
}
// Displays the ad delivered most recently, so a prepare that succeeded has to come earlier in the
// row.
Step display(const std::string& screen, Lines calls, Lines heard = {}) {
    return {"displayInterstitial",
            [screen](Rig& r, const vl::AdNetworkPtr& n) { n->displayInterstitial(r.last, screen); }, std::move(calls),
            std::move(heard)};
}
// The answer is journalled under "video", which keeps it apart from the interstitial answers when
// a row uses both types.
Step prepareVideo(Lines calls, Lines heard = {}) {
    return {"prepareIncentivizedInterstitial",
            [](Rig& r, const vl::AdNetworkPtr& n) { n->prepareIncentivizedInterstitial(r.prepared("video")); },
            std::move(calls), std::move(heard)};
}
// Hands over the latest prepared ad. The "finished" entry normally waits for a later step, when
// the native reports its close and says whether the video was watched to the end.
Step showVideo(Lines calls, Lines heard = {}) {
    return {"showIncentivizedInterstitial",
            [](Rig& r, const vl::AdNetworkPtr& n) {
                n->showIncentivizedInterstitial(r.last, [&r](bool watched) {
                    r.heard.push_back(std::string("finished ") + (watched ? "true" : "false"));
                });
            },
            std::move(calls), std::move(heard)};
}
// Plays the native's side: it calls what the adapter registered with `op`. The expected journal
// comes before the expected calls in the parameters, since a callback usually leads to the former.
Step fire(const std::string& op, vl::Args args, Lines heard, Lines calls = {}, std::size_t index = 0) {
    return {"native " + op, [op, args, index](Rig& r, const vl::AdNetworkPtr&) { r.fire(op, args, index); },
            std::move(calls), std::move(heard)};
}
// Moves the virtual clock for adapters that answer on a later pass. The 20 ms used in the table
// are enough for the next pass to run.
Step pass(double ms, Lines heard, Lines calls = {}) {
    return {"after " + std::to_string(ms) + " ms", [ms](Rig& r, const vl::AdNetworkPtr&) { ads_testing::advance(*r.t, ms); },
            std::move(calls), std::move(heard)};
}

// The rows show three ways a prepare is answered. AdX waits for the native's loaded callback.
// AdColony asks `hasInterstitialReady()` on the next pass and answers there. Vungle asks at once
// but still answers a pass later, so the caller hears nothing inside its own call. An ad that is
// already held is reported immediately and without a native call, as in the second AdX prepare.
std::vector<Case> cases() {
    // Both AdX inits use these parameters. The first one, for banners, starts the native and
    // registers the shared callbacks; the second, for interstitials, adds just the close callback,
    // which shows that the native is started once per network.
    const Value adx = params({{"bannerId", "B1"}, {"interstitialId", "I1"}, {"autorefresh", true}});
    // Steps in a row build on each other, so their order matters. In the chartboost row a failure
    // before `showMoreGames` is silent, the first one after it is heard, and a repeat is silent
    // again. In the vungle row showing one kind of ad also invalidates the other, and a show with
    // nothing left makes no native call: it ends in "close", or in "finished false" a pass later.
    return {
        {"adx",
         "VLNAdX1",
         {init("banner", adx, {"registerBlockInterface(f)", "init(B1, I1)", "setAutorefresh(true)",
                               "registerBannerLoadedCallback(f)", "registerInterstitialLoadedCallback(f)"}),
          init("interstitial", adx, {"registerInterstitialClosedCallback(f)"}),
          showBanner({"showBanner(-60, 150, phone)"}),
          fire("registerBannerLoadedCallback", {true}, {"banner true adx"}),
          prepareInterstitial("GameOverScreen", {"cacheInterstitial()"}),
          fire("registerInterstitialLoadedCallback", {true}, {"interstitial true ad"}),
          prepareInterstitial("HomeScreen", {}, {"interstitial true ad"}),
          display("GameOverScreen", {"showInterstitial()"}),
          fire("registerInterstitialClosedCallback", {}, {"close"})}},
        {"amazon",
         "VLNAmazonAds",
         {init("banner", params({{"appId", "A"}}),
               {"registerBlockInterface(f)", "init(A)", "setAutorefresh(false)", "registerBannerLoadedCallback(f)"}),
          showBanner({"showBanner(-60, 150, true, smallBanner)"}),
          fire("registerBannerLoadedCallback", {false}, {"banner false amazon"}),
          fire("registerBlockInterface", {}, {"blockUI"})}},
        {"inmobi",
         "VLNInMobi",
         {init("banner", params({{"appId", "A"}, {"tabletBannerSize", "largeBanner"}}),
               {"registerBlockInterface(f)", "init(A)", "setAutorefresh(false)", "registerBannerLoadedCallback(f)",
                "registerInterstitialLoadedCallback(f)"}),
          showBanner({"showBanner(-60, 150, phone)"}),
          fire("registerBannerLoadedCallback", {true}, {"banner true inmobi"})}},
        {"startapp",
         "VLNStartApp",
         {init("banner", params({{"devId", "D"}, {"appId", "A"}, {"phoneBannerSize", "smallLandscape"}}),
               {"registerBlockInterface(f)", "init(D, A)", "setAutorefresh(false)", "registerBannerLoadedCallback(f)",
                "registerInterstitialLoadedCallback(f)"}),
          showBanner({"showBanner(-140, 150, smallLandscape)"}),
          fire("registerBannerLoadedCallback", {true}, {"banner true startapp"})}},
        {"vmax",
         "VLNVmax",
         {init("banner", params({{"bannerId", "B"}}),
               {"registerBlockInterface(f)", "init(B, nil)", "setAutorefresh(false)", "registerBannerLoadedCallback(f)",
                "registerInterstitialLoadedCallback(f)"}),
          showBanner({"showBanner(-60, 150)"}),
          fire("registerBannerLoadedCallback", {true}, {"banner true vmax"})},
         "iphone os",
         "iPad"},
        {"mobilecore",
         "VLNMobileCore",
         {init("interstitial", nil(),
               {"registerInterstitialClosedCallback(f)", "init()", "registerInterstitialLoadedCallback(f)",
                "registerRemoveBackKeyListener(f)"}),
          prepareInterstitial("GameOverScreen", {"cacheInterstitial()"}),
          fire("registerInterstitialLoadedCallback", {false}, {"interstitial false"}),
          fire("registerInterstitialLoadedCallback", {true}, {"interstitial true ad"}),
          display("GameOverScreen", {"showInterstitial()"})},
         "android",
         "Phone"},
        {"adcolony",
         "VLNAdcolony",
         {init("interstitial", params({{"appId", "A"}, {"interstitialZoneID", "Z1"}, {"rewardedZoneID", "Z2"}}),
               {"registerInterstitialClosedCallback(f)", "init(version:1.0,store:nil, A, Z1, Z2)",
                "registerVideoCallbacks(f, f)", "registerInterstitialLoadedCallback(f)",
                "registerIncentivizedInterstitialLoadedCallback(f)", "registerIncentivizedInterstitialClosedCallback(f)"}),
          init("incentivizedInterstitial", nil(), {}),
          prepareInterstitial("GameOverScreen", {}),
          pass(20, {"interstitial true ad"}, {"hasInterstitialReady()"}),
          prepareVideo({}),
          pass(20, {"available", "video true ad"}),
          showVideo({"showIncentivizedInterstitial()"}, {"invalidate video"}),
          fire("registerVideoCallbacks", {}, {}),
          fire("registerIncentivizedInterstitialClosedCallback", {true}, {"finished true"})}},
        {"applovin",
         "VLNAppLovin",
         {init("incentivizedInterstitial", nil(),
               {"init()", "registerVideoCallbacks(f, f)", "registerInterstitialLoadedCallback(f)",
                "registerIncentivizedInterstitialLoadedCallback(f)", "registerIncentivizedInterstitialClosedCallback(f)"}),
          prepareVideo({"cacheIncentivizedInterstitial()"}),
          fire("registerIncentivizedInterstitialLoadedCallback", {true}, {"available", "video true ad"}),
          prepareVideo({}, {"video true ad"}),
          showVideo({"showIncentivizedInterstitial()"}, {"invalidate video"}),
          showVideo({}, {}),
          fire("registerIncentivizedInterstitialClosedCallback", {false}, {"finished false"})}},
        {"mopub",
         "VLNMoPub",
         {init("banner", params({{"phoneBannerId", "PB"}, {"phoneInterstitialId", "PI"},
                                 {"phoneIncentivizedInterstitialId", "PV"}}),
               {"registerBlockInterface(f)", "init(PI, 123, PV)", "registerVideoCallbacks(f, f)", "setAutorefresh(false)",
                "registerBannerLoadedCallback(f)", "registerInterstitialLoadedCallback(f)",
                "registerIncentivizedInterstitialLoadedCallback(f)", "registerIncentivizedInterstitialClosedCallback(f)"}),
          showBanner({"showBanner(-60, 150, PB, true)"}),
          fire("registerBannerLoadedCallback", {true}, {"banner true mopub"}),
          prepareVideo({"cacheIncentivizedInterstitial()"}),
          fire("registerIncentivizedInterstitialLoadedCallback", {true}, {"video true ad"})}},
        {"supersonic",
         "plugin.supersonic",
         {init("interstitial", params({{"appKey", "K"}}),
               {"registerInterstitialClosedCallback(f)", "init(ADV, K)", "registerVideoCallbacks(f, f)",
                "registerInterstitialLoadedCallback(f)", "registerIncentivizedInterstitialLoadedCallback(f)",
                "registerIncentivizedInterstitialClosedCallback(f)",
                "registerIncentivizedInterstitialAvailabilityChangedCallback(f)"}),
          init("incentivizedInterstitial", nil(), {}),
          prepareInterstitial("GameOverScreen", {"cacheInterstitial(GameOverScreen)"}),
          prepareVideo({}),
          pass(20, {"video true ad"}, {"hasIncentivizedInterstitialReady()"}),
          showVideo({"showIncentivizedInterstitial()"}),
          fire("registerIncentivizedInterstitialClosedCallback", {true}, {"finished true"}),
          prepareVideo({}, {"video true ad"}),
          fire("registerIncentivizedInterstitialAvailabilityChangedCallback", {false}, {"invalidate video"})}},
        {"chartboost",
         "VLNChartboost",
         {init("interstitial", params({{"appId", "A"}, {"appSignature", "S"}}),
               {"registerInterstitialClosedCallback(f)", "init(A, S)", "registerVideoCallbacks(f, f)",
                "registerInterstitialLoadedCallback(f)", "registerIncentivizedInterstitialLoadedCallback(f)",
                "registerIncentivizedInterstitialClosedCallback(f)"}),
          init("moreGames", nil(), {"registerMoreGamesClosedCallback(f)", "registerMoreGamesFailCallback(f)"}),
          prepareInterstitial("GameOverScreen", {"cacheInterstitial(GameOverScreen)"}),
          prepareInterstitial("HomeScreen", {"cacheInterstitial(HomeScreen)"}),
          fire("registerInterstitialLoadedCallback", {true, "GameOverScreen"}, {"interstitial true ad"}),
          fire("registerInterstitialLoadedCallback", {true, "HomeScreen"}, {"interstitial true ad"}),
          prepareInterstitial("GameOverScreen", {}, {"interstitial true ad"}),
          display("GameOverScreen", {"showInterstitial(GameOverScreen)"}),
          fire("registerInterstitialClosedCallback", {}, {"close"}),
          fire("registerMoreGamesFailCallback", {}, {}),
          {"showMoreGames", [](Rig&, const vl::AdNetworkPtr& n) { n->showMoreGames(); }, {"showMoreGames()"}, {}},
          fire("registerMoreGamesFailCallback", {}, {"more games failed"}),
          fire("registerMoreGamesFailCallback", {}, {})}},
        {"vungle",
         "VLNVungle",
         {init("interstitial", params({{"appId", "A"}}),
               {"registerInterstitialClosedCallback(f)", "init(A)", "registerVideoCallbacks(f, f)",
                "registerInterstitialInvalidatedCallback(f)", "registerIncentivizedInterstitialClosedCallback(f)",
                "registerIncentivizedInterstitialAvailabilityChangedCallback(f)"}),
          init("incentivizedInterstitial", nil(), {}),
          prepareInterstitial("GameOverScreen", {"hasInterstitialReady()"}),
          pass(20, {"available", "interstitial true ad"}),
          display("GameOverScreen", {"showInterstitial(GameOverScreen)"}, {"invalidate video"}),
          display("GameOverScreen", {}, {"close"}),
          fire("registerIncentivizedInterstitialAvailabilityChangedCallback", {true}, {"available"}),
          prepareVideo({}),
          pass(20, {"available", "video true ad"}),
          showVideo({"showIncentivizedInterstitial()"}, {"invalidate interstitial", "invalidate video"}),
          fire("registerIncentivizedInterstitialClosedCallback", {true}, {"finished true"}),
          showVideo({}, {}),
          pass(20, {"finished false"})}},
        {"leadbolt",
         "plugin.leadbolt",
         {init("interstitial", params({{"apiKey", "K"}}), {"startSession(K)", "init({})"}),
          prepareInterstitial("GameOverScreen", {"loadModuleToCache(inapp)"}),
          fire("init", {Value::record({{"phase", "onModuleCached"}})}, {"interstitial true ad"}),
          fire("init", {Value::record({{"phase", "somethingElse"}})}, {}),
          display("GameOverScreen", {"loadModule(inapp)"}),
          fire("init", {Value::record({{"phase", "onModuleFailed"}})}, {"close"}),
          prepareInterstitial("GameOverScreen", {"loadModuleToCache(inapp)"}),
          fire("init", {Value::record({{"phase", "onModuleFailed"}})}, {"interstitial false"})}},
    };
}

// Runs the table. One rig serves all steps of a row, so state such as a held ad or a registered
// callback carries over, while the next row starts with a new app and native.
TEST(Adapters, EachContractCallMakesItsNativeCallsInOrderAndAnswersItsTypes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.registry);
        Rig r(c.native, c.platform, c.model);
        auto network = r.network(c.registry);
        // A null network would crash the first step, so the test stops here.
        ASSERT_TRUE(network);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.what);
            s.run(r, network);
            // Both journals are read after each step even when the comparison fails, so one wrong
            // step does not shift the expectations of those that follow.
            EXPECT_EQ(r.calls(), s.nativeCalls);
            EXPECT_EQ(r.take(), s.heard);
        }
    }
}

// ---- the banner size tables ----

TEST(Adapters, BannerSizesFollowTheDeviceClassAndTheSizeParameter) {
    // Hides the outer `Case` inside this test. Width and height are the banner's size in the app's
    // units, before conversion for the native.
    struct Case {
        std::string registry, native;
        const char* model;  // "iPhone" or "iPad"
        Value params;
        double width, height;
        std::string showBanner;  // the native's showBanner for (0, 0) without anchor
    };
    const Value adx = params({{"bannerId", "B"}});
    // An unsuitable size is treated differently by each adapter. InMobi ignores the tablet size on
    // a phone and stays at 320 by 50. StartApp passes the unknown name "odd" on to the native but
    // reserves 320 by 50 for it. Vmax has one size for both device classes and sends no size name.
    const std::vector<Case> cases = {
        {"adx", "VLNAdX1", "iPhone", adx, 320, 50, "showBanner(0, 0, phone)"},
        {"adx", "VLNAdX1", "iPad", adx, 480, 60, "showBanner(0, 0, smallBanner)"},
        {"adx", "VLNAdX1", "iPad", params({{"bannerId", "B"}, {"tabletBannerSize", "leaderboard"}}), 728, 90,
         "showBanner(0, 0, leaderboard)"},
        {"amazon", "VLNAmazonAds", "iPhone", params({{"appId", "A"}}), 320, 50, "showBanner(0, 0, true, smallBanner)"},
        {"amazon", "VLNAmazonAds", "iPad", params({{"appId", "A"}}), 600, 90, "showBanner(0, 0, false, smallBanner)"},
        {"amazon", "VLNAmazonAds", "iPad", params({{"appId", "A"}, {"tabletBannerSize", "large"}}), 728, 90,
         "showBanner(0, 0, false, large)"},
        {"inmobi", "VLNInMobi", "iPhone", params({{"appId", "A"}, {"tabletBannerSize", "largeBanner"}}), 320, 50,
         "showBanner(0, 0, phone)"},
        {"inmobi", "VLNInMobi", "iPad", params({{"appId", "A"}}), 468, 60, "showBanner(0, 0, smallBanner)"},
        {"inmobi", "VLNInMobi", "iPad", params({{"appId", "A"}, {"tabletBannerSize", "largeBanner"}}), 728, 90,
         "showBanner(0, 0, largeBanner)"},
        {"startapp", "VLNStartApp", "iPhone", params({{"devId", "D"}, {"appId", "A"}}), 320, 50,
         "showBanner(0, 0, smallPortrait)"},
        {"startapp", "VLNStartApp", "iPhone", params({{"devId", "D"}, {"appId", "A"}, {"phoneBannerSize", "smallLandscape"}}),
         480, 50, "showBanner(0, 0, smallLandscape)"},
        {"startapp", "VLNStartApp", "iPad", params({{"devId", "D"}, {"appId", "A"}}), 768, 90,
         "showBanner(0, 0, largePortrait)"},
        {"startapp", "VLNStartApp", "iPad", params({{"devId", "D"}, {"appId", "A"}, {"tabletBannerSize", "largeLandscape"}}),
         1024, 90, "showBanner(0, 0, largeLandscape)"},
        {"startapp", "VLNStartApp", "iPad", params({{"devId", "D"}, {"appId", "A"}, {"tabletBannerSize", "odd"}}), 320, 50,
         "showBanner(0, 0, odd)"},
        {"vmax", "VLNVmax", "iPad", nil(), 320, 50, "showBanner(0, 0)"},
        {"mopub", "VLNMoPub", "iPhone", params({{"phoneBannerId", "PB"}}), 320, 50, "showBanner(0, 0, PB, true)"},
        {"mopub", "VLNMoPub", "iPad", params({{"tabletBannerId", "TB"}}), 728, 90, "showBanner(0, 0, TB, false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry + " " + c.model + " " + vl::encodeJson(c.params));
        Rig r(c.native, "iphone os", c.model);
        // `bannerSize` belongs to the shared adapter base and not to the network contract, hence
        // the cast, which gives null for a network built otherwise.
        auto network = std::dynamic_pointer_cast<vl::AdapterFrame>(r.network(c.registry));
        ASSERT_TRUE(network);
        // The size depends on the parameters given here, so init has to come before the size is
        // read.
        ASSERT_TRUE(network->init(c.params, r.callbacksFor("banner")));
        // The expected size goes through the same conversion the app uses, so the row can state it
        // in the app's units whatever the device's scale.
        EXPECT_EQ(network->bannerSize(), r.t->get<vl::VLNativeInfo>().convertSollexSizeToNative(c.width, c.height));
        (void)r.calls();
        // Without an anchor the point is passed on unshifted: (0, 0) arrives as (0, 0), so the row
        // tests the size arguments alone. The empty callback is acceptable because no loaded event
        // is fired.
        network->showBanner(0, 0, std::nullopt, {});
        EXPECT_EQ(r.calls(), Lines{c.showBanner});
    }
}

// ---- the assertions of the required parameters ----

TEST(Adapters, AMissingRequiredParameterFailsInitWithTheAdaptersText) {
    // `installed` tells whether the native is there when init runs, and `error` is the full text
    // that must be raised.
    struct Case {
        std::string registry, native;
        Value params;
        bool installed;
        std::string error;
    };
    // Five rows, adx, mopub, chartboost, vungle and pubnative, run without their native: the
    // missing parameter is raised even then, before init could simply answer false. Some rows give
    // part of what is needed: MoPub has just a video id, StartApp lacks the devId, and PubNative's
    // token is a number where a text is expected.
    const std::vector<Case> cases = {
        {"adx", "VLNAdX1", params({{"autorefresh", true}}), false,
         "VLAds :: Error :: VLAdX requires at least a bannerId or an interstitialId"},
        {"amazon", "VLNAmazonAds", nil(), true, "VLAds :: Error :: VLAmazonAds requires appId"},
        {"inmobi", "VLNInMobi", nil(), true, "VLAds :: Error :: VLInMobi requires appId"},
        {"startapp", "VLNStartApp", params({{"appId", "A"}}), true, "VLAds :: Error :: VLStartApp requires devId and appId"},
        {"mopub", "VLNMoPub", params({{"phoneIncentivizedInterstitialId", "V"}}), false,
         "VLAds :: Error :: VLMoPub requires at least one bannerId or one interstitialId"},
        {"chartboost", "VLNChartboost", params({{"appId", "A"}}), false, "VLChartboost - missing app info"},
        {"vungle", "VLNVungle", nil(), false, "VLVungle - missing app info"},
        {"pubnative", "none", params({{"app_token", 5}}), false, "PubNative: app_token missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        Rig r(c.native, "iphone os", "iPhone", c.installed);
        auto network = r.network(c.registry);
        ASSERT_TRUE(network);
        // `errorOf` turns the raised error into its text, so an init that raises nothing fails the
        // comparison too.
        EXPECT_EQ(testing_support::errorOf([&] { (void)network->init(c.params, r.callbacksFor("interstitial")); }), c.error);
    }
    // An InMobi tablet banner of another size names it, and the network stays uninited.
    Rig r("VLNInMobi", "iphone os", "iPad");
    // An iPad is needed here, because on a phone InMobi does not look at the tablet size.
    auto inmobi = std::dynamic_pointer_cast<vl::AdapterFrame>(r.network("inmobi"));
    EXPECT_EQ(testing_support::errorOf([&] {
                  (void)inmobi->init(params({{"appId", "A"}, {"tabletBannerSize", "huge"}}), r.callbacksFor("banner"));
              }),
              "VLAds :: Error :: VLInMobi received unknown bannerSize: huge (tablet: true, info.tabletBannerSize: huge)");
    // The error leaves init before the network is marked as ready, so a failed attempt is not
    // mistaken for a finished one.
    EXPECT_FALSE(inmobi->inited());
}

// ---- without their natives ----

TEST(Adapters, WithoutTheirNativesTheAdaptersSayItOnceAndAnswerNothingOrFalse) {
    // An empty `missingLine` means that no line is expected for that adapter.
    struct Case {
        std::string registry;
        Value params;
        std::optional<std::string> missingLine;  // printed once when the adapter is made
    };
    // The parameters satisfy the adapters that check them, so init gets past the assertions and
    // its false comes from the absent native. AdX names the factory in its line, since that is the
    // module it looks for first; Supersonic prints none.
    const std::vector<Case> cases = {
        {"adx", params({{"bannerId", "B"}, {"interstitialId", "I"}}), "Sollex Enterprise: VLNAdXFactory missing."},
        {"amazon", params({{"appId", "A"}}), "Sollex Enterprise: VLNAmazonAds missing."},
        {"inmobi", params({{"appId", "A"}}), "Sollex Enterprise: VLNInMobi missing."},
        {"startapp", params({{"devId", "D"}, {"appId", "A"}}), "Sollex Enterprise: VLNStartApp missing."},
        {"vmax", nil(), "Sollex Enterprise: VLNVmax missing."},
        {"mobilecore", nil(), "Sollex Enterprise: VLNMobileCore missing."},
        {"adcolony", nil(), "Sollex Enterprise: VLNAdcolony missing."},
        {"applovin", nil(), "Sollex Enterprise: VLNAppLovin missing."},
        {"mopub", params({{"phoneBannerId", "B"}}), "Sollex Enterprise: VLNMoPub missing."},
        {"supersonic", nil(), std::nullopt},
        {"chartboost", params({{"appId", "A"}, {"appSignature", "S"}}), "Sollex Enterprise: VLNChartboost missing."},
        {"leadbolt", nil(), "Sollex Enterprise: plugin.leadbolt missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        // A bare app instead of the rig, so no scripted native, factory or device information is
        // installed.
        testing_support::TestApp t;
        // Capturing has to start before the adapter is made, because the line about the missing
        // native is printed at that moment.
        t->console().capture();
        auto network = t->get<vl::NetworkLoader>().getInstance(c.registry);
        ASSERT_TRUE(network);
        Lines heard;
        // A missing native is an ordinary false and not an error, unlike a missing parameter.
        EXPECT_FALSE(network->init(c.params, {}));
        EXPECT_FALSE(network->isAvailable());
        // The three requests that follow must each be answered exactly once with false, so that
        // the caller can move on to another network and does not wait for its time limit.
        network->showBanner(0, 0, std::nullopt, [&](bool ok, const std::string& name) {
            heard.push_back(std::string("banner ") + (ok ? "true " : "false ") + name);
        });
        network->prepareInterstitial("GameOverScreen", [&](bool ok, const AdObjectPtr&) {
            heard.push_back(std::string("interstitial ") + (ok ? "true" : "false"));
        });
        network->prepareIncentivizedInterstitial([&](bool ok, const AdObjectPtr&) {
            heard.push_back(std::string("video ") + (ok ? "true" : "false"));
        });
        // Nothing was prepared, so this callback must stay silent; "finished" would otherwise turn
        // up in the list compared below.
        network->showIncentivizedInterstitial(vl::AdObject::create(), [&](bool) { heard.push_back("finished"); });
        EXPECT_EQ(network->getPreparedInterstitial("GameOverScreen"), nullptr);
        // Leadbolt tells the truth of an object it does not hold (it has no readiness check).
        EXPECT_EQ(network->validateCache(vl::AdObject::create()), c.registry != "leadbolt");
        // Hiding a banner and showing more games have no callback to answer through; here they
        // just have to return without raising an error.
        network->hideBanner();
        network->showMoreGames();
        // The 100 ms give deferred answers time to arrive, so the comparison catches a late second
        // answer as well as a missing one.
        ads_testing::advance(*t, 100);
        EXPECT_EQ(heard, (Lines{"banner false " + c.registry, "interstitial false", "video false"}));
        // The count must be exactly one even though several methods were called since, so the
        // later calls must not repeat the line.
        const int missing = c.missingLine ? ads_testing::linesWith(*t, *c.missingLine) : 0;
        EXPECT_EQ(missing, c.missingLine ? 1 : 0);
        EXPECT_EQ(ads_testing::linesWith(*t, "unhandledError"), 0);
    }
    // Vungle without its native: prepares answer on the next pass, a rewarded show after 10 ms.
    testing_support::TestApp t;
    // Vungle is tested apart from the table because its answers come later and its rewarded show
    // does call back, with false.
    auto vungle = t->get<vl::NetworkLoader>().getInstance("vungle");
    Lines heard;
    vungle->prepareInterstitial("GameOverScreen", [&](bool ok, const AdObjectPtr&) { heard.push_back(ok ? "i true" : "i false"); });
    vungle->showIncentivizedInterstitial(vl::AdObject::create(), [&](bool ok) { heard.push_back(ok ? "v true" : "v false"); });
    // Nothing may be answered inside the calls themselves; a caller can rely on its own call
    // returning first.
    EXPECT_TRUE(heard.empty());
    // 20 ms cover both the next pass and the 10 ms wait, and the order of the two answers shows
    // that the prepare comes first.
    ads_testing::advance(*t, 20);
    EXPECT_EQ(heard, (Lines{"i false", "v false"}));
}

// ---- the guards ----

TEST(Adapters, ChartboostHoldsOneBackKeyListenerWhileItsViewsAreUp) {
    // The back key exists on Android, so the rig is set to that platform.
    Rig r("VLNChartboost", "android", "Phone");
    auto network = std::dynamic_pointer_cast<vl::VLChartboost>(r.network("chartboost"));
    ASSERT_TRUE(network);
    const Value p = params({{"appId", "A"}, {"appSignature", "S"}});
    ASSERT_TRUE(network->init(p, r.callbacksFor("interstitial")));
    // The same network is inited once for each ad type it serves; the second call adds the
    // callbacks for more games.
    ASSERT_TRUE(network->init(p, r.callbacksFor("moreGames")));
    auto& stack = *r.t->get<vl::BackKeyListeners>().getSharedInstance();
    // The app may have listeners of its own, so the test compares with this count and not with
    // zero.
    const std::size_t before = stack.listeners().size();
    network->prepareInterstitial("GameOverScreen", r.prepared("interstitial"));
    // The interstitial has to be loaded first: this sets `last`, which the display call below
    // hands over.
    r.fire("registerInterstitialLoadedCallback", {true, "GameOverScreen"});
    network->displayInterstitial(r.last, "GameOverScreen");
    network->showMoreGames();
    EXPECT_TRUE(network->backKey().isOn());
    // Two views were opened, yet the stack grew by one: the listener is shared, and a second show
    // while it is on must not add another.
    EXPECT_EQ(stack.listeners().size(), before + 1);
    // The newest listener stands at the front, so this is Chartboost's. It is called directly, in
    // place of a real key press.
    Value top = stack.listeners().front();
    (void)r.calls();
    (void)top();  // a press while the views are up
    // The press is passed on to the native, which can then close its own view.
    EXPECT_EQ(r.calls(), Lines{"backKeyPressed()"});
    r.fire("registerMoreGamesClosedCallback");
    // The close of more games takes the shared listener off the stack, so later presses reach the
    // app again.
    EXPECT_FALSE(network->backKey().isOn());
    EXPECT_EQ(r.take(), (Lines{"interstitial true ad", "more games closed"}));
    // A native without backKeyPressed: the press stops at the listener all the same.
    r.native.without("backKeyPressed");
    // The previous close removed the listener, so this show has to put a new one at the front of
    // the stack.
    network->showMoreGames();
    (void)stack.listeners().front()();
    // The list holds the show alone: the press made no native call, and looking up the absent
    // operation raised no error.
    EXPECT_EQ(r.calls(), Lines{"showMoreGames()"});
}

TEST(Adapters, LeadboltLocksTheBackKeyWhileItsAdIsUpAndReleasesIt5msAfterTheClose) {
    // Leadbolt uses a lock on the whole back key stack where Chartboost adds a listener, and it
    // does so on the default iPhone rig too.
    Rig r("plugin.leadbolt");
    auto network = std::dynamic_pointer_cast<vl::VLLeadbolt>(r.network("leadbolt"));
    ASSERT_TRUE(network);
    ASSERT_TRUE(network->init(params({{"apiKey", "K"}}), r.callbacksFor("interstitial")));
    auto& stack = *r.t->get<vl::BackKeyListeners>().getSharedInstance();
    // Leadbolt reports everything through one listener, handed over in its init table, so the
    // phase in the event tells the cases apart.
    auto report = [&](const char* phase) { r.fire("init", {Value::record({{"phase", phase}})}); };
    report("onModuleLoaded");
    // The lock is held under the adapter's own token, which shows who took it and not merely that
    // the stack is locked.
    EXPECT_TRUE(stack.isLockedBy(network->lockToken()));
    report("onModuleClosed");
    EXPECT_EQ(r.take(), Lines{"close"});
    // The ad type hears the close at once, while the lock stays a little longer, so a back press
    // made in the same moment does not reach the screen below.
    EXPECT_TRUE(stack.isLockedBy(network->lockToken()));
    // 20 ms are well past the 5 ms delay and leave room for the frame on which the timer runs.
    ads_testing::advance(*r.t, 20);
    EXPECT_FALSE(stack.isLocked());
    // Its cache check: true for the cached object, false for any other (one already shown).
    network->prepareInterstitial("GameOverScreen", r.prepared("interstitial"));
    report("onModuleCached");
    // A copy is kept so that the same object can be checked both before and after it is shown.
    const AdObjectPtr cached = r.last;
    EXPECT_TRUE(network->validateCache(cached));
    // Displaying uses the object up: the adapter lets go of it, and from then on the check answers
    // false for it.
    network->displayInterstitial(cached, "GameOverScreen");
    EXPECT_FALSE(network->validateCache(cached));
}

// The iPhone run is the counterpart: the same steps must leave the back key untouched there.
TEST(Adapters, MobileCoreSwallowsTheFirstBackPressWhileItsInterstitialShowsOnAndroidOnly) {
    for (const char* platform : {"android", "iphone os"}) {
        SCOPED_TRACE(platform);
        Rig r("VLNMobileCore", platform, "Phone");
        auto network = std::dynamic_pointer_cast<vl::VLMobileCore>(r.network("mobilecore"));
        ASSERT_TRUE(network);
        ASSERT_TRUE(network->init(nil(), r.callbacksFor("interstitial")));
        network->prepareInterstitial("GameOverScreen", r.prepared("interstitial"));
        // The loaded event delivers the ad into `last`, so the display below has an object to
        // show.
        r.fire("registerInterstitialLoadedCallback", {true});
        network->displayInterstitial(r.last, "GameOverScreen");
        const bool android = std::string(platform) == "android";
        EXPECT_EQ(network->backKey().isOn(), android);
        // No listener was set on the iPhone, so there is nothing for the native to remove and the
        // rest is skipped.
        if (!android) continue;
        // The native itself says when the listener is to go, through the callback registered
        // during init; the adapter does not wait for the interstitial's close.
        r.fire("registerRemoveBackKeyListener");
        EXPECT_FALSE(network->backKey().isOn());
    }
}

TEST(Adapters, VideoNotificationsBracketEveryVideo) {
    // These six adapters register video callbacks with their native. The steps are the same for
    // each, so a pair of names is enough for a row.
    for (const auto& [registry, nativeName] : std::vector<std::pair<std::string, std::string>>{
             {"adcolony", "VLNAdcolony"}, {"applovin", "VLNAppLovin"}, {"mopub", "VLNMoPub"},
             {"supersonic", "plugin.supersonic"}, {"chartboost", "VLNChartboost"}, {"vungle", "VLNVungle"}}) {
        SCOPED_TRACE(registry);
        Rig r(nativeName);
        // The counters are made before init, so a notification sent too early, during init, would
        // be counted and fail the checks.
        ads_testing::SignalCount started(*r.t, vl::kVLAdsWillStartVideo), stopped(*r.t, vl::kVLAdsDidStopVideo);
        auto network = r.network(registry);
        // One record serves all six: each adapter takes the keys it needs, such as the appId and
        // appSignature for Chartboost or the interstitial id for MoPub.
        ASSERT_TRUE(network->init(params({{"appId", "A"}, {"appSignature", "S"}, {"phoneInterstitialId", "I"}}),
                                  r.callbacksFor("interstitial")));
        // Argument 0 is the start callback. The stop count is checked straight after it, so an
        // adapter that had the two swapped would fail here.
        r.fire("registerVideoCallbacks", {}, 0);
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(stopped.count(), 0);
        // Argument 1 is the stop callback; after it the start and stop notifications are balanced,
        // one of each.
        r.fire("registerVideoCallbacks", {}, 1);
        EXPECT_EQ(stopped.count(), 1);
    }
}

TEST(Adapters, TwoAdXNamesAreTwoInstancesWithTwoNativesAndOneMoPubStateServesBothNames) {
    Rig r("VLNAdX1");
    // A second native with its own call journal, so a call that went to the wrong instance can be
    // seen.
    ScriptedModule second("VLNAdX2");
    for (const char* op : kNativeOperations) second.returns(op);
    r.t->get<engine::NativeModules>().install(second.name(), second.value());
    int made = 0;
    // Replaces the rig's fixed answer: the first request to the factory gets VLNAdX1 and later
    // ones get VLNAdX2. The order in which the networks are used below therefore decides which
    // native each receives.
    r.factory.on("new", [&made](const vl::Args&) { return Value(++made == 1 ? "VLNAdX1" : "VLNAdX2"); });
    auto first = r.network("adx");
    auto other = r.network("adx-2");
    EXPECT_NE(first, other);
    const Value p = params({{"bannerId", "B"}});
    // The same parameters go to both, so nothing but the registry name tells the two instances
    // apart.
    ASSERT_TRUE(first->init(p, {}));
    ASSERT_TRUE(other->init(p, {}));
    Lines heard;
    auto banner = [&](bool ok, const std::string& name) { heard.push_back(name + (ok ? " true" : " false")); };
    first->showBanner(0, 0, std::nullopt, banner);
    other->showBanner(0, 0, std::nullopt, banner);
    // One call on each native: had both networks shared a native, one count would be 2 and the
    // other 0.
    EXPECT_EQ(r.native.count("showBanner"), 1u);
    EXPECT_EQ(second.count("showBanner"), 1u);
    // Each native reports its own banner, and the answer carries the registry name, "adx" or
    // "adx-2", so the caller can tell which network it came from.
    r.fire("registerBannerLoadedCallback", {true});
    (void)second.argument("registerBannerLoadedCallback").call({Value(true)});
    EXPECT_EQ(heard, (Lines{"adx true", "adx-2 true"}));

    Rig m("VLNMoPub");
    // For MoPub the two names give the very same object, so parameters and prepared ads are shared
    // between them.
    EXPECT_EQ(m.network("mopub"), m.network("mopub-3"));
}

}  // namespace
