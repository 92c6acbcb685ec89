/*
 * Drives the native UI service of a test app through its public calls and checks both the state it
 * leaves and what its listeners hear. A call changes the service at once, but alert answers, web
 * requests and popup results reach their listeners only when the runtime advances, so the tests
 * act, advance one frame and then look at what arrived. The popup and call-recording tests use a
 * scripted double of the service, and the last of these puts it in the app so that callers get it
 * from there. The layout tests need no app and call the layout and wrapping functions directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/App.hpp"
#include "engine/platform/AlertLayout.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/platform/UrlOpener.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::AlertAnswer;
using engine::NativeUi;
using engine::NativeUiDouble;
using engine::UiRect;
using engine::WebRequest;

TEST(NativeUiAlerts, OneAtATimeInOrderAnsweredOnALaterFrame) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    std::vector<std::pair<int, AlertAnswer>> answers;
    // The number is captured by value because the parameter is gone once keep returns; the answers
    // list is captured by reference and outlives the frames that fill it.
    auto keep = [&](int which) { return [&, which](const AlertAnswer& a) { answers.push_back({which, a}); }; };
    auto first = ui.showAlert("Exit?", "Really?", {"Yes", "No"}, keep(1));
    ui.showAlert("Second", "", {"Ok"}, keep(2));
    ui.showAlert("Third", "", {"A", "B", "C"}, keep(3));
    ASSERT_NE(ui.currentAlert(), nullptr);
    EXPECT_EQ(ui.currentAlert()->id, first);
    EXPECT_EQ(ui.alertCount(), 3u);

    // A refused click leaves the alert up, so the next click still answers the first alert.
    EXPECT_FALSE(ui.clickAlertButton(3));  // the shown alert has two buttons
    EXPECT_TRUE(ui.clickAlertButton(2));
    EXPECT_TRUE(answers.empty());  // never inside the call
    EXPECT_EQ(ui.currentAlert()->title, "Second");
    // The second alert came up as soon as the first was clicked, so this dismissal belongs to it
    // although no frame has passed yet.
    EXPECT_TRUE(ui.dismissAlert());  // the back key
    EXPECT_EQ(ui.currentAlert()->title, "Third");
    t->runtime().advanceFrames(1);
    // Both answers come in one frame, in the order the alerts were answered. The third alert is
    // still up and has none.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, 1);
    EXPECT_TRUE(answers[0].second.clicked);
    EXPECT_EQ(answers[0].second.index, 2);
    EXPECT_EQ(answers[0].second.toEvent().get("action").asString(), "clicked");
    EXPECT_EQ(answers[0].second.toEvent().get("index").asNumber(), 2);
    EXPECT_EQ(answers[1].first, 2);
    EXPECT_FALSE(answers[1].second.clicked);
    EXPECT_EQ(answers[1].second.toEvent().get("action").asString(), "cancelled");
    // A cancelled answer has a nil index rather than 0, so a listener must look at the action
    // before it uses the index.
    EXPECT_TRUE(answers[1].second.toEvent().get("index").isNil());
}

TEST(NativeUiAlerts, CancelOfAQueuedAlertAndAlertsWithoutListener) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    int dismissed = 0;
    ui.showAlert("No listener", "", {"Ok"});
    // Adds 1 for an answer that is not a click, so a click delivered by mistake would leave the
    // count at 0.
    auto queued = ui.showAlert("Queued", "", {"Ok"}, [&](const AlertAnswer& a) { dismissed += !a.clicked; });
    // Cancelling goes by id and reaches an alert that is still waiting behind the shown one. The
    // id is dead afterwards, so the second call returns false.
    EXPECT_TRUE(ui.cancelAlert(queued));
    EXPECT_FALSE(ui.cancelAlert(queued));
    EXPECT_EQ(ui.alertCount(), 1u);
    // An alert without a listener still takes its click and leaves. With the queue empty, a
    // further click or dismissal has nothing to act on and returns false.
    EXPECT_TRUE(ui.clickAlertButton(1));
    EXPECT_FALSE(ui.clickAlertButton(1));
    EXPECT_FALSE(ui.dismissAlert());
    t->runtime().advanceFrames(1);
    // A cancelled alert tells its listener exactly once, as a dismissal.
    EXPECT_EQ(dismissed, 1);
}

TEST(NativeUiAlerts, IndicatorAndProgressDialog) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    // Only growth of the revision is checked, not its step, so a change may raise it by more than
    // one.
    auto rev = ui.revision();
    ui.setActivityIndicator(true);
    EXPECT_TRUE(ui.activityIndicatorVisible());
    EXPECT_GT(ui.revision(), rev);
    ui.setActivityIndicator(false);
    EXPECT_FALSE(ui.activityIndicatorVisible());
    ui.showProgressDialog("Loading", "Please wait");
    EXPECT_TRUE(ui.progressDialog().visible);
    // Until a progress is set the dialog has no fraction at all, which is different from a
    // fraction of 0.
    EXPECT_FALSE(ui.progressDialog().fraction);
    // Progress is clamped to 1, so 1.7 becomes 1.0. The fallback of -1 makes a missing fraction
    // fail the comparison instead of reading an empty optional.
    ui.setProgress(1.7);
    EXPECT_EQ(ui.progressDialog().fraction.value_or(-1), 1.0);
    ui.hideProgressDialog();
    EXPECT_FALSE(ui.progressDialog().visible);
}

TEST(NativeUiWeb, ViewRequestsAreAnsweredByTheListener) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    std::vector<WebRequest> heard;
    auto id = ui.createWebView({0, 44, 320, 436}, [&](const WebRequest& r) {
        heard.push_back(r);
        // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0
        // for the close address and the listener returns false.
        return r.url.rfind("sollex:close", 0) != 0;  // the close address is not loaded
    });
    EXPECT_TRUE(ui.requestUrl(id, "http://games.example/?from=sky-hopper"));
    EXPECT_TRUE(heard.empty());
    t->runtime().advanceFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(ui.webView(id)->url, "http://games.example/?from=sky-hopper");

    // Three navigations in a row: one the listener refuses, one that failed with an error code and
    // one that was cancelled. The listener hears of all three, after the first request, which
    // makes four.
    ui.navigate(id, "sollex:close");
    ui.navigate(id, "http://games.example/broken", -1009, "offline");
    ui.navigate(id, "http://games.example/stopped", engine::kWebLoadCancelled, "cancelled");
    t->runtime().advanceFrames(1);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2].errorCode.value_or(0), -1009);
    EXPECT_EQ(heard[2].toEvent().get("errorCode").asNumber(), -1009);
    // A request without an error gives a nil code in its event.
    EXPECT_TRUE(heard[0].toEvent().get("errorCode").isNil());
    auto s = ui.webView(id);
    EXPECT_EQ(s->url, "http://games.example/?from=sky-hopper");  // neither blocked nor failed loads show
    ASSERT_EQ(s->requests.size(), 4u);
    // Entry 1 is the close address. The view logs refused requests too, together with the
    // listener's verdict.
    EXPECT_FALSE(s->requests[1].allowed);
    EXPECT_EQ(s->rect.y, 44);

    // Once removed, the id is dead for each call: removal and requests return false and the lookup
    // comes back empty.
    EXPECT_TRUE(ui.removeWebView(id));
    EXPECT_FALSE(ui.removeWebView(id));
    EXPECT_FALSE(ui.requestUrl(id, "http://x/"));
    EXPECT_FALSE(ui.webView(id));
}

TEST(NativeUiWeb, ViewRemovedByItsListenerOrBeforeItsRequestIsAnswered) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    // Declared before the view is made because the listener needs the id that createWebView
    // returns. It is captured by reference and already set when the listener first runs, on a
    // later frame.
    engine::WebViewId self = 0;
    int calls = 0;
    self = ui.createWebView({}, [&](const WebRequest&) {
        ++calls;
        ui.removeWebView(self);
        return true;
    });
    ui.requestUrl(self, "http://a/");
    // Both requests are waiting when the frame starts. The listener removes the view while
    // answering the first, so the second is dropped.
    ui.requestUrl(self, "http://b/");
    // The comma operator counts the call and then returns true. This view is removed before the
    // frame, so its request is never answered.
    auto other = ui.createWebView({}, [&](const WebRequest&) { return ++calls, true; });
    ui.requestUrl(other, "http://c/");
    ui.removeWebView(other);
    t->runtime().advanceFrames(1);
    // Only the first address was heard; the second and third belonged to views that were gone by
    // their turn.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ui.webViews().empty());
}

TEST(NativeUiWeb, PopupShowsAFileOfADirectoryAndIsReplacedByTheNext) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    std::vector<std::string> urls;
    engine::WebPopupOptions o;
    // The popup below is given a bare file name, which is looked up in this directory and turned
    // into a file address.
    o.baseDirectory = engine::Directory::Temporary;
    o.urlRequest = [&](const WebRequest& r) {
        urls.push_back(r.url);
        return r.url.rfind("file://", 0) == 0;
    };
    auto first = ui.showWebPopup({22, 22, 276, 436}, "interstitialHTML.html", o);
    t->runtime().advanceFrames(1);
    std::string expected = "file://" + t->files().pathFor("interstitialHTML.html", engine::Directory::Temporary);
    // Opening the popup already asks the listener about its own first address, without any
    // navigate call.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], expected);
    EXPECT_EQ(ui.webPopup()->url, expected);
    ui.navigate(first, "http://ad.example/click");
    t->runtime().advanceFrames(1);
    EXPECT_EQ(ui.webPopup()->url, expected);  // the listener kept the link out of the popup

    // This popup has no listener. Had it kept the previous one, which allows only file addresses,
    // the address would have been refused.
    auto second = ui.showWebPopup({0, 0, 320, 480}, "http://api.example/oauth/authenticate?oauth_token=t");
    EXPECT_NE(second, first);
    // The first popup's id went stale when the second took its place, so a late navigation cannot
    // change the new popup.
    EXPECT_FALSE(ui.navigate(first, "http://x/"));
    t->runtime().advanceFrames(1);
    EXPECT_EQ(ui.webPopup()->url, "http://api.example/oauth/authenticate?oauth_token=t");
    EXPECT_TRUE(ui.cancelWebPopup());
    EXPECT_FALSE(ui.webPopup());
    EXPECT_FALSE(ui.cancelWebPopup());
}

TEST(NativeUiUrls, OnlyWebLinksReachTheOpener) {
    testing_support::TestApp t;
    auto& ui = t->get<NativeUi>();
    EXPECT_FALSE(ui.openUrl("https://example.org/"));  // headless: no opener at all
    engine::RecordingUrlOpener rec;
    ui.setUrlOpener(rec.opener());
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://play.example/store/apps/details?id=com.x", true},
        {"http://example.org/a b", false},
        {"HTTP://EXAMPLE.ORG/", true},
        {"http://", false},
        {"market://details?id=com.x", false},
        {"itms-apps://apps.example/app/id1", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"sollex:close", false},
        {"-http://example.org", false},
        {"http://example.org/\nnext", false},
        {"", false},
    };
    // Two cases are opened. The upper-case one shows that the scheme is compared without regard to
    // case and that the address is passed on as written.
    for (const auto& c : cases) EXPECT_EQ(ui.openUrl(c.url), c.opened) << c.url;
    ASSERT_EQ(rec.opened().size(), 2u);
    EXPECT_EQ(rec.opened()[1], "HTTP://EXAMPLE.ORG/");
    // The opener's own refusal becomes the result, even for an address that passes the checks.
    rec.setAnswer(false);
    EXPECT_FALSE(ui.openUrl("https://example.org/"));
    // The desktop opener refuses the same addresses without starting anything.
    auto desktop = engine::desktopUrlOpener();
    // The last address has no web scheme and holds shell syntax, so it is turned away before
    // anything could run it.
    for (const char* url : {"file:///etc/passwd", "javascript:x", "http://a b/", "$(reboot)"}) EXPECT_FALSE(desktop(url)) << url;
}

TEST(NativeUiPopups, DesktopShowsNoneAndTheDoubleScriptsThem) {
    testing_support::TestApp t;
    auto& base = t->get<NativeUi>();
    for (const char* name : {"storePage", "rateApp", "mail", "activity", "social"}) {
        EXPECT_FALSE(base.canShowPopup(name)) << name;
        EXPECT_FALSE(base.showPopup(name, vl::Value::table())) << name;
    }
    // This double is used directly and not put in the app, but it still delivers through the app's
    // runtime.
    auto ui = std::make_shared<NativeUiDouble>(*t);
    ui->setPopupAvailable("social", true);
    std::vector<vl::Value> results;
    // No mail popup was made available, so this returns false and shows nothing. The call is
    // recorded all the same, which is why two calls are counted below.
    EXPECT_FALSE(ui->showPopup("mail", vl::Value::record({{"subject", "Hi"}})));
    EXPECT_TRUE(ui->showPopup("social", vl::Value::record({{"service", "twitter"}, {"message", "m"}}),
                              [&](const vl::Value& e) { results.push_back(e); }));
    ASSERT_EQ(ui->shownPopups().size(), 1u);
    EXPECT_EQ(ui->shownPopups()[0].options.get("service").asString(), "twitter");
    // Answering only queues the result, as with alerts; the listener has it after the next frame.
    EXPECT_TRUE(ui->answerPopup(vl::Value::record({{"action", "sent"}})));
    EXPECT_TRUE(results.empty());
    t->runtime().advanceFrames(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].get("action").asString(), "sent");
    EXPECT_EQ(ui->callsOf("showPopup").size(), 2u);
}

TEST(NativeUiDouble, RecordsEveryCallAndAnswersByLabel) {
    testing_support::TestApp t;
    auto ui = std::make_shared<NativeUiDouble>(*t);
    // Must come before the lookup on the next line, so that the service found there is the double.
    t->put<NativeUi>(ui);
    auto& service = t->get<NativeUi>();
    int clicked = 0;
    service.showAlert("VLDummyStore", "Confirm purchase for 'coins'", {"Buy", "Cancel"},
                      [&](const AlertAnswer& a) { clicked = a.index; });
    service.setActivityIndicator(true);
    service.setActivityIndicator(true);
    service.setActivityIndicator(false);
    // The double does not filter schemes and answers true until told otherwise, so code that opens
    // store links can be followed here.
    EXPECT_TRUE(service.openUrl("market://details?id=com.x"));
    ui->setOpenUrlAnswer([](const std::string& u) { return u.rfind("fb://", 0) != 0; });
    EXPECT_FALSE(service.openUrl("fb://profile/1"));

    // No button has this label, so nothing is clicked and the alert stays up for the next line.
    EXPECT_FALSE(ui->clickAlertButton("Fail"));
    EXPECT_TRUE(ui->clickAlertButton("Cancel"));
    t->runtime().advanceFrames(1);
    EXPECT_EQ(clicked, 2);
    ASSERT_EQ(ui->shownAlerts().size(), 1u);
    EXPECT_EQ(ui->shownAlerts()[0].message, "Confirm purchase for 'coins'");
    // Three calls were recorded, but turning the indicator on while it is already on is not
    // another show.
    EXPECT_EQ(ui->indicatorShows(), 1);
    EXPECT_EQ(ui->callsOf("setActivityIndicator").size(), 3u);
    // Refused addresses are listed too: the list holds what was asked for, not what succeeded.
    EXPECT_EQ(ui->openedUrls(), (std::vector<std::string>{"market://details?id=com.x", "fb://profile/1"}));
    // Positions in the recorded table count from 1, so the first button is at 1, while calls()
    // counts from 0.
    EXPECT_EQ(ui->calls()[0].args.path("buttons").get(1).asString(), "Buy");
}

TEST(AlertLayout, ButtonsStackInOrderInsideACentredBox) {
    engine::Alert a{1, "Exit the game?", "All progress is saved. Do you really want to leave now?", {"Yes", "No", "Later"}, {}};
    auto l = engine::layoutAlert(a, 320, 480);
    ASSERT_EQ(l.buttons.size(), 3u);
    EXPECT_NEAR(l.box.x + l.box.width / 2, 160, 1e-9);
    EXPECT_NEAR(l.box.y + l.box.height / 2, 240, 1e-9);
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        const auto& b = l.buttons[i];
        // The far corner is tested a hair inside the button, so the check does not depend on
        // whether a box contains its own far edge.
        EXPECT_TRUE(l.box.contains(b.x, b.y) && l.box.contains(b.x + b.width - 1e-6, b.y + b.height - 1e-6));
        // Hit tests give the button's number from 1, which leaves 0 free for a point on no button.
        EXPECT_EQ(engine::alertButtonAt(l, b.x + b.width / 2, b.y + b.height / 2), static_cast<int>(i) + 1);
        if (i > 0) {
            // Strictly greater: neighbouring buttons have a gap between them.
            EXPECT_GT(b.y, l.buttons[i - 1].y + l.buttons[i - 1].height);
        }
    }
    EXPECT_EQ(engine::alertButtonAt(l, 5, 5), 0);
    EXPECT_EQ(engine::alertButtonAt(l, l.box.x + 1, l.box.y + 1), 0);
    ASSERT_FALSE(l.texts.empty());
    EXPECT_TRUE(l.texts[0].bold);
    // Text width is estimated as characters times size times a fixed factor; no font is measured.
    for (const auto& line : l.texts) EXPECT_LE(line.text.size() * line.size * engine::alert_metrics::kCharWidthFactor, line.rect.width + 1e-9);
}

TEST(AlertLayout, HugeMessageIsCutToFitTheScreen) {
    std::string words;
    // This makes 2000 characters, far more than the screen can hold.
    for (int i = 0; i < 400; ++i) words += "word ";
    engine::Alert a{1, "T", words, {"Ok"}, {}};
    auto l = engine::layoutAlert(a, 320, 480);
    EXPECT_GE(l.box.y, engine::alert_metrics::kMargin - 1e-9);
    EXPECT_LE(l.box.y + l.box.height, 480 - engine::alert_metrics::kMargin + 1e-9);
    // The cut shows as three dots at the end of the last line kept. Only text is dropped; the
    // button below survives.
    EXPECT_EQ(l.texts.back().text.substr(l.texts.back().text.size() - 3), "...");
    EXPECT_EQ(l.buttons.size(), 1u);
}

TEST(AlertLayout, WrapKeepsWordsAndCodePoints) {
    // "one two" is exactly 7 characters, so a line may fill the whole width.
    EXPECT_EQ(engine::wrapText("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(engine::wrapText("a\nb", 10), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(engine::wrapText("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
    // Each letter takes two bytes. A width of 2 gives lines of four and two bytes, so the width
    // counts code points and no letter is split.
    EXPECT_EQ(engine::wrapText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), (std::vector<std::string>{"\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
    EXPECT_TRUE(engine::wrapText("", 5).empty());
}

}  // namespace
