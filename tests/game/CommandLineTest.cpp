/*
 * Feeds argument lists to the parser and checks both of its results: a filled record for a good
 * line, or an empty result with a message in the error string for a bad one.
 */
#include <gtest/gtest.h>

#include "game/CommandLine.hpp"

namespace {

// The screenshot is accepted together with --headless here because --frames is given too.
TEST(CommandLine, ParsesEveryOption) {
    std::string error;
    auto cl = game::parseCommandLine({"--headless", "--frames", "600", "--data-dir", "/tmp/d", "--seed", "9",
                                      "--simulator", "--debug", "--screenshot", "s.png", "--at-frame", "30",
                                      "--locale", "pt_BR.UTF-8", "--scene", "Screens.ScreenGame.ScreenGame"},
                                     &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(*cl->frames, 600u);
    EXPECT_EQ(*cl->dataDir, "/tmp/d");
    EXPECT_EQ(cl->seed, 9u);
    // The seed is a plain value, not an optional like frames, so seedGiven is what tells that one
    // was passed.
    EXPECT_TRUE(cl->seedGiven && cl->simulator && cl->debug);
    EXPECT_EQ(*cl->screenshot, "s.png");
    EXPECT_EQ(*cl->screenshotAt, 30u);
    EXPECT_EQ(*cl->locale, "pt_BR.UTF-8");
    EXPECT_EQ(*cl->scene, "Screens.ScreenGame.ScreenGame");
}

// A missing value and an empty one are separate cases. The twenty-digit frame count is all digits
// but exceeds the 64-bit maximum of 18446744073709551615, so it tests overflow rather than
// spelling.
TEST(CommandLine, RejectsBadInput) {
    // Numbers are digits only: strtoull would skip blanks and wrap a sign around.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "ten"}, {"--seed", "1x"}, {"--data-dir"}, {"--what"},
        {"--frames", " -1"}, {"--frames", "\t-1"}, {"--frames", " 5"}, {"--frames", "+5"}, {"--seed", " -9"},
        {"--at-frame", "\n3"}, {"--frames", "5 "}, {"--frames", ""}, {"--frames", "99999999999999999999"},
        {"--locale"}, {"--locale", ""}, {"--locale", "../pt"}, {"--locale", "pt BR"},
        {"--scene"}, {"--scene", ""}, {"--scene", ".Screens"}, {"--scene", "Screens..ScreenGame"},
        {"--scene", "Screens.ScreenGame."}, {"--scene", "../ScreenGame"}, {"--scene", "Screens/ScreenGame"},
        // A headless run without --frames has no last frame to take the picture after.
        {"--headless", "--screenshot", "s.png"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        // A new string for each case, so a message left by an earlier one cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(game::parseCommandLine(args, &error)) << args[0] << " '" << (args.size() > 1 ? args[1] : "")
                                                           << "'";
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
