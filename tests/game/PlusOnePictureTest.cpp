// What a developer judging a layout sees of the +1 button where its native module is missing:
// the placeholder rectangle over the home screen, drawn headless and kept as the golden picture
// tests/data/golden/home-screen-plus-one.png (the bubble button centred under the logo).
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/render/Picture.hpp"
#include "game/main.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNatives/VLGooglePlus.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

TEST(PlusOnePicture, ThePlaceholderOverTheHomeScreen) {
    engine::AppOptions options;
    options.seed = 7;  // the menu pictures' seed: the home screen behind matches theirs
    testing_support::TestApp t(options);
    game::runMain(*t);
    t->runtime().advanceFrames(242);
    vl::VLStore(*t).google = true;
    const vl::Value plus = vl::require(*t, vl::modules::VLNatives::VLGooglePlus);
    ASSERT_EQ(plus.get("isVisible").call(), vl::Value(true));
    plus.get("newPlusOneButton").call({vl::Value(160), vl::Value(205), vl::Value(vl::GooglePlus::ButtonSizeStandard),
                                       vl::Value(vl::GooglePlus::AnnotationTypeBubble), vl::Value(0.5), vl::Value(0.5)});
    t->runtime().advanceFrames(1);
    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture picture = renderer.render();
    // The rectangle is red at its centre.
    const auto centre = picture.at(160, 205);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(picture, "home-screen-plus-one", 0.02, &message)) << message;
}

}  // namespace
