// The ad network registry (NetworkLoader): name resolution and suffixed instances, type
// membership, the common set-up with its defaults and refusals, the configuration accessors, the
// networks' parameter checks, and the ordering of networks (NetworkOrdering) by weighted pick and
// backfill priority.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/AdObject.hpp"
#include "vllibrary/VLAds/Modules/VLDummyIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/NetworkOrdering.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using ads_testing::entry;
using testing_support::TestApp;
using vl::AdType;
using vl::NetworkField;
using vl::NetworkLoader;

// A valid suffix is one dash followed by digits only, on a name the registry knows. "adx-" has no
// digits, "adx-2b" has a letter, "adx-2-3" has two suffixes and "foo-1" has an unknown base, so
// all of these give null.
TEST(NetworkLoader, ResolvesNamesAndOneSuffix) {
    const std::map<std::string, const char*> cases = {
        {"adx", "adx"},
        {"adx-2", "adx"},
        {"dummyIncentivizedInterstitial-3", "dummyIncentivizedInterstitial"},
        {"mopub-12", "mopub"},
        {"adx-", nullptr},
        {"adx-2b", nullptr},
        {"foo-1", nullptr},
        {"adx-2-3", nullptr},
        {"", nullptr}};
    for (const auto& [name, base] : cases) {
        const auto* r = NetworkLoader::resolve(name);
        if (!base)
            EXPECT_EQ(r, nullptr) << name;
        else
            EXPECT_TRUE(r && r->name == base) << name;
    }
    // Fixed on purpose to the registry's present size: adding or removing a network means changing
    // this number and perhaps the lists by type below.
    EXPECT_EQ(vl::kNetworkRegistry.size(), 17u);
    // Type membership is asked with the suffix still on, so "adx-2" has the types of "adx".
    EXPECT_TRUE(NetworkLoader::isNetworkOfType("adx-2", AdType::Banner));
    EXPECT_FALSE(NetworkLoader::isNetworkOfType("vungle", AdType::Banner));
    auto banners = NetworkLoader::availableNetworksOfType(AdType::Banner);
    // Sorted so that the check covers which networks are listed, not their order in the registry.
    std::sort(banners.begin(), banners.end());
    EXPECT_EQ(banners,
              (std::vector<std::string>{"adx", "amazon", "dummyBanner", "inmobi", "mopub", "startapp", "vmax"}));
    EXPECT_EQ(NetworkLoader::availableNetworksOfType(AdType::Native), std::vector<std::string>{"pubnative"});
}

TEST(NetworkLoader, HandsOutOneModulePerNameOrOneForAll) {
    TestApp t;
    auto& loader = t->get<NetworkLoader>();
    // The dummy rewarded video's module makes one network per name; the scripted mopub is one
    // object for every name, named as last asked for.
    auto video = loader.getInstance("dummyIncentivizedInterstitial");
    auto video2 = loader.getInstance("dummyIncentivizedInterstitial-2");
    ASSERT_TRUE(video && video2);
    EXPECT_NE(video, video2);
    EXPECT_EQ(video->name(), "dummyIncentivizedInterstitial");
    EXPECT_EQ(video2->name(), "dummyIncentivizedInterstitial-2");
    // Asking again for the same name returns the network made before; a second one would have lost
    // the state of the first.
    EXPECT_EQ(loader.getInstance("dummyIncentivizedInterstitial-2"), video2);

    auto mopub = ads_testing::installNetwork(*t, "mopub");
    EXPECT_EQ(loader.getInstance("mopub"), mopub);
    EXPECT_EQ(loader.getInstance("mopub-2"), mopub);
    // With a single shared object, each request renames it. Code that holds the network from the
    // first request now sees the name "mopub-2" on it.
    EXPECT_EQ(mopub->name(), "mopub-2");
    // Names outside the registry give nothing, silently.
    t->console().take();
    EXPECT_EQ(loader.getInstance("foo-1"), nullptr);
    EXPECT_EQ(loader.getInstance("vungle-"), nullptr);
    EXPECT_TRUE(t->console().lines().empty());
}

