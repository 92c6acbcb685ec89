// The web-view content over the engine's native UI (its test double): the phones' road with the
// native web view, its page requests, failed loads and the back key, and the desktop's road
// through the system browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentWebview.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using testing_support::TestApp;
using vl::ContentWebview;
using vl::Value;

// Runs the web-view content against a native UI double that records web views, alerts and opened
// addresses. The fixture puts the double and a bottom back-key listener into the app, make()
// builds the content for a named platform, and gameObject_start() shows it. Frames are then
// advanced by hand, because page requests, failures and the delayed close arrive on frame steps.
// The tests read the outcome from the double and from the fixture's own records: addresses heard,
// back presses that fell through, and closes.
constexpr const char* kPage = "https://privacy.example.net/?app=x";
// The one address the fixture's request listener refuses; it answers true for any other.
constexpr const char* kCloseAddress = "https://games.example.net/close";

struct Webview : ::testing::Test {
    TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui = std::make_shared<engine::NativeUiDouble>(*t);
    // requests holds the addresses in the order the listener heard them; beneath gains an entry
    // when a back press gets past the content.
    std::vector<std::string> requests, beneath;
    int closes = 0;
    std::shared_ptr<ContentWebview> view;

    void SetUp() override {
        t->put<engine::NativeUi>(ui);
        // This listener goes in before any content exists, so it lies at the bottom and the
        // back-listener count starts at 1.
        t->get<vl::BackKeyListeners>().getSharedInstance()->insertBackKeyListener(vl::Function([this](const vl::Args&) {
            beneath.push_back("back");
            return Value();
        }));
    }
    // The platform name is set before create(), as it decides between the native view and the
    // system browser. A second call replaces view but leaves closes and requests running on.
    void make(const std::string& platform) {
        t->get<engine::DeviceInfo>().facts().platformName = platform;
        view = ContentWebview::create(
            *t, {.title = "Privacy Policy",
                 .link = kPage,
                 .stylesheet = Value::record({{"text", Value::record({{"Title", Value::record({{"size", 20}, {"color", Value::array({1, 1, 1})}})}})}}),
                 .urlRequestListener =
                     [this](const std::shared_ptr<ContentWebview>& self, const Value& event) {
                         // view is assigned when create() returns, so this check also demands that
                         // no request is made during creation.
                         EXPECT_EQ(self, view);
                         requests.push_back(event["url"].toString());
                         // True lets the page load, false refuses it.
                         return event["url"].toString() != kCloseAddress;
                     },
                 .onClose = [this](const std::shared_ptr<ContentWebview>&) { ++closes; }});
    }
    // Dereferences an optional, so call it just while a native view exists: on a phone, after the
    // start and before the close.
    engine::WebViewId nativeView() const { return *view->webView(); }
    std::size_t backListeners() { return t->get<vl::BackKeyListeners>().getSharedInstance()->listeners().size(); }
};

TEST_F(Webview, OnAPhoneTheNativeViewShowsThePageBelowTheHeader) {
    make("android");
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(ui->webViews().empty());
    view->gameObject_start();
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(ui->webViews().size(), 1u);
    // The header takes the top 44 units and the page the rest: 44 + 436 = 480, the full height of
    // the 320 by 480 area.
    const engine::UiRect rect = ui->webViews()[0].rect;
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 44);
    EXPECT_EQ(rect.width, 320);
    EXPECT_EQ(rect.height, 436);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(requests, std::vector<std::string>{kPage});
    EXPECT_EQ(ui->webView(nativeView())->url, kPage);

    // A request the listener refuses (the more-games close address) does not load.
    ui->navigate(nativeView(), kCloseAddress);
    t->runtime().advanceFrames(1);
    // The refused address was recorded as a request, yet the view's address stays on the first
    // page.
    EXPECT_EQ(ui->webView(nativeView())->url, kPage);
    EXPECT_FALSE(ui->webView(nativeView())->requests.back().allowed);
    // A cancelled load reaches the listener and raises no alert.
    ui->navigate(nativeView(), "https://privacy.example.net/other", engine::kWebLoadCancelled);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(requests.back(), "https://privacy.example.net/other");
    EXPECT_EQ(ui->alertCount(), 0u);
}

TEST_F(Webview, TheBackKeyClosesItAndLeavesTheListenersBeneath) {
    make("iphone os");
    view->gameObject_start();
    // The fixture's listener plus the one the content adds when it starts.
    EXPECT_EQ(backListeners(), 2u);
    content_testing::pressBack(*t);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(ui->webViews().empty());
    // The content took its own listener away on closing, and beneath is still empty because it
    // consumed that press.
    EXPECT_EQ(backListeners(), 1u);
    EXPECT_TRUE(beneath.empty());
    content_testing::pressBack(*t);
    EXPECT_EQ(beneath, std::vector<std::string>{"back"});
    EXPECT_EQ(closes, 1);
}

TEST_F(Webview, TheCloseButtonClosesItOnce) {
    make("android");
    view->gameObject_start();
    // Hits (298, 22), the middle of a 44-unit square in the header's top right corner.
    content_testing::tap(*t, 320 - 22, 22);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view->isAlive());
    content_testing::pressBack(*t);
    // Finishing content that has already closed must not call onClose a second time.
    view->finish();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(beneath, std::vector<std::string>{"back"});
}

