// The tabbed shop over the booted game, headless, with the real purchase front end, the desktop
// store (its confirm alert answered as the player does) and the simulator's Facebook dialogues,
// driven by touches on the cells' buttons: the cells a fresh install shows in each tab, a hero
// bought for coins and then chosen, all heroes from the store, an upgrade bought level by level
// without a rebuild, the gift claimed by a share (and a failed share), no ads, continues and coin
// packs, the tabs' focus rules and the back key; and the shine's timing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "game/Screens/ScreenShop/TabViews.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"
#include "game/main.hpp"
#include "tests/game/StoreGame.hpp"
#include "tests/support/SceneDriver.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLUpgradableItems.hpp"

namespace {

using game::ShopCellPtr;
using game::TabContentPtr;
using vl::Value;
namespace g = game;

// A null pointer and an object that isn't an engine::Text both give the marker string, so a wrong
// object shows up as a readable mismatch in the comparison instead of a crash.
std::string textOf(const engine::DisplayObjectPtr& o) {
    auto text = std::dynamic_pointer_cast<engine::Text>(o);
    return text ? text->text() : "(not a text)";
}
// The cell itself must not be null. Only a missing title is tolerated, and it gives an empty
// string.
std::string titleOf(const ShopCellPtr& cell) { return cell->title ? textOf(cell->title->label()) : ""; }
// False for a null pointer as well as for a hidden object, so EXPECT_FALSE(shown(x)) accepts a
// button that was never built. Tests that need the difference check the pointer itself.
bool shown(const engine::DisplayObjectPtr& o) { return o && o->isVisible(); }

// The order of the members matters: `booted` needs the path from `dir`, `app` and `ui` are taken
// from `booted`, and `driver` needs `app`. Destruction runs the other way, so the driver goes
// before the game and the game before its directory. GoogleTest makes a new fixture for each test,
// so credits and settings set in one test don't reach the next.
struct ShopScreen : ::testing::Test {
    testing_support::TempDir dir;
    store_game::StoreGame booted{dir.file("data")};
    engine::App* app = booted.app.get();
    std::shared_ptr<engine::NativeUiDouble> ui = booted.ui;
    testing_support::SceneDriver driver{*app};

    void SetUp() override { driver.settle(); }

    engine::SceneManager& scenes() { return driver.scenes(); }
    void frames(int n) { driver.frames(n); }
    void settle() { driver.settle(); }
    void tapAt(double x, double y) {
        driver.tapAt(x, y, 4);
        frames(1);
    }
    // Touches the middle of the object's bounds, so xMin 100 and xMax 140 give x = 120. The object
    // must exist and be visible. A failed ASSERT here returns from this helper only, and the
    // calling test runs on, so its later expectations may fail as a consequence.
    void tap(const engine::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->isVisible());
        const engine::Bounds b = o->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Press and release are queued together and handled by the same run of one frame. A listener
    // that acted on both phases would therefore act twice, which the back key test would hear as
    // two sounds.
    void backKey(const std::string& key = "back") {
        app->get<engine::KeyInput>().queue(key, engine::KeyPhase::Down);
        app->get<engine::KeyInput>().queue(key, engine::KeyPhase::Up);
        frames(1);
    }

