// The store adapters behind VLShopTransaction: which one the store flags choose (the dummy store
// never in a release build), the Google busy mark, the Amazon native's events and answers, the
// Windows Phone bridge, the dummy store's delays, alert and restore, and the signature check of
// the engine store's transactions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/platform/AppStore.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "engine/platform/StoreDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAmazonIAP.hpp"
#include "vllibrary/VLDummyStore.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLGoogleIAPv3.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLShopTransaction.hpp"
#include "vllibrary/VLStoreAdapter.hpp"
#include "vllibrary/VLWindowsPhoneIAP.hpp"

namespace {

using engine::StoreTransaction;
using testing_support::TestApp;
using vl::Value;
namespace lib = vl::modules;

// Two products that differ only in id and in `consumable`: the pack is consumable and the skin is
// not. The restore test depends on that difference, since only x.skin may come back. The record's
// keys ("pack", "skin") are not the product ids, so the tests ask for "x.pack" and "x.skin".
Value catalogue() {
    auto product = [](const char* id, bool consumable) {
        return Value::record({{"purchaseCredits", Value::array({Value::record({{"name", id}, {"quantity", 1}})})},
                              {"productId", id},
                              {"consumable", consumable}});
    };
    return Value::record({{"pack", product("x.pack", true)}, {"skin", product("x.skin", false)}});
}

// Runs before a test fetches its adapter, because the flags, the debug setting and the product
// catalogue are what the adapter is chosen and works from. The flags are assigned as a whole, so a
// flag left out of the braces is off, not carried over. `debug` is false unless asked for, which
// makes a plain call a release configuration.
void configure(engine::App& app, const vl::StoreFlags& flags, bool debug = false) {
    app.console().capture();
    vl::VLStore(app) = flags;
    vl::configVL(app).debug = debug;
    app.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) { return catalogue(); });
}

