// The platform generator and the stage that streams its platforms through the screen: a seeded
// three-minute run keeps at most seven platforms alive, and the dynamic stage generates the
// typed stage's shaft.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "game/Screens/ScreenGame/GameWavesManager.hpp"
#include "game/Screens/ScreenGame/PlatformStage.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using namespace game;
using testing_support::TestApp;

struct Generator : ::testing::Test {
    std::unique_ptr<TestApp> t;
    std::shared_ptr<engine::Group> camera;
    std::shared_ptr<PlatformStage> stage;
    std::vector<std::string> phases;
    engine::ScopedConnection listener;

    void SetUp() override { start(0); }
    void start(std::uint64_t seed) {
        stage.reset();
        engine::AppOptions options;
        options.seed = seed;
        t = std::make_unique<TestApp>(options);
        camera = engine::Group::create();
        (*t)->get<engine::Display>().stage()->insert(camera);
        stage = PlatformStage::create(**t, camera, PlatformStage::runConfiguration(**t), 480);
        phases.clear();
        listener = (*t)->runtime().addEventListener("stage", [this](const vl::Value& e) {
            phases.push_back(e.get("phase").stringOr(""));
            return false;
        });
    }
    static const WavePlatforms& wave(std::size_t i) { return GameWaves::table()[i - 1].platforms; }
    static int items(const std::vector<std::shared_ptr<PlatformRecord>>& batch) {
        int n = 0;
        for (const auto& r : batch) n += static_cast<int>(r->params.items.size());
        return n;
    }
};

TEST_F(Generator, TheFirstWaveIsOnePlainPlatformBelowTheScreen) {
    std::set<int> positions;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        start(seed);
        stage->loadPlatforms(1, wave(1));
        ASSERT_EQ(stage->itemParamsBuffer().size(), 1u);
        auto record = stage->itemParamsBuffer()[0].asObjectOf<PlatformRecord>();
        ASSERT_TRUE(record);
        const PlatformParams& p = record->params;
        EXPECT_EQ(p.type, kPlatformTypeNormal);
        EXPECT_EQ(p.tiles, 18);
        EXPECT_EQ(p.tileWidth, 34);
        EXPECT_EQ(p.tileHeight, 24);
        EXPECT_EQ(p.tileOffset, (TileOffset{1, 1}));
        ASSERT_EQ(p.holes.size(), 1u);
        EXPECT_EQ(p.holes[0].size, 2);
        EXPECT_GE(p.holes[0].position, 7);
        EXPECT_LE(p.holes[0].position, 11);
        positions.insert(p.holes[0].position);
        EXPECT_GE(p.y, 600);
        EXPECT_LE(p.y, 630);
        EXPECT_EQ(p.x, 160);
        EXPECT_TRUE(p.items.empty());
        EXPECT_TRUE(p.blocks.empty());
        EXPECT_EQ(stage->lastInsertedY(), p.y);
        // Within 150 units below the screen: built at the next update.
        stage->update();
        ASSERT_EQ(stage->platformItems().size(), 1u);
        auto platform = stage->platformItems()[0];
        EXPECT_EQ(platform->y(), p.y);
        EXPECT_EQ(platform->x(), 160);
        EXPECT_EQ(platform->parent(), camera.get());
        EXPECT_EQ(phases, std::vector<std::string>{"add"});
    }
    EXPECT_EQ(positions, (std::set<int>{7, 8, 9, 10, 11}));
}