    // The shop entered from home (left first when it is shown).
    std::shared_ptr<g::ScreenTabShop> enter(Value params = {}) {
        // Leaving for home first makes every entry a real scene change, even when a test calls
        // this twice. Without it, the second call would ask for the scene that is already shown,
        // and the new params might not be what the screen is built from.
        if (scenes().currentSceneName() == std::string(g::tabShopScreenSceneFile)) {
            scenes().gotoScene(std::string(g::homeScreenSceneFile));
            settle();
        }
        scenes().gotoScene(std::string(g::tabShopScreenSceneFile), {.params = std::move(params)});
        settle();
        return driver.current<g::ScreenTabShop>();
    }
    // Every cell of the tab shown, in list order (each built by focusing it), the list then
    // focused on `focus`.
    std::vector<ShopCellPtr> cells(const std::shared_ptr<g::ScreenTabShop>& shop, double focus = 1) {
        std::vector<ShopCellPtr> out;
        auto content = shop->content();
        // A shop opened on a tab that doesn't exist has no content. That gives an empty list here,
        // not a null dereference.
        if (!content) return out;
        const double n = static_cast<double>(content->tableViewItems().size());
        // List positions count from 1, so the loop includes n. It visits every item because the
        // cells are collected only afterwards, and an item never focused might have no cell yet.
        for (double i = 1; i <= n; ++i) content->tableView()->focusOnItem(i);
        for (const auto& item : content->tableView()->getItems())
            if (auto cell = std::dynamic_pointer_cast<g::ShopCell>(item)) out.push_back(cell);
        // The loop above leaves the last item focused, so the focus is moved to the wanted cell
        // before anyone taps it. The frame after it runs before the test reads positions.
        content->tableView()->focusOnItem(focus);
        frames(1);
        return out;
    }
    // The cell at `index` (from 1), brought to the middle of the screen.
    ShopCellPtr show(const std::shared_ptr<g::ScreenTabShop>& shop, double index) {
        // The same index serves as the focus, so the returned cell is the one the list is focused
        // on and can be tapped. It counts from 1: show(shop, 3) returns all[2]. An index past the
        // end gives null, which callers check with ASSERT_TRUE; an index below 1 isn't handled.
        auto all = cells(shop, index);
        return index <= static_cast<double>(all.size()) ? all[static_cast<std::size_t>(index) - 1] : nullptr;
    }
    void pressTab(const std::shared_ptr<g::ScreenTabShop>& shop, int index) {
        // Tabs count from 1 while buttons() counts from 0, so tab 3 is at(2). An index outside the
        // tabs throws from at(). The touch goes to the button for the tab's current state, so the
        // same helper can press a tab that is already selected.
        tap(shop->tabView()->buttons().at(static_cast<std::size_t>(index) - 1)->currentStateButton());
    }
    // The desktop store's confirm alert, answered.
    void answerStore(const std::string& button) {
        // The purchase needs frames on both sides of the answer: two before the alert is looked
        // for, and four after the click so that the result has reached the credits and cells when
        // the test goes on. The title check keeps another alert, such as the front end's no-coins
        // one, from being answered by mistake.
        frames(2);
        ASSERT_NE(ui->currentAlert(), nullptr);
        ASSERT_EQ(ui->currentAlert()->title, engine::DesktopStore::kAlertTitle);
        ASSERT_TRUE(ui->clickAlertButton(button));
        frames(4);
    }

    double credits(std::string_view name) { return app->get<vl::VLCredits>().getCredits(std::string(name)); }
    void setCredits(std::string_view name, double n) { app->get<vl::VLCredits>().setCredits(std::string(name), n); }
    vl::ProductPtr product(std::string_view name) { return app->get<vl::VLProducts>().getProduct(std::string(name)); }
    Value setting(std::string_view key) { return app->get<vl::VLSettingsFile>().read(key); }
    // Counts channels rather than returning a yes or no, so a sound started twice by one press
    // shows as 2. Channels are numbered from 1 to kChannels inclusive.
    int playing(const vl::SoundInfoPtr& sound) {
        int n = 0;
        for (int c = 1; c <= engine::Audio::kChannels; ++c)
            if (app->get<vl::VLAudio>().soundOn(c) == sound) ++n;
        return n;
    }
    const vl::SoundInfoPtr& buttonSound() { return app->get<g::VLAudioConfig>().kSFXButtonGeneric; }
};

// ---- characters ----

TEST_F(ShopScreen, AFreshInstallShowsTheFreeHeroChosenAndTheOthersForCoinsOrInTheStore) {
    auto shop = enter();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->tab(), 1);
    EXPECT_EQ(textOf(shop->coinCounter()), std::to_string(static_cast<long long>(credits(g::kCreditCoins))));
    auto all = cells(shop);
    // Six heroes and the bundle. The ASSERT also guards the loop below, which indexes `titles` and
    // `prices` by cell position.
    ASSERT_EQ(all.size(), 7u);
    const std::vector<std::string> titles{"Nimbo", "Roruv", "Nimbo Buoy", "Zuvi", "Voz", "Bat Nimbo", "All characters"};
    // Only the entries for positions 1 to 5 are compared. The first and last are placeholders that
    // keep the positions in step with `titles`, as the free hero and the bundle have no coin
    // price.
    const std::vector<std::string> prices{"", "200", "1200", "2000", "3000", "4000", ""};
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ShopCellPtr& cell = all[i];
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(titleOf(cell), titles[i]);
        if (i == 0) {
            EXPECT_TRUE(shown(cell->checkbox));
            EXPECT_EQ(cell->checkbox->currentState(), Value(true)) << "the free hero is the one chosen";
            // This tests the pointers, not shown(): the buttons must never have been built, which
            // is stricter than being hidden.
            EXPECT_FALSE(cell->buyCoinsButton || cell->buyIAPButton);
        } else if (i < 6) {
            EXPECT_FALSE(shown(cell->checkbox)) << "a hero for sale shows no checkbox";
            ASSERT_TRUE(cell->buyCoinsButton && cell->buyIAPButton);
            EXPECT_LT(cell->buyCoinsButton->x(), 0) << "coins on the left";
            EXPECT_GT(cell->buyIAPButton->x(), 0) << "the store on the right";
            EXPECT_EQ(cell->buyCoinsButton->getLabel(), prices[i]);
            EXPECT_EQ(cell->buyIAPButton->getLabel(), "");
        } else {
            EXPECT_FALSE(cell->checkbox);
            EXPECT_FALSE(cell->buyCoinsButton) << "all heroes are sold in the store only";
            ASSERT_TRUE(cell->buyIAPButton);
            EXPECT_GT(cell->buyIAPButton->x(), 0);
            EXPECT_FALSE(cell->getCheckboxEnabled().has_value()) << "no checkbox: nothing to tell";
        }
    }
}