TEST(NetworkLoader, SetsUpANetworkWithTheEntrysValuesOrTheDefaults) {
    TestApp t;
    auto& loader = t->get<NetworkLoader>();
    auto adx = ads_testing::installNetwork(*t, "adx");
    // The entry gives neither weight nor priority, so the defaults apply: weight 0 and backfill
    // priority 1000. The screen has no override and reads these base values.
    auto net = loader.initializeNetwork(entry("adx", {"interstitial"}), AdType::Interstitial, {});
    ASSERT_EQ(net, adx);
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "GameOverScreen", NetworkField::Weight), 0);
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "GameOverScreen", NetworkField::BackfillPriority), 1000);
    EXPECT_TRUE(loader.isInitializedForType("adx", AdType::Interstitial));
    EXPECT_FALSE(loader.isInitializedForType("adx", AdType::Banner));

    // The type's own keys win over "weight"; a priority of 0 is kept, not replaced.
    loader.initializeNetwork(entry("adx", {"interstitial"},
                                   [](vl::NetworkEntry& e) {
                                       e.weight = 2;
                                       e.interstitialWeight = 7;
                                       e.interstitialBackfillPriority = 0;
                                   }),
                             AdType::Interstitial, {});
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "x", NetworkField::Weight), 7);
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "x", NetworkField::BackfillPriority), 0);
    EXPECT_EQ(loader.getInitializedNetworkOfType(AdType::Interstitial).size(), 1u);

    // An override's 0 is a value; an override without the field reads the base.
    adx->addConfiguration(AdType::Interstitial, {5, 3});
    // The pair is weight, then priority. Weight 0 is present and hides the base's 5; the absent
    // priority falls through to the base's 3. This is why the fields are optional and 0 cannot
    // stand for "not given".
    adx->addExtraConfiguration(AdType::Interstitial, "HomeScreen", {0, std::nullopt});
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "HomeScreen", NetworkField::Weight), 0);
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "HomeScreen", NetworkField::BackfillPriority), 3);
    // An empty override takes the place of the earlier one for this screen instead of being merged
    // with it, so the weight is the base's 5 again.
    adx->addExtraConfiguration(AdType::Interstitial, "HomeScreen", {});
    EXPECT_EQ(adx->getConfigurationField(AdType::Interstitial, "HomeScreen", NetworkField::Weight), 5);
}

