// Sprites on the virtual clock: frame timing of timed and per-frame sequences, loop counts,
// time scale, pause and play, "sprite" event phases, and trimmed frames.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Sprite.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

constexpr double F = Runtime::kFrameMs;

struct SpriteFixture : ::testing::Test {
    TestApp t;
    ImageSheetPtr sheet;
    std::vector<std::string> events;

    void SetUp() override {
        ASSERT_TRUE(testing_support::writePng(t.dir.file("sheet.png"), 64, 16));
        ImageSheetOptions o;
        for (int i = 0; i < 4; ++i) o.frames.push_back(SheetFrame{i * 16.0, 0, 16, 16});
        // Frame 5: trimmed, its 10 x 12 pixels 3 right and 2 down in a 16 x 16 box.
        o.frames.push_back(SheetFrame{0, 0, 10, 12, 3.0, 2.0, 16.0, 16.0});
        sheet = ImageSheet::create(*t, t.dir.file("sheet.png"), o);
        ASSERT_TRUE(sheet);
    }
    SpritePtr make(std::vector<SpriteSequence> seqs) {
        auto s = Sprite::create(*t, sheet, std::move(seqs));
        EXPECT_TRUE(s);
        if (s)
            (void)s->addEventListener("sprite", [this](const vl::Value& e) {
                events.push_back(e.get("phase").asString() + "@" + std::to_string(t->runtime().frameCount()));
                return false;
            });
        return s;
    }
    // The frame shown after each of `n` display frames.
    std::vector<std::size_t> run(const SpritePtr& s, int n) {
        std::vector<std::size_t> out;
        for (int i = 0; i < n; ++i) {
            t->runtime().advanceFrames(1);
            out.push_back(s->frame());
        }
        return out;
    }
};

TEST_F(SpriteFixture, TimedSequenceFramesAndPhases) {
    // Four frames in 8 display frames: each shows for two; two passes.
    auto s = make({{.name = "walk", .frames = {1, 2, 3, 4}, .time = 8 * F, .loopCount = 2}});
    EXPECT_EQ(s->frame(), 1u);
    t->runtime().advanceFrames(3);  // nothing animates before play()
    EXPECT_EQ(s->frame(), 1u);
    EXPECT_TRUE(events.empty());
    s->play();
    EXPECT_EQ(run(s, 17), (std::vector<std::size_t>{1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(events, (std::vector<std::string>{"began@4", "loop@11", "ended@19"}));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->sheetFrame(), 4u);
}

TEST_F(SpriteFixture, TimeZeroShowsOneFramePerDisplayFrame) {
    // Two frames, one pass: "ended" two display frames after play().
    auto spikes = make({{.name = "up", .frames = {2, 3}, .time = 0, .loopCount = 1}});
    spikes->play();
    EXPECT_EQ(run(spikes, 3), (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"began@1", "ended@2"}));
    // Endless, with frames repeated; at half speed each frame shows for two display frames.
    events.clear();
    auto endless = make({{.name = "spin", .frames = {1, 1, 2}, .time = 0, .loopCount = 0}});
    endless->setTimeScale(0.5);
    endless->play();
    std::vector<std::size_t> shown;
    for (int i = 0; i < 7; ++i) {
        t->runtime().advanceFrames(1);
        shown.push_back(endless->sheetFrame());
    }
    EXPECT_EQ(shown, (std::vector<std::size_t>{1, 1, 1, 2, 2, 1, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"began@4", "loop@9"}));
}

TEST_F(SpriteFixture, PauseKeepsThePlaceAndPlayAfterTheEndStartsAgain) {
    auto s = make({{.name = "a", .frames = {1, 2}, .time = 4 * F, .loopCount = 1}});
    s->play();
    run(s, 2);  // frame 2 now (2 F into 4 F)
    s->pause();
    EXPECT_EQ(run(s, 5), (std::vector<std::size_t>{2, 2, 2, 2, 2}));
    s->play();  // resumes: no new "began", paused time not counted
    EXPECT_EQ(run(s, 3), (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"began@1", "ended@9"}));
    s->play();  // after "ended": a new run from the first frame
    EXPECT_EQ(s->frame(), 1u);
    run(s, 1);
    EXPECT_EQ(events.back(), "began@11");
}

TEST_F(SpriteFixture, SequencesAndFrames) {
    auto s = make({{.name = "idle", .frames = {1}}, {.name = "run", .start = 2, .count = 3, .time = 3 * F}});
    EXPECT_EQ(s->sequence(), "idle");
    EXPECT_TRUE(s->setSequence("run"));
    EXPECT_FALSE(s->setSequence("fly"));
    EXPECT_EQ(s->sequence(), "run");
    EXPECT_EQ(s->numFrames(), 3u);
    s->setFrame(3);
    EXPECT_EQ(s->sheetFrame(), 4u);
    s->setFrame(99);  // clamped
    EXPECT_EQ(s->frame(), 3u);
    // Playing from a set frame continues from there.
    s->setFrame(2);
    s->play();
    EXPECT_EQ(run(s, 3), (std::vector<std::size_t>{3, 1, 2}));
    // setSequence stops the sprite.
    EXPECT_TRUE(s->setSequence("idle"));
    EXPECT_FALSE(s->isPlaying());
    // A sequence naming a frame the sheet lacks makes no sprite.
    EXPECT_FALSE(Sprite::create(*t, sheet, {{.name = "bad", .frames = {1, 9}}}));
    EXPECT_FALSE(Sprite::create(*t, nullptr, {}));
    // Without sequences: every frame.
    auto all = Sprite::create(*t, sheet, {});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->numFrames(), 5u);
}

