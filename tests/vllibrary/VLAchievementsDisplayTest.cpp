// The achievement banners over a real achievements manager: their timings with the defaults on
// the virtual clock (one banner at a time, 2500 ms each, the queue), a completion while a banner
// leaves, animations of another type, completed animation records, a banner of a title alone,
// the banner flag the manager and the reporter follow, stopping, the module's face, and a golden
// picture of a banner on the library's art, tests/data/golden/achievement-banner.png.
// Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='AchievementBanner.*'
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/GameCenter.hpp"
#include "vllibrary/VLAchievementsDisplay.hpp"
#include "vllibrary/VLAchievementsManager.hpp"
#include "vllibrary/VLAchievementsReporter.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace {

using vl::AchievementsDisplay;
using vl::Value;

// Gives a colour as the array of four channel values that the style tables hold, from 0 to 1.
// Alpha is 1 unless given, so the callers below name three numbers.
Value color(double r, double g, double b, double a = 1) { return Value::array({r, g, b, a}); }

// Makes the image record of one sheet frame. `frame("ScreenGame", "Items", "star_05")` gives the
// sheet `assets/ScreenGame/Items-sheet.png`, the info module `assets.ScreenGame.Items-sheet` and
// the frame's name. A root other than exactly "assets" selects the library's folder. The root is
// turned into a std::string first because `==` on two char pointers would compare addresses and
// not text.
Value frame(const char* folder, const char* sheet, const char* name, const char* root = "assets") {
    const std::string prefix = std::string(root) == "assets" ? "assets" : "vllibrary/VLAssets";
    const std::string module = std::string(root) == "assets" ? "assets" : "vllibrary.VLAssets";
    return Value::record({{"imageSheet", prefix + "/" + folder + "/" + sheet + "-sheet.png"},
                          {"sheetInfo", module + "." + folder + "." + sheet + "-sheet"},
                          {"name", name}});
}

// An App whose default style sheet has the banner's box (the library's framed panel) and texts.
struct Banners {
    testing_support::TestApp t;
    Banners() {
        // Both sheet modules must be installed under exactly the names that `frame` builds for
        // `sheetInfo`, since the images are looked up by them. A picture from another sheet needs
        // its module added to this list.
        for (const char* module : {"assets.ScreenGame.Items-sheet", "vllibrary.VLAssets.VLContentParentalGate.VLContentParentalGateTiles-sheet"})
            t->modules().installFactory(module, [name = std::string(module)](engine::App& app) {
                return Value(std::static_pointer_cast<vl::Object>(vl::readSheetInfo(app, name)));
            });
        // Completes the given fields with the picture of a panel piece. The record is made anew in
        // each call, so pieces that share a picture can still have their own scale and insets.
        auto tile = [](const char* name, std::initializer_list<std::pair<Value, Value>> extra) {
            Value r = Value::record(extra);
            r.set("image", frame("VLContentParentalGate", "VLContentParentalGateTiles", name, "vllibrary"));
            return r;
        };
        // The library's panel frame at half its size: 16 units thick.
        Value border = Value::table();
        // Three pictures make all eight pieces: the top edge, the left edge and the top left
        // corner. The others are the same pictures mirrored by a negative scale, as the bottom
        // edge with yScale -0.5 and the bottom right corner with both scales negative. The tables
        // here are indexed from 1, and the box below names this entry by its index in `border`.
        border.set(1, Value::record({
                          {"topBorder", tile("box_vellor_top", {{"scaled", true}, {"insetLeft", 16}, {"insetRight", 16}, {"yScale", 0.5}})},
                          {"bottomBorder", tile("box_vellor_top", {{"scaled", true}, {"insetLeft", 16}, {"insetRight", 16}, {"yScale", -0.5}})},
                          {"leftBorder", tile("box_vellor_left", {{"scaled", true}, {"insetTop", 16}, {"insetBottom", 16}, {"xScale", 0.5}})},
                          {"rightBorder", tile("box_vellor_left", {{"scaled", true}, {"insetTop", 16}, {"insetBottom", 16}, {"xScale", -0.5}})},
                          {"topLeftCorner", tile("box_vellor_topleft", {{"xScale", 0.5}, {"yScale", 0.5}})},
                          {"topRightCorner", tile("box_vellor_topleft", {{"xScale", -0.5}, {"yScale", 0.5}})},
                          {"bottomLeftCorner", tile("box_vellor_topleft", {{"xScale", 0.5}, {"yScale", -0.5}})},
                          {"bottomRightCorner", tile("box_vellor_topleft", {{"xScale", -0.5}, {"yScale", -0.5}})},
                      }));
        Value box = Value::table();
        // The frame's pale inside ("#F7FBFF") continued under the texts.
        box.set(1, Value::record({{"color", color(0xF7 / 255.0, 0xFB / 255.0, 1)},
                                  {"inset", Value::record({{"left", 6}, {"top", 6}, {"right", 6}, {"bottom", 6}})},
                                  {"border", 1}}));
        Value text = Value::table();
        // Style 1 is the larger text and style 2 the smaller, greyer one. The picture test picks
        // the second for its description with `descriptionStyle = 2`, so the order of the two
        // entries matters.
        text.set(1, Value::record({{"font", "cartwheel"}, {"size", 17}, {"color", color(0.45, 0.22, 0.08)}}));
        text.set(2, Value::record({{"font", "cartwheel"}, {"size", 12}, {"color", color(0.3, 0.3, 0.35)}}));
        // The style sheet is put in place in the constructor, so it is there before a test makes a
        // display from this App.
        vl::setGlobal(*t, "configVLStyle", Value::record({{"text", text}, {"border", border}, {"box", box}}));
    }
    // Makes achievements with the ids 1 to `count`, titled "Achievement 1" and so on, which all
    // complete on the event "win" with the value 1. The buffer is as large as the list, so all are
    // open together and a single `postEvent("win", 1)` completes the lot. That is how the tests
    // fill the banner queue in one step.
    std::shared_ptr<vl::AchievementsManager> manager(int count) {
        Value list = Value::table();
        for (int i = 1; i <= count; ++i)
            list.asTable()->push(Value::record(
                {{"id", i},
                 {"info", Value::record({{"title", "Achievement " + std::to_string(i)}})},
                 {"conditions", Value::record({{"win", Value::record({{"value", 1}})}})}}));
        return vl::AchievementsManager::create(*t, Value::record({{"achievements", list}, {"achievementsBufferSize", count}}));
    }
    void ms(double n) { t->runtime().advanceTime(n); }
};

