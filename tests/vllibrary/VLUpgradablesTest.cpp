// Upgradables priced per level, bought through the real purchase front end and catalogue: the
// level from the level product's count (across a restart), the next level's price per currency,
// the checks and upgrades up to the top, the upgrade notification (once, and only for its own
// product), a currency without a price, prices and information given as functions, resetLevel,
// and the module's dynamic face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/NativeUiDouble.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLUpgradables.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// A price is a record with one entry, credit name to quantity, so price("coins", 20) reads as
// {"coins":20}.
Value price(const char* credit, double quantity) { return Value::record({{credit, quantity}}); }

// Three levels: reaching level 2 costs 20 coins or 1 gem, level 3 costs 40 coins (no gem price).
Value ladder() {
    // The keys 1 to 3 are the levels, and the highest one gives the maximum level. An upgradable
    // begins at level 1, so the first upgrade pays level 2's price of 20 and not the 10 listed
    // under level 1.
    Value config = Value::table();
    config.set(1, Value::record({{"info", Value::record({{"speed", 1}})}, {"chargeCredits", Value::record({{"coins", price("coins", 10)}})}}));
    config.set(2, Value::record({{"info", Value::record({{"speed", 2}})},
                                 {"chargeCredits", Value::record({{"coins", price("coins", 20)}, {"gems", price("gems", 1)}})}}));
    config.set(3, Value::record({{"info", Value::record({{"speed", 3}})}, {"chargeCredits", Value::record({{"coins", price("coins", 40)}})}}));
    return config;
}

// One run of the app on a given installation, with its shop set up and its signals recorded. The
// callbacks hold this, so a Start must stay where it was built. Two built on the same installation
// share what has been saved there.
struct Start {
    explicit Start(persistence_testing::Installation& install) : run(install.start()) {
        engine::App& a = app();
        a.console().capture();
        vl::VLStore(a).google = true;
        // The badge is an ordinary product costing 1 coin. It is there to show that buying
        // something else does not count as an upgrade.
        a.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) {
            return Value::record({{"badge", Value::record({{"purchaseCredits", Value::array({Value::record({{"name", "badge"}})})},
                                                           {"chargeCredits", Value::array({Value::record({{"name", "coins"}, {"quantity", 1}})})}})}});
        });
        // The app and the test share this object, which lets a test count the alerts that the
        // purchase code shows.
        ui = std::make_shared<engine::NativeUiDouble>(a);
        a.put<engine::NativeUi>(ui);
        auto centre = vl::defaultNotificationCentre(a);
        for (std::string_view signal : {vl::kVLUpgradableDidUpgradeNotification, vl::kNotificationDidNotBuy})
            keep.emplace_back(centre->registerCallback(vl::Signal(signal), Value(vl::Function([this, signal](const vl::Args& args) {
                // The sender, when there is one, is the second argument, hence the size check
                // before it is read. An upgrade is recorded as signal:name, a signal without an
                // upgradable as its bare name.
                auto u = args.size() > 1 ? vl::objectOf<vl::Upgradable>(args[1]) : nullptr;
                heard.push_back(std::string(signal) + (u ? ":" + u->name() : ""));
                return Value();
            }))));
    }
    engine::App& app() { return run->app(); }
    vl::VLCredits& credits() { return app().get<vl::VLCredits>(); }
    // Hands over the list and leaves it empty, so each check sees just the signals since the last
    // take.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    // Declared first and so destroyed last, after the connections and the UI that belong to its
    // app.
    std::unique_ptr<persistence_testing::Run> run;
    std::shared_ptr<engine::NativeUiDouble> ui;
    // These keep the callbacks registered. Dropping one ends its registration.
    std::vector<engine::ScopedConnection> keep;
    std::vector<std::string> heard;
};

const std::string kUpgraded(vl::kVLUpgradableDidUpgradeNotification);

