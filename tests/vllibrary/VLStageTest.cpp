// The item stage: trigger rectangles and ticks, the order of its events, the buffer's refill,
// and streaming many items past the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStage.hpp"

namespace {

using vl::Value;

// A stage on a group at the origin of a 320 x 480 screen, recording its events.
struct Rig {
    testing_support::TestApp t;
    std::shared_ptr<engine::Group> group = engine::Group::create();
    std::vector<std::string> events;
    engine::ScopedConnection heard;

    Rig() {
        t->get<engine::Display>().stage()->insert(group);
        heard = t->runtime().addEventListener("stage", [this](const Value& e) {
            std::string line = e.get("phase").toString();
            if (Value item = e.get("item"); !item.isNil()) line.append(":").append(item.get("label").toString());
            events.push_back(line);
            return false;
        });
    }
    std::shared_ptr<vl::VLStage> stage(vl::StageConfiguration c = {}) { return vl::VLStage::create(*t, group, c); }
    // A record whose builder makes a 10 x 10 rectangle at its trigger point, labelled.
    static Value record(const std::string& label, double x, double y, Value extra = Value::table()) {
        extra.set("triggerX", x);
        extra.set("triggerY", y);
        extra.set("label", label);
        extra.set("newItem", vl::Function([label](const vl::Args& a) {
                      auto r = engine::Rect::create(10, 10);
                      r->setX(a.at(0).get("triggerX").asNumber());
                      r->setY(a.at(0).get("triggerY").asNumber());
                      Value item(std::static_pointer_cast<vl::Object>(r));
                      item.set("label", label);
                      return item;
                  }));
        return extra;
    }
};

TEST(VLStage, TheDefaultFrameIsTheScreenWidenedBy30AndTouchingEdgesCount) {
    Rig rig;
    auto stage = rig.stage({.minimumBufferSize = 1});  // a configuration of one key keeps the default edges
    EXPECT_EQ(stage->getInsertFrameAbsolute(), (vl::StageRect{-30, 350, -30, 510}));
    EXPECT_EQ(stage->getRemoveFrameAbsolute(), stage->getInsertFrameAbsolute());
    struct Case {
        const char* what;
        double x, y, width, height;
        bool built;
    };
    for (const Case& c : {Case{"a point on the left edge", -30, 100, 0, 0, true},
                          Case{"a point just outside", -30.5, 100, 0, 0, false},
                          Case{"a tile 100 above the top", 160, -130, 320, 141, false},
                          Case{"a tile 60 above the top", 160, -90, 320, 141, true}}) {
        SCOPED_TRACE(c.what);
        auto s = rig.stage();
        s->addParamsToBuffer(Rig::record("r", c.x, c.y,
                                         Value::record({{"triggerWidth", c.width}, {"triggerHeight", c.height}})));
        s->update();
        EXPECT_EQ(s->items().size(), c.built ? 1u : 0u);
        s->finish();
    }
}

TEST(VLStage, ARecordWithATriggerTickWaitsThatManyUpdatesInFrame) {
    Rig rig;
    auto stage = rig.stage();
    Value r = Rig::record("late", 160, 900, Value::record({{"triggerTick", 3}}));
    stage->addParamsToBuffer(r);
    stage->update(9);  // out of frame
    rig.group->setY(-600);  // the camera reaches it
    for (double tick : {10, 11, 12}) {
        stage->update(tick);
        EXPECT_TRUE(stage->items().empty()) << tick;
    }
    EXPECT_EQ(r.get("startingTick"), Value(10));
    stage->update(13);
    EXPECT_EQ(stage->items().size(), 1u);
    stage->update(5);  // a given tick may go back
    EXPECT_EQ(stage->tick(), 5);
    stage->update();
    EXPECT_EQ(stage->tick(), 6);
}

TEST(VLStage, AnUpdateRemovesThenRefillsThenBuildsInOrder) {
    Rig rig;
    auto stage = rig.stage({.minimumBufferSize = 2});
    rig.events.clear();  // the construction's own low-buffer check
    stage->addParamsToBuffer(Rig::record("a", 100, 100));
    stage->addParamsToBuffer(Rig::record("b", 100, 700));
    stage->update();  // builds a; b waits below the screen
    ASSERT_EQ(stage->items().size(), 1u);
    Value a = stage->items()[0];
    EXPECT_EQ(rig.events, std::vector<std::string>{"add:a"});

    int refills = 0;
    stage->addNewItemParamsToBuffer = [&](vl::VLStage& s) {
        ++refills;
        s.addParamsToBuffer(Rig::record("c", 100, 720));
        s.addParamsToBuffer(Rig::record("d", 100, 740));
    };
    stage->addItemToStage(Rig::record("x", 160, 240));  // placed at once, outside the buffer
    stage->removeItemOnUpdate(stage->lastItem());
    stage->removeItemOnUpdate(stage->lastItem());  // queued twice: removed once
    rig.events.clear();
    rig.group->setY(-400);  // a leaves the frames; b, c and d enter
    stage->update();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"remove:x", "didRemove:x", "remove:a", "didRemove:a", "lowBuffer",
                                                    "add:b", "add:c", "add:d"}));
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(a.asObjectOf<engine::DisplayObject>()->isRemoved());
    EXPECT_EQ(stage->firstItem().get("label"), Value("b"));
    EXPECT_EQ(stage->lastItem().get("label"), Value("d"));

    rig.events.clear();
    stage->finish();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"remove:b", "didRemove:b", "remove:c", "didRemove:c", "remove:d",
                                                    "didRemove:d"}));
    EXPECT_TRUE(stage->items().empty());
    EXPECT_TRUE(stage->itemParamsBuffer().empty());
    EXPECT_TRUE(stage->firstItem().isNil());
}