TEST(NetworkLoader, SkipsEntriesSilentlyAndWarnsOfNetworksThatFail) {
    TestApp t;
    auto& loader = t->get<NetworkLoader>();
    auto adx = ads_testing::installNetwork(*t, "adx");
    t->console().take();
    // Skipped without a word: not enabled, not in the registry, not of the type.
    EXPECT_FALSE(loader.initializeNetwork(entry("adx", {}, [](vl::NetworkEntry& e) { e.enabled = false; }),
                                          AdType::Interstitial, {}));
    EXPECT_FALSE(loader.initializeNetwork(entry("foo", {}), AdType::Interstitial, {}));
    // Turned away by the types in the registry, not by the entry's own empty list. The "adx"
    // entries below have an empty list too and do get as far as init.
    EXPECT_FALSE(loader.initializeNetwork(entry("amazon", {}), AdType::Interstitial, {}));
    EXPECT_TRUE(t->console().lines().empty());
    // The disabled entry was dropped before the network was touched, not after a failed init.
    EXPECT_EQ(adx->count("init"), 0);

    const std::string warning = "VLAds :: Warning :: Network 'adx': Couldn't load module or failed to initialize.";
    adx->initAnswer = false;
    EXPECT_FALSE(loader.initializeNetwork(entry("adx", {}), AdType::Interstitial, {}));
    EXPECT_EQ(ads_testing::linesWith(*t, warning), 1);
    // An error inside init is one unhandled-error event, the same warning, and the caller goes on.
    int unhandled = 0;
    // Counts errors reported through the runtime. The handler returns false, and the set-up still
    // has to come back with an empty result and not let the error through to its caller.
    engine::ScopedConnection hear = t->runtime().addEventListener("unhandledError", [&](const vl::Value&) {
        ++unhandled;
        return false;
    });
    adx->raiseInInit = true;
    EXPECT_FALSE(loader.initializeNetwork(entry("adx", {}), AdType::Interstitial, {}));
    EXPECT_EQ(unhandled, 1);
    // The console has not been emptied since the first failure, so the number of warnings is now
    // 2: one for the false answer and one for the error.
    EXPECT_EQ(ads_testing::linesWith(*t, warning), 2);
    // A module the build does not have warns the same way.
    EXPECT_FALSE(loader.initializeNetwork(entry("vungle", {}), AdType::Interstitial, {}));
    EXPECT_EQ(ads_testing::linesWith(*t, "Network 'vungle': Couldn't load module"), 1);
    // Neither failure may leave "adx" marked as initialized, or it would be counted among the
    // networks ready for use.
    EXPECT_FALSE(loader.isInitializedForType("adx", AdType::Interstitial));
}

// The plain and the suffixed name give two separate networks, so the flag in the second entry
// cannot reach the first. Set-up with the flag begins a preparation at once, before any request.
TEST(NetworkLoader, AutoCacheIsAskedForOnlyWhenTheEntrySaysSo) {
    TestApp t;
    auto& loader = t->get<NetworkLoader>();
    auto video = std::dynamic_pointer_cast<vl::DummyIncentivizedInterstitial>(
        loader.initializeNetwork(entry("dummyIncentivizedInterstitial", {}), AdType::IncentivizedInterstitial, {}));
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->autoCache());
    auto video2 = std::dynamic_pointer_cast<vl::DummyIncentivizedInterstitial>(
        loader.initializeNetwork(entry("dummyIncentivizedInterstitial-2", {},
                                       [](vl::NetworkEntry& e) { e.incentivizedInterstitialSimulateAutoCache = true; }),
                                 AdType::IncentivizedInterstitial, {}));
    ASSERT_TRUE(video2);
    EXPECT_TRUE(video2->autoCache());
    EXPECT_TRUE(video2->preparing());
}

TEST(NetworkLoader, ANetworksParametersAreCheckedKeyByKey) {
    TestApp t;
    auto video = t->get<NetworkLoader>().getInstance("dummyIncentivizedInterstitial");
    auto* dummy = dynamic_cast<vl::DummyIncentivizedInterstitial*>(video.get());
    ASSERT_TRUE(dummy);
    struct Case {
        vl::Value params;
        double delay;
        std::string warning;  // "" = none
    };
    const std::string at = "WARNING : VLDummyIncentivizedInterstitial : init - ";
    // Bad parameters do not fail the set-up: init answers true in each case and the faulty value
    // gives way to the default of 2000. The cases share one network, so the third also shows that
    // init starts again from the defaults: the 500 set by the second case is not carried over.
    const Case cases[] = {
        {vl::Value(), 2000, ""},
        {vl::Value::record({{"downloadDelay", 500}}), 500, ""},
        {vl::Value::record({{"downloadDelay", "fast"}}), 2000,
         at + "field 'downloadDelay' expected number, got string"},
        {vl::Value::record({{"downloadDelai", 500}}), 2000,
         at + "networkParams key 'downloadDelai' is not a parameter of this network"},
        {vl::Value("500"), 2000, at + "networkParams expected table, got string"},
    };
    for (const auto& c : cases) {
        // Drops what came before, so each case is compared with its own lines alone.
        t->console().take();
        EXPECT_TRUE(video->init(c.params, {}));
        EXPECT_EQ(dummy->config().downloadDelay, c.delay);
        const auto lines = t->console().take();
        // Reading the first line in the message below is possible only because the message is
        // built when the check fails, that is, when there is at least one line.
        if (c.warning.empty())
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.warning});
    }
}

