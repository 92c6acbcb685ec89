// The game's economy over its own configuration: the credit ledger, the product catalogue and
// the high scores, across starts over one data directory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "game/Constants.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using persistence_testing::Installation;
using persistence_testing::Run;
using vl::Value;
namespace lib = vl::modules;
namespace g = game;

// Every analytics event the facade hands on.
struct EventLog : vl::AnalyticsModule {
    // Name and parameters of the tracked events, in arrival order, so a test can check both how
    // many events came and what the first one carried.
    std::vector<std::pair<std::string, Value>> events;
    void track(const std::string& name, const Value& parameters) override { events.emplace_back(name, parameters); }
    // Purchases are dropped: the log counts tracked events alone, so a purchase can't disturb the
    // expected count.
    void logPurchase(const std::string&, double, const std::string&) override {}
};

// Reads the file back through the run's own disk module instead of asking the ledger. The tests
// set the two side by side: getCredits gives the balance in memory, this gives what has reached
// the disk.
Value saved(Run& run, const char* file) { return run.app().get<vl::VLTableToDisk>().read(std::string(file)); }

// The file is read before anything has changed a credit, so its contents come from the start
// alone: continues begin at 3, the other 26 entries at 0.
TEST(Economy, TheFirstStartSavesEveryCreditWithItsInitialBalance) {
    Installation install;
    auto run = install.start();
    auto& credits = run->app().get<vl::VLCredits>();
    Value file = saved(*run, "VLCreditsFile.json");
    ASSERT_TRUE(file.isTable());
    EXPECT_EQ(file.asTable()->entries().size(), 27u);
    for (const auto& [key, balance] : file.asTable()->entries())
        EXPECT_EQ(balance, Value(key == Value(g::kCreditContinue) ? 3 : 0)) << key.toString();
    // The coin-rain and shield steps are stored under their own keys.
    for (const char* key : {"kUpgradeUpgradeCoinRain1", "kUpgradeUpgradeCoinRain4", "kUpgradeUpgradeShield1",
                            "kUpgradeUpgradeShield3"})
        EXPECT_EQ(file[key], Value(0)) << key;
    // The shield step's key starts with kUpgradeUpgrade, not kCreditUpgrade. A lookup under the
    // other spelling finds nil, which differs from a stored 0.
    EXPECT_TRUE(file["kCreditUpgradeShield1"].isNil());
    // An unknown credit reads 0 and is not added.
    EXPECT_EQ(credits.getCredits("kCreditNeverUsed"), 0);
    // The save comes after the read of the unknown credit on purpose: had that read added an entry
    // in memory, this would carry it into the file and the next check would find it.
    credits.saveCredits();
    EXPECT_TRUE(saved(*run, "VLCreditsFile.json")["kCreditNeverUsed"].isNil());
    // The hits are the problems reported during the run; a first start over an empty directory
    // must cause none.
    EXPECT_TRUE(run->hits.empty());
}

