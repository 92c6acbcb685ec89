// The legal links: the page addresses built from the settings, the combined layout, and a
// touch that opens the page in a web-view content over the screen and closes again.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLContents/VLContentWebview.hpp"
#include "vllibrary/VLLegalLinks.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using testing_support::TestApp;
using vl::LegalLinks;
using vl::Value;

TEST(LegalLinks, TheAddressesCarryTheBundleAndTheLocaleEscaped) {
    testing_support::TempDir resources;
    // The bundle id holds a space, a slash and an ampersand, which become %20, %2F and %26. Left
    // as it is, the ampersand would end the app parameter early. The stream is a temporary that
    // closes at the end of the statement, so the file is complete before the app starts.
    std::ofstream(resources.file("VLBuildSettings.json")) << R"({"bundleId": "com.example.sky hopper/beta&x"})";
    engine::AppOptions options;
    options.resourceDir = resources.path();
    TestApp t(options);
    // The locale carries its own "&" and "=" to show that it is escaped as well: unescaped, it
    // would add a debug parameter to the address. The configuration is installed before the links
    // are first asked for.
    t->modules().installFactory(vl::modules::VLConfig::VLI18nConfig, [](engine::App&) {
        return Value::record({{"currentLocale", "en&debug=1"},
                              {"supportedLocales", Value::record({{"en&debug=1", true}})}});
    });
    auto& addresses = t->get<vl::ServiceAddresses>();
    // Only the terms address is replaced, so the privacy policy still uses its default. Neither
    // check depends on the base ending in a slash: one is put before the query.
    addresses.termsOfService = "https://legal.example.org/terms";
    auto& links = t->get<LegalLinks>();
    EXPECT_EQ(links.getTermsOfServiceUrl(),
              "https://legal.example.org/terms/?app=com.example.sky%20hopper%2Fbeta%26x&locale=en%26debug%3D1");
    EXPECT_EQ(links.getPrivacyPolicyUrl(),
              "https://privacy.example.net/?app=com.example.sky%20hopper%2Fbeta%26x&locale=en%26debug%3D1");
}

TEST(LegalLinks, TheBuildsOwnSettingsMakeTheDefaultAddresses) {
    TestApp t;
    const std::string bundle = t->get<vl::VLBuildSettingsInfo>().text("bundleId").value_or("");
    // An empty bundle id would make the comparison below pass without showing that the setting
    // reaches the address.
    ASSERT_FALSE(bundle.empty());
    EXPECT_EQ(t->get<LegalLinks>().getTermsOfServiceUrl(),
              "https://terms.example.net/?app=" + engine::url::escape(bundle) + "&locale=en");
}

// left and right are edges in content coordinates, while y is the object's own position inside its
// group. The horizontal checks can therefore compare one piece's edge with another's, and the
// vertical ones read the offset from the group's first line.
struct Layout {
    double left, right, y;
};
Layout layoutOf(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {b.xMin, b.xMax, o.y()};
}

TEST(LegalLinks, TheCombinedLinkReadsPolicyAndTermsOnOneLineOrTwo) {
    TestApp t;
    auto& links = t->get<LegalLinks>();
    struct Case {
        bool breakLine;
        std::string align;
    };
    for (const Case& c : {Case{false, "left"}, Case{true, "left"}, Case{true, "right"}, Case{true, "centre"}}) {
        const std::string what = (c.breakLine ? "two lines, " : "one line, ") + c.align;
        auto group = links.newPrivacyPolicyAndTermsOfService({.alignPolicy = c.align, .breakLine = c.breakLine});
        ASSERT_EQ(group->numChildren(), 3u);
        // The children come in the order joining text, terms, policy, which is not the reading
        // order. The joining text is the reference: the terms begin at its right edge in every
        // case.
        const Layout join = layoutOf(*group->child(0)), terms = layoutOf(*group->child(1)),
                     policy = layoutOf(*group->child(2));
        EXPECT_NEAR(terms.left, join.right, 1e-9) << what;
        EXPECT_EQ(terms.y, 0) << what;
        if (!c.breakLine) {
            // On one line the policy ends where the joining text begins, so the whole reads
            // policy, joining text, terms.
            EXPECT_NEAR(policy.right, join.left, 1e-9) << what;
            EXPECT_EQ(policy.y, 0) << what;
        } else {
            // With a line break the policy goes up by one line height and the rest stays at y 0,
            // hence the negative offset.
            EXPECT_NEAR(policy.y, -group->child(0)->contentHeight(), 1e-9) << what;
            if (c.align == "left") {
                EXPECT_NEAR(policy.left, join.left, 1e-9) << what;
            } else if (c.align == "right") {
                // Right alignment is measured against the terms, the last piece of the lower line,
                // whereas left alignment uses the joining text, its first piece.
                EXPECT_NEAR(policy.right, terms.right, 1e-9) << what;
            } else {
                EXPECT_EQ(group->child(2)->x(), 0) << what;  // on the origin
            }
        }
        // Anchored on its own bounds: placed by its centre.
        group->setPosition(160, 400);
        const engine::Bounds all = group->contentBounds();
        EXPECT_NEAR((all.xMin + all.xMax) / 2, 160, 1e-9) << what;
        EXPECT_NEAR((all.yMin + all.yMax) / 2, 400, 1e-9) << what;
    }
}

