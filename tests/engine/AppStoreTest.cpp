/*
 * Tests the store interface through three implementations: the plain AppStore, which can sell
 * nothing, the StoreDouble, whose answers a test scripts, and the DesktopStore, which asks through
 * alerts and keeps entitlements in a file. StoreFixture puts one of them in the App's slot and
 * collects the transactions it delivers. Requests are answered later, so the usual path is to make
 * requests, advance the runtime by frames or time, and then check the collected list by index.
 * Those indices follow the order of the answers, so a request added in the middle of a test shifts
 * the ones after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/StoreDouble.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::AppStore;
using engine::ProductList;
using engine::StoreDouble;
using engine::StoreTransaction;
using Outcome = engine::StoreDouble::Outcome;

// A store in its slot with a listener that keeps every transaction.
struct StoreFixture {
    // Returns the concrete store so that a test can script or inspect it, while requests can go
    // through the AppStore slot. The listener captures this, so the fixture has to stay alive and
    // in place while the store can still deliver.
    template <class Store>
    std::shared_ptr<Store> install(engine::App& app) {
        auto s = std::make_shared<Store>(app);
        app.put<AppStore>(s);
        app.get<AppStore>().init("google", [this](const StoreTransaction& t) { got.push_back(t); });
        return s;
    }
    std::vector<StoreTransaction> got;
};

TEST(AppStore, HeadlessStoreCannotPurchaseAndAnswersWithErrors) {
    testing_support::TestApp t;
    StoreFixture f;
    f.install<AppStore>(*t);
    auto& store = t->get<AppStore>();
    EXPECT_FALSE(store.canMakePurchases());
    // Stays empty until the callback runs, which tells "no answer yet" from an answer with no
    // products.
    std::optional<ProductList> products;
    (void)store.loadProducts({"a", "b"}, [&](const ProductList& l) { products = l; });
    store.purchase({"a"});
    store.consumePurchase("a");
    EXPECT_FALSE(products);
    EXPECT_TRUE(f.got.empty());
    t->runtime().advanceFrames(1);
    ASSERT_TRUE(products);
    EXPECT_TRUE(products->products.empty());
    EXPECT_EQ(products->unknownProducts, (std::vector<std::string>{"a", "b"}));
    // One answer each for the purchase and the consume; the product answer goes to its own
    // callback and not to this listener.
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[0].state, "failed");
    EXPECT_TRUE(f.got[0].isError);
}

TEST(StoreDouble, ProductAnswersCatalogueEmptyNeverLateAndWithoutAnId) {
    testing_support::TestApp t;
    StoreFixture f;
    auto store = f.install<StoreDouble>(*t);
    engine::StoreProduct coins;
    coins.productIdentifier = "com.x.coins";
    coins.title = "Coins";
    coins.priceAmountMicros = "12340000";  // numeric text, as some stores give it
    coins.priceCurrencyCode = "BRL";
    store->addProduct(coins, true);
    store->addProduct("com.x.hero");
    std::vector<ProductList> answers;
    auto keep = [&](const ProductList& l) { answers.push_back(l); };

    (void)store->loadProducts({"com.x.coins", "com.x.hero", "com.x.unknown"}, keep);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].products.size(), 2u);
    EXPECT_EQ(answers[0].unknownProducts, std::vector<std::string>{"com.x.unknown"});
    vl::Value e = answers[0].toEvent();
    EXPECT_EQ(e.path("products").get(1).get("priceAmountMicros").asString(), "12340000");
    EXPECT_TRUE(e.path("products").get(1).get("price").isNil());  // not given: absent

    store->omitProduct("com.x.hero");
    (void)store->loadProducts({"com.x.coins", "com.x.hero"}, keep);
    // Changes only the requests made after it: the one above is answered in the same frame and
    // still gets its product.
    store->setProductsAnswer(StoreDouble::ProductsAnswer::Empty);
    (void)store->loadProducts({"com.x.coins"}, keep);
    t->runtime().advanceFrames(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].products.size(), 1u);
    EXPECT_EQ(answers[1].unknownProducts, std::vector<std::string>{"com.x.hero"});
    EXPECT_TRUE(answers[2].products.empty());

    store->setProductsAnswer(StoreDouble::ProductsAnswer::Catalogue, 16000);
    (void)store->loadProducts({"com.x.coins"}, keep);
    // The answer is due at 16000: 15000 is too early, and 15000 + 1100 = 16100 is past it.
    t->runtime().advanceTime(15000);
    EXPECT_EQ(answers.size(), 3u);
    t->runtime().advanceTime(1100);
    EXPECT_EQ(answers.size(), 4u);

    store->setProductsAnswer(StoreDouble::ProductsAnswer::Never);
    (void)store->loadProducts({"com.x.coins"}, keep);
    t->runtime().advanceTime(100000);
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_EQ(store->unanswered(), 1);
    // Requests are counted whether answered or not: four answers and the one left open make five.
    EXPECT_EQ(store->callsOf("loadProducts").size(), 5u);
}

TEST(StoreDouble, ScriptedPurchaseOutcomes) {
    testing_support::TestApp t;
    StoreFixture f;
    auto store = f.install<StoreDouble>(*t);
    for (const char* id : {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}) store->addProduct(id);
    store->scriptPurchase("p2", Outcome::cancelled());
    // A failure that carries the cancel code still arrives as "failed" with its error, unlike the
    // cancelled() outcome of p2.
    store->scriptPurchase("p3", Outcome::failed(engine::kStoreErrorUserCancelled));
    store->scriptPurchase("p4", Outcome::failed(3, "Billing unavailable"));
    store->scriptPurchase("p5", Outcome::success().twice());
    store->scriptPurchase("p6", Outcome::success().withoutId());
    store->scriptPurchase("p7", Outcome::never());
    auto& s = t->get<AppStore>();
    for (const char* id : {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}) s.purchase({id});
    EXPECT_TRUE(f.got.empty());  // never inside the request
    t->runtime().advanceFrames(1);
    // Not one answer per request, although the numbers agree: p1 to p4 and p6 give one each, p5
    // gives two and p7 none, so 5 + 2 + 0 = 7.
    ASSERT_EQ(f.got.size(), 7u);
    EXPECT_EQ(f.got[0].state, "purchased");
    EXPECT_EQ(f.got[0].productIdentifier, "p1");
    EXPECT_FALSE(f.got[0].isError);
    EXPECT_EQ(f.got[1].state, "cancelled");
    EXPECT_EQ(f.got[2].state, "failed");
    EXPECT_EQ(f.got[2].errorType.value_or(0), -1005);
    EXPECT_TRUE(f.got[2].isError);
    EXPECT_EQ(f.got[3].errorString, "Billing unavailable");
    EXPECT_EQ(f.got[4].productIdentifier, "p5");
    EXPECT_EQ(f.got[5].productIdentifier, "p5");  // the same transaction twice
    EXPECT_EQ(f.got[4].identifier, f.got[5].identifier);
    EXPECT_TRUE(f.got[6].productIdentifier.empty());
    EXPECT_TRUE(f.got[6].toValue().get("productIdentifier").isNil());
    EXPECT_EQ(store->unanswered(), 1);
    // Ownership follows a purchase that went through, not the request.
    EXPECT_TRUE(store->owns("p1"));
    EXPECT_FALSE(store->owns("p2"));
}

TEST(StoreDouble, LateAnswerUnknownIdAlreadyOwnedAndMalformedRequests) {
    testing_support::TestApp t;
    StoreFixture f;
    auto store = f.install<StoreDouble>(*t);
    store->addProduct("hero");
    store->addProduct("coins", true);
    auto& s = t->get<AppStore>();
    // Given without a product id, the outcome goes to the next purchase alone: the requests
    // further down are answered within a frame.
    store->scriptPurchase(Outcome::success().after(95000));
    s.purchase({"hero"});
    t->runtime().advanceTime(90000);
    EXPECT_TRUE(f.got.empty());
    // 90000 + 5100 = 95100, just past the delay of 95000.
    t->runtime().advanceTime(5100);
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].state, "purchased");

    s.purchase({"hero"});           // a non-consumable owned
    s.purchase({"coins"});
    s.purchase({"nowhere"});        // not in the catalogue
    // A request has to name exactly one product: none and two both fail.
    s.purchase({});
    s.purchase({"hero", "coins"});
    t->runtime().advanceFrames(1);
    // The frame in between matters: the first coins purchase has been delivered by now, so the
    // product counts as owned.
    s.purchase({"coins"});          // a consumable not consumed yet
    t->runtime().advanceFrames(1);
    // One late answer, five from the batch and one for the repeated coins: 1 + 5 + 1.
    ASSERT_EQ(f.got.size(), 7u);
    EXPECT_EQ(f.got[1].errorType.value_or(0), engine::kStoreErrorAlreadyOwned);
    EXPECT_EQ(f.got[2].state, "purchased");
    EXPECT_EQ(f.got[3].errorType.value_or(0), engine::kStoreErrorItemUnavailable);
    EXPECT_TRUE(f.got[4].isError);
    EXPECT_EQ(f.got[4].state, "failed");
    EXPECT_TRUE(f.got[5].isError);
    EXPECT_EQ(f.got[6].errorType.value_or(0), engine::kStoreErrorAlreadyOwned);
}

TEST(StoreDouble, RestoreConsumeUnsolicitedAndTheRecordOfCalls) {
    testing_support::TestApp t;
    StoreFixture f;
    auto store = f.install<StoreDouble>(*t);
    store->addProduct("noads");
    store->addProduct("coins", true);
    // grant gives ownership without a purchase, so no transaction reaches the listener.
    store->grant("noads");
    store->grant("coins");
    auto& s = t->get<AppStore>();
    s.restore();
    t->runtime().advanceFrames(1);
    ASSERT_EQ(f.got.size(), 1u);  // only the non-consumable is restored
    EXPECT_EQ(f.got[0].state, "restored");
    EXPECT_EQ(f.got[0].productIdentifier, "noads");

    s.consumePurchase("coins");
    s.consumePurchase("coins");  // its answer comes after the first is consumed: still owned now
    t->runtime().advanceFrames(1);
    EXPECT_EQ(f.got[1].state, "consumed");
    EXPECT_FALSE(store->owns("coins"));
    // Refused because ownership is judged when the call is made: coins is granted again below,
    // before the answer arrives, and the answer is still "not owned".
    s.consumePurchase("coins");
    store->scriptConsume(Outcome::failed(6, "consume failed"));
    store->grant("coins");
    s.consumePurchase("coins");
    t->runtime().advanceFrames(1);
    // The restore gives index 0 and the four consumes 1 to 4; index 2, the repeated consume, is
    // not checked on its own.
    ASSERT_EQ(f.got.size(), 5u);
    EXPECT_EQ(f.got[3].errorType.value_or(0), engine::kStoreErrorNotOwned);
    EXPECT_EQ(f.got[4].errorString, "consume failed");
    EXPECT_TRUE(store->owns("coins"));

    StoreTransaction pending;
    pending.state = "purchased";
    pending.productIdentifier = "hero";
    // Delivers a transaction that no request asked for. It makes hero owned even though this test
    // never adds hero to the catalogue.
    store->deliverUnsolicited(pending, 500);
    t->runtime().advanceTime(600);
    ASSERT_EQ(f.got.size(), 6u);
    EXPECT_EQ(f.got[5].productIdentifier, "hero");
    EXPECT_TRUE(store->owns("hero"));

    for (const auto& tx : f.got) s.finishTransaction(tx);
    EXPECT_EQ(store->callsOf("finishTransaction").size(), 6u);
    EXPECT_EQ(store->callsOf("finishTransaction")[5].args.get("productIdentifier").asString(), "hero");
    EXPECT_EQ(store->calls()[0].name, "init");
    EXPECT_EQ(store->calls()[0].args.get("storeName").asString(), "google");
    store->setRestoreAnswer(false);
    s.restore();
    EXPECT_EQ(store->unanswered(), 1);
}

TEST(StoreTransaction, RecordRoundTripKeepsTheStoresOwnFields) {
    vl::Value record = vl::Value::record({{"state", "failed"},
                                          {"productIdentifier", "x"},
                                          {"isError", true},
                                          {"errorType", 7},
                                          {"errorString", "owned"},
                                          {"purchaseToken", "tok"}});
    // purchaseToken has to survive the trip through the typed transaction and back, or code that
    // reads the store's own fields would lose it.
    auto t = StoreTransaction::fromValue(record, {});
    EXPECT_EQ(t.state, "failed");
    EXPECT_EQ(t.errorType.value_or(0), 7);
    vl::Value back = t.toValue();
    EXPECT_EQ(back.get("purchaseToken").asString(), "tok");
    EXPECT_EQ(back.get("errorString").asString(), "owned");
    EXPECT_EQ(t.toEvent().get("name").asString(), "storeTransaction");
    // Anything else reads as an empty transaction, never an exception.
    auto junk = StoreTransaction::fromValue(vl::Value(42), {});
    EXPECT_TRUE(junk.state.empty());
    EXPECT_FALSE(junk.isError);
}

TEST(DesktopStore, AsksThePlayerAndRemembersEntitlementsAcrossRuns) {
    // Declared before both Apps, so the directory outlives them and the second one finds what the
    // first saved.
    testing_support::TempDir dir;
    engine::AppOptions o;
    o.dataDir = dir.path();
    {
        // The block ends the first App before the second opens on the same data directory, as a
        // restart would.
        engine::App app(o);
        app.console().capture(false);
        StoreFixture f;
        auto store = f.install<engine::DesktopStore>(app);
        auto& s = app.get<AppStore>();
        auto& ui = app.get<engine::NativeUi>();
        EXPECT_TRUE(s.canMakePurchases());
        s.purchase({"noads"});
        s.purchase({"coins"});
        s.purchase({"hero"});
        s.purchase({"pack"});
        // Four purchases wait on alerts; the first is shown first, and each click or dismissal
        // brings up the next.
        ASSERT_NE(ui.currentAlert(), nullptr);
        EXPECT_EQ(ui.currentAlert()->title, "Desktop store");
        EXPECT_EQ(ui.currentAlert()->message, "Buy 'noads' for $0.99?");
        EXPECT_EQ(ui.currentAlert()->buttons, (std::vector<std::string>{"Buy", "Cancel", "Fail"}));
        ui.clickAlertButton(1);  // noads: Buy
        ui.clickAlertButton(1);  // coins: Buy
        ui.clickAlertButton(3);  // hero: Fail
        ui.dismissAlert();       // pack: dismissed
        app.runtime().advanceFrames(2);
        ASSERT_EQ(f.got.size(), 4u);
        EXPECT_EQ(f.got[0].state, "purchased");
        EXPECT_EQ(f.got[1].state, "purchased");
        EXPECT_EQ(f.got[2].state, "failed");
        EXPECT_TRUE(f.got[2].isError);
        EXPECT_EQ(f.got[3].state, "cancelled");
        // Consumed before the run ends so that only noads is left to be remembered.
        s.consumePurchase("coins");
        app.runtime().advanceFrames(1);
        EXPECT_EQ(f.got[4].state, "consumed");
        EXPECT_FALSE(store->owns("coins"));
    }
    engine::App app(o);
    app.console().capture(false);
    StoreFixture f;
    auto store = f.install<engine::DesktopStore>(app);
    EXPECT_TRUE(store->owns("noads"));
    EXPECT_FALSE(store->owns("coins"));
    auto& s = app.get<AppStore>();
    // Both requests are answered in the frame below: the purchase as already owned, the restore
    // with the one entitlement kept.
    s.purchase({"noads"});
    s.restore();
    std::optional<ProductList> products;
    (void)s.loadProducts({"noads", "coins"}, [&](const ProductList& l) { products = l; });
    app.runtime().advanceFrames(1);
    EXPECT_EQ(app.get<engine::NativeUi>().alertCount(), 0u);  // owned: no question asked
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[0].errorType.value_or(0), engine::kStoreErrorAlreadyOwned);
    EXPECT_EQ(f.got[1].state, "restored");
    EXPECT_EQ(f.got[1].productIdentifier, "noads");
    ASSERT_TRUE(products);
    EXPECT_EQ(products->products.size(), 2u);
    EXPECT_EQ(products->products[0].priceCurrencyCode, "USD");
}

TEST(DesktopStore, MalformedEntitlementsFileMeansNothingOwned) {
    // An empty file, text that is not JSON, a wrong type for the list, and a list whose entries
    // are a number, an object and an empty string.
    for (const char* text : {"", "nonsense", "{\"entitlements\":7}", "{\"entitlements\":[1,{},\"\"]}"}) {
        testing_support::TestApp t;
        ASSERT_TRUE(engine::Files::writeAtomic(t->files().pathFor(engine::DesktopStore::kFileName,
                                                                  engine::Directory::Documents),
                                               text));
        StoreFixture f;
        auto store = f.install<engine::DesktopStore>(*t);
        t->get<AppStore>().restore();
        t->runtime().advanceFrames(1);
        EXPECT_TRUE(f.got.empty()) << text;
        // Said, and the file is kept aside as it was.
        EXPECT_TRUE(t->console().contains("WARNING : DesktopStore : DesktopStore.json is damaged")) << text;
        EXPECT_EQ(engine::Files::read(t->files().pathFor("DesktopStore.json.damaged", engine::Directory::Documents))
                      .value_or("<none>"),
                  text);
    }
}

TEST(DesktopStore, WhatCanBeReadOfADamagedFileStaysOwned) {
    testing_support::TestApp t;
    const auto path = t->files().pathFor(engine::DesktopStore::kFileName, engine::Directory::Documents);
    const std::string text = R"({"entitlements":["noads",7,"hero"]})";
    ASSERT_TRUE(engine::Files::writeAtomic(path, text));
    StoreFixture f;
    auto store = f.install<engine::DesktopStore>(*t);
    // The entry 7 is dropped and the two strings around it are kept.
    EXPECT_TRUE(store->owns("noads"));
    EXPECT_TRUE(store->owns("hero"));
    EXPECT_TRUE(t->console().contains("DesktopStore.json is damaged"));
    // The next save writes what is owned; the damaged copy stays.
    t->get<AppStore>().consumePurchase("hero");
    // No frame is advanced first: the file is already rewritten when consumePurchase returns, with
    // hero gone.
    EXPECT_EQ(engine::Files::read(path).value_or(""), R"({"entitlements":["noads"]})");
    EXPECT_EQ(engine::Files::read(path + ".damaged").value_or(""), text);
}

}  // namespace