// One ledger serves the whole test, so the order of the changes matters: each expected balance
// builds on the one before, and the logging part at the end starts from the 10 coins the cases
// leave.
TEST(Economy, ChangesPostTheirSignalWithPayloadAndLogOnlyWhileLoggingIsOn) {
    Installation install;
    auto run = install.start();
    engine::App& app = run->app();
    auto& credits = app.get<vl::VLCredits>();
    auto log = std::make_shared<EventLog>();
    app.get<vl::VLAnalytics>().addModule(log);

    std::map<std::string, std::vector<Value>> heard;  // listened level -> payloads
    auto centre = vl::defaultNotificationCentre(app);
    // Declared after the map the callbacks write to, so it is destroyed first and no connection
    // outlives the map.
    std::vector<engine::ScopedConnection> keep;
    // The same signal heard at three depths of its path: the module, the kind of change, and one
    // credit. A coin change reaches all three; a change of the continues reaches the first two.
    for (std::vector<std::string> path : std::vector<std::vector<std::string>>{
             {"VLCredits"}, {"VLCredits", "creditsChanged"}, {"VLCredits", "creditsChanged", g::kCreditCoins.data()}}) {
        std::string level = path.back();
        // The level is captured by value because the loop variable is gone by the time the signal
        // is posted. The payload is the second argument.
        keep.emplace_back(centre->registerCallback(vl::Signal(path), vl::Function([&heard, level](const vl::Args& a) {
                                                       heard[level].push_back(a.at(1));
                                                       return Value();
                                                   })));
    }

    // One change with the balance it must start from, the balance it must return and leave, and
    // whether it goes to disk at once.
    struct Case {
        const char* what;
        std::function<double()> change;
        const char* credit;
        double previous, now;
        bool saved;
    };
    // The rows form a chain: coins go 0, 1, -1, 10, and each row's previous value is the last
    // row's new one. Moving or adding a coin row means recalculating those after it. Balances may
    // go below zero; nothing clamps them.
    const std::vector<Case> cases = {
        {"add without a quantity adds 1", [&] { return credits.addCredits(std::string(g::kCreditCoins)); },
         g::kCreditCoins.data(), 0, 1, true},
        {"remove below zero", [&] { return credits.removeCredits(std::string(g::kCreditCoins), 2); },
         g::kCreditCoins.data(), 1, -1, true},
        {"not saved", [&] { return credits.addCredits(std::string(g::kCreditCoins), 11, true); },
         g::kCreditCoins.data(), -1, 10, false},
        {"remove without a quantity removes 1",
         [&] { return credits.removeCredits(std::string(g::kCreditContinue)); }, g::kCreditContinue.data(), 3, 2, true},
    };
    for (const auto& c : cases) {
        // Emptied before each change, so that a size of 1 below means exactly one post for this
        // change.
        heard.clear();
        EXPECT_EQ(c.change(), c.now) << c.what;
        const std::string credit = c.credit;
        std::vector<std::string> levels = {"VLCredits", "creditsChanged"};
        if (credit == g::kCreditCoins) levels.push_back(credit);
        for (const auto& level : levels) {
            // A fatal check, because the next line reads the first element.
            ASSERT_EQ(heard[level].size(), 1u) << c.what << " " << level;
            Value payload = heard[level][0];
            EXPECT_EQ(payload["name"], Value(credit)) << c.what;
            EXPECT_EQ(payload["previousValue"], Value(c.previous)) << c.what;
            EXPECT_EQ(payload["newValue"], Value(c.now)) << c.what;
            EXPECT_EQ(payload["saved"], Value(c.saved)) << c.what;
        }
        if (credit != g::kCreditCoins) {
            EXPECT_TRUE(heard[credit].empty()) << c.what;
        }
        // A change that was not saved waits in memory: the file still has the balance before it.
        EXPECT_EQ(saved(*run, "VLCreditsFile.json")[credit], Value(c.saved ? c.now : c.previous)) << c.what;
    }
    // The four changes above went through with the log attached, so an empty log shows that
    // attaching a module doesn't switch credit logging on.
    EXPECT_TRUE(log->events.empty()) << "logging is off from load";

    credits.enableLogCreditsChanged();
    credits.removeCredits(std::string(g::kCreditCoins), 4);
    credits.setCredits(std::string(g::kCreditCoins), 100);  // setCredits never logs
    credits.disableLogCreditsChanged();
    credits.addCredits(std::string(g::kCreditCoins));
    // Of the three changes since logging was switched on, the removal alone is logged: setCredits
    // doesn't log, and the last add comes after logging is off again.
    ASSERT_EQ(log->events.size(), 1u);
    EXPECT_EQ(log->events[0].first, "vl_credits_changed");
    Value p = log->events[0].second;
    EXPECT_EQ(p["credit_name"], Value(g::kCreditCoins));
    // The balance before the change, not after it: the ledger held 10 and the removal of 4 left 6.
    EXPECT_EQ(p["current_kCreditCoins"], Value(10));
    EXPECT_EQ(p["delta_kCreditCoins"], Value(4)) << "the delta is positive for removing too";
}