// The banner on screen as "<title> at <y>", or "none".
std::string shown(const AchievementsDisplay& d) {
    // The content group is taken as the last child of the banner and cast without a check, so a
    // banner built in another child order would break this helper. The loop keeps the last text it
    // meets: a banner with a title alone reports the title, one that also has a description
    // reports the description.
    if (!d.notification()) return "none";
    const auto& content = std::static_pointer_cast<engine::Group>(d.notification()->children().back());
    std::string title = "?";
    for (const auto& child : content->children())
        if (auto text = std::dynamic_pointer_cast<engine::Text>(child)) title = text->text();
    return title + " at " + vl::formatNumber(d.notification()->y());
}

// The default course of a banner is 1000 ms in, 500 ms still and 1000 ms out. It moves 50 units
// evenly between y -25 and y 25, so halfway through either move, at 500 and at 2000 ms, it stands
// at 0. The checks every 500 ms follow the first banner through this course, and the later ones
// test the hand-over to the next.
TEST(AchievementBanner, WithTheDefaultsEachBannerTakes2500msOneAfterTheOther) {
    Banners b;
    auto m = b.manager(3);
    auto display = AchievementsDisplay::create(*b.t, {}, Value(m));
    EXPECT_FALSE(m->showBanner()) << "the display shows its own banners";
    m->postEvent("win", 1);
    EXPECT_EQ(shown(*display), "Achievement 1 at -25") << "the first at once, just out of sight";
    // The banner on screen has already left the queue, so three completions leave two waiting.
    EXPECT_EQ(display->queue().size(), 2u);
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 1 at 0");
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 1 at 25") << "in after 1000 ms";
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 1 at 25") << "still for 500 ms";
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 1 at 0");
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 2 at -25") << "removed at 2500 ms, the next at once";
    // The finished banner is taken out of the display before the next is shown, so banners don't
    // pile up as children.
    EXPECT_EQ(display->numChildren(), 1u);
    b.ms(2500);
    EXPECT_EQ(shown(*display), "Achievement 3 at -25");
    EXPECT_TRUE(display->queue().empty());
    // Stops one frame of a 60th of a second short of the end. The way out then has 16.67 of its
    // 1000 ms left, which is 50 * 16.67 / 1000 = 0.83 units, hence -25 + 0.83 = -24.17. The banner
    // must still be there at this point and gone one frame later.
    b.ms(2500 - 1000.0 / 60);
    EXPECT_EQ(shown(*display), "Achievement 3 at -24.166666666667") << "the last frame before the end";
    b.ms(1000.0 / 60);
    EXPECT_EQ(shown(*display), "none") << "the third is removed 7.5 s after the event";
    EXPECT_EQ(display->numChildren(), 0u);
}

