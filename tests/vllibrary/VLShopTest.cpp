// The purchase front end (VLShop) over VLShopTransaction, the Google adapter and the store
// double, with a small catalogue of its own: the fault paths of the store route as one table
// (cancel, failures, time-outs, late and duplicate answers, unknown ids, forged signatures, a
// store that never answers, consumables), each checked on the ledger, the notifications and the
// transactions finished; then the credit route and its offers, restore windows and prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AppStore.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/StoreDouble.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLGoogleIAPv3.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLShopTransaction.hpp"

namespace {

using engine::StoreDouble;
using Outcome = engine::StoreDouble::Outcome;
using vl::Value;
namespace lib = vl::modules;

// One key goes both to the library's configuration, which verifies purchases, and to the store
// double, which signs them. Ordinary scripted purchases therefore pass the check, and only the
// answer scripted as forged fails it.
constexpr const char* kKey = "test store key";

// Makes one entry of a purchaseCredits or chargeCredits list.
Value amount(const char* name, double quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }

// gold is the currency. "pack" (store only, consumable) grants 1000 gold; "skin" (store only)
// grants the skin; "hero" costs 200 gold or comes from the store; "limited" is a store-only
// non-consumable that is not granted twice.
Value catalogue() {
    // The keys are the names getProduct takes, while productId is what the store knows the product
    // by. "badge" has no productId, so it can be had for 5 gold only and the store can never be
    // offered for it.
    return Value::record({
        {"pack", Value::record({{"purchaseCredits", Value::array({amount("gold", 1000)})},
                                {"productId", "x.pack"},
                                {"consumable", true}})},
        {"skin", Value::record({{"purchaseCredits", Value::array({amount("skin", 1)})}, {"productId", "x.skin"}})},
        {"hero", Value::record({{"purchaseCredits", Value::array({amount("hero", 100)})},
                                {"chargeCredits", Value::array({amount("gold", 200)})},
                                {"productId", "x.hero"}})},
        {"limited", Value::record({{"purchaseCredits", Value::array({amount("limited", 1)})},
                                   {"productId", "x.limited"},
                                   {"limitRestore", true}})},
        {"badge", Value::record({{"purchaseCredits", Value::array({amount("badge", 1)})},
                                 {"chargeCredits", Value::array({amount("gold", 5)})}})},
    });
}

// A complete shop for one test: a fresh installation with its app, the catalogue above, the two
// doubles and a log of the shop's notifications. The constructor prepares everything VLShop relies
// on before making it, and tests then drive it through buy, frames and ms and read the results
// with take, credit and finished.
struct Shop {
    explicit Shop(std::function<void(StoreDouble&)> script = {}, bool amazon = false) {
        run = install.start();
        engine::App& a = app();
        a.console().capture();
        (amazon ? vl::VLStore(a).amazon : vl::VLStore(a).google) = true;
        // Must be the same key as the one given to the store double below, or honest purchases
        // would fail verification too.
        vl::configVL(a).storeVerificationKey = kKey;
        // Installed before VLShop is made, so that the products come from the small catalogue of
        // this test.
        a.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) { return catalogue(); });
        store = std::make_shared<StoreDouble>(a);
        // The flag is true for x.pack alone, matching the one consumable in the catalogue. The id
        // is compared as a std::string, since comparing two char pointers would compare addresses
        // and not text.
        for (const char* id : {"x.pack", "x.skin", "x.hero", "x.limited"}) store->addProduct(id, id == std::string("x.pack"));
        store->setSigningKey(kKey);
        // The script runs before the shop exists, so a scripted answer to the product list already
        // applies to the first load.
        if (script) script(*store);
        a.put<engine::AppStore>(store);
        ui = std::make_shared<engine::NativeUiDouble>(a);
        a.put<engine::NativeUi>(ui);
        auto centre = vl::defaultNotificationCentre(a);
        for (std::string_view signal : {vl::kNotificationDidBuy, vl::kNotificationDidNotBuy, vl::kNotificationWillBuyIAP,
                                        vl::kNotificationProductNotAvailable, vl::kNotificationDidSell})
            keep.emplace_back(centre->registerCallback(
                vl::Signal(signal), vl::Function([this, s = std::string(signal)](const vl::Args& args) {
                    // The product is the second argument. A notification that carries none is
                    // logged with "-", which is how the tests tell "ShopNotificationDidNotBuy:-"
                    // from "ShopNotificationDidNotBuy:skin".
                    auto p = args.size() > 1 ? vl::objectOf<vl::Product>(args[1]) : nullptr;
                    heard.push_back(s + ":" + (p ? p->name : "-"));
                    return Value();
                })));
        // The shop comes last, once the store, the interface, the catalogue and the listeners are
        // in place. The frame after it lets the store double deliver its product list, unless the
        // script delays or withholds that answer.
        a.get<vl::VLShop>();
        frames(1);  // the product details
    }
    engine::App& app() { return run->app(); }
    vl::VLShop& shop() { return app().get<vl::VLShop>(); }
    vl::ProductPtr product(const char* name) { return app().get<vl::VLProducts>().getProduct(std::string(name)); }
    double credit(const char* name) { return app().get<vl::VLCredits>().getCredits(name); }
    void frames(int n) { app().runtime().advanceFrames(n); }
    // Advances the app's own clock, so a wait of 90 seconds costs the test no real time.
    void ms(double t) { app().runtime().advanceTime(t); }
    // Hands over the log and leaves it empty, so each check sees only what was posted since the
    // previous one.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
    // Transaction ids the store was told to finish, and whether any was finished twice.
    std::vector<std::string> finished() const {
        std::vector<std::string> ids;
        for (const auto& c : store->callsOf("finishTransaction")) ids.push_back(c.args.get("identifier").stringOr(""));
        return ids;
    }
    // Sorts a copy so that equal ids become neighbours: t2, t1, t2 turns into t1, t2, t2 and the
    // last pair is found.
    bool finishedTwice() const {
        auto ids = finished();
        std::sort(ids.begin(), ids.end());
        return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
    }
    // Searches the whole history of alerts, so an alert that has since been closed still counts.
    bool alertShown(const std::string& title) const {
        for (const auto& a : ui->shownAlerts())
            if (a.title == title) return true;
        return false;
    }

    // Declared before the run, so it is destroyed after it: the app goes first, then the
    // installation it was started from.
    persistence_testing::Installation install;
    std::unique_ptr<persistence_testing::Run> run;
    std::shared_ptr<StoreDouble> store;
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::vector<std::string> heard;
    // Declared last and so destroyed first. The callbacks write to the log through this object,
    // and they are disconnected before the log goes away.
    std::vector<engine::ScopedConnection> keep;
};