// Two rounds over one installation, each ended by a different system event, then a third start
// that reads the totals. A round earns 250 coins, pays 50 for a continue and earns 7, so it adds
// 207.
TEST(Economy, SavesOnSuspendAndExitAndARestartFindsEveryBalanceCountAndScore) {
    Installation install;
    for (const char* event : {"applicationSuspend", "applicationExit"}) {
        // A new run each round over the same data directory. The second round therefore starts
        // from the first one's 207 coins, which it can know from the disk alone.
        auto run = install.start();
        auto& credits = run->app().get<vl::VLCredits>();
        auto& products = run->app().get<vl::VLProducts>();
        credits.addCredits(std::string(g::kCreditCoins), 250, true);
        credits.setCredits("kRegenerated", 4, true);  // a credit outside the configuration
        // Buying saves the ledger, and with it the 250 coins that were held back as unsaved just
        // above.
        ASSERT_TRUE(products.buyProduct(*products.getProduct(std::string(g::kProductContinue))));
        credits.addCredits(std::string(g::kCreditCoins), 7, true);
        // The 7 coins added after the purchase are still in memory only. In the first round the
        // file says 200 and the ledger 207; this gap is what the event must close.
        EXPECT_EQ(saved(*run, "VLCreditsFile.json")[g::kCreditCoins].numberOr(-1),
                  credits.getCredits(std::string(g::kCreditCoins)) - 7);
        auto scores = vl::HighScoresManager::create(
            run->app(), vl::require(run->app(), vl::configModule(run->app(), lib::VLConfig::VLHighScoresManagerConfig)));
        scores->addScoreToCategory(std::string(g::kHighScoreCategoryDistance), 812);
        // The event is only queued here; the frame advanced next delivers it, and the save is
        // complete when that frame returns.
        run->app().runtime().queueSystemEvent(event);
        run->app().runtime().advanceFrames(1);
        EXPECT_EQ(saved(*run, "VLCreditsFile.json")[g::kCreditCoins].numberOr(-1),
                  credits.getCredits(std::string(g::kCreditCoins)))
            << event;
    }
    auto run = install.start();
    auto& credits = run->app().get<vl::VLCredits>();
    // Both rounds' earnings, 414 coins. A round whose last save was lost would leave the total
    // short by its 7.
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditCoins)), 2 * (250 - 50 + 7));
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditContinue)), 3 + 2);
    // Set to 4 in both rounds, not added to, so it stays 4. It also shows that a credit the
    // configuration doesn't list survives a restart.
    EXPECT_EQ(credits.getCredits("kRegenerated"), 4);
    EXPECT_EQ(run->app().get<vl::VLProducts>().getPurchaseCount(std::string(g::kProductContinue)), 2);
    auto scores = vl::HighScoresManager::create(
        run->app(), vl::require(run->app(), vl::configModule(run->app(), lib::VLConfig::VLHighScoresManagerConfig)));
    // Equal scores are kept as separate entries, one from each round.
    EXPECT_EQ(scores->getHighScoresForCategory(std::string(g::kHighScoreCategoryDistance)),
              (std::vector<Value>{812, 812}));
    EXPECT_TRUE(saved(*run, "VLSettingsFile.json")["kHighScoresSettingsKey"].isTable());
    EXPECT_TRUE(run->hits.empty()) << ::testing::PrintToString(run->hits);
}