// Keeps only the names of the tracked events and drops their parameters and any purchase, so a
// test can compare a plain list.
struct EventLog : vl::AnalyticsModule {
    std::vector<std::string> events;
    void track(const std::string& name, const Value&) override { events.push_back(name); }
    void logPurchase(const std::string&, double, const std::string&) override {}
};

TEST(LegalLinks, ALinkOpensThePageInAWebViewThatClosesAgain) {
    TestApp t;
    // The double takes the place of the platform's interface before any link is touched, so the
    // page opens in a web view the test can drive.
    auto ui = std::make_shared<engine::NativeUiDouble>(*t);
    t->put<engine::NativeUi>(ui);
    auto log = std::make_shared<EventLog>();
    t->get<vl::VLAnalytics>().addModule(log);
    std::vector<std::string> posts;
    auto centre = vl::defaultNotificationCentre(*t);
    // Each callback captures its phase by value. It points to a string literal, which outlives the
    // loop and the callbacks.
    for (const char* phase : {"open", "close"})
        (void)centre->registerCallback(vl::Signal{"VLLegalLinks", "webview", phase},
                                       Value(vl::Function([&posts, phase](const vl::Args&) {
                                           posts.push_back(phase);
                                           return Value();
                                       })));

    auto& links = t->get<LegalLinks>();
    const auto& stage = t->get<engine::Display>().stage();
    auto link = links.newPrivacyPolicy();
    link->setPosition(160, 400);
    stage->insert(link);
    // Looks through the stage's children afresh on every call and picks them by type, so the link
    // itself is not counted. The shared pointers keep a view alive after it leaves the stage,
    // which lets the test ask whether it was removed.
    auto webViews = [&] {
        std::vector<std::shared_ptr<vl::ContentWebview>> out;
        for (const auto& c : stage->children())
            if (auto v = std::dynamic_pointer_cast<vl::ContentWebview>(c)) out.push_back(v);
        return out;
    };

    // A touch that began on the link and was lifted elsewhere opens nothing.
    auto& touch = t->get<engine::TouchInput>();
    touch.touchBegan(1, 160, 400);
    touch.touchMoved(1, 160, 300);
    touch.touchEnded(1, 160, 300);
    t->runtime().advanceFrames(1);
    EXPECT_TRUE(webViews().empty());

    // The second round shows that closing the page leaves the link in working order and that a new
    // view can be opened from it.
    for (int round = 1; round <= 2; ++round) {
        content_testing::tap(*t, 160, 400);
        ASSERT_EQ(webViews().size(), 1u) << round;
        auto view = webViews()[0];
        EXPECT_TRUE(view->isAlive());
        EXPECT_EQ(view->config()["link"], Value(links.getPrivacyPolicyUrl()));
        EXPECT_EQ(view->config()["title"], Value("Privacy Policy"));
        EXPECT_EQ(log->events.back(), LegalLinks::kPrivacyPolicyEvent);
        EXPECT_EQ(posts.back(), "open");
        // Over the link, the web view takes every touch.
        content_testing::tap(*t, 160, 400);
        EXPECT_EQ(webViews().size(), 1u);
        // The back key closes the view, and the "close" signal is posted before the call returns,
        // as no frame is advanced in between.
        content_testing::pressBack(*t);
        EXPECT_TRUE(view->isRemoved());
        EXPECT_TRUE(webViews().empty());
        EXPECT_EQ(posts.back(), "close");
    }
    // Each round taps twice at the link's place, but only the tap that opened the page counts: two
    // openings in total, not four.
    EXPECT_EQ(posts, (std::vector<std::string>{"open", "close", "open", "close"}));
    EXPECT_EQ(log->events, (std::vector<std::string>{"vl_opened_pp", "vl_opened_pp"}));
}

}  // namespace