TEST_F(Generator, TheSecondWaveContinuesWithThreeCoins) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        start(seed);
        auto first = stage->addPlatformParamsToBuffer(1, wave(1));
        auto second = stage->addPlatformParamsToBuffer(5, wave(2));
        ASSERT_EQ(second.size(), 5u);
        double y = first[0]->params.y;
        for (const auto& r : second) {
            EXPECT_EQ(r->params.type, kPlatformTypeNormal);
            EXPECT_GE(r->params.y - y, 115);
            EXPECT_LE(r->params.y - y, 155);
            y = r->params.y;
            for (const auto& item : r->params.items) EXPECT_EQ(item, WaveRecords::get().coin);
            EXPECT_TRUE(r->params.blocks.empty());
        }
        EXPECT_EQ(items(second), 3);
        // Newest first in the buffer: the stage examines the oldest, the top platform, first.
        ASSERT_EQ(stage->itemParamsBuffer().size(), 6u);
        EXPECT_EQ(stage->itemParamsBuffer().back().asObjectOf<PlatformRecord>(), first[0]);
        EXPECT_EQ(stage->itemParamsBuffer().front().asObjectOf<PlatformRecord>(), second.back());
    }
}

TEST_F(Generator, TheWeightedPick) {
    auto a = std::make_shared<const ItemRecord>(ItemRecord{"a"});
    auto b = std::make_shared<const ItemRecord>(ItemRecord{"b"});
    auto c = std::make_shared<const ItemRecord>(ItemRecord{"c"});
    std::map<std::string, int> drawn;
    for (int i = 0; i < 4000; ++i) {
        auto r = sortParams<ItemRecord>(**t, {{a, 1}, {b, 0}, {c, 3}});
        ASSERT_TRUE(r);
        ++drawn[r->type];
    }
    EXPECT_EQ(drawn.count("b"), 0u);
    EXPECT_NEAR(drawn["c"] / 4000.0, 0.75, 0.03);
    EXPECT_EQ(sortParams<ItemRecord>(**t, {{a, 5}, {b, std::nullopt}, {c, 9}}), b);
    EXPECT_EQ(sortParams<ItemRecord>(**t, {{a, 0}, {b, 0}}), nullptr);
    EXPECT_EQ(sortParams<ItemRecord>(**t, {}), nullptr);
}

// Every special type and obstacles beyond the candidates: only normal platforms with at most
// one hole get an obstacle, one each.
TEST_F(Generator, SpecialsAndObstacles) {
    const WaveRecords& r = WaveRecords::get();
    WavePlatforms w = wave(2);
    w.specials = {{3, {{r.moving, 1}, {r.ice, 1}}}, {2, {{r.breaking, 1}, {r.breakingFloor, 1}}}, {1, {{r.breakingWithHoles, 1}}}};
    w.blocks = {{20, {{r.rock, 1}, {r.snake, 1}, {r.spikes, 1}}}};
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        start(seed);
        auto batch = stage->addPlatformParamsToBuffer(10, w);
        std::map<std::string, int> types;
        int withBlocks = 0;
        for (const auto& rec : batch) {
            const PlatformParams& p = rec->params;
            ++types[p.type];
            if (p.type == kPlatformTypeMoving) {
                EXPECT_TRUE(p.centralHole);
                EXPECT_EQ(p.speed, 0.1);
                EXPECT_EQ(p.holes, (std::vector<Hole>{{9, 2}}));
            }
            if (p.noHoles) {
                EXPECT_TRUE(p.holes.empty());
            }
            if (p.type == kPlatformTypeHoleBreak) {
                EXPECT_TRUE(p.noBorders);
            }
            EXPECT_LE(p.blocks.size(), 1u);
            if (!p.blocks.empty()) {
                ++withBlocks;
                EXPECT_EQ(p.type, kPlatformTypeNormal);
            }
        }
        EXPECT_EQ(types[std::string(kPlatformTypeMoving)] + types[std::string(kPlatformTypeIce)], 3);
        EXPECT_EQ(types[std::string(kPlatformTypeNormal)], 4);
        EXPECT_EQ(withBlocks, 4);
    }
    // A wave's hole records stay as they are, whatever its platforms do with their holes.
    EXPECT_EQ(w.holes.size(), 1u);
    EXPECT_EQ(w.holes[0].size, (IntRange{2, 2}));
}

