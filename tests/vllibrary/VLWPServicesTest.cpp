// The Windows Phone store, analytics and device bridges over a scripted host: the store bridge
// under its adapter and under the shop (deferred purchase calls, the latest product listener,
// what finishing sends, a consumable's indicator), the analytics tracker's own sampling and its
// package's argument order, the anonymous id, local notifications through the native bridge,
// the rating page and the share sheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/HostDouble.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLWPWrappers/RateWrapper.hpp"
#include "vllibrary/VLWPWrappers/SystemInfoWrapper.hpp"
#include "vllibrary/VLWPWrappers/VLGAWrapper.hpp"
#include "vllibrary/VLWPWrappers/WPLocalNotifications.hpp"
#include "vllibrary/VLWPWrappers/WPShareWrapper.hpp"
#include "vllibrary/VLWindowsPhoneIAP.hpp"

namespace {

using engine::HostDouble;
using vl::Value;
namespace lib = vl::modules;

// Gives each test its own app that reports itself as Windows Phone and uses the Microsoft store,
// with the scripted host attached. Both settings are written in the constructor, before a test
// first fetches a service, so that a service choosing its way to the platform on creation already
// finds them.
struct Phone {
    Phone() {
        t->get<engine::DeviceInfo>().facts().platformName = "winphone";
        vl::VLStore(*t).microsoft = true;
    }
    std::vector<std::string> names() const { return host->callNames(); }
    // Must stay declared above the host: members are initialised in declaration order, and the
    // host's initialiser already uses the app.
    testing_support::TestApp t;
    std::shared_ptr<HostDouble> host = HostDouble::attach(*t);
};

// Builds the body of a transaction event, without the event's name. Callers merge a name record
// into it, so transaction("restored", "x.skin") becomes one message holding the name and a nested
// record with that state, that product and isError false.
Value transaction(const char* state, const char* product) {
    return Value::record({{"transaction", Value::record({{"state", state}, {"productIdentifier", product}, {"isError", false}})}});
}

TEST(IAPWrapper, TheStoreAdapterReachesTheHostThroughIt) {
    Phone p;
    // Scripted before init runs, because init hands the host's answer to this call back as its own
    // result.
    p.host->returns("WP8IAP-callInitStore", "store ready");
    auto& adapter = p.t->get<vl::VLWindowsPhoneIAP>();
    std::vector<std::string> heard;
    EXPECT_EQ(adapter.init("microsoft", [&](const engine::StoreTransaction& tr) { heard.push_back(tr.state + " " + tr.productIdentifier); }),
              Value("store ready"));
    // The listener runs inside sendMessage: the next line checks what was heard without advancing
    // a frame. The nested record arrives unpacked as a StoreTransaction.
    p.host->sendMessage(vl::VLTable::merge(Value::record({{"name", "WP8IAP-transactionEvent"}}), transaction("restored", "x.skin")));
    EXPECT_EQ(heard, std::vector<std::string>{"restored x.skin"});

    // Purchases and restores go out on a later pass, one call per id.
    p.host->clearCalls();
    // Two ids and one restore make three host calls, and a single frame is enough to send them
    // all.
    adapter.purchase({"x.pack", "x.skin"});
    adapter.restore();
    EXPECT_TRUE(p.names().empty()) << "nothing inside the call";
    p.t->runtime().advanceFrames(1);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"WP8IAP-callPurchaseProduct", "WP8IAP-callPurchaseProduct",
                                                   "WP8IAP-callRestorePurchases"}));
    // Index 1 is the second purchase call; it carries the second id, so the order of the ids given
    // is kept.
    EXPECT_EQ(p.host->callsOf("WP8IAP-callPurchaseProduct")[1].get("productId"), Value("x.skin"));

    // Finishing sends the product id only; consuming sends nothing.
    p.host->clearCalls();
    engine::StoreTransaction finished;
    finished.state = "purchased";
    finished.productIdentifier = "x.skin";
    adapter.finishTransaction(finished);
    adapter.consumePurchase("x.pack");
    // A count of one also proves that consumePurchase sent nothing. ASSERT stops the test here if
    // the list is empty, before the next line indexes it.
    ASSERT_EQ(p.host->calls().size(), 1u);
    EXPECT_EQ(vl::encodeJson(p.host->calls()[0]), R"({"name":"WP8IAP-callFinishTransaction","productId":"x.skin"})");

    // Products go to the listener of the latest load only; news before any load is dropped.
    std::vector<std::string> lists;
    const Value products = Value::record({{"products", Value::array({Value::record({{"productIdentifier", "x.pack"}, {"localizedPrice", "1 €"}})})}});
    // Were this early news kept and replayed, the first load below would receive it and add
    // "first" to the list, which the final comparison would show.
    p.host->send("WP8IAP-loadedProductsEvent", products);
    (void)adapter.loadProducts({"x.pack"}, [&](const engine::ProductList&) { lists.push_back("first"); });
    (void)adapter.loadProducts({"x.pack"}, [&](const engine::ProductList& l) {
        lists.push_back("second " + l.products.at(0).localizedPrice);
    });
    EXPECT_TRUE(p.host->last("WP8IAP-callLoadOnlineProducts").get("productIds").isNil()) << "no ids are sent";
    p.host->send("WP8IAP-loadedProductsEvent", products);
    // Both loads are registered before this one send. The second has replaced the first, so a
    // single line results, and the price text is the host's own, not reformatted.
    EXPECT_EQ(lists, std::vector<std::string>{"second 1 €"});
}

