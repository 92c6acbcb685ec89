// VLUtil's image sheets: shared sheets per image path, the two assertions, frame lists by name
// and by format, and sprites from them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using testing_support::TestApp;
using vl::SheetInfo;
namespace loadingSheet = vl::modules::VLAssets::VLContentLoading;

// Wrapped in std::string where the sheet functions are called, since their first argument may also
// be a finished sheet.
constexpr const char* kLoadingImage = "vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet.png";
// The name of the data module, not the data: newImageSheet loads the module under this name.
const std::string kLoadingData(loadingSheet::VLContentLoadingSheet.full());

// Returns the message of a vl::Error, or an empty string when f finishes normally. Other exception
// types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vl::Error& e) {
        return e.what();
    }
    return {};
}

// Frames "a" (1), "b" (2) and "c_01" (3) over a 30 x 10 image; "c_01" is trimmed out of a
// 12 x 14 page.
vl::SheetInfoPtr threeFrames() {
    // Every call builds a new SheetInfo, so two calls never give the same pointer. The frame index
    // counts from 1, and the third frame's 10 x 10 pixels lie at (1, 2) within their 12 x 14 page.
    return SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10},{"x":10,"y":0,"width":10,"height":10},)"
        R"({"x":20,"y":0,"width":10,"height":10,"sourceX":1,"sourceY":2,"sourceWidth":12,"sourceHeight":14}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"a":1,"b":2,"c_01":3}})",
        "three");
}

TEST(VLUtilImageSheets, OneSheetPerImagePathWhileItIsHeld) {
    TestApp t;
    auto first = vl::newImageSheet(*t, std::string(kLoadingImage), kLoadingData);
    ASSERT_TRUE(first.imageSheet && first.sheetInfo);
    EXPECT_EQ(first.imageSheet->frameCount(), 4u);
    // The data module is loaded once; the sheet is shared.
    auto second = vl::newImageSheet(*t, std::string(kLoadingImage), kLoadingData);
    EXPECT_EQ(second.imageSheet, first.imageSheet);
    EXPECT_EQ(second.sheetInfo, first.sheetInfo);
    // Asking for the data by its module name gives the same object that came with the sheet, not
    // an equal copy.
    EXPECT_EQ(vl::scaledImageSheet(*t, kLoadingData), first.sheetInfo);
    // The same image cut by other data gets a sheet of its own, with that data's frames (one
    // path with two layouts never hands out the first layout's frames).
    auto other = vl::newImageSheet(*t, std::string(kLoadingImage), threeFrames());
    EXPECT_NE(other.imageSheet, first.imageSheet);
    EXPECT_EQ(other.imageSheet->frameCount(), 3u);
    EXPECT_EQ(other.sheetInfo->frameCount(), 3u) << "the data returned is the data given";
    // The path and the data together pick the sheet: passing the same SheetInfo again finds the
    // sheet made for it.
    EXPECT_EQ(vl::newImageSheet(*t, std::string(kLoadingImage), other.sheetInfo).imageSheet, other.imageSheet);
    // A sheet given is handed back as it is.
    EXPECT_EQ(vl::newImageSheet(*t, first.imageSheet, threeFrames()).imageSheet, first.imageSheet);
    // Once nothing holds it, the next request makes the sheet anew.
    first = {};
    second = {};
    other = {};
    EXPECT_EQ(t->get<vl::ImageSheetCache>().size(), 0u);
    auto again = vl::newImageSheet(*t, std::string(kLoadingImage), kLoadingData);
    ASSERT_TRUE(again.imageSheet);
    EXPECT_EQ(t->get<vl::ImageSheetCache>().size(), 1u);
}