TEST(NetworkLoader, AParameterDeclarationNamesTheKeysANetworkNeeds) {
    TestApp t;
    const vl::Where where{&t->console(), "VLMoPub", "init"};
    const std::vector<std::string> keys = {"phoneBannerId", "tabletBannerId", "appId"};
    // Each inner list is one requirement, met by any one of its keys. In the first call "appId"
    // meets the first and "tabletBannerId" alone meets the second, so nothing is printed.
    const std::vector<std::vector<std::string>> needs = {{"appId"}, {"phoneBannerId", "tabletBannerId"}};
    vl::checkNetworkParams(vl::Value::record({{"appId", "a"}, {"tabletBannerId", "b"}}), keys, needs, where);
    EXPECT_TRUE(t->console().take().empty());
    // An empty value counts as a table without keys, not as a wrong type. Both requirements are
    // then unmet and each gives one warning, worded differently for a single key and for a choice
    // of keys.
    vl::checkNetworkParams(vl::Value(), keys, needs, where);
    EXPECT_EQ(t->console().take(),
              (std::vector<std::string>{"WARNING : VLMoPub : init - networkParams needs the key 'appId'",
                                        "WARNING : VLMoPub : init - networkParams needs one of the keys "
                                        "'phoneBannerId', 'tabletBannerId'"}));
}

TEST(NetworkLoader, TheDynamicFaceReachesTheSameRegistry) {
    TestApp t;
    // Loads the module by name and calls its functions with plain values, as script-like callers
    // do, to show that both ways lead to one registry and the same network objects.
    const vl::Value loader = vl::require(*t, vl::libModule(*t, vl::modules::VLAdsFolder::NetworkLoader));
    EXPECT_EQ(loader.get("networkExists").call({vl::Value("adx-2")}), vl::Value(true));
    const vl::Value network =
        loader.get("initializeNetwork")
            .call({vl::Value::record({{"name", "dummyBanner"}, {"enabled", true}, {"bannerWeight", 4}}),
                   vl::Value("banner"), vl::Value()});
    ASSERT_TRUE(network.isObject());
    EXPECT_EQ(network.get("name"), vl::Value("dummyBanner"));
    // A method reached through a value takes the object itself as its first argument.
    EXPECT_EQ(network.get("getConfigurationField")
                  .call({network, vl::Value("banner"), vl::Value("BannerScreen"), vl::Value("weight")}),
              vl::Value(4));
    EXPECT_EQ(t->get<NetworkLoader>().getInstance("dummyBanner"), vl::objectOf<vl::AdNetwork>(network));
    // An ad object tagged through its module prints its network.
    auto ad = vl::AdObject::create();
    // Ties the ad object to its network, which its description then names. A null network is
    // refused with an error, since an ad without one could not be traced back.
    vl::convertTable(ad, vl::objectOf<vl::AdNetwork>(network));
    EXPECT_NE(ad->describe().find("; network dummyBanner:"), std::string::npos);
    EXPECT_EQ(testing_support::errorOf([&] { vl::convertTable(ad, nullptr); }),
              "Must have network when creating an AdObject");
}

// ---- ordering ----