// Each stage is a run in its own block, so the previous one has ended before the next opens the
// same directory. The mending of single balances is checked with the simulator flag off and on;
// the unreadable file with it on.
TEST(Economy, ADamagedLedgerIsKeptAsideAndABadBalanceIsResetAlone) {
    for (bool simulator : {false, true}) {
        Installation install;
        {
            auto run = install.start(simulator);
            run->app().get<vl::VLCredits>().addCredits(std::string(g::kCreditCoins), 900);
        }
        // One balance that is no number, one from a newer build, one step deleted.
        {
            auto run = install.start(simulator);
            // The table is edited and written straight to disk, past the running ledger, so the
            // changes first count at the next start.
            Value file = saved(*run, "VLCreditsFile.json");
            file.set(std::string(g::kCreditContinue), "three");
            // Setting a key to nil removes it from the table.
            file.set(std::string(g::kCreditHero6), Value());
            file.set("kCreditFromLater", 5);
            run->app().get<vl::VLTableToDisk>().write(file, "VLCreditsFile.json");
        }
        {
            auto run = install.start(simulator);
            auto& credits = run->app().get<vl::VLCredits>();
            // The text "three" can't be a balance, so this credit falls back to its initial 3,
            // while the 900 coins beside it are untouched.
            EXPECT_EQ(credits.getCredits(std::string(g::kCreditContinue)), 3) << simulator;
            EXPECT_EQ(credits.getCredits(std::string(g::kCreditCoins)), 900) << simulator;
            EXPECT_EQ(credits.getCredits("kCreditFromLater"), 5) << simulator;
            // The missing entry is back in the file with its initial balance without any call to
            // save.
            EXPECT_EQ(saved(*run, "VLCreditsFile.json")[g::kCreditHero6], Value(0)) << simulator;
            // One report, for the balance that was no number. The missing entry and the unknown
            // credit are accepted silently.
            ASSERT_EQ(run->hits.size(), 1u) << simulator;
            EXPECT_NE(run->hits[0].find("kCreditContinue"), std::string::npos) << run->hits[0];
            // The ledger goes on working on the mended balance.
            EXPECT_EQ(credits.addCredits(std::string(g::kCreditContinue)), 4);
        }
        // A file that is no JSON at all: kept aside, reported, and the ledger starts afresh.
        const std::string bytes = "{\"kCreditCoins\": 900, \"kCreditCon";
        if (simulator) {
            // The text stops inside a key, so even the 900 coins that can still be read in it are
            // not recovered: the ledger starts at 0.
            ASSERT_TRUE(engine::Files::writeAtomic(install.data() + "/VLCreditsFile.json", bytes));
            auto run = install.start(simulator);
            EXPECT_EQ(run->app().get<vl::VLCredits>().getCredits(std::string(g::kCreditCoins)), 0);
            // The copy set aside must match byte for byte, so that what the player had isn't lost.
            EXPECT_EQ(engine::Files::read(install.data() + "/VLCreditsFile.json.damaged").value_or(""), bytes);
            EXPECT_FALSE(run->hits.empty());
        }
    }
}

