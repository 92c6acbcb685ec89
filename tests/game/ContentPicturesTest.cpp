// What the player sees of the library's popups over the game: the forced-update notice that the
// minimum-version gate opens over the home screen when the remote minimum version is above the
// build's (tests/data/golden/forced-update.png, and forced-update-no-later.png when it cannot be
// closed), the legal page on the desktop (legal-page-desktop.png), and the rating prompt that
// the scheduler opens at the tenth game over: the five-star vote with four stars chosen
// (rating-screening.png) and, with the remote feedback target "VLContentRating", the rate popup
// (rating-prompt.png); and the parental gate and the birth-year picker fully open over the home
// screen (parental-gate.png, year-picker.png, the picker in 2026). Regenerate after an intended
// change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='ContentPictures.*'
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/UrlOpener.hpp"
#include "engine/render/Picture.hpp"
#include "game/main.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLLegalLinks.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLContents/VLContentScreening/VLContentScreening.hpp"
#include "vllibrary/VLRating.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;

// The seed of the menu pictures, so the home screen behind matches theirs.
engine::AppOptions seeded() {
    engine::AppOptions options;
    options.seed = 7;
    return options;
}

TEST(ContentPictures, TheForcedUpdateNoticeOverTheHomeScreen) {
    for (bool doesntClose : {false, true}) {
        TestApp t{seeded()};
        std::vector<std::string> log;
        auto remote = persistence_testing::TagSourceDouble::install(*t, vl::modules::VLNatives::VLGTM, "gtm", &log);
        remote->data.set("MinimumVersionCode", 1e9);
        remote->data.set("VersionBlockerPopupDoesntClose", doesntClose);
        game::runMain(*t);
        t->runtime().advanceFrames(90);  // the home screen entered, the notice fully open
        const auto& stage = t->get<engine::Display>().stage();
        auto stack = std::dynamic_pointer_cast<vl::ContentStack>(stage->children().back());
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->getAmountContents(), 1);
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(),
                                                   doesntClose ? "forced-update-no-later" : "forced-update", 0.02,
                                                   &message))
            << message;
    }
}

// The legal page opened from a link on the desktop: the web-view content's header over the
// dark backdrop, with the note that the page went to the system browser.
TEST(ContentPictures, ALegalPageOnTheDesktop) {
    TestApp t{seeded()};
    engine::RecordingUrlOpener browser;
    t->get<engine::NativeUi>().setUrlOpener(browser.opener());
    game::runMain(*t);
    t->runtime().advanceFrames(30);
    auto& links = t->get<vl::LegalLinks>();
    links.openWebView("Privacy Policy", links.getPrivacyPolicyUrl());
    t->runtime().advanceFrames(2);
    EXPECT_EQ(browser.opened(), std::vector<std::string>{links.getPrivacyPolicyUrl()});
    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "legal-page-desktop", 0.02, &message)) << message;
}

// The library's two age checks over the home screen, each pushed on a content stack of its own
// and fully open.
TEST(ContentPictures, TheParentalGateAndTheYearPickerOverTheHomeScreen) {
    for (const char* picture : {"parental-gate", "year-picker"}) {
        SCOPED_TRACE(picture);
        TestApp t{seeded()};
        t->get<engine::WallClock>().set(1'782'900'000);  // July 2026
        game::runMain(*t);
        t->runtime().advanceFrames(30);
        auto stack = vl::ContentStack::create(*t);
        stack->gameObject_start();
        const bool gate = std::string(picture) == "parental-gate";
        const engine::ModuleId content = gate ? vl::modules::VLContents::VLContentParentalGate::VLContentParentalGate
                                              : vl::modules::VLContents::VLContentYearPicker::VLContentYearPicker;
        ASSERT_TRUE(stack->pushContentAndStart(Value(vl::libModule(*t, content)), {Value::table()}));
        t->runtime().advanceFrames(60);
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), picture, 0.02, &message)) << message;
    }
}

// The rating prompt at the tenth game over, over the home screen, fully open.
TEST(ContentPictures, TheRatingPromptOverTheHomeScreen) {
    for (bool straightToRating : {false, true}) {
        TestApp t{seeded()};
        std::vector<std::string> log;
        auto remote = persistence_testing::TagSourceDouble::install(*t, vl::modules::VLNatives::VLGTM, "gtm", &log);
        if (straightToRating)
            remote->data.set("VLFeedbackConfig", Value::record({{"targetContent", "VLContentRating"}}));
        game::runMain(*t);
        t->runtime().advanceFrames(60);  // the home screen entered
        auto& rating = t->get<vl::Rating>();
        ASSERT_EQ(rating.logEvent("kEventGameOver", 10), std::optional<std::string>("kEventGameOver"));
        t->runtime().advanceFrames(40);  // the popup fully open
        ASSERT_EQ(rating.contentStack()->getAmountContents(), 1);
        if (!straightToRating) {
            auto vote = std::dynamic_pointer_cast<vl::ContentScreening>(rating.contentStack()->peekContent());
            ASSERT_TRUE(vote);
            vote->selectIndex(4);
        }
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(),
                                                   straightToRating ? "rating-prompt" : "rating-screening", 0.02,
                                                   &message))
            << message;
    }
}

}  // namespace