TEST_F(SpriteFixture, SpritesOfTheSameSheetAndSequencesShareTheirFramesAndNothingElse) {
    const std::vector<SpriteSequence> spin = {{.name = "spin", .frames = {1, 2, 3, 4}, .time = 4 * F}};
    auto a = make(spin), b = make(spin);
    auto other = make({{.name = "spin", .frames = {4, 3, 2, 1}, .time = 4 * F}});
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(&a->sequences(), &b->sequences());
    EXPECT_NE(&a->sequences(), &other->sequences());
    EXPECT_EQ(other->sequences()[0].frames, (std::vector<std::size_t>{4, 3, 2, 1}));
    // Each plays on its own.
    a->play();
    EXPECT_EQ(run(a, 2), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(b->frame(), 1u);
    // A sequence naming a frame the sheet lacks makes no sprite, shared or not.
    EXPECT_FALSE(Sprite::create(*t, sheet, {{.name = "spin", .frames = {1, 9}}}));
    // Another sheet with the same frames has frames of its own.
    ImageSheetOptions o;
    for (int i = 0; i < 4; ++i) o.frames.push_back(SheetFrame{i * 16.0, 0, 16, 16});
    auto second = ImageSheet::create(*t, t.dir.file("sheet.png"), o);
    ASSERT_TRUE(second);
    auto c = Sprite::create(*t, second, spin);
    ASSERT_TRUE(c);
    EXPECT_NE(&c->sequences(), &a->sequences());
    // Frames made again and again stay shared however many others are made between.
    for (int n = 1; n <= 40; ++n) {
        ASSERT_TRUE(make({{.name = "spin", .frames = {1, 2}, .time = n * F}}));
        EXPECT_EQ(&make(spin)->sequences(), &a->sequences()) << n;
    }
}

TEST_F(SpriteFixture, RemovedInItsOwnLoopListenerItStops) {
    auto parent = Group::create();
    auto s = make({{.name = "puff", .frames = {1, 2}, .time = 0}});
    parent->insert(s);
    (void)s->addEventListener("sprite", [](const vl::Value& e) {
        if (e.get("phase").asString() == "loop") e.get("target").asObjectOf<Sprite>()->removeSelf();
        return false;
    });
    s->play();
    t->runtime().advanceFrames(4);
    EXPECT_TRUE(s->isRemoved());
    EXPECT_EQ(parent->numChildren(), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"began@1", "loop@2"}));
    EXPECT_EQ(t->get<SpriteClock>().playingCount(), 0u);
}

TEST_F(SpriteFixture, SizeAndTextureOfTrimmedFrames) {
    auto s = make({{.name = "t", .frames = {5, 1}}});
    EXPECT_DOUBLE_EQ(s->width(), 16);  // untrimmed
    EXPECT_DOUBLE_EQ(s->height(), 16);
    auto r = s->textureRegion();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->texture, sheet->texture());
    EXPECT_DOUBLE_EQ(r->dest.x, -8 + 3);
    EXPECT_DOUBLE_EQ(r->dest.y, -8 + 2);
    EXPECT_DOUBLE_EQ(r->dest.width, 10);
    EXPECT_DOUBLE_EQ(r->source.height, 12);
}

TEST_F(SpriteFixture, SequenceDataFromValues) {
    vl::Value data = vl::decodeJson(R"([
        {"name": "kCoinSequenceRotate", "frames": [1, 1, 1, 2, 3, 4], "time": 700, "loopCount": 0,
         "loopDirection": "forward"},
        {"name": "count", "start": 2, "count": 3, "time": 300, "loopCount": 1}])");
    auto seqs = SpriteSequence::fromValue(data, {});
    ASSERT_EQ(seqs.size(), 2u);
    EXPECT_EQ(seqs[0].frames.size(), 6u);
    EXPECT_DOUBLE_EQ(seqs[0].time, 700);
    EXPECT_EQ(seqs[1].start, 2u);
    EXPECT_EQ(seqs[1].loopCount, 1);
    EXPECT_EQ(SpriteSequence::fromValue(data.get(1), {}).size(), 1u);  // one record alone
    auto s = Sprite::create(*t, sheet, seqs);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->setSequence("count"));
    EXPECT_EQ(s->sheetFrame(), 2u);
}

}  // namespace