TEST(VLShop, EveryFaultPathOfTheStoreRouteEndsOnceAndGrantsExactlyWhatWasBought) {
    // One row: the script sets the store's answer, waitMs lets it play out, and the remaining
    // fields are the state expected at that point. The further checks run afterwards and may buy
    // again, so the expected values do not include their effects.
    struct Case {
        const char* what;
        const char* product;
        std::function<void(StoreDouble&)> script;
        double waitMs;
        double gold, skin;                 // the ledger afterwards
        std::vector<std::string> heard;    // after will-buy
        std::size_t finished;              // transactions finished with the store
        std::function<void(Shop&)> also;   // further checks
    };
    // A granted skin finishes one transaction, a granted pack two with different ids. A cancelled
    // or failed purchase is finished as well, whereas an unknown id or a forged signature leaves
    // the transaction unfinished. A time-out names the product in its did-not-buy; a store answer
    // that fails does not. In the late row the answer comes at 95 s, after the purchase has timed
    // out, so did-not-buy is followed by did-buy and the 1000 gold still arrive once.
    const std::vector<Case> cases = {
        {"bought", "skin", [](StoreDouble& s) { s.scriptPurchase(Outcome::success()); }, 100, 0, 1,
         {"ShopNotificationDidBuy:skin"}, 1, {}},
        {"cancelled by the player", "skin", [](StoreDouble& s) { s.scriptPurchase(Outcome::cancelled()); }, 100, 0, 0,
         {"ShopNotificationDidNotBuy:-"}, 1, {}},
        {"failed: the store's text is shown", "skin",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::failed(6, "The card was declined", false)); }, 200, 0, 0,
         {"ShopNotificationDidNotBuy:-"}, 1,
         [](Shop& s) { EXPECT_EQ(s.ui->shownAlerts().back().message, "The card was declined"); }},
        {"failed: cancelled in the store's own dialogue, no alert", "skin",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::failed(-1005, "", false)); }, 200, 0, 0,
         {"ShopNotificationDidNotBuy:-"}, 1, [](Shop& s) { EXPECT_TRUE(s.ui->shownAlerts().empty()); }},
        {"failed: already owned", "skin", [](StoreDouble& s) { s.scriptPurchase(Outcome::failed(7, "owned", false)); },
         200, 0, 0, {"ShopNotificationDidNotBuy:-"}, 1,
         [](Shop& s) { EXPECT_TRUE(s.alertShown("VLShopTransaction AlreadyOwned Title")); }},
        {"no answer: the purchase times out and the store is not left busy", "skin",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::never()); }, 90000, 0, 0, {"ShopNotificationDidNotBuy:skin"}, 0,
         [](Shop& s) {
             // If the adapter still counted the unanswered purchase as running, the next one could
             // not go out. The lines below prove the point with a second purchase that does
             // succeed.
             EXPECT_FALSE(s.app().get<vl::VLGoogleIAPv3>().isBusy());
             s.store->scriptPurchase(Outcome::success());
             s.shop().buy(s.product("skin"));
             s.frames(2);
             EXPECT_EQ(s.credit("skin"), 1) << "a later purchase reaches the store";
         }},
        {"a late answer after the time-out is still granted, once", "pack",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::success().after(95000)); }, 96000, 1000, 0,
         {"ShopNotificationDidNotBuy:pack", "ShopNotificationDidBuy:pack"}, 2, {}},
        {"the same transaction handed twice is granted once", "pack",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::success().twice()); }, 100, 1000, 0,
         {"ShopNotificationDidBuy:pack"}, 2, {}},
        {"an id no product carries: nothing granted, left with the store", "skin",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::success().withId("x.unknown")); }, 100, 0, 0,
         {"ShopNotificationDidNotBuy:-"}, 0,
         [](Shop& s) {
             EXPECT_TRUE(s.app().console().contains(
                 "ERROR : VLShop : transactionComplete - product for id x.unknown not found!"));
             EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
         }},
        {"a forged signature: nothing granted, not finished", "pack",
         [](StoreDouble& s) { s.scriptPurchase(Outcome::success().forgedSignature()); }, 100, 0, 0,
         {"ShopNotificationDidNotBuy:-"}, 0, [](Shop& s) { EXPECT_TRUE(s.app().console().contains("failed its verification")); }},
        {"a consumable is consumed once granted", "pack", [](StoreDouble& s) { s.scriptPurchase(Outcome::success()); },
         100, 1000, 0, {"ShopNotificationDidBuy:pack"}, 2,
         [](Shop& s) {
             // One consume request is enough, and after it the store no longer holds the pack as
             // owned, so it can be bought again.
             EXPECT_EQ(s.store->callsOf("consumePurchase").size(), 1u);
             EXPECT_FALSE(s.store->owns("x.pack")) << "the store freed it";
         }},
        {"the product details never come: not available after 15 s, loading not locked", "skin",
         [](StoreDouble& s) { s.setProductsAnswer(StoreDouble::ProductsAnswer::Never); }, 15000, 0, 0, {}, 0,
         [](Shop& s) {
             // The row expects no notification during the wait because the alert is still open;
             // the product is reported as not available only after its button is clicked and a
             // frame has run.
             ASSERT_NE(s.ui->currentAlert(), nullptr);
             EXPECT_EQ(s.ui->currentAlert()->title, "VLShop Error");
             s.ui->clickAlertButton(1);
             s.frames(1);
             EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationProductNotAvailable:skin"});
             // Counted beforehand because loads have already gone out by now. Asking for a price
             // while the list is missing must start exactly one more.
             const std::size_t loads = s.store->callsOf("loadProducts").size();
             s.shop().getLocalizedIAPPrice(std::string("x.skin"));
             EXPECT_EQ(s.store->callsOf("loadProducts").size(), loads + 1) << "a new load goes out";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own shop, so ledger, store and log start afresh and rows cannot affect
        // one another.
        Shop s(c.script);
        s.shop().buy(s.product(c.product));
        // Read before any time passes: will-buy is posted inside buy itself. The assertion below
        // guards the call to front() on an empty log.
        auto first = s.take();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front(), std::string("ShopNotificationWillBuyIAP:") + c.product);
        first.erase(first.begin());
        EXPECT_TRUE(s.app().get<engine::NativeUi>().activityIndicatorVisible()) << "the wait blocks the interface";
        s.ms(c.waitMs);
        // Joins what buy posted after will-buy with what the wait brought, in order. The log is
        // then cleared so that the row's further checks see only their own notifications.
        first.insert(first.end(), s.heard.begin(), s.heard.end());
        s.heard.clear();
        EXPECT_EQ(first, c.heard);
        EXPECT_EQ(s.credit("gold"), c.gold);
        EXPECT_EQ(s.credit("skin"), c.skin);
        EXPECT_EQ(s.finished().size(), c.finished);
        EXPECT_FALSE(s.finishedTwice());
        // Runs after the ledger checks because it can change the ledger: the time-out row buys the
        // skin and raises it from 0 to 1.
        if (c.also) c.also(s);
        // For rows that end without a purchase, the indicator shown at the start must be gone, or
        // the player would stay locked out. Finding the text at position 0 is a test for the
        // beginning, so both the "-" and the named form match.
        if (c.heard.empty() || c.heard.back().rfind("ShopNotificationDidNotBuy", 0) == 0) {
            EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
        }
    }
}