TEST(VLUtilImageSheets, NoDataOrNoImageIsAProgrammingError) {
    TestApp t;
    // An unknown module name and a null pointer end in the same message, so callers have one error
    // to expect for missing data.
    EXPECT_EQ(errorOf([&] { vl::newImageSheet(*t, std::string(kLoadingImage), std::string("assets.NoSuch-sheet")); }),
              "ERROR : VLUtil : newImageSheet - sheetInfo could not be created");
    EXPECT_EQ(errorOf([&] { vl::newImageSheet(*t, std::string(kLoadingImage), vl::SheetInfoPtr{}); }),
              "ERROR : VLUtil : newImageSheet - sheetInfo could not be created");
    // The data is good in this case and the next, which shows that the image has its own check and
    // its own text.
    EXPECT_EQ(errorOf([&] { vl::newImageSheet(*t, std::string("assets/no-such-sheet.png"), kLoadingData); }),
              "ERROR : VLUtil : newImageSheet - imageSheet could not be created");
    EXPECT_EQ(errorOf([&] { vl::newImageSheet(*t, engine::ImageSheetPtr{}, kLoadingData); }),
              "ERROR : VLUtil : newImageSheet - imageSheet could not be created");
    // Requests that fail must leave no entry behind, or a later request could meet a half-made
    // one.
    EXPECT_EQ(t->get<vl::ImageSheetCache>().size(), 0u);
}

