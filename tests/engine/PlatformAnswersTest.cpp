// Platform answers end with their owner: for every service, a listener given with an owner that
// is gone by the time the answer arrives is not called, and the service lets go of it (and of
// what it captured). With the owner alive the same answer is heard, so no case passes by
// answering nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Listener.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/StoreDouble.hpp"
#include "engine/platform/TextFields.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::App;
using Owner = std::weak_ptr<const void>;
using Heard = std::function<void()>;
// Makes a request or a registration whose listener is given `owner` and calls `heard`; answers
// with the action that makes the answer arrive (the test then runs frames).
using Ask = std::function<std::function<void()>(App& app, Owner owner, Heard heard)>;

// One row of the table: `service` names the row in a failure's trace, and `ask` gets a fresh App
// on each run, so rows share no state.
struct Case {
    const char* service;
    Ask ask;
};

// Puts service S in the App's slot of Slot.
template <class Slot, class S>
std::shared_ptr<S> install(App& app) {
    // The App and the caller share one object: the code under test reaches it through the slot,
    // while the caller keeps the concrete type S, whose extra methods make the answers arrive. The
    // returned pointer also keeps S alive if the slot is filled again.
    auto s = std::make_shared<S>(app);
    app.put<Slot>(s);
    return s;
}

// Each row must lead to exactly one call of `heard` while the owner lives, because the test
// compares the count with 1. The returned action captures the service by shared pointer, so it can
// be driven after the row's lambda has returned.
std::vector<Case> cases() {
    return {
        {"Http", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto http = install<engine::Http, engine::HttpDouble>(app);
             // A held reply leaves the request waiting until answer() names it, which gives the
             // test time to drop the owner between asking and answering.
             http->route("http://service.example/", engine::HttpDouble::Reply::held());
             engine::HttpRequest r;
             r.url = "http://service.example/config";
             (void)app.get<engine::Http>().request(r, {owner, [heard](const engine::HttpResponse&) { heard(); }});
             // The held request is looked up when the action runs, not when it is built. This App
             // has made one request, so it is the one at index 0.
             return [http] { http->answer(http->held().at(0), engine::HttpDouble::Reply::ok("{}")); };
         }},
        {"AppStore transactions", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto store = install<engine::AppStore, engine::StoreDouble>(app);
             store->addProduct("coins", true);
             store->init("google", {owner, [heard](const engine::StoreTransaction&) { heard(); }});
             // The listener was registered by init(); the purchase is what produces the
             // transaction it hears.
             return [store] { store->purchase({"coins"}); };
         }},
        {"AppStore products", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto store = install<engine::AppStore, engine::StoreDouble>(app);
             store->addProduct("coins", true);
             (void)store->loadProducts({"coins"}, {owner, [heard](const engine::ProductList&) { heard(); }});
             // Nothing is left to trigger: loadProducts() has already started the answer, which
             // arrives in the frames the test runs afterwards, by when the owner may be gone.
             return [] {};
         }},
        {"NativeUi alert", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto ui = install<engine::NativeUi, engine::NativeUiDouble>(app);
             (void)ui->showAlert("Title", "Message", {"Ok"}, {owner, [heard](const engine::AlertAnswer&) { heard(); }});
             // Buttons count from 1, so this presses "Ok", the single button of the alert.
             return [ui] { ui->clickAlertButton(1); };
         }},
        {"NativeUi web view", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto ui = install<engine::NativeUi, engine::NativeUiDouble>(app);
             const engine::WebViewId view = ui->createWebView({0, 0, 100, 100}, {owner, [heard](const engine::WebRequest&) {
                                                                  heard();
                                                                  return false;
                                                              }});
             return [ui, view] { ui->requestUrl(view, "https://pages.example/"); };
         }},
        {"NativeUi web popup", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto ui = install<engine::NativeUi, engine::NativeUiDouble>(app);
             engine::WebPopupOptions options;
             options.urlRequest = {owner, [heard](const engine::WebRequest& r) {
                                       if (r.url.find("link") != std::string::npos) heard();
                                       return true;
                                   }};
             const engine::WebViewId popup = ui->showWebPopup({0, 0, 100, 100}, "https://pages.example/", options);
             return [ui, popup] { ui->navigate(popup, "https://pages.example/link"); };
         }},
        {"NativeUi system popup", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto ui = install<engine::NativeUi, engine::NativeUiDouble>(app);
             ui->setPopupAvailable("mail", true);
             ui->showPopup("mail", vl::Value::table(), {owner, [heard](const vl::Value&) { heard(); }});
             return [ui] { ui->answerPopup(vl::Value::record({{"action", "sent"}})); };
         }},
        {"NativeUi activity indicator", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto ui = install<engine::NativeUi, engine::NativeUiDouble>(app);
             (void)ui->replaceActivityIndicator({owner, [heard](bool) { heard(); }});
             // The replacement listener is told of the indicator's new state; one switch gives one
             // call.
             return [ui] { ui->setActivityIndicator(true); };
         }},
        {"TextFields", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto fields = install<engine::TextFields, engine::TextFieldsDouble>(app);
             const engine::TextFieldId field =
                 fields->create({}, {owner, [heard](const engine::TextFieldEvent&) { heard(); }});
             // Taking the focus is the event heard here.
             return [fields, field] { fields->setKeyboardFocus(field); };
         }},
        {"GameNetwork", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto network = std::make_shared<engine::GameNetworkDouble>(app);
             engine::setGameNetwork(app, network);
             // The hold has to come before the call, so that the answer waits for release() and
             // cannot arrive while the owner is still there.
             network->hold("setHighScore");
             engine::gameNetwork(app)->setHighScore("distance", 120, {owner, [heard](const vl::Value&) { heard(); }});
             return [network] { network->release("setHighScore", vl::Value::record({{"isError", false}})); };
         }},
        {"SocialNetwork", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             auto social = std::make_shared<engine::SocialNetworkDouble>(app);
             engine::setSocialNetwork(app, social);
             social->hold("login");
             engine::socialNetwork(app)->login("app-id", {owner, [heard](const vl::Value&) { heard(); }}, {"email"});
             return [social] { social->release("login", vl::Value::record({{"type", "session"}, {"phase", "login"}})); };
         }},
        {"Runtime timer", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             // The timer takes the owner as an argument of its own, not inside a listener.
             // Advancing by 100 passes its delay of 50, and it is heard once, not again at 100.
             app.runtime().startTimer(50, owner, [heard](const engine::TimerEvent&) { heard(); });
             return [&app] { app.runtime().advanceTime(100); };
         }},
        {"Runtime post", [](App& app, Owner owner, Heard heard) -> std::function<void()> {
             // Posted work needs no trigger, as running the frames is what carries it out; hence
             // the empty action below.
             app.runtime().post(owner, [heard] { heard(); });
             return [] {};
         }},
    };
}

