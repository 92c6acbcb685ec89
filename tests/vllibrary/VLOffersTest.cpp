// Timed offers over the real wall-clock countdowns, purchase front end and table persistence,
// with the wall clock moved by hand and the application restarted over one data directory: the
// priority order of the active offers, a countdown and its discount surviving a restart, the
// stop at the countdown's end, the delay and the version rule, purchases (by identity, without
// the stop notification), failing conditions, and the modules' dynamic faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLOffers/VLOffer.hpp"
#include "vllibrary/VLOffers/VLOffersManager.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// Wall-clock time in seconds at which a first run begins. Later moments are written as offsets
// from it, so an expected stop time such as kT0 + 2 * kHour is exact.
constexpr double kT0 = 1'800'000'000;
// In seconds, the unit of the wall clock and of remainingSeconds(). The remainingTime of a
// discount record is in milliseconds, so expectations on it multiply by 1000.
constexpr double kHour = 3600;
constexpr const char* kSave = "offers.json";

Value amount(const char* name, double quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }

// One run of the application over an installation's data directory. A second Start on the same
// Installation is the restart: it sees what the first one saved. The listeners capture this, so a
// Start must stay at its address while they are registered.
struct Start {
    // The time is absolute and is not carried over from an earlier run. A restart has to pass the
    // moment it happens at, or the clock falls back to kT0.
    explicit Start(persistence_testing::Installation& install, double at = kT0) : run(install.start()) {
        engine::App& a = app();
        a.console().capture();
        vl::VLStore(a).google = true;
        a.get<engine::WallClock>().set(at);
        // Installed before the first product lookup, so that the tests know the prices: each pack
        // gives one gem for 10, 5 or 1 coins.
        a.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) {
            auto pack = [](double price) {
                return Value::record({{"purchaseCredits", Value::array({amount("gems", 1)})},
                                      {"chargeCredits", Value::array({amount("coins", price)})},
                                      {"consumable", true}});
            };
            return Value::record({{"pack", pack(10)}, {"cheapPack", pack(5)}, {"other", pack(1)}});
        });
        auto centre = vl::defaultNotificationCentre(a);
        // The connections are scoped and held in keep, so both listeners end with this Start and
        // not with the individual test's manager.
        for (std::string_view signal : {vl::kVLOfferStopedNotification, vl::kNotificationDidBuy})
            keep.emplace_back(centre->registerCallback(vl::Signal(signal), Value(vl::Function([this, signal](const vl::Args& args) {
                // The centre passes its subject as args[0], so the payload begins at args[1]. A
                // table payload adds its offerId and a Product its name, giving entries such as
                // kStopped + ":spring", which let a test check both the signal and whom it was
                // about.
                std::string what(signal);
                if (args.size() > 1 && args[1].isTable()) what += ":" + args[1].get("offerId").toString();
                if (auto p = args.size() > 1 ? vl::objectOf<vl::Product>(args[1]) : nullptr) what += ":" + p->name;
                heard.push_back(what);
                return Value();
            }))));
        a.get<vl::VLShop>();
    }
    engine::App& app() { return run->app(); }
    vl::ProductPtr product(const char* name) { return app().get<vl::VLProducts>().getProduct(std::string(name)); }
    // Moves the wall clock alone. A countdown that ran out meanwhile is acted on at the next
    // tick(), so tests call the two in this order.
    void later(double seconds) { app().get<engine::WallClock>().advance(seconds); }
    // One tick of the countdowns.
    void tick() { app().runtime().advanceTime(1000); }
    // Looks the offer up by id in the save file's table, so expectations on it concern the
    // persisted state and not the live Offer.
    Value saved(const std::string& id) { return app().get<vl::VLTableToDisk>().read(std::string(kSave)).get(id); }
    // Empties the log as it returns it, so each expectation covers just the signals since the
    // previous take().
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    // A manager of the offers `ids`, each `duration` hours with a `delay` of 24 hours.
    std::shared_ptr<vl::OffersManager> manager(const std::vector<std::string>& ids,
                                               std::function<void(const std::string&, vl::OfferConfig&)> shape = {}) {
        // Two files are involved: one for the offers' records and one for the running countdowns.
        // Their names are the same in every Start, which is how a later manager picks up an
        // earlier one's state.
        vl::OffersManagerConfig config{.offersPriority = ids, .saveFilename = kSave,
                                       .clock = {.filename = std::string("offer-clocks.json"),
                                                 .notificationsPrefix = vl::Signal{"offers", "clock"}}};
        for (const auto& id : ids) {
            vl::OfferConfig offer{.product = product("pack"), .duration = 2, .delay = 24, .version = Value(1)};
            // Runs after the defaults are filled in and before the copy into the map, so a test
            // can override any field; a change made later would not reach the manager.
            if (shape) shape(id, offer);
            config.offersConfig[id] = offer;
        }
        return vl::OffersManager::create(app(), config);
    }

    // Declared first and therefore destroyed last: the connections in keep are dropped while the
    // application still exists.
    std::unique_ptr<persistence_testing::Run> run;
    std::vector<engine::ScopedConnection> keep;
    std::vector<std::string> heard;
};