TEST(AchievementBanner, ACompletionWhileABannerLeavesWaitsForIt) {
    Banners b;
    auto m = b.manager(2);
    auto display = AchievementsDisplay::create(*b.t, {}, Value(m));
    // Completion is forced one achievement at a time here, because the event "win" would complete
    // both at once and leave nothing to arrive later.
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    // At 2000 ms the banner is 500 ms into its way out. The height 0 is also passed on the way in,
    // so it is the time that tells the two apart.
    b.ms(2000);
    ASSERT_EQ(shown(*display), "Achievement 1 at 0") << "leaving";
    m->forceCompleteAchievement(m->loadedAchievements()[2]);
    EXPECT_EQ(shown(*display), "Achievement 1 at 0");
    EXPECT_EQ(display->queue().size(), 1u);
    b.ms(500);
    EXPECT_EQ(shown(*display), "Achievement 2 at -25");
}

TEST(AchievementBanner, AnimationsOfAnotherTypeAndCompletedAnimationRecords) {
    Banners b;
    auto m = b.manager(3);
    vl::AchievementsDisplayParams still;
    // Type 1 is the move, as the completed record further down shows. With another type for both
    // ways no time passes between placing and removing, so all three banners come and go inside
    // `postEvent`, before the clock is advanced at all.
    still.animateIn.animationType = 2;
    still.animateOut.animationType = 0;
    auto display = AchievementsDisplay::create(*b.t, still, Value(m));
    m->postEvent("win", 1);
    EXPECT_EQ(shown(*display), "none") << "placed and removed at once, each following the other";
    EXPECT_TRUE(display->queue().empty());
    EXPECT_EQ(display->numChildren(), 0u);

    // A record with only animationTime 2000 keeps the move, the zero delay and the default target.
    Banners slow;
    auto other = slow.manager(1);
    Value params = Value::record({{"animateIn", Value::record({{"animationTime", 2000}})}});
    Value module = vl::require(*slow.t, vl::libModule(*slow.t, vl::modules::VLAchievementsDisplay));
    // Creation through the module's `new` writes the defaults into the caller's own record, also
    // into the nested records and into `animateOut`, which was not given at all. The checks that
    // follow therefore read `params` and not the display.
    Value value = module.get("new").call({params, Value(other)});
    EXPECT_EQ(params["animateIn"]["animationType"], Value(1));
    EXPECT_EQ(params["animateIn"]["animationDelay"], Value(0));
    EXPECT_EQ(params["animateIn"]["y"], Value(25));
    EXPECT_EQ(params["animateOut"]["animationDelay"], Value(500));
    EXPECT_EQ(params["notificationY"], Value(-25));
    auto d = vl::objectOf<AchievementsDisplay>(value);
    ASSERT_TRUE(d);
    bool started = false, completed = false;
    d->setDisplayNotification(true);
    // This is a copy of the completed parameters, so the callbacks set on it belong to the second
    // display `e` alone, while the 2000 ms carry over. Both displays are over the same manager,
    // and the checks below look at `e`.
    vl::AchievementsDisplayParams withCallbacks = d->params();
    withCallbacks.animateIn.onStart = [&](const Value&) { started = true; };
    withCallbacks.animateIn.onComplete = [&](const Value&) { completed = true; };
    auto e = AchievementsDisplay::create(*slow.t, withCallbacks, Value(other));
    other->postEvent("win", 1);
    // With 2000 ms for the 50 units the banner is at 0 after 1000 ms, where the default time would
    // already have brought it to 25. `onStart` has run by then, and `onComplete` must wait for the
    // full time.
    slow.ms(1000);
    EXPECT_EQ(shown(*e), "Achievement 1 at 0") << "halfway after 1000 of 2000 ms";
    EXPECT_TRUE(started);
    EXPECT_FALSE(completed);
    slow.ms(1000);
    EXPECT_TRUE(completed);
    EXPECT_EQ(shown(*e), "Achievement 1 at 25");
}

TEST(AchievementBanner, ABannerShowsWhatTheInfoHas) {
    Banners b;
    // The banners are built directly from achievement records here, so no manager is handed over
    // and no event is posted.
    auto display = AchievementsDisplay::create(*b.t, {}, Value());
    auto titleOnly = display->newNotificationForAchievement(Value::record({{"info", Value::record({{"title", "Only"}})}}));
    auto content = std::static_pointer_cast<engine::Group>(titleOnly->children().back());
    EXPECT_EQ(content->numChildren(), 1u) << "a box with the title alone";
    EXPECT_EQ(titleOnly->width(), 200);
    EXPECT_EQ(titleOnly->height(), 50);
    // When both are given, `titleLabel` wins over `title`. The description is a pattern whose
    // `%{n}` is filled from `descriptionOptions`. The third child of the content comes from the
    // image, after the two texts.
    auto full = display->newNotificationForAchievement(Value::record(
        {{"info", Value::record({{"titleLabel", "Climber"},
                                 {"title", "ignored"},
                                 {"description", "%{n} platforms"},
                                 {"descriptionOptions", Value::record({{"n", 100}})},
                                 {"image", frame("ScreenGame", "Items", "star_05")}})}}));
    content = std::static_pointer_cast<engine::Group>(full->children().back());
    ASSERT_EQ(content->numChildren(), 3u);
    EXPECT_EQ(std::static_pointer_cast<engine::Text>(content->child(0))->text(), "Climber");
    EXPECT_EQ(std::static_pointer_cast<engine::Text>(content->child(1))->text(), "100 platforms");
    EXPECT_TRUE(display->notification() == nullptr) << "made, neither placed nor shown";
}