// The scan for items that left measures each item through its groups as they stand: a
// listener of one item's removal that moves a group the stage's group lies in decides, in the
// same update, whether the items tested after it leave.
TEST(VLStage, AGroupMovedWhileAnItemLeavesDecidesForTheItemsTestedAfterIt) {
    Rig rig;
    auto outer = engine::Group::create();
    rig.t->get<engine::Display>().stage()->insert(outer);
    outer->insert(rig.group);  // the stage's group inside another, which the listener moves
    auto stage = rig.stage();
    stage->addItemToStage(Rig::record("leaving", 160, 2000));  // oldest: tested first
    stage->addItemToStage(Rig::record("kept", 160, 200));
    ASSERT_EQ(stage->items().size(), 2u);
    bool moved = false;
    engine::ScopedConnection mover = rig.t->runtime().addEventListener("stage", [&](const Value& e) {
        if (e.get("phase") == Value("remove") && !moved) {
            moved = true;
            outer->setY(-3000);  // everything under it now lies far above the screen
        }
        return false;
    });
    rig.events.clear();
    stage->update();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"remove:leaving", "didRemove:leaving", "remove:kept", "didRemove:kept"}));
    EXPECT_TRUE(stage->items().empty());
}

// Children-anchored groups (tiled images) leave by the box of their kept bounds where it decides,
// and by their measured bounds elsewhere: the outcome is the measured rule's in every case,
// edges, near misses, gaps and turned groups included. The frame is -30..350 x -30..510.
TEST(VLStage, ChildrenAnchoredItemsLeaveExactlyWhenTheirBoundsMeetNoFrame) {
    struct Case {
        const char* what;
        double centreY;  // of a 500 x 40 strip of two 40 x 40 squares at its ends, centred at x 160
        double rotation;
        bool kept;
    };
    const Case cases[] = {
        {"inside, wider than the frame", 200, 0, true},
        {"far above", -500, 0, false},
        {"its bottom edge on the frame's top edge", -50, 0, true},
        {"a hair above the frame's top edge", -50.0000001, 0, false},
        {"its top edge on the frame's bottom edge", 530, 0, true},
        {"a hair below", 530.0000001, 0, false},
        {"turned, inside", 200, 30, true},
        {"turned, far below", 2000, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto stage = rig.stage();
        Value record = Value::table();
        record.set("newItem", vl::Function([&c](const vl::Args&) {
                       auto strip = engine::Group::create();
                       for (double x : {-230.0, 230.0}) {
                           auto square = engine::Rect::create(40, 40);
                           square->setX(x);
                           strip->insert(square);
                       }
                       strip->setAnchorChildren(true);
                       strip->setPosition(160, c.centreY);
                       strip->setRotation(c.rotation);
                       return Value(std::static_pointer_cast<vl::Object>(strip));
                   }));
        stage->addItemToStage(record);
        ASSERT_EQ(stage->items().size(), 1u);
        auto strip = stage->items().front().asObjectOf<engine::Group>();
        ASSERT_TRUE(strip);
        const engine::Bounds b = strip->contentBounds();
        EXPECT_EQ(!stage->rectIsOutOfFrame({b.xMin, b.xMax, b.yMin, b.yMax}), c.kept) << "the measured rule";
        stage->update();  // tests the item once, its bounds kept since its matrix was taken
        EXPECT_EQ(stage->items().size(), c.kept ? 1u : 0u);
        stage->finish();
    }
}

// A scan skips the box test of an item that stayed by it, as long as nothing it read can have
// moved the item past the frame: each case first lets the item stay twice (the skip is then in
// place), changes one thing, and the next scan must decide as the measured rule does. The item
// is a children-anchored group hanging from its top edge (anchor 0.5, 0) at y -50 in a group at
// the origin, 100 x 40 tall, so its box spans y -50..-10; the frame's top edge is y -30, so
// the item may rise by 20 before it leaves.
TEST(VLStage, AnItemWhoseBoxTestIsSkippedLeavesExactlyWhenItsBoundsMeetNoFrame) {
    struct Scene {
        std::shared_ptr<engine::Group> outer;  // the stage's group's parent
        std::shared_ptr<engine::Group> item;
        std::shared_ptr<engine::Rect> body;    // the item's 100 x 40 child
        std::shared_ptr<engine::Rect> tail;    // a 10 x 10 child 100 below the body's centre
        vl::VLStage* stage;
    };
    struct Case {
        const char* what;
        double top;       // the item's y
        bool withTail;
        std::function<void(Scene&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"its parent rose by less than the room left", -50, false, [](Scene& s) { s.outer->setY(-19.99); }, true},
        {"its parent rose by exactly the room: edges touch", -50, false, [](Scene& s) { s.outer->setY(-20); }, true},
        {"its parent rose by a hair more", -50, false, [](Scene& s) { s.outer->setY(-20.0000001); }, false},
        {"its parent rose far", -50, false, [](Scene& s) { s.outer->setY(-5000); }, false},
        {"its parent sank", -50, false, [](Scene& s) { s.outer->setY(300); }, true},
        {"its parent rose by the room in steps, then a hair more", -50, false,
         [](Scene& s) {
             for (double y : {-5.0, -10.0, -15.0, -20.0}) {
                 s.outer->setY(y);
                 s.stage->update();
                 ASSERT_EQ(s.stage->items().size(), 1u) << "after a rise to " << y;
             }
             s.outer->setY(-20.0000001);
         },
         false},
        {"its parent moved sideways off the frame", -50, false, [](Scene& s) { s.outer->setX(600); }, false},
        {"its parent grew", -50, false, [](Scene& s) { s.outer->setScale(3.5, 3.5); }, false},
        {"its parent turned", -50, false, [](Scene& s) { s.outer->setRotation(180); }, false},
        {"it rose itself", -50, false, [](Scene& s) { s.item->setY(-71); }, false},
        {"it shrank", -50, false, [](Scene& s) { s.item->setYScale(0.1); }, false},
        {"it turned over", -50, false, [](Scene& s) { s.item->setRotation(180); }, false},
        {"it turned a quarter", -50, false, [](Scene& s) { s.item->setRotation(90); }, true},
        {"its child shrank", -50, false, [](Scene& s) { s.body->setHeight(10); }, false},
        {"the child that reached the frame went", -100, true, [](Scene& s) { s.tail->removeSelf(); }, false},
        {"the frame's top edge moved down past it", -50, false,
         [](Scene& s) {
             vl::StageConfiguration c;
             c.stageOffsetTop = 0;
             s.stage->setConfiguration(c);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto outer = engine::Group::create();
        rig.t->get<engine::Display>().stage()->insert(outer);
        outer->insert(rig.group);
        auto stage = rig.stage();
        Scene scene{outer, engine::Group::create(), engine::Rect::create(100, 40), engine::Rect::create(10, 10), stage.get()};
        Value record = Value::table();
        record.set("newItem", vl::Function([&scene, &c](const vl::Args&) {
                       scene.item->insert(scene.body);
                       if (c.withTail) {
                           scene.tail->setY(100);
                           scene.item->insert(scene.tail);
                       }
                       scene.item->setAnchorChildren(true);
                       scene.item->setAnchor(0.5, 0);
                       scene.item->setPosition(160, c.top);
                       return Value(std::static_pointer_cast<vl::Object>(scene.item));
                   }));
        stage->addItemToStage(record);
        stage->update();
        stage->update();
        ASSERT_EQ(stage->items().size(), 1u);
        c.change(scene);
        const engine::Bounds b = scene.item->contentBounds();
        EXPECT_EQ(!stage->rectIsOutOfFrame({b.xMin, b.xMax, b.yMin, b.yMax}), c.kept) << "the measured rule";
        stage->update();
        EXPECT_EQ(stage->items().size(), c.kept ? 1u : 0u);
        stage->finish();
    }
}

// Items whose stays were remembered with their parent at different places: while every memo
// holds, the scan decides them all at once, and a move past the room of any one of them must
// still decide each item as the measured rule does. Two children-anchored 100 x 40 items hang
// from their top edges in a group inside `outer`: "high" at y -50, remembered with outer at 0
// (it leaves once outer rises above -20 or sinks below 560), then "low" at y -140, remembered
// with outer at 100 (it leaves once outer rises above 70 or sinks below 650).
TEST(VLStage, ItemsRememberedAtDifferentMovesEachLeaveExactlyWhenTheirBoundsMeetNoFrame) {
    struct Case {
        double outerY;
        bool highKept, lowKept;
    };
    const Case cases[] = {
        {300, true, true},     {71, true, true},       {70, true, true},    {69.9999999, true, false},
        {0, true, false},      {-20, true, false},     {-21, false, false}, {559, true, true},
        {560, true, true},     {560.0000001, false, true}, {600, false, true}, {650.0000001, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outerY);
        Rig rig;
        auto outer = engine::Group::create();
        rig.t->get<engine::Display>().stage()->insert(outer);
        outer->insert(rig.group);
        auto stage = rig.stage();
        auto hanging = [](const std::string& label, double top) {
            Value record = Value::table();
            record.set("newItem", vl::Function([label, top](const vl::Args&) {
                           auto item = engine::Group::create();
                           item->insert(engine::Rect::create(100, 40));
                           item->setAnchorChildren(true);
                           item->setAnchor(0.5, 0);
                           item->setPosition(160, top);
                           Value value(std::static_pointer_cast<vl::Object>(item));
                           value.set("label", label);
                           return value;
                       }));
            return record;
        };
        stage->addItemToStage(hanging("high", -50));
        stage->update();
        stage->update();
        outer->setY(100);
        stage->addItemToStage(hanging("low", -140));
        stage->update();
        stage->update();
        ASSERT_EQ(stage->items().size(), 2u);
        outer->setY(c.outerY);
        std::map<std::string, bool> measured;
        for (const Value& item : stage->items()) {
            const engine::Bounds b = item.asObjectOf<engine::DisplayObject>()->contentBounds();
            measured[item.get("label").toString()] = !stage->rectIsOutOfFrame({b.xMin, b.xMax, b.yMin, b.yMax});
        }
        EXPECT_EQ(measured, (std::map<std::string, bool>{{"high", c.highKept}, {"low", c.lowKept}})) << "the measured rule";
        stage->update();
        std::map<std::string, bool> kept{{"high", false}, {"low", false}};
        for (const Value& item : stage->items()) kept[item.get("label").toString()] = true;
        EXPECT_EQ(kept, measured);
        stage->finish();
    }
}

TEST(VLStage, AListenerThatChangesTheBufferDuringAddCannotDropAnotherRecord) {
    Rig rig;
    auto stage = rig.stage();
    Value kept = Rig::record("kept", 100, 2000);  // far below: stays buffered
    stage->addParamsToBuffer(Rig::record("first", 100, 100));
    auto listener = rig.t->runtime().addEventListener("stage", [&](const Value& e) {
        if (e.get("phase").toString() == "add" && e.get("item").get("label") == Value("first"))
            stage->addParamsToBuffer(kept);  // moves every position by one
        return false;
    });
    stage->update();
    ASSERT_EQ(stage->itemParamsBuffer().size(), 1u);
    EXPECT_EQ(stage->itemParamsBuffer()[0], kept);
    listener.disconnect();
}

// The buffer is scanned oldest first: a record that left is dropped, those in frame are built
// in turn, and one that an "add" listener takes out of the buffer meanwhile is not built.
TEST(VLStage, TheBufferScanDropsAndBuildsInTurnWhileListenersChangeTheBuffer) {
    Rig rig;
    auto stage = rig.stage();
    Value gone = Rig::record("gone", 100, 3000, Value::record({{"isRemovable", true}}));
    Value first = Rig::record("first", 100, 100), second = Rig::record("second", 100, 200);
    Value third = Rig::record("third", 100, 300), later = Rig::record("later", 100, 2000);
    for (const Value& r : {gone, first, second, third}) stage->addParamsToBuffer(r);
    auto listener = rig.t->runtime().addEventListener("stage", [&](const Value& e) {
        if (e.get("phase").toString() == "add" && e.get("item").get("label") == Value("first")) {
            stage->removeParamsFromBuffer(third);
            stage->addParamsToBuffer(later);  // below the screen: stays buffered
        }
        return false;
    });
    rig.events.clear();
    stage->update();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"add:first", "add:second"}));
    EXPECT_EQ(stage->itemParamsBuffer(), std::vector<Value>{later});
    listener.disconnect();
}