// A table of purchases, first through credits and the store, then the rules for what is owned and
// what is for sale.
TEST(Economy, EachKindOfProductGrantsAndChargesItsCredits) {
    Installation install;
    auto run = install.start();
    auto& credits = run->app().get<vl::VLCredits>();
    auto& products = run->app().get<vl::VLProducts>();
    const std::string coins(g::kCreditCoins);
    auto product = [&](std::string_view name) { return products.getProduct(std::string(name)); };

    struct Case {
        std::string_view product;
        bool fromIAP;
        std::string credit;
        double startCoins, coinsAfter, creditAfter;
    };
    // Coins are set afresh for each row, but other credits carry over: the continues go 3, 4, 24.
    // A purchase from the store grants without charging, as hero 3 with no coins shows. Where the
    // product grants coins, the last two columns are the same balance.
    const std::vector<Case> cases = {
        {g::kProductContinue, false, std::string(g::kCreditContinue), 60, 10, 3 + 1},
        {g::kProductContinueIAp, true, std::string(g::kCreditContinue), 10, 10, 4 + 20},
        {g::kProductCoinsPack3, true, coins, 0, 5000, 5000},
        {g::kProductFacebookCoinsPack, true, coins, 5000, 5500, 5500},
        {g::kProductRemoveAds, true, std::string(g::kCreditNoAds), 5500, 5500, 100},
        {g::kProductHero2, false, std::string(g::kCreditHero2), 200, 0, 100},
        {g::kProductHero3, true, std::string(g::kCreditHero3), 0, 0, 100},
        {g::kProductUpgradeMagnet2, false, std::string(g::kCreditUpgradeMagnet2), 300, 0, 100},
        {g::kProductUpgradeShield3, false, "kUpgradeUpgradeShield3", 1000, 0, 100},
    };
    for (const auto& c : cases) {
        credits.setCredits(coins, c.startCoins);
        auto p = product(c.product);
        ASSERT_TRUE(p) << c.product;
        // Compared as a difference, so a product's count needn't start at zero.
        double count = p->getPurchaseCount();
        EXPECT_TRUE(products.buyProduct(*p, c.fromIAP)) << c.product;
        EXPECT_EQ(credits.getCredits(coins), c.coinsAfter) << c.product;
        EXPECT_EQ(credits.getCredits(c.credit), c.creditAfter) << c.product;
        EXPECT_EQ(p->getPurchaseCount(), count + 1) << c.product;
    }
    Value file = saved(*run, "VLProductsFile.json");
    EXPECT_EQ(file[g::kProductHero2]["purchaseCount"], Value(1));
    EXPECT_TRUE(file[g::kProductHero4].isNil()) << "products never bought are absent";

    // Owned and no longer for sale; selling back returns the price and the ownership.
    auto hero2 = product(g::kProductHero2);
    EXPECT_TRUE(hero2->alreadyBoughtProduct());
    EXPECT_FALSE(hero2->canBuyProductWithCredits());
    EXPECT_TRUE(products.sellProduct(*hero2));
    // The last row left no coins, so these 200 are the price of hero 2 handed back.
    EXPECT_EQ(credits.getCredits(coins), 200);
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditHero2)), 0);
    EXPECT_FALSE(hero2->alreadyBoughtProduct());
    EXPECT_EQ(products.getSellingCount(std::string(g::kProductHero2)), 1);
    // Selling has its own counter; the purchase count isn't taken back.
    EXPECT_EQ(hero2->getPurchaseCount(), 1);

    // Consumables stay for sale whatever their credit holds; a store-only product never is.
    credits.setCredits(coins, 50);
    // The price is 50: a balance equal to it is enough, one coin less is not.
    EXPECT_TRUE(product(g::kProductContinue)->canBuyProductWithCredits());
    credits.setCredits(coins, 49);
    EXPECT_FALSE(product(g::kProductContinue)->canBuyProductWithCredits());
    auto pack = product(g::kProductCoinsPack1);
    EXPECT_FALSE(pack->hasEnoughChargedCredits());
    EXPECT_FALSE(pack->productIsCreditPurchaseable());
    // No coin price is an empty optional, not a price of 0, which would read as free.
    EXPECT_FALSE(pack->quantityChargeCredit(coins).has_value());
    EXPECT_EQ(product(g::kProductHero5)->quantityChargeCredit(coins), std::optional<double>(3000));
    // The social coin pack is owned exactly while there are coins.
    EXPECT_TRUE(product(g::kProductFacebookCoinsPack)->alreadyBoughtProduct());
    credits.setCredits(coins, 0);
    EXPECT_FALSE(product(g::kProductFacebookCoinsPack)->alreadyBoughtProduct());
}