std::vector<std::string> ids(const std::vector<vl::OfferPtr>& offers) {
    std::vector<std::string> out;
    for (const auto& o : offers) out.push_back(o->offerId());
    return out;
}

const std::string kStopped(vl::kVLOfferStopedNotification);

TEST(Offers, ActiveOffersComeInPriorityOrderNotInOrderOfStart) {
    persistence_testing::Installation install;
    Start s(install);
    // Captured by reference in the trigger below, so flipping it changes the answer of the next
    // check without a new manager.
    bool firstMayStart = false;
    auto manager = s.manager({"first", "second"}, [&](const std::string& id, vl::OfferConfig& c) {
        if (id == "first") c.triggers = {[&](const vl::OfferPtr&) { return firstMayStart; }};
    });
    // Holds exactly when the top-priority offer is inactive: the conditional then yields an empty
    // list, otherwise one with at least that offer in it.
    EXPECT_TRUE(ids(manager->offersInPriority()[0]->active() ? manager->offersInPriority() : std::vector<vl::OfferPtr>{}).empty());
    EXPECT_EQ(ids(manager->checkForActiveOffers()), std::vector<std::string>{"second"});
    firstMayStart = true;
    // "second" has been running since the previous check, yet "first" precedes it, because the
    // result follows offersPriority.
    EXPECT_EQ(ids(manager->checkForActiveOffers()), (std::vector<std::string>{"first", "second"}));
}

TEST(Offers, ACountdownAndItsDiscountSurviveARestartAndTheOfferStopsAtItsEnd) {
    persistence_testing::Installation install;
    {
        // The inner scope ends the first run, manager before application, ahead of the second
        // Start on the same directory.
        Start s(install);
        auto manager = s.manager({"spring"}, [&](const std::string&, vl::OfferConfig& c) {
            // The discount covers the first of the offer's two hours, with the cheaper product
            // offered in place of the main one.
            c.discount = vl::OfferDiscount{.product = s.product("cheapPack"), .value = Value(50), .duration = 1};
        });
        ASSERT_EQ(manager->checkForActiveOffers().size(), 1u);
        auto offer = manager->offer("spring");
        EXPECT_EQ(offer->getOfferedProduct(), s.product("cheapPack"));
        EXPECT_EQ(s.saved("spring").get("lastVersionOffered"), Value(1));
    }
    // Half an hour later, a new start: active before any tick or check.
    Start s(install, kT0 + 0.5 * kHour);
    std::vector<std::string> started;
    auto manager = s.manager({"spring"}, [&](const std::string&, vl::OfferConfig& c) {
        // The configuration is given again in full, with products taken from the new application;
        // only the offer's progress comes from disk.
        c.discount = vl::OfferDiscount{.product = s.product("cheapPack"), .value = Value(50), .duration = 1};
        c.onStart = [&](const vl::OfferPtr& o) { started.push_back(o->offerId()); };
    });
    auto offer = manager->offer("spring");
    EXPECT_TRUE(offer->active());
    // Two hours less the half hour that passed between the runs. The discount, one hour long, has
    // half an hour left by the same count.
    EXPECT_DOUBLE_EQ(offer->remainingSeconds(), 1.5 * kHour);
    const Value discount = offer->getDiscount();
    EXPECT_EQ(discount.get("active"), Value(true));
    EXPECT_EQ(discount.get("remainingTime"), Value(0.5 * kHour * 1000));
    EXPECT_EQ(discount.get("value"), Value(50));
    EXPECT_EQ(offer->getOfferedProduct(), s.product("cheapPack"));

    // Past the discount: the main product, the discount over.
    s.later(0.75 * kHour);
    // Now 1.25 hours after the start: beyond the discount's one hour, with 0.75 hours of the offer
    // left.
    s.tick();
    EXPECT_EQ(offer->getOfferedProduct(), s.product("pack"));
    EXPECT_EQ(offer->getDiscount().get("active"), Value(false));
    // An ended discount reports false here, not zero or nil, so callers must not do arithmetic on
    // it before checking active.
    EXPECT_EQ(offer->getDiscount().get("remainingTime"), Value(false));
    EXPECT_TRUE(s.take().empty());

    // At the countdown's end it stops, once, and keeps the stop time.
    s.later(0.75 * kHour);
    // 0.5 + 0.75 + 0.75 makes exactly two hours, so this also pins the boundary: an offer with no
    // time left has ended.
    s.tick();
    EXPECT_FALSE(offer->active());
    EXPECT_EQ(s.take(), std::vector<std::string>{kStopped + ":spring"});
    EXPECT_EQ(s.saved("spring").get("lastTimeOffered"), Value(kT0 + 2 * kHour));
    EXPECT_TRUE(offer->realWorldClocks()->getClock(Value("spring")).isNil());
    // A further tick finds no countdown for the offer and must not announce the stop again.
    s.tick();
    EXPECT_TRUE(s.take().empty());
    EXPECT_TRUE(started.empty());  // it ran on from the first start; nothing started it again
}