TEST(VLStage, WithoutBuildingOnUpdateRemovableRecordsStillLeave) {
    Rig rig;
    auto stage = rig.stage({.shouldAddItemOnUpdate = false});
    Value gone = Rig::record("gone", 100, 2000, Value::record({{"isRemovable", true}}));
    Value stays = Rig::record("stays", 100, 100, Value::record({{"triggerTick", 0}}));
    stage->addParamsToBuffer(gone);
    stage->addParamsToBuffer(stays);
    stage->update();
    EXPECT_TRUE(stage->items().empty());
    EXPECT_EQ(stage->itemParamsBuffer(), std::vector<Value>{stays});
    EXPECT_TRUE(stays.get("startingTick").isNil());  // the insert test never ran
}

// A typed record: its trigger declared as fields and answered by stageTrigger(), counting the
// typed reads.
class Spot : public vl::StageRecord {
public:
    Spot(double x, double y, double size, bool removable) : t_{x, y, size, size, removable} {}
    VL_BOUND(Spot) {
        b.name("Spot")
            .property("triggerX", [](const Spot& s) { return s.t_.x; })
            .property("triggerY", [](const Spot& s) { return s.t_.y; })
            .property("triggerWidth", [](const Spot& s) { return s.t_.width; })
            .property("triggerHeight", [](const Spot& s) { return s.t_.height; })
            .property("isRemovable", [](const Spot& s) { return s.t_.removable; })
            .property("newItem", &Spot::newItem);
    }
    vl::StageTrigger stageTrigger() const override {
        ++typedReads;
        return t_;
    }
    Value newItem = vl::Function([](const vl::Args&) { return Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(1, 1))); });
    mutable int typedReads = 0;