// Works in three stages: the adapter picked for a valid set of flags, the dummy store fetched
// directly in a release configuration, and the errors for a set that names no single store.
TEST(StoreAdapters, TheStoreFlagsChooseTheAdapterAndReleaseBuildsNeverTheDummyStore) {
    struct Case {
        const char* what;
        vl::StoreFlags flags;
        bool debug;
        // Held by reference because std::type_info cannot be copied; the objects that typeid
        // yields live until the program ends, so the reference stays valid.
        const std::type_info& adapter;
    };
    // The last two rows carry the same flags and differ only in `debug`: with it on, the dummy
    // store replaces the Google adapter, and with it off the dummystore flag has no effect and
    // VLGoogleIAPv3 is chosen.
    const std::vector<Case> cases = {
        {"apple: the engine's store service", {.apple = true}, false, typeid(vl::EngineStoreAdapter)},
        {"google", {.google = true}, false, typeid(vl::VLGoogleIAPv3)},
        {"amazon", {.amazon = true}, false, typeid(vl::VLAmazonIAP)},
        {"microsoft", {.microsoft = true}, false, typeid(vl::VLWindowsPhoneIAP)},
        {"the dummy store in a debug build", {.google = true, .dummystore = true}, true, typeid(vl::VLDummyStore)},
        {"the dummy store's flag in a release build", {.google = true, .dummystore = true}, false, typeid(vl::VLGoogleIAPv3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app per row, so that an adapter already created for one set of flags cannot answer
        // for the next.
        TestApp t;
        configure(*t, c.flags, c.debug);
        // Bound by reference so that typeid below reports the dynamic type of the adapter; a copy
        // would report only the static one.
        auto& adapter = t->get<vl::VLShopTransaction>().adapter();
        EXPECT_EQ(typeid(adapter), c.adapter);
    }
    // A dummy store loaded by hand in a release build does nothing at all.
    TestApp t;
    configure(*t, {.google = true, .dummystore = true});
    auto ui = std::make_shared<engine::NativeUiDouble>(*t);
    t->put<engine::NativeUi>(ui);
    auto& dummy = t->get<vl::VLDummyStore>();
    EXPECT_FALSE(dummy.canMakePurchases());
    int heard = 0;
    (void)dummy.init("google", [&](const StoreTransaction&) { ++heard; });
    // In a debug build these two calls would lead to an alert and a restored transaction within
    // 750 ms. Waiting 5000 ms therefore shows that nothing was scheduled, not merely that it is
    // late.
    dummy.purchase({"x.skin"});
    dummy.restore();
    t->runtime().advanceTime(5000);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(ui->shownAlerts().empty());
    EXPECT_FALSE(t->console().contains("WARNING: using VLDummyStore"));

    // Exactly one store flag has to be set, and the check happens when the transaction object is
    // first fetched. The dummystore flag does not count as a store here: google with dummystore
    // passed above, while apple with google fails.
    for (auto [flags, text] : {std::pair{vl::StoreFlags{.apple = true, .google = true}, "Multiple stores enabled!"},
                               std::pair{vl::StoreFlags{}, "No stores enabled!"}}) {
        TestApp bad;
        configure(*bad, flags);
        EXPECT_EQ(testing_support::errorOf([&] { bad->get<vl::VLShopTransaction>(); }),
                  std::string("ERROR : VLShopTransaction - ") + text);
    }
}

// The busy mark is set by a purchase and released when the store's answer arrives, so the order of
// calls and frames below matters.
TEST(StoreAdapters, GoogleDropsASecondPurchaseWhileTheFirstIsWithTheStore) {
    TestApp t;
    configure(*t, {.google = true});
    auto store = std::make_shared<engine::StoreDouble>(*t);
    store->addProduct("x.skin");
    store->addProduct("x.pack", true);
    t->put<engine::AppStore>(store);
    auto& google = t->get<vl::VLGoogleIAPv3>();
    std::vector<std::string> heard;
    (void)google.init("google", [&](const StoreTransaction& tr) { heard.push_back(tr.state + " " + tr.productIdentifier); });
    google.purchase({"x.skin"});
    // No frame has run since the first purchase, so this one meets the busy mark. It is dropped
    // without an error and is not kept for later: the store sees one call and the listener hears
    // only of x.skin.
    google.purchase({"x.pack"});
    EXPECT_TRUE(google.isBusy());
    // The store double answers from the running frames, not inside purchase(), so the answer and
    // the release of the busy mark are visible only after this.
    t->runtime().advanceFrames(2);
    EXPECT_EQ(store->callsOf("purchase").size(), 1u);
    EXPECT_EQ(heard, std::vector<std::string>{"purchased x.skin"});
    EXPECT_FALSE(google.isBusy());
    // The adapter is idle again by now, so the error comes from the number of ids and not from the
    // busy mark.
    EXPECT_EQ(testing_support::errorOf([&] { google.purchase({"x.skin", "x.pack"}); }),
              "ERROR : VLGoogleIAPv3 : purchase - exactly one product id expected, got 2");
}

TEST(StoreAdapters, AmazonTurnsTheNativesEventsIntoTransactions) {
    TestApp t;
    configure(*t, {.amazon = true});
    engine::ScriptedModule native("VLNAmazonIAP");
    // Scripts the native functions the adapter may call; the double records the arguments of each
    // call, which the test reads back later.
    native.returns("init").returns("purchase").returns("restore").returns("loadItems");
    t->get<engine::NativeModules>().install("VLNAmazonIAP", native.value());
    auto& amazon = t->get<vl::VLAmazonIAP>();
    ASSERT_TRUE(amazon.canMakePurchases());
    std::vector<StoreTransaction> heard;
    (void)amazon.init("amazon", [&](const StoreTransaction& tr) { heard.push_back(tr); });
    // The adapter hands its own event function to the native's init as the first argument. Taking
    // it from the recorded call lets the test play the native's part and raise events itself.
    const Value callback = native.argument("init", 0);
    ASSERT_TRUE(callback.isFunction());
    // One event per status, in the order the checks below index: the first two count as purchased,
    // because an item already owned is treated like a new purchase, and the other two as
    // cancelled.
    for (const char* status : {"SUCCESSFUL", "ALREADY_ENTITLED", "FAILED", "INVALID_SKU"})
        callback.call({Value::record({{"requestId", "r1"}, {"userId", "u1"}, {"purchaseToken", "tok"},
                                      {"prodId", "x.skin"}, {"status", status}})});
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].state, "purchased");
    EXPECT_EQ(heard[1].state, "purchased");
    EXPECT_EQ(heard[2].state, "cancelled");
    EXPECT_EQ(heard[3].state, "cancelled");
    EXPECT_EQ(heard[0].productIdentifier, "x.skin");
    // The token has no check on a field of the struct; it is read from the value form, where the
    // data particular to this store is carried along.
    EXPECT_EQ(heard[0].toValue().get("purchaseToken"), Value("tok"));

    amazon.purchase({"x.pack", "x.skin"});
    ASSERT_EQ(native.count("purchase"), 1u);
    EXPECT_EQ(native.callsOf("purchase")[0].at(0), Value("x.skin")) << "the last id of the list";

    std::vector<std::string> ids;
    (void)amazon.loadProducts({"x.pack", "x.skin"}, [&](const engine::ProductList& list) {
        for (const auto& p : list.products) ids.push_back(p.productIdentifier);
    });
    // The callback is the second argument of loadItems and takes the products as separate
    // arguments, not as one array. The middle record has no productIdentifier, so three arguments
    // give two products, in their original order.
    native.argument("loadItems", 1).call({Value::record({{"productIdentifier", "x.pack"}}), Value::record({{"title", "no id"}}),
                                          Value::record({{"productIdentifier", "x.skin"}})});
    EXPECT_EQ(ids, (std::vector<std::string>{"x.pack", "x.skin"})) << "records without an id are skipped";
}