TEST_F(ShopScreen, AHeroBoughtForCoinsIsOwnedButChosenOnlyByItsCheckbox) {
    // Enough for the third hero at 1200 with something left over: 1500 - 1200 = 300, the figure
    // checked in both the credits and the counter.
    setCredits(g::kCreditCoins, 1500);
    auto shop = enter();
    ShopCellPtr buoy = show(shop, 3);
    ASSERT_TRUE(buoy);
    tap(buoy->buyCoinsButton);
    EXPECT_EQ(credits(g::kCreditHero3), 100);
    EXPECT_EQ(credits(g::kCreditCoins), 300);
    EXPECT_EQ(textOf(shop->coinCounter()), "300") << "the counter drops at once";
    // `buoy` is still the cell that was tapped, so these checks show that the purchase changed the
    // existing cell in place, without the tab being built again.
    EXPECT_FALSE(shown(buoy->buyCoinsButton));
    EXPECT_FALSE(shown(buoy->buyIAPButton));
    EXPECT_TRUE(shown(buoy->checkbox));
    EXPECT_EQ(buoy->checkbox->currentState(), Value(false)) << "owned, not chosen";
    // Owning and choosing are stored apart: the purchase writes the hero's credit, and the setting
    // keeps naming Nimbo until the checkbox is tapped.
    EXPECT_EQ(setting(g::kCurrentHero), Value(std::string(g::kHeroTypeNimbo)));

    tap(buoy->checkbox->currentStateButton());
    EXPECT_EQ(setting(g::kCurrentHero), Value(std::string(g::kHeroTypeFloater)));
    EXPECT_EQ(buoy->checkbox->currentState(), Value(true));
    // Choosing one hero has to clear the checkbox of another cell, so the first cell is read
    // through the content and not through `buoy`.
    EXPECT_EQ(shop->content()->cells().front()->checkbox->currentState(), Value(false)) << "Nimbo is no longer chosen";
    EXPECT_EQ(playing(buttonSound()), 1) << "the choice's";
    tap(buoy->checkbox->currentStateButton());
    EXPECT_EQ(buoy->checkbox->currentState(), Value(true)) << "choosing the chosen hero again keeps it";

    // Built again, the tab shows the chosen hero selected.
    pressTab(shop, 2);
    // Going to another tab and back makes the content be built anew, so the state now comes from
    // the saved setting and not from the checkbox tapped above. The cells must be fetched again,
    // since `buoy` belongs to the old content.
    pressTab(shop, 1);
    auto again = cells(shop);
    EXPECT_EQ(again[2]->checkbox->currentState(), Value(true));
    EXPECT_EQ(again[0]->checkbox->currentState(), Value(false));
}

TEST_F(ShopScreen, AllCharactersFromTheStoreUnlockEveryHeroAtOnceAndLeaveTheList) {
    auto shop = enter();
    // The bundle is the last of the seven items. Bringing it up through show() also focuses the
    // six heroes on the way, so their cells exist when the purchase has to update them.
    ShopCellPtr bundle = show(shop, 7);
    ASSERT_TRUE(bundle);
    tap(bundle->buyIAPButton);
    answerStore("Buy");
    EXPECT_TRUE(product(g::kProductAllHeros)->alreadyBoughtProduct());
    for (const auto& cell : shop->content()->cells()) {
        // The bundle has no checkbox, so shown() would be false for it. Its own button is checked
        // after the loop.
        if (cell == bundle) continue;
        EXPECT_TRUE(shown(cell->checkbox)) << titleOf(cell);
        EXPECT_FALSE(shown(cell->buyCoinsButton)) << titleOf(cell);
    }
    EXPECT_FALSE(shown(bundle->buyIAPButton));
    pressTab(shop, 3);
    pressTab(shop, 1);
    // Until the rebuild the bundle stays in the list with its button hidden. Afterwards the count
    // drops from 7 to 6.
    EXPECT_EQ(cells(shop).size(), 6u) << "rebuilt, the bundle is gone";
}