TEST(AchievementBanner, TheBannerFlagDecidesWhoShowsAndStopping) {
    Banners b;
    auto network = testing_support::gameCenter(*b.t, testing_support::gameCenterAchievements({"first", "second"}));
    // The reporter is created by this first `get`, and it has to exist before an achievement
    // completes, as it is what passes the completion on to the game network.
    b.t->get<vl::AchievementsReporter>();
    auto m = b.manager(2);
    // The manager's records have no network id of their own, so they are linked to the network's
    // achievements here. Setting the field through `loadedAchievements()` reaches the manager
    // because the records are shared and not copied.
    m->loadedAchievements()[1].set("achievementID", "first");
    m->loadedAchievements()[2].set("achievementID", "second");
    // Created off: the game network shows its banner, and no banner of the display's comes.
    auto display = AchievementsDisplay::create(*b.t, {.displayNotification = false}, Value(m));
    EXPECT_TRUE(m->showBanner());
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_EQ(shown(*display), "none");
    EXPECT_EQ(network->callsOf("unlockAchievement").back().args["showsCompletionBanner"], Value(true));
    // On: its own banner, and none of the network's.
    display->setDisplayNotification(true);
    // The second achievement is used so that the expected banner can't be mistaken for one left
    // from the first, which completed while the display was off.
    m->forceCompleteAchievement(m->loadedAchievements()[2]);
    EXPECT_EQ(shown(*display), "Achievement 2 at -25");
    EXPECT_EQ(network->callsOf("unlockAchievement").back().args["showsCompletionBanner"], Value(false));
    // Stopped: nothing more is shown, what runs plays out.
    display->onStop();
    EXPECT_FALSE(display->started());
    // An achievement that is already completed can be forced again and is announced again, so the
    // empty queue shows that the stopped display no longer takes completions in. The banner of the
    // second achievement is still on its way and needs its 2500 ms to go.
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_TRUE(display->queue().empty());
    b.ms(2500);
    EXPECT_EQ(shown(*display), "none");
    // The manager in the global VLAchievementsManager is the module, which has no banner flag.
    EXPECT_NO_THROW((void)AchievementsDisplay::create(*b.t, {}, Value()));
}

TEST(AchievementBanner, ABannerOnTheLibrarysArt) {
    Banners b;
    auto& stage = *b.t->get<engine::Display>().stage();
    // A plain sky of the content's size, centred in it, gives the picture a fixed background. It
    // is inserted before the display and so lies behind the banner.
    auto sky = engine::Rect::create(320, 480);
    sky->setFillColor(0.36, 0.62, 0.86);
    sky->setPosition(160, 240);
    stage.insert(sky);
    Value list = Value::array({Value::record(
        {{"id", "climber"},
         {"info", Value::record({{"title", "Sky Climber"},
                                 {"description", "%{n} platforms in one run"},
                                 {"descriptionOptions", Value::record({{"n", 100}})},
                                 {"image", frame("ScreenGame", "Items", "star_05")}})},
         {"conditions", Value::record({{"platforms", Value::record({{"value", 100}})}})}})});
    auto m = vl::AchievementsManager::create(*b.t, Value::record({{"achievements", list}, {"achievementsBufferSize", 1}}));
    vl::AchievementsDisplayParams params;
    params.boxWidth = 240;
    params.boxHeight = 64;
    params.descriptionStyle = 2;
    params.titleXOffset = 16, params.titleYOffset = -9;
    params.descriptionXOffset = 16, params.descriptionYOffset = 11;
    params.imageXOffset = -84;
    params.animateIn.y = 50;
    auto display = AchievementsDisplay::create(*b.t, params, Value(m));
    stage.insert(display);
    m->postEvent("platforms", 100);
    // 1000 ms is the whole way in, so the banner has arrived at its own target of 50 and is in its
    // still phase when the picture is taken. A shorter or much longer time would catch it in
    // motion.
    b.ms(1000);
    // The description is the last text in the content, which is why `shown` gives it in place of
    // the title. The assertion ends the test before any rendering if the banner is not where the
    // golden picture has it.
    ASSERT_EQ(shown(*display), "100 platforms in one run at 50");

    engine::PictureRenderer renderer(*b.t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "achievement-banner", 0.02, &message)) << message;
}

}  // namespace