TEST(Offers, AStoppedOfferWaitsForItsDelayUnlessItsVersionChanges) {
    persistence_testing::Installation install;
    {
        Start s(install);
        auto manager = s.manager({"deal"});
        manager->checkForActiveOffers();
        s.later(2 * kHour);
        s.tick();
        EXPECT_EQ(s.take(), std::vector<std::string>{kStopped + ":deal"});
        // The stop was at kT0 + 2 hours, so this is 23 hours into the delay of 24, one hour too
        // early.
        s.later(23 * kHour);
        EXPECT_TRUE(manager->checkForActiveOffers().empty());
        s.later(1 * kHour);
        EXPECT_EQ(manager->checkForActiveOffers().size(), 1u);  // 24 hours after the stop
        // Stopping by hand counts as a stop too: the delay starts over from kT0 + 26 hours.
        manager->offer("deal")->stopOffer();
    }
    // A new version starts at once, whatever the delay.
    Start s(install, kT0 + 26 * kHour + 60);
    // Just a minute after that stop, version 1 is still held back. This manager is a temporary,
    // gone before the next one opens the same files.
    EXPECT_TRUE(s.manager({"deal"})->checkForActiveOffers().empty());
    auto manager = s.manager({"deal"}, [](const std::string&, vl::OfferConfig& c) { c.version = Value("two"); });
    EXPECT_EQ(manager->checkForActiveOffers().size(), 1u);
    EXPECT_EQ(s.saved("deal").get("lastVersionOffered"), Value("two"));
}

TEST(Offers, APurchaseOfTheVeryProductEndsTheOfferWithoutAStop) {
    persistence_testing::Installation install;
    Start s(install);
    std::vector<std::string> bought;
    auto manager = s.manager({"deal"}, [&](const std::string&, vl::OfferConfig& c) {
        c.onDidBuy = [&](const vl::OfferPtr& o) { bought.push_back(o->offerId()); };
    });
    auto offer = manager->offer("deal");
    manager->checkForActiveOffers();
    // A product equal in content but another record does not count.
    const auto copy = s.app().get<vl::VLProducts>().addProductFunctions(
        Value::record({{"name", "pack"}, {"chargeCredits", Value::array({amount("coins", 10)})}}));
    // Posted by hand, without the shop, so that the product's identity is the one thing that
    // differs from a real purchase.
    vl::defaultNotificationCentre(s.app())->notify(vl::Signal(vl::kNotificationDidBuy), {Value(copy)});
    EXPECT_TRUE(offer->active());
    // Drops the entry that the hand-made notification left, which would otherwise read just like
    // the real purchase checked below.
    s.take();

    // Exactly the price of the pack.
    s.app().get<vl::VLCredits>().addCredits("coins", 10);
    offer->buy();
    EXPECT_FALSE(offer->active());
    EXPECT_EQ(s.take(), std::vector<std::string>{std::string(vl::kNotificationDidBuy) + ":pack"});  // no stop
    EXPECT_EQ(bought, std::vector<std::string>{"deal"});
    EXPECT_EQ(offer->getLastVersionPurchased(), Value(1));
    EXPECT_EQ(vl::encodeJson(s.saved("deal").get("purchaseHistory")), R"([{"version":1}])");
    // This field is written by a stop. With it absent there is no moment to count the delay of 24
    // hours from.
    EXPECT_TRUE(s.saved("deal").get("lastTimeOffered").isNil());
    EXPECT_TRUE(offer->realWorldClocks()->getClock(Value("deal")).isNil());
    // It never stopped, so the same version may start again at once.
    EXPECT_EQ(manager->checkForActiveOffers().size(), 1u);
}

