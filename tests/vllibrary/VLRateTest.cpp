// The rate redirect and its action modules over the native UI double: when rating is possible,
// what `rate` answers (the store page shown or not, debug builds, Windows Phone with and without
// its host bridge), the store redirector on each store (popup, the Amazon link, nothing), the
// rate action, and the rate dialogue (its own stack, a given one, the error alert).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "tests/vllibrary/RatingTesting.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLContents/VLContentRating/VLContentRating.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"
#include "vllibrary/VLRateDialogue.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLStoreRedirector.hpp"

namespace {

using rating_testing::moduleOf;
using rating_testing::RatingApp;
using vl::Value;
namespace lib = vl::modules;

TEST(VLRate, RatingIsPossibleInDebugBuildsOrWhereTheEngineCanShowItsRatingPopup) {
    // Rating is possible when debug or the rating popup is true, and it succeeds when the store
    // page can be shown as well. Debug alone gives canRate true and rate false.
    struct Case {
        bool debug, ratingPopup, storePage;
        bool canRate, rated;
    };
    for (const Case& c : {Case{false, false, false, false, false}, Case{false, true, false, true, false},
                          Case{false, true, true, true, true}, Case{true, false, true, true, true},
                          Case{true, false, false, true, false}}) {
        // Each case needs an application of its own, because the popup calls and shown pages are
        // counted from zero.
        RatingApp a;
        vl::configVL(a.app()).debug = c.debug;
        a.ui->setPopupAvailable(vl::Rate::kRatePopup, c.ratingPopup);
        a.ui->setPopupAvailable(vl::StoreRedirector::kStorePagePopup, c.storePage);
        auto& rate = a.app().get<vl::Rate>();
        // Labels a failure with the three inputs as digits, for example "011" for a release build
        // with both popups.
        const std::string what = std::to_string(c.debug) + std::to_string(c.ratingPopup) + std::to_string(c.storePage);
        EXPECT_EQ(rate.canRate(), c.canRate) << what;
        // True only when the store page was actually shown.
        EXPECT_EQ(rate.rate(), c.rated) << what;
        EXPECT_EQ(a.storePagesShown(), c.rated ? 1u : 0u) << what;
        // Nothing was asked of the engine where rating is impossible.
        if (!c.canRate) {
            // Where rating is ruled out, rate must stop before it tries the store page.
            EXPECT_TRUE(a.ui->callsOf("showPopup").empty()) << what;
        }
    }
}

TEST(VLRate, TheStorePageNamesTheAppOfThisBuild) {
    RatingApp a;
    // The page has to be available, or rate would return false and there would be no recorded page
    // to inspect.
    a.storePage(true);
    vl::configVL(a.app()).appstoreID = "123456";
    vl::configVL(a.app()).nookAppEAN = "2940";
    ASSERT_TRUE(a.app().get<vl::Rate>().rate());
    const Value page = content_testing::storePages(*a.ui).at(0);
    EXPECT_EQ(page["iOSAppId"], Value("123456"));
    EXPECT_EQ(page["nookAppEAN"], Value("2940"));
    // The package name comes from the build settings and not from the configuration set above.
    // Both sides fall back to the empty text when the setting is absent.
    EXPECT_EQ(page["androidPackageName"],
              Value(a.app().get<vl::VLBuildSettingsInfo>().text("bundleId").value_or("")));
}

TEST(VLRate, OnWindowsPhoneTheHostAnswers) {
    struct Case {
        const char* what;
        // Three outcomes are needed: a missing bridge is a different case from a bridge that
        // answers false, though rate returns false for both.
        std::optional<bool> host;  // the bridge's answer; nothing: no bridge in the build
    };
    for (const Case& c : {Case{"no bridge", std::nullopt}, Case{"the host rated", true}, Case{"the host refused", false}}) {
        RatingApp a;
        // The store page is made available so that a count of 0 below means it was never asked
        // for, and not that it could not be shown.
        a.storePage(true);
        // Set before the rate object is first fetched, so the platform is already Windows Phone
        // whenever that object looks at it.
        vl::setGlobal(a.app(), "platform", Value::record({{"winphone", true}}));
        if (c.host)
            a.app().modules().installFactory(lib::VLWPWrappers::RateWrapper, [answer = *c.host](engine::App&) {
                return Value::record({{"rate", vl::Function([answer](const vl::Args&) { return Value(answer); })}});
            });
        auto& rate = a.app().get<vl::Rate>();
        // Rating counts as possible even with no bridge in the build. Only the result of rate
        // tells the three cases apart.
        EXPECT_TRUE(rate.canRate()) << c.what;
        EXPECT_EQ(rate.rate(), c.host.value_or(false)) << c.what;
        EXPECT_EQ(a.storePagesShown(), 0u) << c.what;  // never the store redirector there
    }
}

TEST(VLStoreRedirector, EachStoreItsPopupOrItsLinkOrNothing) {
    struct Case {
        const char* store;  // nullptr: no store flag
        bool popupShows;
        // The result is true when the popup was shown or, on Amazon, when the link was opened
        // instead. Google and Apple have no such fallback, and Microsoft or no store at all gives
        // false even with the popup available.
        bool redirected;
        std::vector<std::string> opened;
    };
    const std::string amazonLink = "https://www.amazon.com/gp/mas/dl/android?p=" + engine::url::escape("com.example.sky");
    const Case cases[] = {
        {"google", true, true, {}},         {"google", false, false, {}},           {"apple", false, false, {}},
        {"amazon", true, true, {}},         {"amazon", false, true, {amazonLink}}, {"microsoft", true, false, {}},
        {nullptr, true, false, {}},
    };
    for (const auto& c : cases) {
        RatingApp a;
        vl::StoreFlags flags;
        // A missing store becomes the empty text, which matches none of the names below, so every
        // flag set here stays false.
        const std::string store = c.store ? c.store : "";
        flags.google = store == "google";
        flags.apple = store == "apple";
        flags.amazon = store == "amazon";
        flags.microsoft = store == "microsoft";
        // Replaces the whole set of flags, so a store chosen by the test application's own setup
        // cannot remain beside the one under test.
        vl::VLStore(a.app()) = flags;
        a.ui->setPopupAvailable(vl::StoreRedirector::kStorePagePopup, c.popupShows);
        const std::string what = store + (c.popupShows ? " popup" : " no popup");
        auto& redirector = a.app().get<vl::StoreRedirector>();
        EXPECT_EQ(redirector.redirect({.appleID = "1", .nookAppEAN = std::nullopt, .bundleID = "com.example.sky"}),
                  c.redirected)
            << what;
        EXPECT_EQ(a.ui->openedUrls(), c.opened) << what;
        const auto pages = content_testing::storePages(*a.ui);
        // These three stores are asked for the popup exactly once, even when it turns out to be
        // unavailable. The others are never asked.
        const bool offered = store == "google" || store == "apple" || store == "amazon";
        EXPECT_EQ(a.ui->callsOf("showPopup").size(), offered ? 1u : 0u) << what;
        // Some cases record no page, so the first one is read only when it exists.
        if (!pages.empty()) {
            EXPECT_EQ(pages[0]["androidStores"][1], Value(store)) << what;
            EXPECT_EQ(pages[0]["androidPackageName"], Value("com.example.sky")) << what;
        }
    }
    // The dynamic face answers the same.
    RatingApp a;
    a.storePage(true);
    EXPECT_EQ(moduleOf(a.app(), lib::VLStoreRedirector).get("redirect").call(
                  {Value::record({{"appleID", "1"}, {"bundleID", "com.example.sky"}})}),
              Value(true));
}

TEST(VLRateAction, RatesAtOnce) {
    RatingApp a;
    a.storePage(true);
    // The call returns nil, so the effect has to be checked through the page that was shown.
    EXPECT_TRUE(moduleOf(a.app(), lib::VLRateAction).get("new").call({Value::table()}).isNil());
    EXPECT_EQ(a.storePagesShown(), 1u);
}

TEST(VLRateDialogue, OpensTheRatePopupOnItsOwnStackOrTheOneGiven) {
    RatingApp a;
    a.storePage(true);
    const Value dialogue = moduleOf(a.app(), lib::VLRateDialogue);
    const Value alert = Value::record({{"message", "Rate?"}, {"rateButton", "Yes"}});
    EXPECT_TRUE(dialogue.get("contentStack").isNil());  // made on first need
    // The first dialogue brings its own texts, while the second call passes nothing and must fall
    // back to the message of the game's configuration.
    EXPECT_EQ(dialogue.get("new").call({Value::record({{"rateAlert", alert}})}), Value(true));
    EXPECT_EQ(dialogue.get("new").call({}), Value(true));
    auto own = vl::objectOf<vl::ContentStack>(dialogue.get("contentStack"));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->getAmountContents(), 2);  // the second on top of the first
    // Positions count from 1 at the bottom, so 1 is the dialogue opened first and 2 is the one on
    // top.
    auto first = std::dynamic_pointer_cast<vl::ContentRating>(own->peekContent(1));
    auto second = std::dynamic_pointer_cast<vl::ContentRating>(own->peekContent(2));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text("message"), std::optional<std::string>("Rate?"));
    EXPECT_EQ(second->text("message"), std::optional<std::string>(rating_testing::gameConfig()["message"].asString()));

    auto given = vl::ContentStack::create(a.app());
    // The caller starts the stack it hands over before the dialogue is opened on it.
    given->gameObject_start();
    a.app().get<vl::RateDialogue>().open({.contentStack = given});
    EXPECT_EQ(given->getAmountContents(), 1);
    // The dialogue's own stack still holds its 2 contents, so the third one went to the given
    // stack alone.
    EXPECT_EQ(own->getAmountContents(), 2);
}

TEST(VLRateDialogue, WhereRatingIsImpossibleOnlyItsErrorAlertShows) {
    for (bool withError : {false, true}) {
        // No store page or rating popup is enabled here, so open has to refuse.
        RatingApp a;
        auto& dialogue = a.app().get<vl::RateDialogue>();
        vl::RateDialogueParams params;
        // The title is a text key that appears translated as "Rating", while the message is shown
        // just as it was given.
        if (withError) params.errorAlert = vl::ErrorAlert{.title = "VLRating Default Rate Error Title",
                                                          .message = "The store is closed."};
        EXPECT_FALSE(dialogue.open(params)) << withError;
        // A refused dialogue must not leave a stack behind, since the stack is made only when
        // there is something to put on it.
        EXPECT_FALSE(dialogue.contentStack()) << withError;
        // Without an error alert in the parameters the refusal is silent, and the false result is
        // the only sign of it.
        ASSERT_EQ(a.ui->shownAlerts().size(), withError ? 1u : 0u);
        if (withError) {
            const engine::Alert& alert = a.ui->shownAlerts()[0];
            EXPECT_EQ(alert.title, "Rating");  // translated
            EXPECT_EQ(alert.message, "The store is closed.");
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"Close"});
        }
    }
}

}  // namespace