TEST(StoreAdapters, WindowsPhoneForwardsEveryMemberToTheHostBridge) {
    TestApp t;
    configure(*t, {.microsoft = true});
    engine::ScriptedModule bridge("IAPWrapper");
    bridge.returns("init", Value("started")).returns("loadProducts").returns("purchase").returns("restore").returns(
        "finishTransaction");
    // The factory returns the same scripted value the test holds, so calls made by the adapter
    // show up in `bridge`.
    t->modules().installFactory(lib::VLWPWrappers::IAPWrapper, [v = bridge.value()](engine::App&) { return v; });
    auto& wp = t->get<vl::VLWindowsPhoneIAP>();
    std::vector<std::string> heard;
    // The bridge's own return value is passed through init unchanged, which is why the script
    // gives it a recognisable one.
    EXPECT_EQ(wp.init("microsoft", [&](const StoreTransaction& tr) { heard.push_back(tr.state); }), Value("started"));
    // This bridge wraps its event: the transaction sits under a "transaction" key, unlike the
    // Amazon native's flat record. The state is already in the library's terms and reaches the
    // listener as it is.
    bridge.argument("init", 1).call({Value::record({{"transaction", Value::record({{"state", "consumed"}})}})});
    EXPECT_EQ(heard, std::vector<std::string>{"consumed"});
    wp.purchase({"x.skin"});
    wp.restore();
    StoreTransaction tr;
    tr.state = "purchased";
    tr.productIdentifier = "x.skin";
    wp.finishTransaction(tr);
    wp.consumePurchase("x.pack");
    EXPECT_EQ(bridge.count("purchase"), 1u);
    EXPECT_EQ(bridge.count("restore"), 1u);
    // The transaction struct crosses to the bridge as a table, so its fields are read by name.
    EXPECT_EQ(bridge.callsOf("finishTransaction")[0].at(0).get("productIdentifier"), Value("x.skin"));
    EXPECT_TRUE(wp.offersConsume());
    EXPECT_FALSE(wp.offersSubscriptions());
}