TEST(Upgradables, ClimbLevelByLevelAtEachLevelsPriceAndAnnounceEachUpgradeOnce) {
    persistence_testing::Installation install;
    Start s(install);
    auto magnet = vl::Upgradable::create(s.app(), "magnet", ladder());
    EXPECT_EQ(magnet->getLevel(), 1);
    EXPECT_EQ(magnet->getMaxLevel(), 3);
    // Records are compared as JSON text, which checks names and numbers in one go.
    EXPECT_EQ(vl::encodeJson(magnet->getNextLevelPrice("coins")), R"({"coins":20})");
    EXPECT_EQ(vl::encodeJson(magnet->getLevelInfo()), R"({"speed":1})");
    EXPECT_EQ(vl::encodeJson(magnet->getNextLevelInfo()), R"({"speed":2})");
    // The level follows the product's count, so the product has to be consumable: it is bought
    // again for each level.
    EXPECT_TRUE(magnet->product()->record.consumable);
    EXPECT_TRUE(magnet->product()->record.disableAnalytics);
    EXPECT_FALSE(magnet->product()->productIsIAP());

    EXPECT_FALSE(magnet->canUpgradeWithCurrency("coins"));
    // 30 coins cover the 20 that level 2 costs and leave 10.
    s.credits().addCredits("coins", 30);
    EXPECT_TRUE(magnet->canUpgradeWithCurrency("coins"));
    EXPECT_TRUE(magnet->upgrade("coins"));
    EXPECT_EQ(magnet->getLevel(), 2);
    EXPECT_EQ(s.credits().getCredits("coins"), 10);
    EXPECT_EQ(s.take(), std::vector<std::string>{kUpgraded + ":magnet"});

    // The next price is level 3's; too few coins: the front end refuses with its alert.
    EXPECT_FALSE(magnet->canUpgradeWithCurrency("coins"));
    // The return value says that a purchase was started, not that it succeeded. With 10 coins
    // against a price of 40 it is still true, and the refusal shows in the unchanged level and in
    // the signal.
    EXPECT_TRUE(magnet->upgrade("coins"));
    EXPECT_EQ(magnet->getLevel(), 2);
    EXPECT_EQ(s.take(), std::vector<std::string>{std::string(vl::kNotificationDidNotBuy)});
    // 10 + 30 is exactly the 40 needed, so a balance equal to the price is enough and ends at 0.
    s.credits().addCredits("coins", 30);
    EXPECT_TRUE(magnet->upgrade("coins"));
    EXPECT_EQ(magnet->getLevel(), 3);
    EXPECT_EQ(s.take(), std::vector<std::string>{kUpgraded + ":magnet"});

    // At the top nothing more is offered.
    EXPECT_FALSE(magnet->canUpgradeWithCurrency("coins"));
    // False here, unlike the refused purchase above: with no next level the front end is not
    // entered, so neither signal is sent.
    EXPECT_FALSE(magnet->upgrade("coins"));
    EXPECT_TRUE(magnet->getNextLevelInfo().isNil());
    EXPECT_TRUE(magnet->getNextLevelPrice("coins").isNil());
    EXPECT_TRUE(s.take().empty());
    EXPECT_EQ(s.credits().getCredits("coins"), 0);
}

TEST(Upgradables, ACurrencyWithoutAPriceAtTheNextLevelCannotBuyIt) {
    persistence_testing::Installation install;
    Start s(install);
    auto magnet = vl::Upgradable::create(s.app(), "magnet", ladder());
    s.credits().addCredits("gems", 5);
    EXPECT_TRUE(magnet->upgrade("gems"));  // level 2 has a gem price
    EXPECT_EQ(magnet->getLevel(), 2);
    EXPECT_EQ(s.credits().getCredits("gems"), 4);
    s.take();
    // Level 3 has none: no charge credits, so the credit route's no-credits ending.
    EXPECT_TRUE(magnet->getNextLevelPrice("gems").isNil());
    EXPECT_FALSE(magnet->canUpgradeWithCurrency("gems"));
    // A currency without a price leaves the charge unset, which differs from a charge of zero: the
    // level must not turn out to be free.
    EXPECT_FALSE(magnet->product()->record.chargeCredits.has_value());
    // Earlier steps may have shown alerts of their own, so the test counts from here and expects
    // one more.
    const auto alerts = s.ui->shownAlerts().size();
    EXPECT_TRUE(magnet->upgrade("gems"));
    EXPECT_EQ(magnet->getLevel(), 2);
    EXPECT_EQ(s.credits().getCredits("gems"), 4);
    EXPECT_EQ(s.take(), std::vector<std::string>{std::string(vl::kNotificationDidNotBuy)});
    EXPECT_EQ(s.ui->shownAlerts().size(), alerts + 1);
}

TEST(Upgradables, OnlyTheirOwnProductsPurchaseAnnouncesAnUpgrade) {
    persistence_testing::Installation install;
    Start s(install);
    auto magnet = vl::Upgradable::create(s.app(), "magnet", ladder());
    auto shield = vl::Upgradable::create(s.app(), "shield", ladder());
    // Exactly the price of the badge, so the purchase goes through and leaves no coins for the
    // steps that follow.
    s.credits().addCredits("coins", 1);
    s.app().get<vl::VLShop>().buy(s.app().get<vl::VLProducts>().getProduct(std::string("badge")));
    // The badge's purchase credit names no quantity, and one is added.
    EXPECT_EQ(s.credits().getCredits("badge"), 1);
    EXPECT_TRUE(s.take().empty());
    s.credits().addCredits("coins", 20);
    shield->upgrade("coins");
    // Both upgradables are alive at this point, yet the purchase is announced once and under the
    // name of the one bought.
    EXPECT_EQ(s.take(), std::vector<std::string>{kUpgraded + ":shield"});
    EXPECT_EQ(magnet->getLevel(), 1);
    // A dropped upgradable hears nothing any more.
    shield.reset();
    s.credits().addCredits("coins", 20);
    magnet->upgrade("coins");
    EXPECT_EQ(s.take(), std::vector<std::string>{kUpgraded + ":magnet"});
}