private:
    vl::StageTrigger t_;
};

TEST(VLStage, TypedRecordsAreReadTypedUntilGivenAFieldOfTheirOwn) {
    Rig rig;
    auto stage = rig.stage();  // the frame: -30 .. 350 by -30 .. 510
    struct Case {
        const char* what;
        double y, size;
        bool removable;
        std::size_t built, buffered;
        bool adds = true;                // shouldAddItemOnUpdate
        std::optional<double> exitBottom{};  // the removal frame's bottom (the frame's when none)
    };
    for (const Case& c : {Case{"in frame", 100, 0, false, 1, 0},
                          Case{"its size reaches the frame", 530, 50, false, 1, 0},
                          Case{"below the frame, kept", 600, 10, false, 0, 1},
                          Case{"below the frame, removable", 600, 10, true, 0, 0},
                          Case{"below the frame, in the removal frame, removable", 560, 10, true, 0, 1, true, 600},
                          Case{"below the removal frame too, removable", 700, 10, true, 0, 0, true, 600},
                          Case{"in frame, not added on update, removable", 100, 0, true, 0, 1, false},
                          Case{"below the frame, not added on update, removable", 600, 10, true, 0, 0, false}}) {
        SCOPED_TRACE(c.what);
        auto stageOfCase = rig.stage({.shouldAddItemOnUpdate = c.adds, .stageExitOffsetBottom = c.exitBottom});
        auto spot = std::make_shared<Spot>(160, c.y, c.size, c.removable);
        stageOfCase->addParamsToBuffer(Value(spot));
        stageOfCase->update();
        EXPECT_EQ(stageOfCase->items().size(), c.built);
        EXPECT_EQ(stageOfCase->itemParamsBuffer().size(), c.buffered);
        EXPECT_GT(spot->typedReads, 0);
        stageOfCase->finish();
    }

    // A trigger tick written to a typed record is an expando: from then on the record is read
    // by name, and it waits its ticks as any record does.
    auto late = std::make_shared<Spot>(160, 100, 0, false);
    const Value record(late);
    record.set("triggerTick", 2);
    stage->addParamsToBuffer(record);
    stage->update(1);
    stage->update(2);
    EXPECT_TRUE(stage->items().empty());
    stage->update(3);
    EXPECT_EQ(stage->items().size(), 1u);
    EXPECT_EQ(late->typedReads, 0);
    EXPECT_EQ(record.get("startingTick"), Value(1));
}