TEST_F(ShopScreen, APlayerWhoBoughtTheFiveHeroesOneByOneNeverSeesTheBundle) {
    // Five credits, as the first hero is free and has none to buy. They are set before the shop is
    // entered because the list is decided when the tab is built, and 100 is the amount a hero
    // purchase grants.
    for (auto credit : {g::kCreditHero2, g::kCreditHero3, g::kCreditHero4, g::kCreditHero5, g::kCreditHero6})
        setCredits(credit, 100);
    auto all = cells(enter());
    ASSERT_EQ(all.size(), 6u);
    for (const auto& cell : all) EXPECT_TRUE(shown(cell->checkbox)) << titleOf(cell);
}

// ---- upgrades ----

TEST_F(ShopScreen, AFreshInstallOffersTheSecondLevelOfEveryPowerUp) {
    auto shop = enter(Value::record({{"focusOnTab", 2}}));
    ASSERT_EQ(shop->tab(), 2);
    auto all = cells(shop);
    ASSERT_EQ(all.size(), 5u);
    const std::vector<std::string_view> order{g::kUpgradableItemSmasher, g::kUpgradableItemShield, g::kUpgradableItemCoinRain,
                                              g::kUpgradableItemMagnetic, g::kUpgradableItemStop};
    auto& items = app->get<vl::VLUpgradableItems>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ShopCellPtr& cell = all[i];
        SCOPED_TRACE(std::string(order[i]));
        // A cell carries the item's record, not its display name, and it is what getItem takes on
        // the next line to look up the title.
        ASSERT_EQ(cell->itemName, items.item(order[i]));
        EXPECT_EQ(titleOf(cell), items.getItem(cell->itemName)->entry.title);
        ASSERT_TRUE(cell->levelIndicator);
        // There is one marker for each step that can be bought, which is one fewer than the item's
        // levels: the shield has 4 levels and 3 markers, the others 5 levels and 4 markers.
        EXPECT_EQ(cell->levelIndicator->markers().size(), order[i] == g::kUpgradableItemShield ? 3u : 4u);
        // The indicator counts steps bought, so it starts at 0 while the item's own currentLevel
        // starts at 1.
        EXPECT_EQ(cell->levelIndicator->level(), 0);
        ASSERT_TRUE(cell->buyCoinsButton);
        EXPECT_FALSE(cell->buyIAPButton) << "upgrades are sold for coins only";
        EXPECT_GT(cell->buyCoinsButton->x(), 0) << "alone, on the right";
        EXPECT_EQ(cell->buyCoinsButton->getLabel(), "50");
    }
}

TEST_F(ShopScreen, EachUpgradeRaisesItsCellALevelWithoutARebuildUntilItIsComplete) {
    struct Case {
        int cell;
        std::vector<std::string> prices;  // the label after each purchase; "" when none is left
    };
    // The first price, 50, isn't listed because the table holds the label after each purchase. The
    // smasher is thus paid 50, 300, 1000 and 2000, and the shield 50, 300 and 1000.
    const Case cases[] = {{1, {"300", "1000", "2000", ""}}, {2, {"300", "1000", ""}}};  // smasher, shield
    for (const Case& c : cases) {
        // Refilled for each case. The dearest ladder, the smasher's, costs 50 + 300 + 1000 + 2000
        // = 3350, so 5000 never runs out and no purchase stops at the no-coins alert.
        setCredits(g::kCreditCoins, 5000);
        auto shop = enter(Value::record({{"focusOnTab", 2}}));
        ShopCellPtr cell = show(shop, c.cell);
        ASSERT_TRUE(cell);
        SCOPED_TRACE(titleOf(cell));
        auto& items = app->get<vl::VLUpgradableItems>();
        // Held through the loop for comparison after each purchase. A rebuild would put another
        // object in its place, and `cell` would then be a stale cell that no longer shows the
        // item's state.
        const TabContentPtr content = shop->content();
        for (std::size_t bought = 1; bought <= c.prices.size(); ++bought) {
            tap(cell->buyCoinsButton);
            EXPECT_EQ(shop->content(), content) << "the same cell, not rebuilt";
            // After the first purchase the indicator reads 1 and currentLevel reads 2. The two
            // stay one apart all the way up.
            EXPECT_EQ(cell->levelIndicator->level(), static_cast<double>(bought));
            const auto level = items.getItem(cell->itemName);
            EXPECT_EQ(level->currentLevel, static_cast<int>(bought) + 1);
            EXPECT_EQ(textOf(cell->description), level->entry.description);
            if (c.prices[bought - 1].empty()) {
                EXPECT_FALSE(shown(cell->buyCoinsButton)) << "complete: no button";
                // With no step left the cell also drops its product, so nothing remains for it to
                // sell.
                EXPECT_FALSE(cell->product);
            } else {
                EXPECT_EQ(cell->buyCoinsButton->getLabel(), c.prices[bought - 1]);
            }
        }
        for (const auto& m : cell->levelIndicator->markers()) EXPECT_TRUE(m->isFull());
    }
}