TEST(Upgradables, TheLevelIsTheSavedCountSharedByNameAndResetKeepsTheCreditsSpent) {
    persistence_testing::Installation install;
    {
        // The inner scope ends this run before the next begins, so level 2 can reach the second
        // run only through what was saved.
        Start s(install);
        auto magnet = vl::Upgradable::create(s.app(), "magnet", ladder());
        s.credits().addCredits("coins", 20);
        magnet->upgrade("coins");
        EXPECT_EQ(magnet->getLevel(), 2);
    }
    Start again(install);
    auto magnet = vl::Upgradable::create(again.app(), "magnet", ladder());
    // A second object of the same name reads the same count. It sees the reset made through magnet
    // because the level is looked up when asked for, not kept in the object.
    auto twin = vl::Upgradable::create(again.app(), "magnet", ladder());
    EXPECT_EQ(magnet->getLevel(), 2);
    EXPECT_EQ(twin->getLevel(), 2);
    magnet->resetLevel();
    EXPECT_EQ(twin->getLevel(), 1);
    // The 20 coins paid for level 2 are not given back by the reset.
    EXPECT_EQ(again.credits().getCredits("coins"), 0);
    // Started while the previous run is still in scope, so the reset must already be saved without
    // waiting for that run to end.
    Start third(install);
    EXPECT_EQ(vl::Upgradable::create(third.app(), "magnet", ladder())->getLevel(), 1);
}

TEST(Upgradables, PricesAndInformationMayBeFunctionsOfTheLevel) {
    persistence_testing::Installation install;
    Start s(install);
    std::vector<std::string> asked;
    // With functions in place of a table there are no levels to count, so maxLevel has to be
    // given. The analytics flag set here replaces the default of true seen on the magnet.
    Value config = Value::record({
        {"maxLevel", 5},
        {"disableAnalytics", false},
        {"info", vl::Function([](const vl::Args& a) { return Value::record({{"level", a.at(1)}}); })},
        {"chargeCredits", vl::Function([&asked](const vl::Args& a) {
             // The currency is the second argument and the level the third. Logging them as
             // coins@3 shows both the order of the arguments and how often the function is called.
             asked.push_back(a.at(1).toString() + "@" + a.at(2).toString());
             return a.at(1) == Value("coins") ? price("coins", a.at(2).asNumber() * 10) : Value();
         })},
    });
    auto jetpack = vl::Upgradable::create(s.app(), "jetpack", config);
    EXPECT_EQ(jetpack->getMaxLevel(), 5);
    EXPECT_FALSE(jetpack->product()->record.disableAnalytics);
    EXPECT_EQ(jetpack->getInfoForLevel(4).get("level"), Value(4));
    // Level 6 is above the maximum of 5, so the answer is nil even though the function would give
    // a record for any number.
    EXPECT_TRUE(jetpack->getInfoForLevel(6).isNil());
    EXPECT_EQ(vl::encodeJson(jetpack->getPriceForLevel(3, "coins")), R"({"coins":30})");
    EXPECT_TRUE(jetpack->getPriceForLevel(3, "gems").isNil());
    EXPECT_EQ(asked, (std::vector<std::string>{"coins@3", "gems@3"}));
    EXPECT_TRUE(jetpack->getPriceForLevel(6, "coins").isNil());  // above the top: not asked
    EXPECT_EQ(asked.size(), 2u);
    // The next level is 2, priced at 2 * 10 = 20, which these coins just cover.
    s.credits().addCredits("coins", 20);
    EXPECT_TRUE(jetpack->canUpgradeWithCurrency("coins"));
    // Without any information configured a level answers an empty record.
    const Value none = vl::Upgradable::create(s.app(), "plain", Value::record({{"maxLevel", 2}}))->getLevelInfo();
    // An existing level without information gives an empty table, while a level above the top
    // gives nil. Callers can tell the two apart.
    ASSERT_TRUE(none.isTable());
    EXPECT_TRUE(none.asTable()->entries().empty());
}

TEST(Upgradables, TheModulesFaceMakesUpgradablesWithTheirMethods) {
    persistence_testing::Installation install;
    Start s(install);
    const Value module = vl::require(s.app(), lib::VLUpgradables);
    EXPECT_EQ(module.get("didUpgradeNotification"), Value(kUpgraded));
    // The factory function gets just the name and the configuration. The methods of what it
    // returns get the object first, as in the calls below.
    const Value magnet = module.get("new").call({"magnet", ladder()});
    EXPECT_EQ(magnet.get("name"), Value("magnet"));
    EXPECT_EQ(magnet.get("getLevel").call({magnet}), Value(1));
    EXPECT_EQ(magnet.get("canUpgradeWithCurrency").call({magnet, "coins"}), Value(false));
    s.credits().addCredits("coins", 20);
    // The 20 coins match level 2's price, so the same check that was false two steps earlier no
    // longer stands in the way.
    EXPECT_EQ(magnet.get("upgrade").call({magnet, "coins"}), Value(true));
    EXPECT_EQ(magnet.get("getLevel").call({magnet}), Value(2));
    EXPECT_EQ(magnet.get("product").get("name"), Value("magnet"));
    EXPECT_EQ(s.take(), std::vector<std::string>{kUpgraded + ":magnet"});
}

}  // namespace
