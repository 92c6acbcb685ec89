// The HTML interstitial over the HTTP double and the scripted host: the per-id instances, the
// download of the page into its file, the prepared object that stays, a replaced callback, the
// host's web view call, and the close news heard once per init.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/HostDouble.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLWPWrappers/WPHtmlInterstitial.hpp"

namespace {

using vl::Value;
using Reply = engine::HttpDouble::Reply;

constexpr const char* kPage = "http://promo.test/interstitial.html";

// The HTTP double is put into the app and the host attached before the module is required, so
// whatever the module looks up while loading is already the double.
struct HtmlApp {
    HtmlApp() {
        http = std::make_shared<engine::HttpDouble>(*t);
        t->put<engine::Http>(http);
        host = engine::HostDouble::attach(*t);
        module = vl::require(*t, vl::modules::VLWPWrappers::WPHtmlInterstitial);
    }
    // The cast yields null if the id belongs to another kind of instance, and the tests
    // dereference the result without checking it.
    std::shared_ptr<vl::WPHtmlInterstitialInstance> instance(const std::string& id) {
        return std::dynamic_pointer_cast<vl::WPHtmlInterstitialInstance>(t->get<vl::WPHtmlInterstitial>().getInstance(id));
    }
    // init with the page's address and a close callback counting into `closes`.
    void init(vl::WPHtmlInterstitialInstance& i) {
        vl::NetworkCallbacks callbacks;
        // The interstitial group is empty by default and must be filled before close can be set
        // through it. Left empty, init still succeeds but attaches no listener.
        callbacks.interstitial = vl::InterstitialCallbacks{};
        // The callback holds a pointer to the fixture, so the fixture must outlive every listener
        // that init attaches.
        callbacks.interstitial->close = [this] { ++closes; };
        EXPECT_TRUE(i.init(Value::record({{"url", kPage}}), callbacks));
    }
    struct Prepared {
        int calls = 0;
        bool ok = false;
        vl::AdObjectPtr object;
    };
    // The outcome is written through a reference, so the Prepared must live until the callback has
    // run. Calls add up, while ok and object keep only the latest result.
    vl::AdPrepared into(Prepared& p) {
        return [&p](bool ok, const vl::AdObjectPtr& o) { ++p.calls, p.ok = ok, p.object = o; };
    }
    testing_support::TestApp t;
    std::shared_ptr<engine::HttpDouble> http;
    std::shared_ptr<engine::HostDouble> host;
    Value module;
    int closes = 0;
};

TEST(WPHtmlInterstitial, OneInstancePerIdFromTheModulesOnlyExport) {
    HtmlApp a;
    const Value first = a.module.get("getInstance").call({Value("promo")});
    // The same id has to give back an equal value, since the download state and the listeners
    // belong to the instance.
    EXPECT_EQ(a.module.get("getInstance").call({Value("promo")}), first);
    EXPECT_NE(a.module.get("getInstance").call({Value("other")}), first);
    EXPECT_EQ(a.instance("promo")->name(), "promo");
}

TEST(WPHtmlInterstitial, APreparedPageStaysPreparedAndIsShownByTheHost) {
    HtmlApp a;
    a.http->route(kPage, Reply::ok("<html>Play our new game</html>"));
    auto i = a.instance("promo");
    a.init(*i);
    // Init alone downloads nothing that counts as prepared; the object exists only after
    // prepareInterstitial has finished.
    EXPECT_FALSE(i->getPreparedInterstitial("GameOverScreen"));
    HtmlApp::Prepared p;
    i->prepareInterstitial("GameOverScreen", a.into(p));
    // With no page on disk yet the answer has to wait for the download, so the callback is not run
    // inside the call.
    EXPECT_EQ(p.calls, 0);
    a.t->runtime().advanceFrames(2);
    ASSERT_EQ(p.calls, 1);
    EXPECT_TRUE(p.ok);
    ASSERT_TRUE(p.object);
    // The file takes its name from the instance id, promo giving promo.html, and lies in the
    // temporary directory. Two ids therefore do not overwrite each other's page.
    EXPECT_EQ(engine::Files::read(a.t->files().pathFor("promo.html", engine::Directory::Temporary)),
              std::optional<std::string>("<html>Play our new game</html>"));

    i->displayInterstitial(p.object, "GameOverScreen");
    const Value shown = a.host->last("WPShowWebView");
    // The host is handed the local file to show, with the id and the original address beside it.
    EXPECT_EQ(shown.get("file"), Value(a.t->files().pathFor("promo.html", engine::Directory::Temporary)));
    EXPECT_EQ(shown.get("moduleId"), Value("promo"));
    EXPECT_EQ(shown.get("targetUrl"), Value(kPage));

    // Shown or not, later calls answer at once with the same object, without a download.
    HtmlApp::Prepared again;
    i->prepareInterstitial("GameOverScreen", a.into(again));
    // No frame was advanced, so the callback ran inside the call.
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(again.object, p.object);
    // The screen name plays no part in the lookup: a name that was not prepared finds the same
    // object.
    EXPECT_EQ(i->getPreparedInterstitial("any"), p.object);
    EXPECT_EQ(a.http->requests().size(), 1u);
    // Validation does not look at what it is given: null and an unrelated object both pass.
    EXPECT_TRUE(i->validateCache(nullptr));
    EXPECT_TRUE(i->validateCache(vl::AdObject::create()));
}

TEST(WPHtmlInterstitial, ACallWhileThePageIsOnItsWayReplacesTheCallback) {
    HtmlApp a;
    // The reply is held back by 100 so that both calls fall within one download; advancing by 200
    // then lets it arrive.
    a.http->route(kPage, Reply::ok("<html/>").after(100));
    auto i = a.instance("promo");
    a.init(*i);
    HtmlApp::Prepared first, second;
    i->prepareInterstitial("s", a.into(first));
    i->prepareInterstitial("s", a.into(second));
    a.t->runtime().advanceTime(200);
    // The first caller is dropped without being told, not even with a failure.
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(a.http->requests().size(), 1u) << "the page is downloaded once";
}

TEST(WPHtmlInterstitial, AFailedOrEmptyDownloadPreparesNothingAndTheNextCallTriesAgain) {
    // Three ways to fail: no reply, a successful reply with an empty body, and a 404 that does
    // carry a body. Each gets a fresh app, so the request count starts from zero.
    for (const Reply& reply : {Reply::error("unreachable"), Reply::ok(""), Reply::ok("gone", 404)}) {
        HtmlApp a;
        a.http->route(kPage, reply);
        auto i = a.instance("promo");
        a.init(*i);
        HtmlApp::Prepared p;
        i->prepareInterstitial("s", a.into(p));
        a.t->runtime().advanceFrames(2);
        ASSERT_EQ(p.calls, 1);
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.object);
        EXPECT_FALSE(i->getPreparedInterstitial("s"));
        a.http->route(kPage, Reply::ok("<html/>"));
        i->prepareInterstitial("s", a.into(p));
        a.t->runtime().advanceFrames(2);
        // One failed request and one retry. The failure must also end the download in progress, or
        // the second call would merely replace the callback and send nothing.
        EXPECT_EQ(a.http->requests().size(), 2u);
        EXPECT_TRUE(p.ok);
    }
}