TEST(VLUtilImageSheets, FrameListsLeaveOutNamesTheSheetLacks) {
    auto info = threeFrames();
    EXPECT_EQ(vl::frameIndexesFromImageSheetByName(*info, std::vector<std::string>{"a", "missing", "b"}),
              (std::vector<std::size_t>{1, 2}));
    // The result follows the order of the names given, not that of the sheet, and keeps repeats,
    // so an animation can show a frame twice.
    EXPECT_EQ(vl::frameIndexesFromImageSheetByName(*info, std::vector<std::string>{"b", "b", "a"}),
              (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_EQ(vl::frameIndexesFromImageSheetByName(*info, "c_01"), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(vl::frameIndexesFromImageSheetByName(*info, "d").empty());
    // The format gives c_01, c_02 and c_03, of which the sheet has just the first. Without the
    // zero padding the names are c_1 to c_3 and none match.
    EXPECT_EQ(vl::frameIndexesFromImageSheetByFormat(*info, "c_%02d", 1, 3), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(vl::frameIndexesFromImageSheetByFormat(*info, "c_%d", 1, 3).empty());
    // A trimmed frame answers with its untrimmed page size, an untrimmed one with its own size.
    EXPECT_EQ(vl::imageFromImageSheetSize(*info, "c_01"), std::make_pair(12.0, 14.0));
    EXPECT_EQ(vl::imageFromImageSheetSize(*info, "a"), std::make_pair(10.0, 10.0));
    EXPECT_EQ(vl::imageFromImageSheetSize(*info, "z"), std::nullopt);
}

TEST(VLUtilImageSheets, NumberedNames) {
    struct Case {
        const char* format;
        // The finish is included when the steps land on it, and the increment may be negative: 1
        // down to -1 gives three names. A start already past the finish gives an empty list.
        int start, finish, increment;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"f%d", 1, 5, 2, {"f1", "f3", "f5"}},
        {"star_%02d", 9, 11, 1, {"star_09", "star_10", "star_11"}},
        {"x%3d!", 7, 7, 1, {"x  7!"}},
        {"%02d", 1, -1, -1, {"01", "00", "-1"}},
        {"100%%_%d", 1, 1, 1, {"100%_1"}},
        {"same", 1, 2, 1, {"same", "same"}},
        {"none%d", 3, 1, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::numberedImageNames(c.format, c.start, c.finish, c.increment), c.names) << c.format;
    // At most one %d with a short width is accepted, and a format with none merely repeats itself.
    // An increment of 0 is refused because counting would never reach the finish.
    const std::pair<const char*, int> refused[] = {{"%s", 1}, {"%d%d", 1}, {"%x", 1}, {"%", 1}, {"%123d", 1}, {"%d", 0}};
    for (const auto& [format, increment] : refused)
        EXPECT_NE(errorOf([&, format = format, increment = increment] { vl::numberedImageNames(format, 1, 2, increment); }),
                  "")
            << format;
    EXPECT_EQ(errorOf([] { vl::numberedImageNames("%s", 1, 2); }),
              "ERROR : VLUtil : numberedImageNames - the format \"%s\" has a conversion other than %d");
}

TEST(VLUtilImageSheets, ASpriteOfTheNumberedFrames) {
    TestApp t;
    auto sheet = vl::newImageSheet(*t, std::string(kLoadingImage), kLoadingData);
    // "loading%d" from 1 to 5: the sheet has four.
    auto frames = vl::frameIndexesFromImageSheetByFormat(*sheet.sheetInfo, "loading%d", 1, 5);
    EXPECT_EQ(frames, (std::vector<std::size_t>{1, 2, 3, 4}));
    auto sprite = vl::newSprite(*t, sheet.imageSheet, {{.name = "spin", .frames = frames, .time = 0, .loopCount = 1}});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sequence(), "spin");
    EXPECT_EQ(sprite->numFrames(), 4u);
    // A frame number outside the sheet gives a null sprite, not an error, so the caller has to
    // test the result.
    EXPECT_FALSE(vl::newSprite(*t, sheet.imageSheet, {{.name = "bad", .frames = {5}}})) << "a frame it lacks";
}

// Trimmed frames: the image reads the artist's full frame as its size, writes warn, and the plain
// image (or an untrimmed frame) behaves as the engine's image.
TEST(VLUtilImageSheets, TrimmedImagesReadTheUntrimmedSize) {
    TestApp t;
    // Capturing starts before the image is made, so the empty log checked further down also covers
    // its creation.
    t->console().capture();
    auto sheet = vl::newImageSheet(*t, std::string(kLoadingImage), threeFrames());
    auto trimmed = vl::imageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, std::string("c_01"));
    ASSERT_TRUE(trimmed);
    // The untrimmed size shows through the dynamic properties, which is why the reads go through a
    // Value: width answers 12 while the pixels drawn are 10 wide, the number given by trimWidth.
    const vl::Value image(trimmed);
    EXPECT_EQ(image.get("width").asNumber(), 12);
    EXPECT_EQ(image.get("height").asNumber(), 14);
    EXPECT_EQ(image.get("trimWidth").asNumber(), 10);
    EXPECT_EQ(image.get("trimHeight").asNumber(), 10);
    EXPECT_EQ(image.get("sourceX").asNumber(), 1);
    EXPECT_EQ(image.get("sourceHeight").asNumber(), 14);
    EXPECT_EQ(image.get("contentWidth").asNumber(), 12);
    EXPECT_TRUE(t->console().lines().empty());
    image.set("width", 20);
    // take also empties the log, so the later checks for silence start afresh.
    EXPECT_EQ(t->console().take(), std::vector<std::string>{"WARNING: Setting width on a trimmed image."});
    EXPECT_EQ(trimmed->width(), 20) << "the write still reaches the drawn image";
    image.set("trimHeight", 5);
    EXPECT_EQ(trimmed->height(), 5);
    EXPECT_TRUE(t->console().lines().empty()) << "trimWidth/trimHeight write silently";

    struct Case {
        // A frame is named or numbered; number 3 is the same frame as c_01.
        vl::FrameRef frame;
        bool plain;
        double width;
    };
    const Case cases[] = {
        {std::string("c_01"), true, 10},  // the plain image of a trimmed frame
        {std::size_t{3}, true, 10},       // the same by number
        {std::string("a"), false, 10},    // an untrimmed frame
    };
    for (const Case& c : cases) {
        auto plain = vl::imageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, c.frame, c.plain);
        ASSERT_TRUE(plain);
        EXPECT_EQ(vl::Value(plain).get("width").asNumber(), c.width);
        // For these images width is the drawn width in both directions, so the write is read back
        // as it is and the log must stay empty.
        vl::Value(plain).set("width", 3);
        EXPECT_EQ(plain->width(), 3);
    }
    EXPECT_TRUE(t->console().lines().empty());
    // An unknown name or number gives null, while a null sheet raises an error.
    EXPECT_FALSE(vl::imageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, std::string("missing")));
    EXPECT_FALSE(vl::imageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, std::size_t{9}));
    EXPECT_EQ(errorOf([&] { vl::imageFromImageSheet(*t, nullptr, *sheet.sheetInfo, std::string("a")); }),
              "ERROR : VLUtil : imageFromImageSheet - missing input ");
}