// Follows one purchase through the shop: the deferred purchase call, the purchased news that
// grants the credits, then the consumed news that takes the indicator down. Each piece of news is
// followed by frames before its effects are checked.
TEST(IAPWrapper, AConsumablesIndicatorGoesOnlyWhenTheHostReportsItConsumed) {
    persistence_testing::Installation install;
    auto run = install.start();
    engine::App& a = run->app();
    // The app comes from the persistence run and not from Phone, so the same two settings are made
    // by hand here, ahead of the first fetch of the shop.
    a.get<engine::DeviceInfo>().facts().platformName = "winphone";
    vl::VLStore(a).microsoft = true;
    auto host = HostDouble::attach(a);
    // The host answers a product load from inside the call.
    std::weak_ptr<HostDouble> weakHost = host;
    // The handler is stored in the host itself, so it holds a weak pointer; a shared one would
    // make the host own itself and never be freed. Since the products arrive before the call
    // returns, the listener has to be in place before the host is called, or the news would be
    // dropped.
    host->on("WP8IAP-callLoadOnlineProducts", vl::Function([weakHost](const vl::Args&) {
                 weakHost.lock()->send("WP8IAP-loadedProductsEvent",
                            Value::record({{"products", Value::array({Value::record({{"productIdentifier", "x.pack"},
                                                                                     {"localizedPrice", "0,99 €"},
                                                                                     {"price", 0.99}})})}}));
                 return Value();
             }));
    // Two names are in play: "pack" is the key under which the library finds the product, "x.pack"
    // the id the store knows. The test buys by the first and the host reports by the second.
    a.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) {
        return Value::record({{"pack", Value::record({{"purchaseCredits", Value::array({Value::record({{"name", "gold"}, {"quantity", 1000}})})},
                                                      {"productId", "x.pack"},
                                                      {"consumable", true}})}});
    });
    // Put into the app before the shop is fetched, so that the indicator calls made during the
    // purchase land in this double and can be read back.
    auto ui = std::make_shared<engine::NativeUiDouble>(a);
    a.put<engine::NativeUi>(ui);
    auto& shop = a.get<vl::VLShop>();
    a.runtime().advanceFrames(1);
    shop.buy(a.get<vl::VLProducts>().getProduct(std::string("pack")));
    a.runtime().advanceFrames(2);
    ASSERT_EQ(host->callsOf("WP8IAP-callPurchaseProduct").size(), 1u);
    EXPECT_TRUE(ui->activityIndicatorVisible());
    host->sendMessage(vl::VLTable::merge(Value::record({{"name", "WP8IAP-transactionEvent"}}), transaction("purchased", "x.pack")));
    a.runtime().advanceFrames(2);
    // The player starts with no gold in this new installation, and the product's one credit entry
    // has quantity 1000, so the balance is 0 + 1000.
    EXPECT_EQ(a.get<vl::VLCredits>().getCredits("gold"), 1000);
    EXPECT_TRUE(ui->activityIndicatorVisible()) << "consuming does nothing on this store";
    host->sendMessage(vl::VLTable::merge(Value::record({{"name", "WP8IAP-transactionEvent"}}), transaction("consumed", "x.pack")));
    a.runtime().advanceFrames(2);
    EXPECT_FALSE(ui->activityIndicatorVisible());
    // Two pieces of news were sent, purchased and consumed, and each led to one finish call.
    EXPECT_EQ(host->callsOf("WP8IAP-callFinishTransaction").size(), 2u) << "every news is finished";
}