// Each row runs twice, with the owner kept and with it dropped between the request and the answer.
// The first run proves that the answer really arrives, which gives the silence of the second its
// meaning.
TEST(PlatformAnswers, AnAnswerAfterItsOwnerWentCallsNothingAndLetsTheListenerGo) {
    for (const Case& c : cases()) {
        for (const bool ownerStays : {true, false}) {
            SCOPED_TRACE(std::string(c.service) + (ownerStays ? ", owner stays" : ", owner gone"));
            testing_support::TestApp t;
            // The value is irrelevant; the pointer's lifetime is what stands for the owner.
            auto owner = std::make_shared<int>(0);
            auto captured = std::make_shared<int>(0);
            // A weak pointer sees whether the capture still exists without keeping it alive.
            const std::weak_ptr<int> watch = captured;
            int heard = 0;
            // The capture is moved in, so from here on it lives in the copies of the listener
            // alone. The action returned holds the service but not the listener.
            auto answer = c.ask(*t, owner, [captured = std::move(captured), &heard] { ++heard; });
            // This has to fall between asking and answering: earlier, the listener would be given
            // an owner already gone; later, the answer could have been heard.
            if (!ownerStays) owner.reset();
            answer();
            t->runtime().advanceFrames(3);
            EXPECT_EQ(heard, ownerStays ? 1 : 0);
            // Nothing of a gone owner's listener is kept.
            if (!ownerStays) {
                // `answer` still holds the services it captured, so the capture is gone because
                // the listener was let go, not because its service was destroyed. With a living
                // owner this is not checked, since a lasting registration may rightly keep its
                // listener.
                EXPECT_TRUE(watch.expired());
            }
        }
    }
}