// The product list arrives only after 5 s, so the purchase has to be held back. Will-buy is posted
// twice, once when the player asks and once when the held purchase goes ahead, but the store
// receives a single request.
TEST(VLShop, AStorePurchaseBeforeTheProductDetailsWaitsForThemAndAsksOnce) {
    Shop s([](StoreDouble& st) { st.setProductsAnswer(StoreDouble::ProductsAnswer::Catalogue, 5000); });
    EXPECT_FALSE(s.app().get<vl::VLShopTransaction>().getOnlineProductsList());
    s.shop().buy(s.product("skin"), {.dontBlockInterface = true});
    EXPECT_EQ(s.shop().lastProduct(), s.product("skin"));
    EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
    // A little more than the 5000 ms delay, which leaves room for the purchase that follows the
    // list.
    s.ms(5100);
    EXPECT_EQ(s.store->callsOf("purchase").size(), 1u);
    EXPECT_EQ(s.credit("skin"), 1);
    EXPECT_EQ(s.take(), (std::vector<std::string>{"ShopNotificationWillBuyIAP:skin", "ShopNotificationWillBuyIAP:skin",
                                                  "ShopNotificationDidBuy:skin"}));
}

TEST(VLShop, OwnedProductsAndRepeatsAreRefusedWithDidNotBuy) {
    Shop s;
    // Without a script the store double answers with success, and two frames are enough for the
    // grant.
    s.shop().buy(s.product("skin"));
    s.frames(2);
    ASSERT_EQ(s.credit("skin"), 1);
    s.take();
    // Owned: the forced store route is refused before any request.
    s.shop().buy(s.product("skin"), {.isIAP = true});
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidNotBuy:skin"});
    EXPECT_TRUE(s.alertShown("VLShop Already Bougth Title"));
    // Still the one request from the first purchase; the refused one never reached the store.
    EXPECT_EQ(s.store->callsOf("purchase").size(), 1u);

    // A restore grants a counted non-consumable again, except one with limitRestore.
    s.store->grant("x.limited");
    // Records a purchase of "limited" directly, without the shop, so the restore meets a product
    // that has already been granted. Its credit must then stay at 1.
    s.app().get<vl::VLProducts>().buyProduct(*s.product("limited"), true);
    s.shop().restore();
    s.shop().restore();  // within the window: nothing
    s.frames(2);
    EXPECT_EQ(s.store->callsOf("restore").size(), 1u);
    // One from the purchase and one from the restore; the credit below follows the same sum, 1 + 1
    // = 2.
    EXPECT_EQ(s.app().get<vl::VLProducts>().getPurchaseCount("skin"), 2);
    EXPECT_EQ(s.credit("skin"), 2);
    EXPECT_EQ(s.credit("limited"), 1) << "not granted twice";
    EXPECT_TRUE(s.app().console().contains("VLShop :: WARNING :: Purchasing non consumable item more than once"));
    auto heard = s.take();
    // Searched for anywhere in the log, as the order in which a restore hands back its products is
    // not part of the check.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "ShopNotificationDidNotBuy:limited"), heard.end());
    // Restore mode stays on after the products have arrived and ends only when its time runs out.
    // The transaction log's restore flag goes on and off with it.
    EXPECT_TRUE(s.shop().restoreMode());
    EXPECT_TRUE(s.app().get<vl::VLShopTransaction>().logAsRestore());
    s.ms(vl::VLShop::kRestoreTimeout);
    EXPECT_FALSE(s.shop().restoreMode());
    EXPECT_FALSE(s.app().get<vl::VLShopTransaction>().logAsRestore());
    EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
    EXPECT_FALSE(s.finishedTwice());
}

