// Sheet data: what the reader accepts and refuses, and the library's content sheets as modules
// over the data the build generated.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSheetInfo.hpp"

namespace {

using vl::SheetInfo;
namespace content = vl::modules::VLAssets;

// Runs the reader on one text and returns the message of the vl::Error it throws, or an empty
// string when the text is accepted. The refusal table compares that result with full, non-empty
// messages, so a malformed text that gets accepted fails its row. An exception of another type is
// not caught here and reaches the test framework.
std::string errorOf(const std::string& text) {
    try {
        SheetInfo::fromJson(text, "test-sheet");
    } catch (const vl::Error& e) {
        return e.what();
    }
    return {};
}

// Two frames side by side fill the 10 x 5 sheet exactly (0 + 4 = 4, then 4 + 6 = 10), so a frame
// may touch the sheet's right edge. The index names them against alphabetical order, which shows
// that the numbers come from the data and not from sorting.
constexpr const char* kTwoFrames =
    R"({"sheet":{"frames":[{"x":0,"y":0,"width":4,"height":5},{"x":4,"y":0,"width":6,"height":5}],)"
    R"("sheetContentWidth":10,"sheetContentHeight":5},"frameIndex":{"b":1,"a":2}})";

TEST(SheetInfo, ReadsFramesContentSizeAndIndex) {
    auto info = SheetInfo::fromJson(kTwoFrames, "test-sheet");
    ASSERT_EQ(info->frameCount(), 2u);
    EXPECT_EQ(info->sheetContentWidth(), 10);
    EXPECT_EQ(info->sheetContentHeight(), 5);
    EXPECT_EQ(info->getSheet().sheetContentWidth, 10);
    EXPECT_EQ(info->getFrameIndex("b"), 1u);
    EXPECT_EQ(info->getFrameIndex("a"), 2u);
    // A name the index lacks, the empty one included, gives no number at all; it neither throws
    // nor returns 0.
    EXPECT_EQ(info->getFrameIndex("c"), std::nullopt);
    EXPECT_EQ(info->getFrameIndex(""), std::nullopt);
    // Frame numbers start at 1, so with two frames 0 and 3 both give a null pointer. The assertion
    // stops the test before the lines below dereference the frame.
    ASSERT_TRUE(info->frame(2));
    EXPECT_EQ(info->frame(2)->x, 4);
    EXPECT_EQ(info->frame(2)->width, 6);
    EXPECT_FALSE(info->frame(2)->trimmed());
    EXPECT_EQ(info->frame(0), nullptr);
    EXPECT_EQ(info->frame(3), nullptr);
}

// The four source fields make a frame trimmed: the stored 246 x 259 picture sits at 6, 27 inside a
// 260 x 286 original, touching its bottom edge (27 + 259 = 286). The untrimmed size is the
// original's, not the stored one.
TEST(SheetInfo, ReadsATrimmedFrame) {
    auto info = SheetInfo::fromJson(
        R"({"sheet":{"frames":[{"x":1,"y":2,"width":246,"height":259,"sourceX":6,"sourceY":27,)"
        R"("sourceWidth":260,"sourceHeight":286}],"sheetContentWidth":496,"sheetContentHeight":858},)"
        R"("frameIndex":{"tutorial_1":1}})",
        "tutorial");
    const engine::SheetFrame* f = info->frame(1);
    ASSERT_TRUE(f && f->trimmed());
    EXPECT_EQ(f->sourceX, 6);
    EXPECT_EQ(f->sourceY, 27);
    EXPECT_EQ(f->untrimmedWidth(), 260);
    EXPECT_EQ(f->untrimmedHeight(), 286);
}

// Messages are compared whole, so the table also fixes the order of the checks. The row whose
// frames are an object lacks the content size too, yet the frames are what gets reported.
TEST(SheetInfo, RefusesMalformedData) {
    const std::string frames = R"({"sheet":{"frames":[)";
    const std::string size = R"(],"sheetContentWidth":10,"sheetContentHeight":5},"frameIndex":)";
    // The frame list is passed without its brackets, so ok + "," + ok makes a sheet of two frames.
    // The sheet is 10 x 5 in each text built here.
    auto doc = [&](const std::string& frameList, const std::string& index) {
        return frames + frameList + size + index + "}";
    };
    const std::string ok = R"({"x":0,"y":0,"width":4,"height":5})";
    // The problem is only the tail of the message; the loop below puts the common prefix with the
    // module name before it.
    struct Case {
        std::string text, problem;
    };
    // Frames are counted from 1 in the messages. A frame at x 7 with width 4 ends at 11, past the
    // sheet's 10. With one frame the only valid index value is 1, so 0, 2 and 1.5 are refused.
    // Each frame needs exactly one name: a second name is an error, and so is none. 1e300 is
    // refused as a width although it has no fraction.
    const std::vector<Case> cases = {
        {"", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"frameIndex":{}})", "the data has no sheet"},
        {R"({"sheet":{"frames":{}},"frameIndex":{}})", "sheet.frames is not a list"},
        {R"({"sheet":{"frames":[]},"frameIndex":{}})", "sheet has no sheetContentWidth"},
        {doc(ok, "[]"), "frameIndex is not an object"},
        {doc("3", R"({"a":1})"), "frame 1 is not an object"},
        {doc(R"({"x":0,"y":0,"width":4})", R"({"a":1})"), "frame 1 has no height"},
        {doc(R"({"x":-1,"y":0,"width":4,"height":5})", R"({"a":1})"), "frame 1.x is not a whole number from 0"},
        {doc(R"({"x":0.5,"y":0,"width":4,"height":5})", R"({"a":1})"), "frame 1.x is not a whole number from 0"},
        {doc(R"({"x":"0","y":0,"width":4,"height":5})", R"({"a":1})"), "frame 1.x is not a number"},
        {doc(R"({"x":0,"y":0,"width":1e300,"height":5})", R"({"a":1})"),
         "frame 1.width is not a whole number from 0"},
        {doc(R"({"x":0,"y":0,"width":0,"height":5})", R"({"a":1})"), "frame 1 has no size"},
        {doc(R"({"x":7,"y":0,"width":4,"height":5})", R"({"a":1})"), "frame 1 lies outside the sheet"},
        {doc(R"({"x":0,"y":0,"width":4,"height":5,"sourceX":1})", R"({"a":1})"),
         "frame 1 has some of sourceX, sourceY, sourceWidth and sourceHeight but not all"},
        {doc(ok, R"({"a":0})"), "frameIndex.a is not a frame number"},
        {doc(ok, R"({"a":2})"), "frameIndex.a is not a frame number"},
        {doc(ok, R"({"a":1.5})"), "frameIndex.a is not a frame number"},
        {doc(ok + "," + ok, R"({"a":1,"b":1})"), "frame 1 has two names"},
        {doc(ok + "," + ok, R"({"a":1})"), "frame 2 has no name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), "ERROR : SheetInfo : test-sheet - " + c.problem) << c.text;
}

// Dots in the module name become folder separators and .json is appended; hyphens stay as they
// are.
TEST(SheetInfo, DataFileOfAModule) {
    EXPECT_EQ(vl::sheetDataFile("assets.ScreenGame.Items-sheet"), "assets/ScreenGame/Items-sheet.json");
    EXPECT_EQ(vl::sheetDataFile(content::VLContentLoading::VLContentLoadingSheetIpadhd.full()),
              "vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet-ipadhd.json");
}

TEST(SheetInfo, AModuleWithoutItsDataFileFailsToLoad) {
    // An empty folder stands as the resource directory, so no data file can be found. It is
    // declared before the app and therefore outlives it.
    testing_support::TempDir resources;
    engine::AppOptions options;
    options.resourceDir = resources.path();
    testing_support::TestApp t(options);
    const std::string name(content::VLContentFeedback::VLContentFeedbackSheet.full());
    // The load reports the failure in its result instead of throwing, with the path it looked for
    // in the text.
    auto r = t->modules().load(name);
    EXPECT_EQ(r.status, engine::ModuleStatus::Failed);
    EXPECT_EQ(r.error, "ERROR : SheetInfo : " + name +
                           " - no data file vllibrary/VLAssets/VLContentFeedback/VLContentFeedback-sheet.json");
    // Malformed data fails the same way, naming the fault.
    std::filesystem::create_directories(resources.file("vllibrary/VLAssets/VLContentLoading"));
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before the load below reads it. The text is a valid JSON object that merely lacks the sheet.
    std::ofstream(resources.file("vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet.json")) << "{}";
    r = t->modules().load(std::string(content::VLContentLoading::VLContentLoadingSheet.full()));
    EXPECT_EQ(r.status, engine::ModuleStatus::Failed);
    EXPECT_NE(r.error.find("the data has no sheet"), std::string::npos) << r.error;
}

vl::SheetInfoPtr load(engine::App& app, engine::ModuleId module) {
    return vl::require(app, module).asObjectOf<SheetInfo>();
}

// "ratingstar" is only the beginning of "ratingstar_on" and must not match it: names are compared
// whole.
TEST(ContentSheets, FeedbackFramesByName) {
    testing_support::TestApp t;
    auto info = load(*t, content::VLContentFeedback::VLContentFeedbackSheet);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getFrameIndex("box_rating"), 1u);
    EXPECT_EQ(info->getFrameIndex("ratingstar_on"), 7u);
    EXPECT_EQ(info->getFrameIndex("ratingstar"), std::nullopt);
    EXPECT_TRUE(t->console().lines().empty()) << "no message for a missing name";
    // Every reader shares the one record.
    EXPECT_EQ(load(*t, content::VLContentFeedback::VLContentFeedbackSheet), info);
}

TEST(ContentSheets, LoadingTwinAtFourTimesTheBase) {
    testing_support::TestApp t;
    auto hd = load(*t, content::VLContentLoading::VLContentLoadingSheetIpadhd);
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->sheetContentWidth(), 344);
    EXPECT_EQ(hd->sheetContentHeight(), 440);
    // The bound is inclusive because frames are numbered from 1. Each frame is as wide as the
    // sheet, so the frames can only lie in one column.
    for (std::size_t n = 1; n <= hd->frameCount(); ++n) {
        EXPECT_EQ(hd->frame(n)->width, 344) << n;
        EXPECT_EQ(hd->frame(n)->height, 104) << n;
    }
}

}  // namespace
