// The HTML interstitial against a loopback ad server: the encoding of its requests (GET query and
// form-encoded POST body), failures, the cached page, and what its close button and the page's
// links do (only the page file loads; only links of the ad server's host leave the app).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/Modules/VLInterstitialHTML.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;
using Lines = std::vector<std::string>;

TEST(InterstitialHTML, ValuesAreEncodedAsTheAdServerReadsThem) {
    struct Case {
        std::string value, encoded;
    };
    const std::vector<Case> cases = {
        {"x y", "x+y"}, {"a b&c", "a+b%26c"}, {"line\nnext", "line%0D%0Anext"}, {"caf\xc3\xa9", "caf%C3%A9"},
        {"a=b?c/d", "a%3Db%3Fc%2Fd"}, {"", ""}, {"Az09", "Az09"},
    };
    for (const Case& c : cases) EXPECT_EQ(vl::formEncode(c.value), c.encoded) << c.value;
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
struct Interstitial : ::testing::Test {
    TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui = std::make_shared<engine::NativeUiDouble>(*t);
    testing_support::DocumentServer server{"/ad.*"};
    Lines heard;
    void SetUp() override {
        t->put<engine::NativeUi>(ui);
        t->console().capture();
    }
    vl::VLInterstitialHTML& module() { return t->get<vl::VLInterstitialHTML>(); }
    void init(const std::string& type) {
        vl::InterstitialHTMLParams p;
        p.requestUrl = server.url("/ad");
        p.requestType = type;
        p.requestParams = Value::record({{"a", "x y"}});
        module().init(std::move(p), [this] { heard.push_back("click"); }, [this] { heard.push_back("close"); });
    }
    void show() {
        module().showInterstitial("GameOverScreen", [this](bool ok) { heard.push_back(ok ? "loaded" : "not loaded"); });
    }
    bool waitFor(const std::function<bool()>& done) { return testing_support::runFramesUntil(*t, done); }
};

TEST_F(Interstitial, AGetCarriesTheEncodedQueryAndAPostTheSameFormEncodedBody) {
    init("GET");
    EXPECT_EQ(module().requestFor(), std::make_pair(server.url("/ad") + "?a=x+y&", std::string()));
    init("POST");
    EXPECT_EQ(module().requestFor(), std::make_pair(server.url("/ad"), std::string("a=x+y&")));
    server.answer(200, "<html><a href='x'>ad</a></html>");
    init("GET");
    show();
    ASSERT_TRUE(waitFor([this] { return !heard.empty(); }));
    EXPECT_EQ(heard, Lines{"loaded"});
    EXPECT_EQ(server.requests(), Lines{"/ad"});
    EXPECT_TRUE(module().showing());
    ASSERT_TRUE(ui->webPopup());
}

TEST_F(Interstitial, AnEmptyAnswerShowsNothing) {
    server.answer(200, "");
    init("GET");
    show();
    ASSERT_TRUE(waitFor([this] { return !heard.empty(); }));
    EXPECT_EQ(heard, Lines{"not loaded"});
    EXPECT_FALSE(module().showing());
    EXPECT_FALSE(ui->webPopup());
}

TEST_F(Interstitial, ACachedPageShowsAtOnceAndOnlyTheAdServersLinksLeaveTheApp) {
    server.answer(200, "<html>ad</html>");
    init("GET");
    module().cacheScreen("GameOverScreen");
    ASSERT_TRUE(waitFor([this] { return module().cached(); }));
    show();
    EXPECT_EQ(heard, Lines{"loaded"});
    EXPECT_EQ(server.requests().size(), 1u);
    const auto popup = ui->webPopup();
    ASSERT_TRUE(popup);
    ads_testing::advance(*t, 50);
    // The page file itself loads; any other file and a foreign host do not.
    EXPECT_EQ(ui->webPopup()->url, "file://" + module().pagePath());
    ui->navigate(popup->id, "file:///etc/passwd");
    ui->navigate(popup->id, "https://tracker.example.org/x");
    ads_testing::advance(*t, 50);
    EXPECT_EQ(ui->webPopup()->url, "file://" + module().pagePath());
    EXPECT_TRUE(ui->openedUrls().empty());
    EXPECT_TRUE(module().showing());
    // A link of the ad server's host closes as clicked and goes to the browser.
    const std::string link = server.url("/landing?x=1");
    ui->navigate(popup->id, link);
    ads_testing::advance(*t, 50);
    EXPECT_EQ(heard, (Lines{"loaded", "click"}));
    EXPECT_EQ(ui->openedUrls(), Lines{link});
    EXPECT_FALSE(module().showing());
    EXPECT_FALSE(ui->webPopup());
}
#endif

}  // namespace