TEST_F(ShopScreen, TooFewCoinsLeaveTheUpgradeAsItWasAndOtherPurchasesLeaveTheTabAlone) {
    // Less than the 50 the first step costs, so the purchase is refused before anything is
    // charged.
    setCredits(g::kCreditCoins, 20);
    auto shop = enter(Value::record({{"focusOnTab", 2}}));
    ShopCellPtr smasher = show(shop, 1);
    tap(smasher->buyCoinsButton);
    ASSERT_NE(ui->currentAlert(), nullptr) << "the front end's no-coins alert";
    // Here the button is picked by its number, not by its label as in answerStore. The alert has
    // to be closed before the store's own alert is awaited below.
    EXPECT_TRUE(ui->clickAlertButton(1));
    frames(1);
    EXPECT_EQ(smasher->levelIndicator->level(), 0);
    EXPECT_EQ(smasher->buyCoinsButton->getLabel(), "50");
    EXPECT_EQ(credits(g::kCreditCoins), 20);

    // A coin pack from the store while the upgrades are shown: the counter follows, no cell changes.
    app->get<vl::VLShop>().buy(product(g::kProductCoinsPack1));
    // The pack was bought through VLShop directly, since the upgrades tab has no cell for it. The
    // screen must therefore learn of it without a touch of its own: 20 + 1000 gives the 1020 on
    // the counter.
    answerStore("Buy");
    EXPECT_EQ(textOf(shop->coinCounter()), "1020");
    // The open tab is told of purchases that aren't its own. It must leave its cells as they are,
    // at level 0 and the first price.
    for (const auto& cell : shop->content()->cells()) {
        EXPECT_EQ(cell->levelIndicator->level(), 0);
        EXPECT_EQ(cell->buyCoinsButton->getLabel(), "50");
    }
}

// ---- the coin shop ----