TEST(VLStage, StreamingAThousandItemsKeepsOnlyThoseInTheFrameAlive) {
    Rig rig;
    // Infinite sides, as the platform stage has them; one item every 20 units down the shaft.
    auto stage = rig.stage({.stageOffsetLeft = -std::numeric_limits<double>::infinity(),
                            .stageOffsetRight = std::numeric_limits<double>::infinity()});
    for (int i = 0; i < 1000; ++i) stage->addParamsToBuffer(Rig::record(std::to_string(i), 160, 20.0 * i));
    std::size_t most = 0;
    for (double y = 0; y > -20000; y -= 25) {
        rig.group->setY(y);
        stage->update();
        // In frame: the 540 units from -30 to 510, with an item's 5 units either side.
        EXPECT_LE(stage->items().size(), 28u);
        EXPECT_EQ(rig.group->numChildren(), stage->items().size());
        most = std::max(most, stage->items().size());
    }
    EXPECT_GE(most, 27u);
    EXPECT_TRUE(stage->itemParamsBuffer().empty());
}

TEST(VLStage, TheModuleMakesAStageFromARecord) {
    Rig rig;
    Value module = vl::require(*rig.t, vl::libModule(*rig.t, vl::modules::VLStage));
    Value stage = module.get("new")(Value::record(
        {{"group", Value(std::static_pointer_cast<vl::Object>(rig.group))},
         {"configuration", Value::record({{"stageOffsetTop", -100}})}}));
    auto s = stage.asObjectOf<vl::VLStage>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getInsertFrameAbsolute(), (vl::StageRect{-30, 350, -100, 510}));
    stage.get("addParamsToBuffer")(stage, Rig::record("a", 0, 0));
    stage.get("update")(stage);
    EXPECT_EQ(stage.get("items").get(1).get("label"), Value("a"));
    EXPECT_EQ(stage.get("tick"), Value(1));
    EXPECT_EQ(testing_support::errorOf([&] { module.get("new")(Value::table()); }),
              "ERROR : VLStage : new - params.group must be a display group");
}