TEST(VLUtilImageSheets, TrimmedContentBoundsFollowTheImagesOwnTransform) {
    TestApp t;
    auto info = SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":0,"y":0,"width":20,"height":10,"sourceX":4,"sourceY":2,"sourceWidth":100,"sourceHeight":50}],)"
        R"("sheetContentWidth":30,"sheetContentHeight":10},"frameIndex":{"t":1}})",
        "trim");
    auto sheet = vl::newImageSheet(*t, std::string(kLoadingImage), info);
    auto image = vl::imageFromImageSheet(*t, sheet.imageSheet, *info, std::string("t"));
    ASSERT_TRUE(image);
    image->setX(200);
    image->setY(100);
    // A quarter turn swaps the sides of the 100 x 50 page, so the box about (200, 100) spans 175
    // to 225 across and 50 to 150 down. The trimmed 20 x 10 pixels would give a far smaller box.
    image->setRotation(90);
    const vl::Value bounds = vl::Value(image).get("contentBounds");
    // The tolerance is needed because the sine and cosine of a quarter turn are not exact in
    // floating point.
    EXPECT_NEAR(bounds.get("xMax").asNumber() - bounds.get("xMin").asNumber(), 50, 1e-9);
    EXPECT_NEAR(bounds.get("yMax").asNumber() - bounds.get("yMin").asNumber(), 100, 1e-9);
    EXPECT_NEAR(bounds.get("xMin").asNumber(), 175, 1e-9);
    EXPECT_NEAR(bounds.get("yMin").asNumber(), 50, 1e-9);
    // Anchored at its top-left corner and scaled, the box hangs from the origin.
    image->setRotation(0);
    image->setAnchorX(0);
    image->setAnchorY(0);
    // The width doubles to 200 and runs from 200 to 400. The vertical scale is untouched, so the
    // height stays 50 and the box ends at 150.
    image->setXScale(2);
    const vl::Value moved = vl::Value(image).get("contentBounds");
    EXPECT_NEAR(moved.get("xMin").asNumber(), 200, 1e-9);
    EXPECT_NEAR(moved.get("xMax").asNumber(), 400, 1e-9);
    EXPECT_NEAR(moved.get("yMax").asNumber(), 150, 1e-9);
}

TEST(VLUtilImageSheets, FitAndFillProportions) {
    // Fit is the smaller of the two ratios and fill the larger. For 100 x 100 around a 50 x 200
    // image they are 100 / 200 = 0.5 and 100 / 50 = 2.
    struct Case {
        double w, h, wIn, hIn, fit, fill;
    };
    const Case cases[] = {
        {320, 480, 640, 480, 0.5, 1},
        {320, 480, 384, 512, 320.0 / 384, 480.0 / 512},
        {100, 100, 50, 200, 0.5, 2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(vl::fitProportion(c.w, c.h, c.wIn, c.hIn), c.fit);
        EXPECT_DOUBLE_EQ(vl::fillProportion(c.w, c.h, c.wIn, c.hIn), c.fill);
    }
}

TEST(VLUtilImageSheets, BackgroundsCoverTheScreen) {
    TestApp t;
    auto sheet = vl::newImageSheet(*t, std::string(kLoadingImage), threeFrames());
    // The trimmed frame's untrimmed 12 x 14 decides the cover scale: 480 / 14 over 320 / 12.
    auto bg = vl::bgImageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, std::string("c_01"));
    ASSERT_TRUE(bg);
    // 480 / 14 is about 34.3 and 320 / 12 about 26.7; the larger one leaves no gap, and using it
    // on both axes keeps the proportions.
    EXPECT_DOUBLE_EQ(bg->xScale(), 480.0 / 14);
    EXPECT_DOUBLE_EQ(bg->yScale(), 480.0 / 14);
    EXPECT_FALSE(vl::bgImageFromImageSheet(*t, sheet.imageSheet, *sheet.sheetInfo, std::string("missing")));
    auto file = vl::bgImageFromImageName(*t, kLoadingImage);
    ASSERT_TRUE(file);
    // The 384 x 512 image is scaled by 480 / 512 = 0.9375 to 360 x 480. It matches the screen's
    // height and hangs over by 20 on each side.
    EXPECT_DOUBLE_EQ(file->width(), 384 * (480.0 / 512));
    EXPECT_DOUBLE_EQ(file->height(), 480);
    EXPECT_EQ(file->x(), 160);
    EXPECT_EQ(file->y(), 240);
}