TEST_F(Generator, EdgesOfTheDraws) {
    const WaveRecords& r = WaveRecords::get();
    // More specials than platforms: every platform is special; the surplus is lost.
    WavePlatforms w = wave(2);
    w.specials = {{9, {{r.ice, 1}}}};
    for (const auto& rec : stage->addPlatformParamsToBuffer(3, w)) EXPECT_EQ(rec->params.type, kPlatformTypeIce);
    // Two hole records: two holes, no obstacle.
    w = wave(2);
    w.holes.push_back(HoleRecord{{3, 3}, {1, 1}});
    w.blocks = {{5, {{r.rock, 1}}}};
    for (const auto& rec : stage->addPlatformParamsToBuffer(4, w)) {
        EXPECT_EQ(rec->params.holes.size(), 2u);
        EXPECT_EQ(rec->params.holes[1].size, 3);
        EXPECT_TRUE(rec->params.blocks.empty());
    }
    // One platform takes every coin and power-up of its wave.
    w = wave(2);
    w.coins[0].number = 5;
    w.powerUps[0].number = 2;
    auto one = stage->addPlatformParamsToBuffer(1, w);
    EXPECT_EQ(one[0]->params.items.size(), 7u);
    // Power-ups spread: two power-ups over two platforms land one on each.
    w = wave(2);
    w.coins[0].number = 0;
    w.powerUps[0].number = 2;
    auto two = stage->addPlatformParamsToBuffer(2, w);
    EXPECT_EQ(two[0]->params.items.size(), 1u);
    EXPECT_EQ(two[1]->params.items.size(), 1u);
}

TEST_F(Generator, AfterFinishTheShaftStartsAgainBelowTheScreen) {
    stage->loadPlatforms(5, wave(2));
    stage->update();
    EXPECT_FALSE(stage->platformItems().empty());
    camera->setY(-1000);  // the camera has climbed 1000 units
    stage->finish();
    EXPECT_TRUE(stage->items().empty());
    EXPECT_TRUE(stage->itemParamsBuffer().empty());
    EXPECT_FALSE(stage->lastInsertedY());
    EXPECT_NE(std::find(phases.begin(), phases.end(), "didRemove"), phases.end());
    stage->loadPlatforms(1, wave(1));
    const double y = stage->itemParamsBuffer()[0].asObjectOf<PlatformRecord>()->params.y;
    EXPECT_GE(y, 1480 + 120);
    EXPECT_LE(y, 1480 + 150);
}

// The run's start platform: 26 tiles of 35, no holes, placed at once and never counted.
TEST_F(Generator, AStartPlatformGoesInAtOnce) {
    PlatformParams start;
    start.tiles = 26;
    start.tileWidth = 35;
    start.tileHeight = 24;
    start.x = 160;
    start.y = 400;
    stage->addItemToStage(vl::Value(stage->newRecord(start)));
    ASSERT_EQ(stage->platformItems().size(), 1u);
    auto p = stage->platformItems()[0];
    EXPECT_EQ(p->drawnWidth(), 910);
    EXPECT_EQ(p->rawShapes().size(), 1u);
    EXPECT_EQ(p->y(), 400);
    EXPECT_EQ(phases, std::vector<std::string>{"add"});
}

TEST_F(Generator, APlatformLeftAboveTheFrameIsNeverBuilt) {
    stage->loadPlatforms(1, wave(1));
    camera->setY(-2000);
    stage->update();
    EXPECT_TRUE(stage->items().empty());
    EXPECT_EQ(stage->itemParamsBuffer().size(), 1u);
}