TEST_F(ShopScreen, TheCoinShopListsEightCellsAndCentresContinueWhenSwitchedTo) {
    // Set before the shop is entered so that the Continue cell is built with this amount, which is
    // read back at the end of the test.
    setCredits(g::kCreditContinue, 3);
    auto shop = enter(Value::record({{"focusOnTab", 3}}));
    ASSERT_EQ(shop->tab(), 3);
    auto content = shop->content();
    // Read before cells() is called, because that helper moves the focus through the whole list
    // and would hide which cell the tab centred by itself.
    auto focused = std::dynamic_pointer_cast<g::ShopCell>(content->tableView()->getFocusedItem());
    ASSERT_TRUE(focused);
    EXPECT_EQ(titleOf(focused), "Continue");
    auto all = cells(shop, 2);
    ASSERT_EQ(all.size(), 8u);
    struct Row {
        const char* title;
        const char* description;
        const char* coins;  // the coins button's label; nullptr for none
        bool store, share;
    };
    const Row rows[] = {
        {"Facebook gift", "Share with your friends and get 500 coins!", nullptr, false, true},
        {"Continue", "Use this when it\u2019s game over to be revived.", "50", true, false},
        {"No Ads", "Get rid of the ads forever!", nullptr, true, false},
        {"Some Coins", "1000 coins for you to spend!", nullptr, true, false},
        {"Many Coins", "Whoa! 2300 coins! That's much better!", nullptr, true, false},
        {"Coin Bag", "This bag contains some whooping 5000 coins!", nullptr, true, false},
        {"Coin Chest", "12000 coins! That's unbelievable!", nullptr, true, false},
        {"Big Treasure", "30000 coins! You could buy anything with that!", nullptr, true, false},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Row& row = rows[i];
        const ShopCellPtr& cell = all[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(titleOf(cell), row.title);
        EXPECT_EQ(textOf(cell->description), row.description);
        // The casts ask whether a button was built at all, not whether it is visible, so a kind of
        // sale the item doesn't offer must have no button.
        EXPECT_EQ(static_cast<bool>(cell->buyCoinsButton), row.coins != nullptr);
        if (row.coins) {
            EXPECT_EQ(cell->buyCoinsButton->getLabel(), row.coins);
            EXPECT_LT(cell->buyCoinsButton->x(), 0) << "beside the store button";
        }
        EXPECT_EQ(static_cast<bool>(cell->buyIAPButton), row.store);
        EXPECT_EQ(static_cast<bool>(cell->buyFacebookButton), row.share);
        ASSERT_TRUE(cell->shine);
        // The shine exists from the start and stays hidden. The purchase tests below rely on this
        // when they take its visibility as the sign that it was played.
        EXPECT_FALSE(cell->shine->isVisible());
    }
    EXPECT_EQ(all[0]->buyFacebookButton->getLabel(), "Ok!");
    ASSERT_TRUE(all[1]->amountHolder);
    EXPECT_EQ(textOf(all[1]->amountHolder->label()), "3") << "the continues owned";
}

TEST_F(ShopScreen, TheGiftIsClaimedOnceByASuccessfulShareAndLeavesTheListWhenRebuilt) {
    setCredits(g::kCreditCoins, 40);  // coins, but never shared: the gift is offered
    auto shop = enter(Value::record({{"focusOnTab", 3}}));
    ShopCellPtr gift = show(shop, 1);
    ASSERT_EQ(titleOf(gift), "Facebook gift");
    // Declared before the connection whose callback captures it by reference. Locals are destroyed
    // in reverse order, so the connection goes first and the counter outlives the callback.
    int didBuy = 0;
    engine::ScopedConnection heard = vl::defaultNotificationCentre(*app)->registerCallback(
        vl::Signal(vl::kNotificationDidBuy), vl::Function([&](const vl::Args&) { return ++didBuy, Value(); }));

    // The simulator asks once whom to log in as, then shows the post: "No" fails it.
    tap(gift->buyFacebookButton);
    EXPECT_FALSE(shown(gift->buyFacebookButton)) << "hidden while the share runs";
    ASSERT_NE(ui->currentAlert(), nullptr);
    // The login question comes first and is answered by the button's number. The frames after it
    // let the post dialogue take its place, and that one is answered by label.
    ui->clickAlertButton(2);
    frames(10);
    ASSERT_NE(ui->currentAlert(), nullptr);
    ASSERT_TRUE(ui->clickAlertButton("No"));
    frames(10);
    ASSERT_NE(ui->currentAlert(), nullptr);
    EXPECT_EQ(ui->currentAlert()->title, "Share on Facebook");
    EXPECT_EQ(ui->currentAlert()->message, "Error posting message.");
    (void)ui->cancelAlert(ui->currentAlert()->id);
    EXPECT_TRUE(shown(gift->buyFacebookButton)) << "the player may try again";
    // A failed share must leave no trace: the key that marks the gift as claimed is still false
    // and the coins are still 40, so the gift can be claimed later.
    EXPECT_EQ(setting(g::kFacebookCoinPackKey), Value(false));
    EXPECT_EQ(credits(g::kCreditCoins), 40);

    // This time there is no login question, so the next alert is already the post dialogue and
    // "Share!" can be clicked straight away.
    tap(gift->buyFacebookButton);
    frames(10);
    ASSERT_TRUE(ui->clickAlertButton("Share!"));
    frames(10);
    // 40 + 500 = 540. The amount would be 1040 if both the claim and some listener granted it.
    EXPECT_EQ(credits(g::kCreditCoins), 540) << "granted once, nothing charged";
    EXPECT_EQ(setting(g::kFacebookCoinPackKey), Value(true));
    EXPECT_EQ(textOf(shop->coinCounter()), "540");
    EXPECT_TRUE(gift->shine->isVisible());
    EXPECT_FALSE(shown(gift->buyFacebookButton));
    EXPECT_EQ(didBuy, 0) << "a claim is no purchase";

    pressTab(shop, 1);
    pressTab(shop, 3);
    auto rebuilt = cells(shop, 2);
    // The gift is missing from the rebuilt list, so 8 becomes 7 and every later cell moves up by
    // one: "No Ads" goes from the third position to the second, index 1.
    ASSERT_EQ(rebuilt.size(), 7u);
    EXPECT_EQ(titleOf(rebuilt[1]), "No Ads");
    EXPECT_EQ(titleOf(std::dynamic_pointer_cast<g::ShopCell>(shop->content()->tableView()->getFocusedItem())), "No Ads");

    // No ads from the store: its shine plays and its button goes; rebuilt, it is gone too.
    ShopCellPtr noAds = rebuilt[1];
    // `noAds` must come from the rebuilt list. A cell from before the tabs were switched belongs
    // to content that is no longer shown.
    tap(noAds->buyIAPButton);
    answerStore("Buy");
    EXPECT_EQ(credits(g::kCreditNoAds), 100);
    EXPECT_TRUE(noAds->shine->isVisible());
    EXPECT_FALSE(shown(noAds->buyIAPButton));
    pressTab(shop, 2);
    pressTab(shop, 3);
    auto fewer = cells(shop, 2);
    // Another item gone, 7 to 6, and "Some Coins" has moved up to index 1 in turn.
    ASSERT_EQ(fewer.size(), 6u);
    EXPECT_EQ(titleOf(fewer[1]), "Some Coins");
}

TEST_F(ShopScreen, ContinuesAndCoinPacksKeepTheirButtonsAndPlayTheirShine) {
    setCredits(g::kCreditCoins, 120);
    // The starting number is read, not assumed, so the test holds whatever a fresh install grants.
    const double continues = credits(g::kCreditContinue);
    auto shop = enter(Value::record({{"focusOnTab", 3}}));
    auto all = cells(shop, 2);
    ShopCellPtr revive = all[1];
    tap(revive->buyCoinsButton);
    EXPECT_EQ(credits(g::kCreditContinue), continues + 1);
    EXPECT_EQ(textOf(revive->amountHolder->label()), std::to_string(static_cast<int>(continues) + 1));
    // 120 - 50 = 70. The rest is carried into the pack purchase below, where 70 + 1000 makes 1070.
    EXPECT_EQ(textOf(shop->coinCounter()), "70");
    EXPECT_TRUE(revive->shine->isVisible());
    // Unlike a hero or the no-ads item, a continue can be bought repeatedly, so both of its
    // buttons must stay after the purchase.
    EXPECT_TRUE(shown(revive->buyCoinsButton));
    EXPECT_TRUE(shown(revive->buyIAPButton));

    ShopCellPtr pack = show(shop, 4);
    tap(pack->buyIAPButton);
    answerStore("Buy");
    EXPECT_EQ(textOf(shop->coinCounter()), "1070") << "raised once the store granted the pack";
    EXPECT_TRUE(pack->shine->isVisible());
    EXPECT_TRUE(shown(pack->buyIAPButton)) << "a pack can be bought again";
}

// ---- the screen ----

TEST_F(ShopScreen, TabsFocusAsAskedAndTheSelectedTabDoesNothing) {
    // Gives one flag per tab button, in order, so a comparison with the whole vector also catches
    // two tabs selected at once or none.
    auto selected = [](const std::shared_ptr<g::ScreenTabShop>& shop) {
        std::vector<bool> out;
        for (const auto& b : shop->tabView()->buttons()) out.push_back(b->currentState() == Value(true));
        return out;
    };
    auto shop = enter(Value::record({{"focusOnTab", 2}}));
    EXPECT_EQ(shop->tab(), 2);
    EXPECT_EQ(selected(shop), (std::vector<bool>{false, true, false}));
    // Only the upgrade cells are expected to carry an itemName, so a set one on the first cell
    // tells that the second tab's content is shown, beyond the tab number.
    EXPECT_TRUE(shop->content()->cells().front()->itemName) << "the upgrades are shown";

    pressTab(shop, 3);
    // Captures `shop` by reference and looks up the content on each call, so it follows the tab
    // that is open when it is called.
    auto focusedTitle = [&] {
        return titleOf(std::dynamic_pointer_cast<g::ShopCell>(shop->content()->tableView()->getFocusedItem()));
    };
    EXPECT_EQ(focusedTitle(), "Continue");
    const auto content = shop->content();
    pressTab(shop, 3);
    // The same content object means that pressing the selected tab built nothing. A rebuild would
    // also lose the list's position.
    EXPECT_EQ(shop->content(), content) << "the selected tab has no action";
    pressTab(shop, 1);
    EXPECT_EQ(shop->tab(), 1);
    EXPECT_EQ(titleOf(std::dynamic_pointer_cast<g::ShopCell>(shop->content()->tableView()->getFocusedItem())), "Nimbo");

    // Out of range: no content and no tab for initialTab, nothing for focusOnTab.
    shop = enter(Value::record({{"initialTab", 5}}));
    // The two parameters treat a bad number differently. initialTab 5 is taken as given and leaves
    // the shop without content or a selected tab, while focusOnTab 7 further down is ignored and
    // tab 1 stays.
    EXPECT_FALSE(shop->content());
    EXPECT_EQ(selected(shop), (std::vector<bool>{false, false, false}));
    // The tabs must still work from this empty state, so an ordinary press brings the content in.
    pressTab(shop, 2);
    EXPECT_TRUE(shop->content());
    EXPECT_EQ(shop->tab(), 2);
    shop = enter(Value::record({{"focusOnTab", 7}}));
    EXPECT_EQ(shop->tab(), 1);
    EXPECT_EQ(selected(shop), (std::vector<bool>{true, false, false}));
    // Coming back shows what the caller asks for, not what was open.
    pressTab(shop, 3);
    shop = enter();
    EXPECT_EQ(shop->tab(), 1);
}

TEST_F(ShopScreen, TheBackKeyGoesHomeOnceWithOneSoundAndOtherKeysDoNothing) {
    auto shop = enter();
    // Another key goes through the same queue first, which shows that the handler looks at the
    // key's name and doesn't take every key as a way out.
    backKey("volumeUp");
    settle();
    EXPECT_EQ(scenes().currentSceneName(), std::string(g::tabShopScreenSceneFile));
    EXPECT_EQ(playing(buttonSound()), 0);
    backKey();
    frames(1);
    // Counted before settle(), close to the key press and while the change of scene may still be
    // under way. The scene itself is checked only after settling.
    EXPECT_EQ(playing(buttonSound()), 1) << "one press, one sound";
    settle();
    EXPECT_EQ(scenes().currentSceneName(), std::string(g::homeScreenSceneFile));
}

TEST_F(ShopScreen, TheShinePopsSpinsAndShrinksAway) {
    // Built directly by TabViews without entering the shop, so nothing but the frames below drives
    // it. The frame counts add up from here at 60 a second: 16, 32, 128, 146 and 152.
    auto shine = app->get<g::TabViews>().newShine();
    EXPECT_FALSE(shine->isVisible());
    shine->animate(2000);
    EXPECT_TRUE(shine->isVisible());
    // No frame has run yet: animate() makes the shine visible at once but fully transparent, and
    // the fade starts from there.
    EXPECT_EQ(shine->alpha(), 0);
    frames(16);  // 266 ms: faded in, still growing
    EXPECT_DOUBLE_EQ(shine->alpha(), 1);
    frames(16);  // 533 ms: grown
    EXPECT_DOUBLE_EQ(shine->xScale(), 1);
    EXPECT_GT(shine->rotation(), 0);
    frames(96);  // 2133 ms: shrinking (first swelling a little, "inBack"), not yet fading
    EXPECT_NE(shine->xScale(), 1);
    EXPECT_DOUBLE_EQ(shine->alpha(), 1);
    frames(18);  // 2433 ms: small and fading
    EXPECT_LT(shine->xScale(), 0.6);
    EXPECT_LT(shine->alpha(), 1);
    frames(6);  // 2533 ms: gone
    EXPECT_FALSE(shine->isVisible());
    // Taken when the shine is already hidden. A larger angle after 60 more frames shows that
    // hiding it doesn't stop the rotation.
    const double turned = shine->rotation();
    frames(60);
    EXPECT_GT(shine->rotation(), turned) << "the spin goes on until the next animate";
    // The same object is started again while its old spin is still running, as happens when a
    // player buys twice from one cell.
    shine->animate(2000);
    EXPECT_TRUE(shine->isVisible());
}

TEST_F(ShopScreen, TheTabsModulesDynamicFaceBuildsContentsCellsAndShines) {
    setCredits(g::kCreditCoins, 100);
    const Value views = vl::require(*app, std::string(g::modules::Screens::TabViews.full()));
    const Value content = views.get("upgradeTabView")();
    ASSERT_TRUE(content.get("tableView").isObject());
    // Counted before a cell is asked for, because building the content may already have added
    // some. The later check then looks for exactly one more.
    const std::size_t built = content.get("cells").asTable()->array().size();
    // Through the dynamic face a method gets its object as the first argument, so `content` is
    // passed to its own function. The 1 asks for the first item, the smasher.
    const Value cell = content.get("newTableViewItem")(content, 1);
    ASSERT_TRUE(cell.isObject());
    EXPECT_EQ(cell.get("itemName"), vl::global(*app, std::string(g::kUpgradableItemSmasher))) << "the item's own record";
    EXPECT_EQ(cell.get("titleLabel"), Value("Pie"));
    EXPECT_TRUE(cell.get("getCheckboxEnabled")(cell).isNil()) << "no checkbox: nothing";
    cell.get("setBuyButtonsIsVisible")(cell, false);
    EXPECT_EQ(cell.get("buyCoinsButton").get("isVisible"), Value(false));
    const Value cells = content.get("cells");
    ASSERT_EQ(cells.asTable()->array().size(), built + 1) << "a cell the list asks for joins `cells`";
    EXPECT_EQ(cells.asTable()->array().back(), cell);

    // With false as the second argument the continue is paid for in coins: 100 - 50 = 50, and no
    // store alert has to be answered. The typed product is cast to its vl::Object base so that a
    // Value can hold it.
    views.get("buyButtonEvent")(Value(std::static_pointer_cast<vl::Object>(product(g::kProductContinue))), false);
    EXPECT_EQ(credits(g::kCreditCoins), 50);
    const Value shine = views.get("newShine")();
    shine.get("animate")(shine, 2000);
    EXPECT_EQ(shine.get("isVisible"), Value(true));
}

}  // namespace