// The same functions as globals, set when VLUtil loads: two results come back as a list, the
// argument checks raise the module's texts, and a sprite made there can remove itself.
TEST(VLUtilImageSheets, TheGlobalsMakeSheetsImagesAndSelfRemovingSprites) {
    TestApp t;
    // The globals appear when the module loads, so this has to come before the first lookup.
    vl::require(*t, vl::libModule(*t, vl::modules::VLUtil));
    auto global = [&](const char* name) { return vl::global(*t, name); };
    vl::Value made = global("newImageSheet")(kLoadingImage, kLoadingData);
    // The list counts from 1: the sheet first, then its data.
    vl::Value sheet = made.get(1), info = made.get(2);
    ASSERT_TRUE(vl::objectOf<engine::ImageSheet>(sheet));
    EXPECT_EQ(vl::objectOf<SheetInfo>(info), vl::objectOf<SheetInfo>(global("scaledImageSheet")(kLoadingData)));

    vl::Value byName = global("imageFromImageSheet")(sheet, kLoadingData, "loading1");
    // The data may be given as a module name or as the object, and the frame by name or number;
    // these two calls cover one of each.
    vl::Value byNumber = global("imageFromImageSheet")(sheet, info, 2);
    EXPECT_TRUE(vl::objectOf<engine::Image>(byName));
    EXPECT_TRUE(vl::objectOf<engine::Image>(byNumber));
    EXPECT_TRUE(global("imageFromImageSheet")(sheet, info, "no-such-frame").isNil());
    // Leaving out the frame is a missing input, whereas the two calls after it pass something of a
    // wrong type and get a text naming the argument at fault.
    EXPECT_EQ(errorOf([&] { global("imageFromImageSheet")(sheet, info); }),
              "ERROR : VLUtil : imageFromImageSheet - missing input ");
    EXPECT_EQ(errorOf([&] { global("imageFromImageSheet")(sheet, 7, "loading1"); }),
              "VLUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
    EXPECT_EQ(errorOf([&] { global("imageFromImageSheet")(sheet, info, true); }),
              "VLUtil : getSheetInfoAndIndex - Incorrect imageNameOrIndex!");

    auto numbers = [](const vl::Value& list) { return vl::fromValue<std::vector<double>>(list); };
    EXPECT_EQ(numbers(global("frameIndexesFromImageSheetByFormat")(info, "loading%d", 1, 5)),
              (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(numbers(global("frameIndexesFromImageSheetByName")(info, vl::Value::array({"loading2", "x", "loading1"}))),
              (std::vector<double>{2, 1}));
    // A number is neither a name nor a list of names, and the answer is an empty list instead of
    // an error.
    EXPECT_TRUE(numbers(global("frameIndexesFromImageSheetByName")(info, 3)).empty());
    EXPECT_EQ(vl::fromValue<std::vector<std::string>>(global("numberedImageNames")("f%02d", 1, 3, 2)),
              (std::vector<std::string>{"f01", "f03"}));
    // The ratios are 100 / 50 = 2 and 100 / 25 = 4, and fit takes the smaller.
    EXPECT_EQ(global("fitProportion")(100, 100, 50, 25), vl::Value(2));

    // A sprite of one pass that removes itself when the pass ends, telling its callback first.
    vl::Value sequences = vl::Value::array({vl::Value::record(
        {{"name", "spin"}, {"frames", vl::Value::array({1, 2})}, {"time", 100}, {"loopCount", 1}})});
    vl::Value sprite = global("newSprite")(sheet, sequences);
    auto s = vl::objectOf<engine::Sprite>(sprite);
    ASSERT_TRUE(s);
    // The sprite needs a parent first, or the null parent checked at the end would prove nothing.
    t->get<engine::Display>().stage()->insert(s);
    std::vector<std::string> phases;
    // Attached before play, so no phase of the single pass can be missed.
    global("addSelfRemoveToSprite")(sprite, "ended", vl::Function([&](const vl::Args& a) {
                                        phases.push_back(a.at(0).get("phase").toString());
                                        return vl::Value();
                                    }));
    s->play();
    t->runtime().advanceFrames(30);
    // Checked first because back() on an empty vector is undefined. Other phases may come earlier,
    // so just the last one is compared.
    EXPECT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), "ended");
    EXPECT_EQ(s->parent(), nullptr);
}

}  // namespace
