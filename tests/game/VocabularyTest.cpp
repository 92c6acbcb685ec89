/*
 * Pins the strings and numbers that the rest of the game looks up by value: the constants, the
 * engine configuration and the default settings. Values are checked both as C++ constants and as
 * the tables that the module loader returns, and the constants also as globals. Each test boots
 * its own TestApp, so neither depends on what the other loaded.
 */
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "game/Constants.hpp"
#include "game/config.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace {

using vl::Value;

TEST(Constants, VocabularyValues) {
    EXPECT_EQ(game::kHeroStateIdle, "kHeroStateIdle");
    // The value is not spelled like the constant, unlike kHeroStateIdle above. It is pinned as it
    // stands, so that tidying the spelling shows up as a failure.
    EXPECT_EQ(game::kCreditUpgradeCoinRain1, "kUpgradeUpgradeCoinRain1");
    EXPECT_EQ(game::kCreditUpgradeShield3, "kUpgradeUpgradeShield3");
    EXPECT_EQ(game::kProductUpgradeCoinRain1, "kProductUpgradeCoinRain1");
    EXPECT_EQ(game::kControlAccelerometer, "kControlTypeAccelerometer");
    EXPECT_EQ(game::kControlTouch, "kControlTouch");
    EXPECT_EQ(game::kPauseNotification, "pauseEvent");
    EXPECT_EQ(game::kTimeChangedNotification, "timeChanged");
    EXPECT_EQ(game::skinIdForHero(game::kHeroTypeBat), "kSkinIdHeroBat");
    // An unknown hero gives an empty result, not an id made up from the name.
    EXPECT_FALSE(game::skinIdForHero("kHeroTypeNobody"));
    // Each screen's paths are built from the two base paths.
    EXPECT_EQ(std::string(game::screensPath) + "ScreenHome.", game::homeScreenFolder);
    EXPECT_EQ(std::string(game::homeScreenFolder) + "ScreenHome", game::homeScreenSceneFile);
    EXPECT_EQ(std::string(game::resourcesFolder) + "ScreenGameOver/", game::gameOverResourcesFolder);
    EXPECT_EQ(std::string(game::resourcesPath) + "General.", game::generalResourcesPath);

    testing_support::TestApp t;
    Value all = t->modules().load("Constants").value;
    std::size_t count = 0;
    for (const auto& [name, value] : all.asTable()->entries()) {
        ++count;
        // Loading the module must also set each entry as a global of the same name and value.
        EXPECT_EQ(vl::global(*t, name.asString()), value);
    }
    // 35 paths, 27 credits, 34 products, 10 notifications, 4 settings keys, 2 controls, 6 heroes,
    // 10 states, 11 inputs, 5 platforms, 2 coins, 5 power-ups, 3 effects, 3 obstacles, 8 bodies,
    // 8 ball states and inputs, the rating event, the high-score category, its leaderboard, kSkinTypeHero, kSkinIdHero.
    EXPECT_EQ(count, 178u);
    // The skin ids are a table keyed by hero type, which the count above takes as a single entry.
    EXPECT_EQ(all["kSkinIdHero"][game::kHeroTypeNimbo], Value("kSkinIdHeroNimbo"));
}

TEST(Config, EngineAndSettingsConfiguration) {
    testing_support::TestApp t;
    Value config = t->modules().load("config").value;
    EXPECT_EQ(config["width"], Value(320));
    EXPECT_EQ(config["height"], Value(480));
    EXPECT_EQ(config["scale"], Value("letterbox"));
    EXPECT_EQ(config["fps"], Value(60));
    EXPECT_EQ(config["imageSuffix"]["-ipadhd"], Value(4));
    EXPECT_EQ(config["bgHeight"], Value(512));
    EXPECT_EQ(game::imageSuffixFor(1), "");
    EXPECT_EQ(game::imageSuffixFor(1.5), "-ipad");
    // The suffix changes in steps: a scale of 3 still takes the -ipad images, and -ipadhd is
    // chosen at 4, the scale the table above gives it.
    EXPECT_EQ(game::imageSuffixFor(3), "-ipad");
    EXPECT_EQ(game::imageSuffixFor(4), "-ipadhd");

    Value settings = t->modules().load("VLConfig.VLSettingsConfig").value;
    EXPECT_EQ(settings["firstPlay"], Value(true));
    // This is the value of kControlAccelerometer, not the constant's name.
    EXPECT_EQ(settings["kCurrentGameControl"], Value("kControlTypeAccelerometer"));
    EXPECT_EQ(settings["kCurrentHero"], Value("kHeroTypeNimbo"));
    EXPECT_EQ(settings["kFacebookCoinPackKey"], Value(false));
    EXPECT_EQ(settings["hasNotShownShop"], Value(true));

    // The module is loaded before its values are read through configVL.
    ASSERT_TRUE(t->modules().load("VLConfig").ok());
    EXPECT_FALSE(vl::configVL(*t).appstoreID.empty());
    EXPECT_FALSE(vl::configVL(*t).androidBundle.empty());
    EXPECT_EQ(vl::configVL(*t).libPath, "vllibrary.");
    // The folder is the module path with its closing dot turned into a slash.
    EXPECT_EQ(vl::configVL(*t).libraryFolder(), "vllibrary/");
}

}  // namespace