TEST_F(Webview, AFailedLoadIsToldAndClosesTheContentAMillisecondLater) {
    make("android");
    view->gameObject_start();
    t->runtime().advanceFrames(1);
    // The first frame delivered the opening page's request; clearing it lets the later emptiness
    // check speak for the failed load alone.
    requests.clear();
    ui->navigate(nativeView(), "https://privacy.example.net/lost", -1009, "offline");
    t->runtime().advanceFrames(1);
    ASSERT_NE(ui->currentAlert(), nullptr);
    EXPECT_EQ(ui->currentAlert()->title, "No connection");
    EXPECT_EQ(ui->currentAlert()->message, "Please check your internet connection and try again.");
    EXPECT_EQ(ui->currentAlert()->buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(requests.empty());  // the listener never hears a failed load
    // The alert comes up first and the close follows on the next frame, so closes is still 0 while
    // the alert is already showing.
    EXPECT_EQ(closes, 0);
    t->runtime().advanceFrames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(ui->webViews().empty());
}

TEST_F(Webview, NoTouchReachesWhatLiesUnderIt) {
    int under = 0;
    // At 400 by 600 it is larger than the 320 by 480 area, so touches just outside that area can
    // find it too.
    auto scene = engine::Rect::create(400, 600);
    scene->setPosition(160, 240);
    (void)scene->addEventListener("touch", [&](const Value&) { return ++under, true; });
    const auto& stage = t->get<engine::Display>().stage();
    stage->insert(0, scene);
    make("android");
    view->gameObject_start();
    // One point in the header, one in the page, one 3 units off the left edge and one 2 units past
    // the bottom right corner.
    for (auto [x, y] : {std::pair{100.0, 20.0}, std::pair{160.0, 300.0}, std::pair{-3.0, 240.0}, std::pair{322.0, 482.0}})
        content_testing::tap(*t, x, y);
    EXPECT_EQ(under, 0);
    view->finish();
    view->removeSelf();
    // The control: with the content gone, the same point reaches the rectangle, so the earlier 0
    // was the content's doing.
    content_testing::tap(*t, 160, 300);
    EXPECT_GT(under, 0);
}

TEST_F(Webview, OnTheDesktopThePageOpensInTheSystemBrowser) {
    make("linux");
    view->gameObject_start();
    EXPECT_TRUE(ui->webViews().empty());
    // On the desktop a note stands in place of a native view, and it goes when the content closes.
    ASSERT_NE(view->browserNote(), nullptr);
    EXPECT_TRUE(ui->openedUrls().empty());
    t->runtime().advanceFrames(1);
    // The listener is asked here too, before the address is handed to the system on the first
    // frame.
    EXPECT_EQ(requests, std::vector<std::string>{kPage});
    EXPECT_EQ(ui->openedUrls(), std::vector<std::string>{kPage});
    EXPECT_TRUE(view->isAlive());  // its own close ends it
    content_testing::pressBack(*t);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(view->browserNote(), nullptr);

    // A page the system cannot open is a failed load.
    ui->setOpenUrlAnswer([](const std::string&) { return false; });
    make("linux");
    view->gameObject_start();
    // Two frames, as for a failed native load: one for the failure and its alert, one for the
    // close. closes goes from 1 to 2 because the fixture's counter carries on from the first half.
    t->runtime().advanceFrames(2);
    EXPECT_EQ(ui->shownAlerts().size(), 1u);
    EXPECT_EQ(closes, 2);
}

TEST_F(Webview, TheModuleMakesItFromARecord) {
    t->get<engine::DeviceInfo>().facts().platformName = "android";
    const Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLContents::VLContentWebview));
    std::vector<std::string> seen;
    const Value config = Value::record(
        {{"title", "Terms"},
         {"link", kPage},
         {"stylesheet", Value::record({{"text", Value::record({{"Title", Value::record({{"color", Value::array({1, 1, 1})}})}})}})},
         {"onClose", vl::Function([&](const vl::Args& a) {
              // Finding finishClosure on the argument shows that onClose was handed the content
              // itself.
              seen.push_back(a.at(0).get("finishClosure").isFunction() ? "closed" : "?");
              return Value();
          })}});
    // The first argument is the receiver's place, left nil; the record comes second.
    const Value made = module.get("new").call({Value(), config});
    ASSERT_TRUE(made.asObjectOf<ContentWebview>());
    EXPECT_TRUE(made.get("config").get("urlRequestListener").isFunction());  // the default, filled in
    made.get("gameObject_start").call({made});
    t->runtime().advanceFrames(1);
    EXPECT_EQ(ui->webViews().at(0).url, kPage);  // the default listener loads everything
    // Called without a receiver, unlike gameObject_start above: the closure already knows its
    // content.
    made.get("finishClosure").call({});
    EXPECT_EQ(seen, std::vector<std::string>{"closed"});
    // A stylesheet without the title's style is refused.
    EXPECT_NE(testing_support::errorOf([&] { module.get("new").call({Value(), Value::record({{"link", kPage}})}); }),
              "no error");
}

}  // namespace