TEST(VLShop, TheCreditRouteChargesOrOffersTheStore) {
    Shop s;
    auto& credits = s.app().get<vl::VLCredits>();
    // Enough gold: charged and granted with credits, the store untouched.
    credits.setCredits("gold", 250);
    // 250 gold less the price of 200 leaves 50. This route finishes inside buy, so no frame is
    // needed before the checks.
    s.shop().buy(s.product("hero"));
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidBuy:hero"});
    EXPECT_EQ(s.credit("gold"), 50);
    EXPECT_EQ(s.credit("hero"), 100);
    EXPECT_TRUE(credits.logsCreditsChanged());

    // Short of gold, a product the store sells: the store offer; accepting buys it there.
    credits.setCredits("hero", 0);
    // The player now has no hero and 50 gold against a price of 200. Since hero also has a store
    // id, the shop offers the store instead of refusing.
    s.shop().buy(s.product("hero"));
    ASSERT_NE(s.ui->currentAlert(), nullptr);
    EXPECT_EQ(s.ui->currentAlert()->message, "VLShop Offer iAP Description");
    // Button 2 accepts the offer and button 1, used further down, declines it.
    s.ui->clickAlertButton(2);
    s.frames(3);
    EXPECT_EQ(s.take(), (std::vector<std::string>{"ShopNotificationWillBuyIAP:hero", "ShopNotificationDidBuy:hero"}));
    EXPECT_EQ(s.credit("gold"), 50) << "no gold for a store purchase";
    EXPECT_EQ(s.credit("hero"), 100);

    // Refusing an offer of another product posts did-not-buy with that product; closing the
    // alert without a button posts nothing.
    credits.setCredits("gold", 0);
    // With no gold the badge is out of reach, and the options name another product and text for
    // the offer. Declining is reported for "skin", the product offered, not for the badge that was
    // asked for.
    s.shop().buy(s.product("badge"), {.offerIAP = "skin", .offerMSG = "More skins?"});
    ASSERT_NE(s.ui->currentAlert(), nullptr);
    EXPECT_EQ(s.ui->currentAlert()->message, "More skins?");
    s.ui->clickAlertButton(1);
    s.frames(1);
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidNotBuy:skin"});
    s.shop().displayCreditsOffer(s.product("badge"));
    // Closes the alert without choosing a button, which has to stay silent.
    s.ui->dismissAlert();
    s.frames(1);
    EXPECT_TRUE(s.take().empty());

    // Nothing to offer: the no-credits alert.
    s.shop().buy(s.product("badge"));
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidNotBuy:badge"});
    EXPECT_EQ(s.ui->shownAlerts().back().message, "VLShop No Credits Description");

    // Selling back gives the gold back only while the purchase credits are held.
    credits.setCredits("hero", 100);
    // The price paid, 200 gold, comes back on top of 0 while the hero is held. In the second try
    // the hero credit is 0, so the gold stays at 200 and only one did-sell is logged.
    s.shop().sellWithCredits(s.product("hero"));
    EXPECT_EQ(s.credit("gold"), 200);
    credits.setCredits("hero", 0);
    s.shop().sellWithCredits(s.product("hero"));
    EXPECT_EQ(s.credit("gold"), 200);
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidSell:hero"});
}