TEST(Offers, FailingConditionsStopAnActiveOfferAndABuyStillAsksTheFrontEnd) {
    persistence_testing::Installation install;
    Start s(install);
    bool holds = true;
    auto manager = s.manager({"deal"}, [&](const std::string&, vl::OfferConfig& c) {
        c.conditions = {[&](const vl::OfferPtr&) { return holds; }};
    });
    auto offer = manager->offer("deal");
    manager->checkForActiveOffers();
    // The wall clock never moves in this test, so the stops below come from the condition and not
    // from a countdown running out.
    holds = false;
    EXPECT_TRUE(manager->checkForActiveOffers().empty());
    EXPECT_EQ(s.take(), std::vector<std::string>{kStopped + ":deal"});

    // A countdown announced for it anyway makes it active; the next update stops it again.
    offer->realWorldClocks()->setClock(Value("deal"), 3600 * 1000);
    EXPECT_TRUE(offer->active());
    EXPECT_TRUE(manager->checkForActiveOffers().empty());
    EXPECT_EQ(s.take(), std::vector<std::string>{kStopped + ":deal"});

    // buy on an active offer whose conditions fail: stopped first, the purchase still asked.
    offer->realWorldClocks()->setClock(Value("deal"), 3600 * 1000);
    s.app().get<vl::VLCredits>().addCredits("coins", 10);
    offer->buy();
    EXPECT_EQ(s.take(), (std::vector<std::string>{kStopped + ":deal", std::string(vl::kNotificationDidBuy) + ":pack"}));
    // The gem shows that the purchase was carried out, not merely announced.
    EXPECT_EQ(s.app().get<vl::VLCredits>().getCredits("gems"), 1);
}

TEST(Offers, TheManagerRefusesAConfigurationItCannotRun) {
    persistence_testing::Installation install;
    Start s(install);
    // The empty offer list leaves the absent prefix as the only possible complaint; the next case
    // has a prefix, but an id without an entry in offersConfig.
    vl::OffersManagerConfig noPrefix{.offersPriority = {}, .saveFilename = kSave};
    EXPECT_EQ(testing_support::errorOf([&] { vl::OffersManager::create(s.app(), noPrefix); }),
              "ERROR : VLOffersManager : new - clock.notificationsPrefix is required");
    vl::OffersManagerConfig missing{.offersPriority = {"ghost"}, .saveFilename = kSave,
                                    .clock = {.notificationsPrefix = vl::Signal("offers")}};
    EXPECT_EQ(testing_support::errorOf([&] { vl::OffersManager::create(s.app(), missing); }),
              "ERROR : VLOffersManager : new - no configuration for offer ghost");
}

TEST(Offers, TheFacesBuildOffersFromRecords) {
    persistence_testing::Installation install;
    Start s(install);
    const Value managers = vl::require(s.app(), lib::VLOffers::VLOffersManager);
    EXPECT_EQ(vl::global(s.app(), "kVLOfferUpdatedNotification"), Value("kVLOfferUpdatedNotification"));
    EXPECT_EQ(vl::global(s.app(), "kVLOfferStopedNotification"), Value("kVLOfferStopedNotification"));
    int asked = 0;
    const Value config = Value::record({
        {"offersPriority", Value::array({"weekend"})},
        {"offersConfig", Value::record({{"weekend", Value::record({
                                                        {"product", Value(s.product("pack"))},
                                                        {"duration", 1},
                                                        {"delay", 0},
                                                        {"version", "w1"},
                                                        {"triggers", Value::array({vl::Function([&](const vl::Args& a) {
                                                             // The offer arrives as a dynamic value, and the
                                                             // trigger allows the start only if a C++ Offer can
                                                             // be recovered from it.
                                                             ++asked;
                                                             return Value(vl::objectOf<vl::Offer>(a.at(0)) != nullptr);
                                                         })})},
                                                    })}})},
        {"saveFilename", kSave},
        {"clock", Value::record({{"notificationsPrefix", "weekendClock"}, {"tickDelay", "soon"}})},
    });
    // new takes the configuration alone, while the methods below take their own object as first
    // argument.
    const Value manager = managers.get("new").call({config});
    const Value active = manager.get("checkForActiveOffers").call({manager});
    // One check asks the trigger once, and building the manager did not ask it at all.
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(active.isTable());
    // Lists seen through the dynamic face count from 1.
    const Value offer = active.get(1);
    EXPECT_EQ(offer.get("offerId"), Value("weekend"));
    EXPECT_EQ(offer.get("active"), Value(true));
    EXPECT_EQ(offer.get("getCurrentVersion").call({offer}), Value("w1"));
    EXPECT_TRUE(offer.get("getDiscount").call({offer}).isNil());
    EXPECT_TRUE(offer.get("getLastVersionPurchased").call({offer}).isNil());
    EXPECT_EQ(manager.get("offers").get("weekend"), offer);
    // The configuration gave "soon", which is not a number; the clocks run with 1000 instead of
    // refusing it.
    EXPECT_EQ(vl::objectOf<vl::OffersManager>(manager)->realWorldClocks()->config().get("tickDelay"), Value(1000));
}

}  // namespace