// Plays three runs of the app over one data directory, so that the sampling record written in one
// run is what the next one reads. The package double is shared by the runs, and so its call log
// carries on from one to the next unless cleared.
TEST(VLGAWrapper, ADeviceKeepsItsDecisionWhileTheRateStaysAndGatesOnlyTheSampledHits) {
    testing_support::TempDir data;
    engine::AppOptions options;
    options.dataDir = data.path();
    const std::string file = data.file(vl::VLGAWrapper::kSampleFileName);
    // Starts one run. The package is installed before the tracker is first fetched, and the
    // returned pointer ends the run when its block closes.
    auto start = [&options](engine::ScriptedModule& package) {
        auto t = std::make_unique<testing_support::TestApp>(options);
        (*t)->get<engine::NativeModules>().install(package.name(), package.value());
        return t;
    };
    engine::ScriptedModule package(vl::VLGAWrapper::kPackage);
    for (const char* op : {"init", "enterScene", "social", "time", "event", "error"}) package.returns(op);
    {
        // This is the one run with a host attached; the nil client id at the end of the test
        // depends on the last run having none.
        auto t = start(package);
        auto host = HostDouble::attach(**t);
        host->returns("WP8-getAnonId", "anon-1");
        auto& tracker = (*t)->get<vl::VLGAWrapper>();
        tracker.newTracker("UA-7");
        // The package's init takes a single record: the first at(0) picks the call, the second its
        // argument. The one tracking id given fills both the production and the test field.
        const Value init = package.callsOf("init").at(0).at(0);
        EXPECT_EQ(init["productionTrackingID"], Value("UA-7"));
        EXPECT_EQ(init["testTrackingID"], Value("UA-7"));
        EXPECT_EQ(init["clientID"], Value("anon-1"));
        EXPECT_EQ(init["isLive"], Value(true));
        EXPECT_EQ(init["appName"], Value((*t)->get<vl::VLBuildSettingsInfo>().text("appName").value_or("")));
        tracker.setSampleRate(50);
        // ASSERT guards the dereference on the next line. At a rate of 50 the outcome depends on
        // the draw, so the test checks the recorded rate and leaves the decision alone.
        ASSERT_TRUE(engine::Files::exists(file));
        EXPECT_EQ(vl::decodeJson(*engine::Files::read(file))["rate"], Value(50));
    }
    // A later run with the same rate draws nothing: the record says not collecting.
    ASSERT_TRUE(engine::Files::writeAtomic(file, R"({"rate": 50, "collecting": false, "note": "a longer record than the next"})"));
    {
        // The tracker is a new object in this run, so a decision of false can come from nowhere
        // but the file. The rate asked for equals the recorded 50, which is what keeps that
        // decision in force.
        auto t = start(package);
        auto& tracker = (*t)->get<vl::VLGAWrapper>();
        tracker.setSampleRate(50);
        EXPECT_FALSE(tracker.collecting());
        package.clearCalls();
        // The event and the screen name are dropped while the device is not collecting. The error
        // hit passes the gate, and the wrapper adds the second argument, true, itself.
        tracker.sendEventHit("VL-General", "Start", std::nullopt, std::nullopt);
        tracker.setScreenName("Home");
        tracker.sendErrorHit("oops");
        ASSERT_EQ(package.calls().size(), 1u) << "only the error hit";
        EXPECT_EQ(package.callsOf("error").at(0), (vl::Args{Value("oops"), Value(true)}));
        // A new rate draws again and rewrites the whole file.
        tracker.setSampleRate(100);
        // Unlike 50, a rate of 100 leaves nothing to chance, so the result of the new draw can be
        // stated.
        EXPECT_TRUE(tracker.collecting());
        // The whole text is compared and not just the fields, because the old record was longer:
        // bytes left over from it would show up here.
        EXPECT_EQ(*engine::Files::read(file), R"({"rate":100,"collecting":true})");
        tracker.sendSocialHit("Facebook", "Post to Wall", std::nullopt);
        tracker.sendTimingHit("VL-Load", 120, "scene", "home");
        // The package's order differs from the tracker's. For a social hit the absent last
        // argument becomes a nil in second place, before the action; for a timing hit the 120
        // moves in front of the category.
        EXPECT_EQ(package.callsOf("social").at(0), (vl::Args{Value("Facebook"), Value(), Value("Post to Wall")}));
        EXPECT_EQ(package.callsOf("time").at(0), (vl::Args{Value(120), Value("VL-Load"), Value("scene"), Value("home")}));
    }
    // Without a host answer the package starts without a client id.
    auto t = start(package);
    (*t)->get<vl::VLGAWrapper>().newTracker("UA-7");
    // The log is shared between runs, so back() picks the init of this run.
    EXPECT_TRUE(package.callsOf("init").back().at(0)["clientID"].isNil());
    EXPECT_TRUE((*t)->get<vl::SystemInfoWrapper>().getAnonId().isNil());
}