// A listener of the purchase may replace the very pointer the caller handed to buy (a shop cell
// moves on to its next product): the purchase finishes with the product it was asked for.
TEST(VLShop, ADidBuyListenerThatReplacesTheCallersProductDoesNotDisturbThePurchase) {
    Shop s;
    s.app().get<vl::VLCredits>().setCredits("gold", 250);
    vl::ProductPtr held = s.product("hero");
    // Declared after the pointer it captures by reference, so it disconnects before that pointer
    // is destroyed.
    engine::ScopedConnection replaces = vl::defaultNotificationCentre(s.app())->registerCallback(
        vl::Signal(vl::kNotificationDidBuy), vl::Function([&held](const vl::Args&) {
            held.reset();
            return Value();
        }));
    // The listener empties the caller's pointer in the middle of this call, so buy cannot rely on
    // it once did-buy has been posted.
    s.shop().buy(held);
    EXPECT_EQ(s.take(), std::vector<std::string>{"ShopNotificationDidBuy:hero"});
    EXPECT_EQ(s.credit("hero"), 100);
}

TEST(VLShop, AStoreThatCannotPurchaseRefusesAtOnceWithoutAWait) {
    // The Amazon store without its native module: it cannot purchase, and never answers a load.
    Shop s({}, true);
    EXPECT_TRUE(s.app().console().contains("Sollex Enterprise: VLNAmazonIAP missing."));
    EXPECT_FALSE(s.app().get<vl::VLShopTransaction>().getOnlineProductsList());
    // Lets the purchase go ahead without a product list, which this store never delivers. Without
    // it, buy would wait for the list and not reach the refusal tested here.
    vl::VLStore(s.app()).bypassOnlineProducts = true;
    s.shop().buy(s.product("skin"));
    // Both notifications are there before any frame has run: the refusal happens inside buy.
    EXPECT_EQ(s.take(), (std::vector<std::string>{"ShopNotificationWillBuyIAP:skin", "ShopNotificationDidNotBuy:-"}));
    EXPECT_TRUE(s.alertShown("VLShopTransaction Alert Title"));
    EXPECT_FALSE(s.shop().waitingForPurchase());
    EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
    // Lets the whole purchase time-out pass. A timer left running after the refusal would post a
    // second did-not-buy here.
    s.ms(vl::VLShop::kPurchaseTimeoutTime);
    EXPECT_TRUE(s.take().empty()) << "no second ending";
}