TEST(StoreAdapters, TheDummyStoreAnswersLateAsksWithAnAlertAndRestoresNonConsumables) {
    // A fixed seed keeps runs repeatable; the checks still accept an answer anywhere in the
    // delay's window and do not rely on one exact time.
    TestApp t(engine::AppOptions{.seed = 3});
    configure(*t, {.google = true, .dummystore = true}, true);
    auto ui = std::make_shared<engine::NativeUiDouble>(*t);
    t->put<engine::NativeUi>(ui);
    auto& dummy = t->get<vl::VLDummyStore>();
    ASSERT_TRUE(dummy.canMakePurchases());
    std::vector<StoreTransaction> heard;
    (void)dummy.init("google", [&](const StoreTransaction& tr) { heard.push_back(tr); });
    EXPECT_TRUE(t->console().contains("WARNING: using VLDummyStore"));

    std::vector<std::size_t> answers;
    // Checks both ends of the delay with the simulated clock: no answer after 2249 ms, then an
    // advance by what is left to 2751 ms (502 ms) and an answer. The callback refers to locals of
    // this lambda, so the answer has to arrive before it returns.
    auto ask = [&](std::vector<std::string> ids) {
        const double start = t->runtime().now();
        bool answered = false;
        (void)dummy.loadProducts(ids, [&](const engine::ProductList& list) {
            answered = true;
            answers.push_back(list.products.size());
            EXPECT_EQ(list.products.front().priceAmountMicros, Value(12340000));
        });
        t->runtime().advanceTime(2249);
        EXPECT_FALSE(answered) << "not before 2250 ms";
        t->runtime().advanceTime(2751 - (t->runtime().now() - start));
        EXPECT_TRUE(answered) << "by 2750 ms";
    };
    ask({"x.pack"});
    // Names one id but is answered with two products, since x.pack from the earlier request is
    // still remembered.
    ask({"x.skin"});
    EXPECT_EQ(answers, (std::vector<std::size_t>{1, 2})) << "every id asked about since init";

    std::vector<std::string> system;
    // Listens from before the purchase so that both events around the alert are caught, the
    // suspend first and the resume after it.
    auto listening = t->runtime().on<engine::SystemEvent>([&](const engine::SystemEvent& e) { system.push_back(e.type); });
    dummy.purchase({"x.skin"});
    t->runtime().advanceTime(750);
    ASSERT_NE(ui->currentAlert(), nullptr);
    EXPECT_EQ(ui->currentAlert()->title, "VLDummyStore");
    EXPECT_EQ(ui->currentAlert()->message, "Confirm purchase for 'x.skin'");
    ui->dismissAlert();  // any way but "Buy" cancels
    // The cancellation is delivered through the runtime and not inside dismissAlert(), so a frame
    // has to pass before the listener has heard it.
    t->runtime().advanceFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, "cancelled");
    EXPECT_EQ(heard[0].toValue().get("originalJson"), Value("{}"));
    EXPECT_EQ(system, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
    listening.disconnect();

    dummy.restore();
    // The list already holds the cancelled purchase, so a size of two means that restoring both
    // known products produced exactly one transaction.
    t->runtime().advanceTime(750);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].state, "restored");
    EXPECT_EQ(heard[1].productIdentifier, "x.skin") << "the consumable pack is not restored";
}

// Goes through the states of one transaction in order; each check depends on the keys and the
// signature left by the steps before it.
TEST(StoreAdapters, TheEngineStoresSignatureIsCheckedWithTheVerificationKey) {
    TestApp t;
    configure(*t, {.apple = true});
    auto store = std::make_shared<engine::StoreDouble>(*t);
    t->put<engine::AppStore>(store);
    auto& adapter = t->get<vl::EngineStoreAdapter>();
    StoreTransaction tr;
    tr.state = "purchased";
    tr.productIdentifier = "x.skin";
    tr.identifier = "t-1";
    EXPECT_TRUE(adapter.verify(tr)) << "a store that signs nothing";
    // From here the store signs, so the unsigned transaction that passed a moment ago is refused.
    // The store and the configuration must hold the same key for a signature to match.
    store->setSigningKey("k1");
    vl::configVL(*t).storeVerificationKey = "k1";
    EXPECT_FALSE(adapter.verify(tr)) << "unsigned";
    // The signature is computed from the transaction as it stands, so the fields have to be filled
    // in first. Changing the product id afterwards makes the same signature fail.
    tr.signature = engine::storeSignature("k1", tr);
    EXPECT_TRUE(adapter.verify(tr));
    tr.productIdentifier = "x.pack";
    EXPECT_FALSE(adapter.verify(tr)) << "a field changed after signing";
    vl::configVL(*t).storeVerificationKey = "";
    tr.signature = engine::storeSignature("", tr);
    EXPECT_FALSE(adapter.verify(tr)) << "no key: nothing passes";
}

}  // namespace