TEST(WPLocalNotifications, TheRemindersGoToTheHostThroughTheNativeBridge) {
    Phone p;
    auto& notifications = p.t->get<vl::VLLocalNotifications>();
    // The choice of the bridge rests on the platform name that Phone has set.
    EXPECT_EQ(notifications.scheduler(), vl::VLLocalNotifications::Scheduler::Bridge);
    // Of this record the host gets the alert alone: badge, sound and custom are absent from the
    // expected message. The title is not in the record either; it is the app's name.
    notifications.registerNotification(Value::record({{"alert", "Come back"}, {"badge", 1}, {"sound", "default"},
                                                      {"custom", Value::record({{"pretty", "x"}})}}),
                                       3600);
    // Read from the build settings, so the expectation holds whatever the build is called, as long
    // as the name needs no escaping in JSON.
    const std::string appName = p.t->get<vl::VLBuildSettingsInfo>().text("appName").value_or("");
    EXPECT_EQ(vl::encodeJson(p.host->last("WP8-scheduleNotification")),
              R"({"name":"WP8-scheduleNotification","secondsFromNow":3600,"alert":"Come back","title":")" + appName + "\"}");
    const Value date = notifications.formatUTCDate(1'800'000'000);
    notifications.registerUTC(Value::record({{"alert", "On the day"}}), date);
    // A delay and a date travel in different fields, and a message has one of the two: 3600 went
    // out as secondsFromNow, the date record as coordinatedUniversalTime.
    EXPECT_EQ(p.host->last("WP8-scheduleNotification").get("coordinatedUniversalTime"), date);
    EXPECT_TRUE(p.host->last("WP8-scheduleNotification").get("secondsFromNow").isNil());
    notifications.unregisterAll();
    EXPECT_EQ(vl::encodeJson(p.host->last("WP8-cancelNotification")), R"({"name":"WP8-cancelNotification"})");

    auto& wrapper = p.t->get<vl::WPLocalNotifications>();
    // Cleared so that the empty list below proves the bad argument was rejected before anything
    // reached the host.
    p.host->clearCalls();
    EXPECT_EQ(testing_support::errorOf([&] { wrapper.scheduleNotification(Value("tomorrow"), Value::table()); }),
              "Invalid first argument to WPLocalNotifications.scheduleNotification: expected either number or table, got "
              "string");
    EXPECT_TRUE(p.host->calls().empty());
}

TEST(WPDeviceServices, TheRatingPageAndTheShareSheet) {
    Phone p;
    auto& rate = p.t->get<vl::RateWrapper>();
    EXPECT_TRUE(rate.rate().isNil()) << "no host answer: not rated";
    p.host->returns("WP8-rateApp", true);
    EXPECT_EQ(rate.rate(), Value(true));
    // The module fetched by its library name gives the same host answer as the typed wrapper.
    EXPECT_EQ(vl::require(*p.t, vl::libModule(*p.t, lib::VLWPWrappers::RateWrapper)).get("rate").call({}), Value(true));

    auto& share = p.t->get<vl::WPShareWrapper>();
    // The picture's filename is lifted out of its record to the top level. The first argument, the
    // service and the baseDir are not sent.
    share.share(Value("WinPhone"), Value::record({{"message", "Hi"},
                                                  {"url", "https://x.example"},
                                                  {"service", "twitter"},
                                                  {"image", Value::record({{"filename", "shot.png"}, {"baseDir", "/tmp"}})}}));
    // Absent fields are treated unevenly: without a url the field is left out, while without an
    // image filename is still sent, as an empty string.
    share.share(Value("WinPhone"), Value::record({{"message", "Hi"}}));
    const auto shares = p.host->callsOf("WP8-VLShare");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(vl::encodeJson(shares[0]), R"({"name":"WP8-VLShare","message":"Hi","url":"https://x.example","filename":"shot.png"})");
    EXPECT_EQ(vl::encodeJson(shares[1]), R"({"name":"WP8-VLShare","message":"Hi","filename":""})");
}

}  // namespace