struct Ordering : ::testing::Test {
    // The fixed seed makes the random draws the same on each run, so the frequency checks below
    // cannot fail by chance from one run to another.
    TestApp t{ads_testing::seeded(11)};
    // Makes a network directly, without the registry, with only the two values that ordering uses.
    // Either can be left out, to test the missing case apart from 0.
    std::shared_ptr<vl::AdNetwork> network(std::optional<double> weight, std::optional<double> priority,
                                           std::string name) {
        auto n = std::make_shared<vl::AdNetwork>(*t, "Test");
        n->setName(std::move(name));
        n->addConfiguration(AdType::Interstitial, {weight, priority});
        return n;
    }
    // Joins the names without a separator, so with one-letter names a whole order can be compared
    // as one word such as "BCA".
    static std::string names(const vl::NetworkList& list) {
        std::string out;
        for (const auto& n : list) out += n->name();
        return out;
    }
};

TEST_F(Ordering, PicksByWeightAndBacksFillByPriority) {
    // The weights add up to 1 + 3 + 0 = 4, so A is drawn first in 1 of 4 lists, B in 3 of 4 and C
    // in none. The others follow by rising priority, B 1, C 2, A 5, which gives "ABC" or "BCA" and
    // no third order.
    auto a = network(1, 5, "A"), b = network(3, 1, "B"), c = network(0, 2, "C");
    auto ordering = vl::NetworkOrdering::create(*t, AdType::Interstitial, "GameOverScreen", {a, b, c});
    EXPECT_EQ(names(ordering->networks()), "BCA");
    std::map<std::string, int> seen;
    for (int i = 0; i < 4000; ++i) ++seen[names(ordering->generateNewOrderedNetworkList())];
    // Checked before the lookups below, because looking up a missing name in the map would add it
    // and change the size.
    EXPECT_EQ(seen.size(), 2u);
    // With 4000 draws the share has a standard deviation of about 0.007, so 0.03 allows more than
    // four of them and still catches a wrong weighting.
    EXPECT_NEAR(seen["ABC"] / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(seen["BCA"] / 4000.0, 0.75, 0.03);
    // The answer is a position counted from 1 in the priority order B, C, A, so A is 3. A network
    // outside the ordering gives no value, not 0.
    EXPECT_EQ(ordering->hasNetwork(a), 3);
    EXPECT_EQ(ordering->hasNetwork(network(1, 1, "D")), std::nullopt);
}

TEST_F(Ordering, TheEdgesOfWeightAndPriority) {
    // Weights all 0: no pick, the networks of positive priority, lowest first.
    auto none = vl::NetworkOrdering::create(*t, AdType::Interstitial, "S",
                                            {network(0, 3, "A"), network(std::nullopt, 1, "B"), network(0, 0, "C")});
    EXPECT_EQ(names(none->generateNewOrderedNetworkList()), "BA");
    // Weight but no positive priority: first when drawn, else absent.
    auto only = vl::NetworkOrdering::create(*t, AdType::Interstitial, "S", {network(2, 0, "W"), network(2, 5, "P")});
    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i) ++seen[names(only->generateNewOrderedNetworkList())];
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen["WP"], 0);
    EXPECT_GT(seen["P"], 0);
    // Nothing to order.
    auto empty = vl::NetworkOrdering::create(*t, AdType::Interstitial, "S", {});
    EXPECT_TRUE(empty->getOrderedNetworkList().empty());
    // A draw from a subset is not kept.
    const auto kept = only->generateNewOrderedNetworkList();
    EXPECT_TRUE(only->generateOrderedNetworkListWithOnly({}).empty());
    EXPECT_EQ(only->lastOrderedNetworkList(), kept);
    // The screen's override takes part in the draw.
    auto x = network(1, 1, "X"), y = network(1, 2, "Y");
    // On this screen Y's weight is 0 while its priority still comes from the base, so X is drawn
    // each time and Y follows as backfill. If the base weight of 1 were used, Y would come first
    // in about half the draws, and 20 draws would almost certainly show it.
    y->addExtraConfiguration(AdType::Interstitial, "Home", {0, std::nullopt});
    auto home = vl::NetworkOrdering::create(*t, AdType::Interstitial, "Home", {x, y});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(names(home->generateNewOrderedNetworkList()), "XY");
}

}  // namespace