// A batch's records as the shaft reads them: each platform's kind, holes, place and what it
// carries.
std::vector<std::string> describe(const std::vector<std::shared_ptr<PlatformRecord>>& batch) {
    std::vector<std::string> out;
    for (const auto& r : batch) {
        const PlatformParams& p = r->params;
        // Built piece by piece: g++ 12 at -O3 warns falsely on chains of string operator+.
        std::string line = p.type;
        const auto add = [&line](std::string_view a, const std::string& b) {
            line += a;
            line += b;
        };
        add(" ", std::to_string(p.tiles));
        add(" ", std::to_string(p.x));
        add(",", std::to_string(p.y));
        if (p.centralHole) line += " central";
        if (p.noHoles) line += " noHoles";
        if (p.noBorders) line += " noBorders";
        add(" speed ", std::to_string(p.speed.value_or(-1)));
        line += " holes";
        for (const Hole& h : p.holes) {
            add(" ", std::to_string(h.position));
            add("+", std::to_string(h.size));
        }
        for (const ItemRef& i : p.items) add(" item ", i->type);
        for (const BlockRef& b : p.blocks) add(" block ", b->type);
        out.push_back(line);
    }
    return out;
}

// Records nobody holds any more are taken again for the next batches, and those batches are
// what new records would have held; a record someone holds, or one given fields of its own, is
// never taken again.
TEST_F(Generator, RecordsTakenAgainHoldWhatNewOnesWould) {
    // Records all kept by the test (every one new), let go (taken again), or let go after the
    // stage made room for the batches at its load (records made before the first batch).
    enum class Mode { Hold, Release, ReserveAndRelease };
    std::vector<std::vector<std::string>> shafts[3];
    for (Mode mode : {Mode::Hold, Mode::Release, Mode::ReserveAndRelease}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const bool hold = mode == Mode::Hold;
        start(11);
        if (mode == Mode::ReserveAndRelease) stage->reserve(6);
        std::vector<std::shared_ptr<PlatformRecord>> held;
        std::set<const PlatformRecord*> seen;
        bool reused = false;
        std::weak_ptr<PlatformRecord> marked;
        for (std::size_t w = 2; w <= 6; ++w) {
            auto batch = stage->addPlatformParamsToBuffer(6, wave(w));
            shafts[static_cast<int>(mode)].push_back(describe(batch));
            for (const auto& r : batch) {
                reused = reused || seen.count(r.get()) > 0;
                seen.insert(r.get());
                EXPECT_TRUE(r->readsTyped());
                EXPECT_EQ(r->newItem, batch.front()->newItem);
                EXPECT_NE(r.get(), marked.lock().get());
            }
            if (w == 2) {
                batch.front()->setField(vl::Value("mark"), vl::Value(1.0));
                marked = batch.front();
            }
            if (hold) held.insert(held.end(), batch.begin(), batch.end());
            stage->clearBuffer();
        }
        EXPECT_EQ(reused, !hold);
        if (!hold) {
            EXPECT_TRUE(marked.expired());
        }
        // A taken record still builds its platform through the stage.
        auto batch = stage->addPlatformParamsToBuffer(1, wave(1));
        stage->addItemToStage(vl::Value(batch.front()));
        ASSERT_EQ(stage->platformItems().size(), 1u);
        EXPECT_EQ(stage->platformItems()[0]->y(), batch.front()->params.y);
    }
    EXPECT_EQ(shafts[0], shafts[1]);
    EXPECT_EQ(shafts[0], shafts[2]);
}