TEST(PlatformAnswers, AnOwnerThatNoSharedPointerHoldsIsRefusedAtOnce) {
    testing_support::TestApp t;
    // An object under construction: nothing holds it yet, so its weak_from_this() is empty.
    struct Building : std::enable_shared_from_this<Building> {} building;
    // An empty weak pointer and one whose owner has died both report expired(), yet they are
    // treated differently: the empty one is an error here, the dead one an ended listener below.
    EXPECT_EQ(testing_support::errorOf([&] {
                  engine::HttpListener listener{building.weak_from_this(), [](const engine::HttpResponse&) {}};
              }),
              "ERROR : engine : Listener - the owner is held by no shared pointer (in a constructor, keep the "
              "listener's connection instead)");
    EXPECT_EQ(testing_support::errorOf(
                  [&] { t->runtime().startTimer(10, building.weak_from_this(), [](const engine::TimerEvent&) {}); }),
              "ERROR : engine : startTimer - the owner is held by no shared pointer");
    // An owner that went is no mistake: its listener is simply ended.
    auto gone = std::make_shared<int>(0);
    // Made while the owner still lives, so live() turning false below shows that the listener
    // follows the owner after construction.
    engine::AlertListener late(gone, [](const engine::AlertAnswer&) {});
    gone.reset();
    EXPECT_FALSE(late.live());
}

TEST(PlatformAnswers, AListenerEndsThroughItsConnectionInEveryCopyEvenWhileItRuns) {
    int calls = 0;
    // Without an owner, the listener lasts until its connection is ended.
    engine::BackendListener listener([&](const vl::Value&) { ++calls; });
    engine::BackendListener copy = listener;  // what a service keeps
    {
        // A scoped connection disconnects when it leaves its block, which ends the original and
        // the copy together because they share one state.
        engine::ScopedConnection kept = listener.connection();
        EXPECT_TRUE(kept.connected());
        copy(vl::Value());
        EXPECT_EQ(calls, 1);
    }  // the keeper goes
    EXPECT_FALSE(copy.live());
    // Calling an ended listener is allowed and does nothing, so the count stays at 1.
    copy(vl::Value());
    EXPECT_EQ(calls, 1);

    // A listener that ends itself while it runs finishes its call and is not called again.
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    // Declared empty first, so that the function assigned next can hold a reference to it.
    engine::Listener<void()> self;
    self = engine::Listener<void()>([&self, &calls, captured] {
        // Ending here must not destroy the running function at once, or the read of `captured` two
        // lines below would touch freed memory.
        self.end();
        ++calls;
        EXPECT_EQ(*captured, 0);  // its captures live to the end of the call
    });
    // Drops the test's own share, leaving the listener as the sole holder that `watch` observes.
    captured.reset();
    self();
    self();
    // One call from the copy above and one from the first self(); the second self() added nothing.
    EXPECT_EQ(calls, 2);
    // The function was let go after its call although `self` itself still exists.
    EXPECT_TRUE(watch.expired());
}

TEST(PlatformAnswers, QueuedWorkEndsWithItsConnection) {
    testing_support::TestApp t;
    int ran = 0;
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    // A plain Connection merely refers to the work: dropping it would not cancel anything, unlike
    // the scoped one below.
    engine::Connection kept = t->runtime().queue([&ran, captured] { ++ran; });
    captured.reset();
    {
        // Adds 10 rather than 1 so that a wrong run shows in the total: 11 if both ran, 10 if the
        // wrong one did, 1 as expected.
        engine::ScopedConnection ended = t->runtime().queue([&ran] { ran += 10; });
        EXPECT_TRUE(ended.connected());
    }
    EXPECT_TRUE(kept.connected());
    t->runtime().advanceFrames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(kept.connected());  // it ran
    EXPECT_TRUE(watch.expired());
}