TEST(VLShop, TheDynamicBuyTakesABooleanMessageAsTheInterfaceFlag) {
    Shop s;
    const Value shop = vl::require(s.app(), vl::libModule(s.app(), lib::VLShop));
    ASSERT_TRUE(shop.isObject());
    EXPECT_EQ(vl::global(s.app(), "VLShop"), shop) << "loading sets the global";
    const Value skin = Value(std::static_pointer_cast<vl::Object>(s.product("skin")));
    // The arguments are the product, the store flag, an empty one and the message. A boolean in
    // the message's place is taken as the wish not to block the interface, so the purchase waits
    // without an indicator.
    shop.get("buy").call({skin, Value(true), Value(), Value(true)});
    EXPECT_TRUE(s.shop().waitingForPurchase());
    EXPECT_FALSE(s.app().get<engine::NativeUi>().activityIndicatorVisible()) << "no indicator";
    s.frames(2);
    EXPECT_EQ(s.credit("skin"), 1);
    // Short of gold, the same call without the store flag offers the store with the default
    // message, and accepting waits with the indicator.
    shop.get("buy").call({Value(std::static_pointer_cast<vl::Object>(s.product("hero"))), Value(false), Value(), Value(true)});
    // The boolean is not shown as the offer's text; the default message takes its place.
    ASSERT_NE(s.ui->currentAlert(), nullptr);
    EXPECT_EQ(s.ui->currentAlert()->message, "VLShop Offer iAP Description");
    s.ui->clickAlertButton(2);
    // One frame only, so the accepted purchase is still waiting for its answer when the indicator
    // is checked.
    s.frames(1);
    EXPECT_TRUE(s.app().get<engine::NativeUi>().activityIndicatorVisible());
}

// The price is available both as the store's text, "$0.99", and as the number 0.99. A product
// without a store id has no price, which is reported as no value and not as 0.
TEST(VLShop, PricesComeFromTheStoresProductList) {
    Shop s;
    EXPECT_EQ(s.shop().getLocalizedIAPPrice(s.product("pack")), std::optional<std::string>("$0.99"));
    EXPECT_EQ(s.shop().getLocalizedIAPPriceValue(s.product("pack")), std::optional<double>(0.99));
    EXPECT_EQ(s.shop().getLocalizedIAPPrice(s.product("badge")), std::nullopt) << "no store id";
    // Asked by the store id, not by the product name that getProduct takes.
    auto info = s.app().get<vl::VLShopTransaction>().getPriceInfo("x.pack");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->price, 0.99);
    EXPECT_EQ(info->currencyCode, "USD");
}

}  // namespace