// Owning the bundle and owning the single heroes are tied together both ways: buying the bundle
// makes the five owned, and the bundle counts as owned while the five are.
TEST(Economy, AllHeroesMakesEverySingleHeroOwned) {
    Installation install;
    auto run = install.start();
    auto& credits = run->app().get<vl::VLCredits>();
    auto& products = run->app().get<vl::VLProducts>();
    auto all = products.getProduct(std::string(g::kProductAllHeros));
    credits.setCredits(std::string(g::kCreditCoins), 10000);
    EXPECT_FALSE(all->alreadyBoughtProduct());
    EXPECT_FALSE(all->canBuyProductWithCredits()) << "store only";
    ASSERT_TRUE(products.buyProduct(*all, true));
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditCoins)), 10000);
    for (auto hero : {g::kProductHero2, g::kProductHero3, g::kProductHero4, g::kProductHero5, g::kProductHero6}) {
        auto p = products.getProduct(std::string(hero));
        EXPECT_TRUE(p->alreadyBoughtProduct()) << hero;
        // The 10000 coins would pay for any of them, so it is ownership that takes them off sale.
        EXPECT_FALSE(p->canBuyProductWithCredits()) << hero;
    }
    // Selling one hero back: all heroes is no longer owned; buying it again makes it owned by
    // the other route.
    products.sellProduct(*products.getProduct(std::string(g::kProductHero4)));
    // The bundle was bought once and that purchase still stands, so its ownership follows the
    // heroes' credits and not its own purchase count.
    EXPECT_FALSE(all->alreadyBoughtProduct());
    products.buyProduct(*products.getProduct(std::string(g::kProductHero4)));
    EXPECT_TRUE(all->alreadyBoughtProduct());
}

TEST(Economy, TheCatalogueAnswersOneObjectPerNameAndTheStoreIds) {
    Installation install;
    auto run = install.start();
    auto& products = run->app().get<vl::VLProducts>();
    // Compares pointers: two lookups must give the same object, so callers share one state.
    EXPECT_EQ(products.getProduct(std::string(g::kProductHero2)), products.getProduct(std::string(g::kProductHero2)));
    EXPECT_FALSE(products.getProduct(std::string("kProductNone")));
    EXPECT_FALSE(products.getProduct(std::nullopt));
    const std::string bundle = vl::configVL(run->app()).androidBundle;
    auto pack3 = products.getProduct(std::string(g::kProductCoinsPack3));
    EXPECT_EQ(pack3->record.productId, bundle + ".coin.pack3");
    EXPECT_EQ(products.getProductForId(bundle + ".coin.pack3"), pack3);
    // The ending is a known one, but the whole id has to match, bundle included.
    EXPECT_FALSE(products.getProductForId("com.other.coin.pack3"));
    EXPECT_EQ(products.getIAPProductsList().size(), 13u);
    EXPECT_TRUE(products.hasNonConsumableIAP());
    // The dynamic face answers the same object, and false where the typed one answers nothing.
    Value module = vl::require(run->app(), lib::VLProducts);
    Value hero = module.get("getProduct")(g::kProductHero2);
    EXPECT_EQ(vl::objectOf<vl::Product>(hero), products.getProduct(std::string(g::kProductHero2)));
    // The object is passed again as the first argument, since a method fetched from a dynamic
    // value isn't bound to it.
    EXPECT_EQ(hero.get("quantityChargeCredit")(hero, g::kCreditCoins), Value(200));
    EXPECT_EQ(module.get("quantityChargeCredit")(module.get("getProduct")(g::kProductRemoveAds), g::kCreditCoins),
              Value(false));
    // The module is also reachable as a global, and it is the same table, not a second one.
    EXPECT_EQ(vl::global(run->app(), "VLProducts"), module);
}