// The run's road over three minutes of the table: the camera climbs at each wave's speed, the
// stage is updated on every tenth tick and the next wave loads once the current one's platforms
// were all added. Only a handful of platforms exist at any time, and the waves move on.
TEST_F(Generator, ASeededRunKeepsAHandfulOfPlatformsAlive) {
    for (std::uint64_t seed : {3u, 77u}) {
        start(seed);
        GameWavesManager waves(**t, GameWaves::table());
        int added = 0, goal = 0;
        auto load = [&] {
            const Wave& w = *waves.currentWave();
            goal = added + w.goalPlatforms;
            stage->loadPlatforms(w.goalPlatforms, w.platforms);
            stage->update();
        };
        auto counter = (*t)->runtime().addEventListener("stage", [&](const vl::Value& e) {
            if (e.get("phase").stringOr("") == "add") ++added;
            return false;
        });
        load();
        std::size_t most = 0;
        for (int tick = 1; tick <= 3 * 60 * 60; ++tick) {
            camera->setY(camera->y() - waves.currentWave()->speed.y);
            if (tick % 10 == 1) stage->update();
            most = std::max(most, stage->items().size());
            if (added >= goal) {
                waves.goToNextWave();
                load();
            }
            for (const auto& p : stage->platformItems()) {
                const engine::Bounds b = p->contentBounds();
                EXPECT_GE(b.yMax, -80 - 20);
                EXPECT_LE(b.yMin, 480 + 180 + 20);
            }
        }
        EXPECT_LE(most, 7u) << seed;
        EXPECT_GE(most, 3u) << seed;
        EXPECT_GE(waves.currentIndex(), 10u) << seed;
        EXPECT_GT(added, 100) << seed;
        stage->finish();
    }
}

// Through the module: a stage made from a record generates from a wave record what the typed
// stage generates from the wave, streams it in with its events, and its finish forgets the shaft.
TEST_F(Generator, TheDynamicFaceGeneratesTheSameShaft) {
    using vl::Value;
    start(7);
    stage->loadPlatforms(5, wave(2));
    std::vector<double> typedY;
    for (const Value& r : stage->itemParamsBuffer()) typedY.push_back(r.asObjectOf<PlatformRecord>()->params.y);
    const double typedLast = *stage->lastInsertedY();

    start(7);
    const Value module = vl::require(**t, modules::Screens::PlatformStage);
    const Value s = module.get("new")(Value::record({{"group", Value(camera)},
                                                     {"configuration", vl::toValue(PlatformStage::runConfiguration(**t))},
                                                     {"initialOffsetY", 480}}));
    ASSERT_TRUE(s.asObjectOf<PlatformStage>());
    EXPECT_TRUE(s.get("lastInsertedY").isNil());
    const Value waveRecord = vl::require(**t, modules::Screens::GameWaves).get(Value(2));
    s.get("loadPlatforms")(s, 5, waveRecord.get("platforms"));
    EXPECT_EQ(s.get("count").numberOr(0), 5);
    EXPECT_EQ(s.get("platforms").get("offset").get("min").numberOr(0), 115);
    const Value buffer = s.get("itemParamsBuffer");
    ASSERT_EQ(buffer.asTable()->length(), typedY.size());
    for (std::size_t i = 0; i < typedY.size(); ++i)
        EXPECT_EQ(buffer.get(Value(static_cast<double>(i + 1))).get("triggerY").numberOr(0), typedY[i]) << i;
    EXPECT_EQ(s.get("lastInsertedY").numberOr(0), typedLast);

    s.get("update")(s);
    const std::size_t added = static_cast<std::size_t>(std::count(phases.begin(), phases.end(), "add"));
    EXPECT_GE(added, 1u);
    EXPECT_EQ(s.get("items").asTable()->length(), added);

    const Value startRecord = s.get("newRecord")(s, Value::record({{"type", std::string(kPlatformTypeNormal)},
                                                             {"tiles", 18}, {"tileWidth", 34}, {"tileHeight", 24},
                                                             {"x", 160}, {"y", 300}}));
    const Value platform = s.get("newPlatformStageItem")(s, startRecord);
    ASSERT_TRUE(platform.asObjectOf<Platform>());
    EXPECT_EQ(platform.get("y").numberOr(0), 300);

    s.get("finish")(s);
    EXPECT_TRUE(s.get("lastInsertedY").isNil());
    EXPECT_EQ(s.get("items").asTable()->length(), 0u);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "remove"), static_cast<std::ptrdiff_t>(added));

    EXPECT_THROW(module.get("new")(Value::record({{"initialOffsetY", 480}})), vl::Error);
}

}  // namespace