TEST(VLStage, AnOwnerReplacesAddAndRemoveFromTheDynamicSideAndCanCallTheHooksItReplaced) {
    Rig rig;
    Value module = vl::require(*rig.t, vl::libModule(*rig.t, vl::modules::VLStage));
    Value stage = module.get("new")(Value::record({{"group", Value(std::static_pointer_cast<vl::Object>(rig.group))}}));
    std::vector<std::string> calls;
    Value originalAdd = stage.get("addItem"), originalRemove = stage.get("removeItem");
    ASSERT_TRUE(originalAdd.isFunction());
    stage.set("addItem", vl::Function([&](const vl::Args& a) {
                  calls.push_back("add " + a.at(1).get("label").toString());
                  Value item = originalAdd(a.at(0), a.at(1));  // the default builds and inserts
                  item.set("wrapped", true);
                  return item;
              }));
    stage.set("removeItem", vl::Function([&](const vl::Args& a) {
                  calls.push_back("remove " + a.at(1).get("label").toString());
                  originalRemove(a.at(0), a.at(1));
                  return Value();
              }));
    stage.get("addParamsToBuffer")(stage, Rig::record("a", 0, 0));
    stage.get("update")(stage);
    Value item = stage.get("items").get(1);
    EXPECT_EQ(item.get("wrapped"), Value(true));
    EXPECT_EQ(rig.group->numChildren(), 1u);
    stage.get("removeAllItemsFromStage")(stage);
    EXPECT_EQ(calls, (std::vector<std::string>{"add a", "remove a"}));
    EXPECT_EQ(rig.group->numChildren(), 0u);

    // The optional hooks take nil; the required ones refuse anything but a function.
    stage.set("onFinish", Value());
    EXPECT_TRUE(stage.get("onFinish").isNil());
    EXPECT_EQ(testing_support::errorOf([&] { stage.set("addItem", Value(3)); }),
              "ERROR : VLStage : addItem must be a function");
}

}  // namespace