// A buy whose save fails is told to the caller; the credits stay granted in memory and reach
// the disk with the next save that works.
TEST(Economy, ABuyThatCannotBeSavedIsReportedToItsCaller) {
    Installation install;
    auto run = install.start(true);
    auto& credits = run->app().get<vl::VLCredits>();
    auto& products = run->app().get<vl::VLProducts>();
    credits.setCredits(std::string(g::kCreditCoins), 200);
    // Starts as true, so the false expected below can only come from the purchase.
    bool bought = true;
    {
        // Lets no file grow past 16 bytes, too few for either save. The block ends the limit
        // before the later save that has to work.
        testing_support::FileSizeLimit full(16);
        ASSERT_TRUE(full.ok());
        bought = products.buyProduct(*products.getProduct(std::string(g::kProductHero2)));
    }
    EXPECT_FALSE(bought);
    EXPECT_FALSE(run->takeHits().empty());
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditHero2)), 100);
    EXPECT_EQ(saved(*run, "VLCreditsFile.json")[g::kCreditHero2], Value(0)) << "the earlier copy stays";
    run->app().runtime().queueSystemEvent("applicationSuspend");
    run->app().runtime().advanceFrames(1);
    EXPECT_EQ(saved(*run, "VLCreditsFile.json")[g::kCreditHero2], Value(100));
    EXPECT_EQ(saved(*run, "VLProductsFile.json")[g::kProductHero2]["purchaseCount"], Value(1));
}

// Two lists of ten are kept per category: the recent scores, newest first, and the best, highest
// first. Posting to the network depends on neither.
TEST(Economy, TheGamesHighScoresKeepTenAndPostEveryScore) {
    Installation install;
    auto run = install.start();
    // On the Apple store every score goes to the distance board of Game Center.
    vl::VLStore(run->app()).apple = true;
    auto gameCenter = std::make_shared<engine::GameNetworkDouble>(run->app());
    engine::setGameNetwork(run->app(), gameCenter);
    auto posted = [&gameCenter] {
        std::vector<std::pair<Value, Value>> out;
        for (const auto& c : gameCenter->callsOf("setHighScore")) out.emplace_back(c.args["category"], c.args["value"]);
        return out;
    };
    Value config = vl::require(run->app(), vl::configModule(run->app(), lib::VLConfig::VLHighScoresManagerConfig));
    const std::string distance(g::kHighScoreCategoryDistance);
    auto manager = vl::HighScoresManager::create(run->app(), config);
    EXPECT_TRUE(manager->getHighScoresForCategory(distance).empty());
    const std::vector<int> added = {812, 1540, 230, 99, 1540, 3000, 5, 700, 701, 702, 12};
    // A new manager for each score, while the first one is asked for the results: the scores are
    // shared between managers, not held by the one that added them.
    for (int s : added) vl::HighScoresManager::create(run->app(), config)->addScoreToCategory(distance, s);
    // Eleven scores were added, so the oldest, 812, has dropped out here, though it stays among
    // the best below.
    EXPECT_EQ(manager->getScoresForCategory(distance),
              (std::vector<Value>{12, 702, 701, 700, 5, 3000, 1540, 99, 230, 1540}));
    // Here the lowest score, 5, is the one that drops out. The two 1540s both keep their place.
    EXPECT_EQ(manager->getHighScoresForCategory(distance),
              (std::vector<Value>{3000, 1540, 1540, 812, 702, 701, 700, 230, 99, 12}));
    ASSERT_EQ(posted().size(), added.size());
    EXPECT_EQ(posted().back(), std::make_pair(Value(std::string(SKYHOPPER_ANDROID_BUNDLE) + ".highscore.distance"), Value(12)));
    // A score below all ten best changes the recent list only, and is still posted.
    manager->addScoreToCategory(distance, 1);
    EXPECT_EQ(manager->getHighScoresForCategory(distance).back(), Value(12));
    EXPECT_EQ(manager->getScoresForCategory(distance).front(), Value(1));
    EXPECT_EQ(posted().size(), added.size() + 1);
    Value stored = run->app().get<vl::VLSettingsFile>().read("kHighScoresSettingsKey");
    EXPECT_EQ(stored[distance]["highScores"].asTable()->length(), 10u);
}

}  // namespace