TEST(PlatformAnswers, ARequestEndedThroughItsConnectionIsNeverAnswered) {
    testing_support::TestApp t;
    auto http = install<engine::Http, engine::HttpDouble>(*t);
    // The delay of 100 keeps the request pending long enough to be ended first.
    http->route("http://service.example/", engine::HttpDouble::Reply::ok("{}").after(100));
    int heard = 0;
    engine::HttpRequest r;
    r.url = "http://service.example/a";
    {
        engine::ScopedConnection request = t->get<engine::Http>().request(r, [&](const engine::HttpResponse&) { ++heard; });
        EXPECT_EQ(http->pending(), 1u);
    }
    // The request leaves the pending count at once, with no frame run in between.
    EXPECT_EQ(http->pending(), 0u);
    // Goes well past the delay of 100, so an answer still scheduled would have been heard.
    t->runtime().advanceTime(200);
    EXPECT_EQ(heard, 0);

    // Products asked for and no longer wanted.
    auto store = install<engine::AppStore, engine::StoreDouble>(*t);
    store->addProduct("coins");
    engine::Connection products = store->loadProducts({"coins"}, [&](const engine::ProductList&) { ++heard; });
    // Disconnected before any frame has run, so the product list has had no chance to arrive.
    products.disconnect();
    t->runtime().advanceFrames(2);
    EXPECT_EQ(heard, 0);
}

TEST(PlatformAnswers, ADesktopPurchaseAnsweredAfterItsStoreLeftTheSlotReachesNoStore) {
    testing_support::TestApp t;
    auto ui = install<engine::NativeUi, engine::NativeUiDouble>(*t);
    std::vector<engine::StoreTransaction> got;
    {
        // Kept to this block so that afterwards the slot holds the store's last shared pointer,
        // and replacing it destroys the store.
        auto store = install<engine::AppStore, engine::DesktopStore>(*t);
        store->init("desktop", [&](const engine::StoreTransaction& tr) { got.push_back(tr); });
        store->purchase({"noads"});
        // The purchase waits on an alert. Without one on screen, the click below would prove
        // nothing.
        ASSERT_EQ(ui->alertCount(), 1u);
    }
    install<engine::AppStore, engine::StoreDouble>(*t);  // the desktop store goes; its alert stays on screen
    // The click succeeds because the alert belongs to the UI service; its answer then comes for a
    // store that no longer exists and must not reach it.
    EXPECT_TRUE(ui->clickAlertButton("Buy"));
    t->runtime().advanceFrames(3);
    EXPECT_TRUE(got.empty());
}

TEST(PlatformAnswers, AReplacedIndicatorEndsWithItsConnection) {
    testing_support::TestApp t;
    auto ui = install<engine::NativeUi, engine::NativeUiDouble>(*t);
    int first = 0, second = 0;
    engine::ScopedConnection a = ui->replaceActivityIndicator([&](bool) { ++first; });
    // There is one replacement at a time: installing the second ends the first one's connection.
    engine::Connection b = ui->replaceActivityIndicator([&](bool) { ++second; });
    EXPECT_FALSE(a.connected());  // replaced
    ui->setActivityIndicator(true);
    EXPECT_EQ(second, 1);
    // Ending the current replacement gives the indicator back to the engine; the first replacement
    // does not return.
    b.disconnect();
    EXPECT_FALSE(ui->activityIndicatorReplaced());
    // Switches off and on again so that a listener still attached would hear a change; the sum
    // stays at the 1 counted before.
    ui->setActivityIndicator(false);
    ui->setActivityIndicator(true);
    EXPECT_EQ(first + second, 1);
    EXPECT_TRUE(ui->activityIndicatorVisible());  // the engine's own
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
// The same rule over a real connection to a local server. The second request has no owner and
// serves as the control: its answer shows that the server was reached.
TEST(PlatformAnswers, ARealResponseAfterItsOwnerWentCallsNothing) {
    testing_support::LoopbackServer srv;
    srv.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    srv.start();
    testing_support::TestApp t;
    auto& http = t->get<engine::Http>();
    auto owner = std::make_shared<int>(0);
    int heard = 0, other = 0;
    engine::HttpRequest r;
    r.url = srv.url("/x");
    (void)http.request(r, {owner, [&](const engine::HttpResponse&) { ++heard; }});
    (void)http.request(r, [&](const engine::HttpResponse&) { ++other; });
    // Dropped before the test runs any frame, so both answers are still to be delivered.
    owner.reset();
    // Waits for both requests to finish, the unheard one included; stopping at the first answer
    // could miss a late call.
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return http.pending() == 0; }));
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(other, 1);
}
#endif

}  // namespace