TEST(WPHtmlInterstitial, TheCloseNewsIsHeardOncePerInit) {
    HtmlApp a;
    auto promo = a.instance("promo");
    auto other = a.instance("promo2");
    a.init(*promo);
    a.init(*other);
    // The id promo is the beginning of promo2, so matching by prefix would close both and count 2
    // instead of 1.
    a.host->send("WP8-ClosedWebView-promo2");
    EXPECT_EQ(a.closes, 1) << "the news names exactly the instance's id";
    a.host->send("WP8-ClosedWebView-promo");
    EXPECT_EQ(a.closes, 2);
    a.host->send("WP8-ClosedWebView-promo");
    EXPECT_EQ(a.closes, 2) << "heard once: no listener until the next init";
    // Two inits leave two listeners, and a single piece of news runs both: 2 + 2 = 4. Both are
    // gone afterwards.
    a.init(*promo);
    a.init(*promo);
    a.host->send("WP8-ClosedWebView-promo");
    EXPECT_EQ(a.closes, 4) << "each init attached its own listener";
    EXPECT_EQ(promo->closeListeners(), 0u);
    // An init without an interstitial close attaches nothing.
    EXPECT_TRUE(promo->init(Value::record({{"url", kPage}}), {}));
    EXPECT_EQ(promo->closeListeners(), 0u);
}

TEST(WPHtmlInterstitial, AnErrorInTheCloseCallbackGoesNoFurther) {
    HtmlApp a;
    auto i = a.instance("promo");
    vl::NetworkCallbacks callbacks;
    callbacks.interstitial = vl::InterstitialCallbacks{};
    // The error is stopped before it reaches whoever sent the news and is reported once as an
    // unhandledError event instead.
    callbacks.interstitial->close = [] { throw vl::Error("close failed"); };
    i->init(Value::record({{"url", kPage}}), callbacks);
    int unhandled = 0;
    // The comma expression counts the event and then returns false.
    auto listening = a.t->runtime().addEventListener("unhandledError", [&](const Value&) { return ++unhandled, false; });
    EXPECT_NO_THROW(a.host->send("WP8-ClosedWebView-promo"));
    EXPECT_EQ(unhandled, 1);
}

}  // namespace
