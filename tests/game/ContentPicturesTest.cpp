// What the player of an outdated build sees: the game started as usual, with the remote minimum
// version above the build's, so the minimum-version gate opens the forced-update notice over the
// home screen. Kept as the golden picture tests/data/golden/forced-update.png; regenerate after
// an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='ContentPictures.*'
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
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

}  // namespace
