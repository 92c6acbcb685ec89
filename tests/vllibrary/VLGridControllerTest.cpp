// The tile grid: the cells built and removed as the camera moves, the image indices of looping
// and bounded axes, the buffer's ring, and parallax layers moved by their factors.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLGridController.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using vl::Value;
using Cell = std::pair<int, int>;

Value tileBuilder() {
    return Value(vl::Function([](const vl::Args&) {
        return Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(320, 141)));
    }));
}

// The shaft's background: one image, cells 320 x 141, looping down, one cell of exit margin
// above and below.
vl::GridParams shaft(std::shared_ptr<engine::Group> group) {
    vl::GridParams p;
    p.group = std::move(group);
    p.images = {{vl::GridImage{tileBuilder()}}};
    p.width = 320;
    p.height = 141;
    p.exitOffsetTop = 1;
    p.exitOffsetBottom = 1;
    p.loopsX = false;
    p.loopsY = true;
    return p;
}

std::set<Cell> tiles(vl::GridController& grid) {
    std::set<Cell> out;
    for (const Value& t : grid.stage().items()) out.insert(grid.indexForPosition(t.get("x").asNumber(), t.get("y").asNumber()));
    return out;
}
std::set<Cell> buffered(vl::GridController& grid) {
    std::set<Cell> out;
    for (const Value& r : grid.stage().itemParamsBuffer())
        out.emplace(static_cast<int>(r.get("column").asNumber()), static_cast<int>(r.get("row").asNumber()));
    return out;
}

TEST(VLGridController, RowsAreBuiltAndRemovedAsTheCameraMoves) {
    testing_support::TestApp t;
    auto group = engine::Group::create();
    t->get<engine::Display>().stage()->insert(group);
    auto grid = vl::GridController::create(*t, shaft(group));
    EXPECT_EQ(tiles(*grid), (std::set<Cell>{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(buffered(*grid), (std::set<Cell>{{1, 0}, {1, 5}}));

    group->setY(-100);
    grid->update();
    EXPECT_EQ(tiles(*grid), (std::set<Cell>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}));
    group->setY(-283);  // row 1's bottom is now more than one cell above the screen
    grid->update();
    EXPECT_FALSE(tiles(*grid).count({1, 1}));
    EXPECT_FALSE(grid->getOccupiedForColumnRow(1, 1));
    EXPECT_EQ(group->numChildren(), grid->stage().items().size());
}

// A buffered cell reads by name as a cell record; a record an owner buffers itself is built by
// its fields too.
TEST(VLGridController, BufferedCellsReadByNameAndOwnersRecordsAreBuilt) {
    testing_support::TestApp t;
    auto group = engine::Group::create();
    t->get<engine::Display>().stage()->insert(group);
    vl::GridParams p = shaft(group);
    p.images = {{vl::GridImage{tileBuilder()}, vl::GridImage{tileBuilder()}}};  // 2 columns
    auto grid = vl::GridController::create(*t, p);
    bool found = false;
    for (const Value& r : grid->stage().itemParamsBuffer()) {
        if (r.get("column").asNumber() != 1 || r.get("row").asNumber() != 5) continue;
        found = true;
        EXPECT_DOUBLE_EQ(r.get("x").asNumber(), 160);
        EXPECT_DOUBLE_EQ(r.get("y").asNumber(), 4 * 141 + 70.5);
        EXPECT_DOUBLE_EQ(r.get("triggerX").asNumber(), 160);
        EXPECT_DOUBLE_EQ(r.get("triggerY").asNumber(), 4 * 141 + 70.5);
        EXPECT_DOUBLE_EQ(r.get("triggerWidth").asNumber(), 320);
        EXPECT_DOUBLE_EQ(r.get("triggerHeight").asNumber(), 141);
        EXPECT_EQ(r.get("imageColumn").asNumber(), 1);
        EXPECT_EQ(r.get("imageRow").asNumber(), 1);
    }
    EXPECT_TRUE(found);

    grid->finish();
    grid->stage().addItemToStage(Value::record({{"x", 480.0}, {"y", 70.5}, {"column", 2}, {"row", 1},
                                                {"imageColumn", 2}, {"imageRow", 1}}));
    EXPECT_TRUE(grid->getOccupiedForColumnRow(2, 1));
    ASSERT_EQ(grid->stage().items().size(), 1u);
    EXPECT_DOUBLE_EQ(grid->stage().items().front().get("x").asNumber(), 480);
}

TEST(VLGridController, TheBufferIsRebuiltOnlyWhenTheBoundaryOccupationOrBufferChanged) {
    testing_support::TestApp t;
    auto group = engine::Group::create();
    t->get<engine::Display>().stage()->insert(group);
    auto grid = vl::GridController::create(*t, shaft(group));
    const std::vector<Value> before = grid->stage().itemParamsBuffer();
    ASSERT_EQ(before.size(), 2u);
    // A buffered cell reads by name as a record does.
    const Value& cell = before.front();
    EXPECT_EQ(cell.get("triggerHeight"), Value(141));
    EXPECT_EQ(cell.get("x"), cell.get("triggerX"));
    EXPECT_EQ(grid->positionForIndex(static_cast<int>(cell.get("column").asNumber()),
                                     static_cast<int>(cell.get("row").asNumber())).y,
              cell.get("y").asNumber());

    group->setY(-10);  // no cell enters or leaves: the same records stay buffered
    grid->update();
    EXPECT_EQ(grid->stage().itemParamsBuffer(), before);

    grid->stage().clearBuffer();  // the buffer changed: rebuilt with the same cells
    grid->update();
    EXPECT_EQ(buffered(*grid), (std::set<Cell>{{1, 0}, {1, 5}}));
    EXPECT_NE(grid->stage().itemParamsBuffer(), before);

    grid->setOccupiedForColumnRow(true, 1, 5);  // an occupation changed: its cell is left out
    grid->update();
    EXPECT_EQ(buffered(*grid), (std::set<Cell>{{1, 0}}));

    grid->setOccupiedForColumnRow(false, 1, 5);  // free again: buffered, then built once in frame
    grid->update();
    EXPECT_EQ(buffered(*grid), (std::set<Cell>{{1, 0}, {1, 5}}));
    group->setY(-100);
    grid->update();
    EXPECT_TRUE(tiles(*grid).count({1, 5}));
    EXPECT_EQ(buffered(*grid), (std::set<Cell>{{1, 0}, {1, 6}}));
}

// The boundary is measured with the group where the stage's update left it: a listener of a
// tile's "add" that moves the group moves the frame the boundary is taken in.
TEST(VLGridController, TheBoundaryIsMeasuredWhereTheUpdateLeftTheGroup) {
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "moved by an add listener" : "left in place");
        testing_support::TestApp t;
        auto group = engine::Group::create();
        t->get<engine::Display>().stage()->insert(group);
        auto grid = vl::GridController::create(*t, shaft(group));
        engine::ScopedConnection mover = t->runtime().addEventListener("stage", [&](const Value& e) {
            if (moves && e.get("phase") == Value("add")) group->setY(group->y() - 1000);
            return false;
        });
        group->setY(-100);  // row 5 enters
        grid->update();
        ASSERT_TRUE(tiles(*grid).count({1, 5}));
        ASSERT_TRUE(grid->boundary());
        const vl::GridController::Boundary after = *grid->boundary();
        grid->updateBoundary();  // measured afresh from the group as it stands
        EXPECT_EQ(*grid->boundary(), after);
        EXPECT_EQ(after.maxRow > 10, moves);
    }
}

// The boundary keeps the cells of the tiles present from one update to the next only while no
// tile changed: a tile moved into the row above the boundary (still inside the exit margin, so
// it stays) widens the boundary at the next update, whether it is a display object moved
// itself, one built since the boundary last took the tiles, or a placeholder record whose field
// was written.
TEST(VLGridController, ATileMovedBetweenUpdatesWidensTheBoundary) {
    struct Case {
        const char* what;
        bool placeholders, builtSince;
    };
    for (const Case& c : {Case{"a display tile", false, false}, Case{"a display tile built since", false, true},
                          Case{"a placeholder record", true, false}}) {
        SCOPED_TRACE(c.what);
        testing_support::TestApp t;
        auto group = engine::Group::create();
        t->get<engine::Display>().stage()->insert(group);
        vl::GridParams p = shaft(group);
        if (c.placeholders) p.images = {{vl::GridImage{}}};
        auto grid = vl::GridController::create(*t, p);
        grid->update();
        if (c.builtSince) {  // row 0 comes in above, then the boundary holds still for an update
            group->setY(100);
            grid->update();
            grid->update();
        }
        ASSERT_TRUE(grid->boundary());
        const vl::GridController::Boundary before = *grid->boundary();
        const std::size_t count = grid->stage().items().size();
        ASSERT_GT(count, 0u);
        // The newest tile (the one built since, where one was), into the row above the boundary,
        // its centre one unit above the row of the screen's top: within one cell of that top.
        const Value tile = grid->stage().items().front();
        const double y = (before.minRow - 2) * 141.0 + 140;
        if (auto object = tile.asObjectOf<engine::DisplayObject>())
            object->setY(y);
        else
            tile.set("y", y);
        grid->update();
        ASSERT_EQ(grid->stage().items().size(), count) << "the moved tile stays";
        EXPECT_EQ(grid->boundary()->minRow, before.minRow - 1);
        EXPECT_EQ(grid->boundary()->maxRow, before.maxRow);
    }
}

TEST(VLGridController, ImageIndicesWrapOnLoopingAxesAndEndOnBoundedOnes) {
    testing_support::TestApp t;
    vl::GridParams p;
    p.group = engine::Group::create();
    p.images = {{vl::GridImage{}, vl::GridImage{}, vl::GridImage{}}};  // 3 columns, 1 row
    auto grid = vl::GridController::create(*t, p);
    EXPECT_EQ(grid->imageIndexForIndex(-5, 1).first, 1);
    EXPECT_EQ(grid->imageIndexForIndex(0, 1).first, 3);
    EXPECT_EQ(grid->imageIndexForIndex(4, 7).first, 1);
    EXPECT_EQ(grid->imageIndexForIndex(4, 7).second, 1);

    vl::GridParams q = p;
    q.group = engine::Group::create();
    q.loopsX = q.loopsY = false;
    auto bounded = vl::GridController::create(*t, q);
    EXPECT_FALSE(bounded->imageIndexForIndex(0, 1).first);
    EXPECT_EQ(bounded->imageIndexForIndex(3, 1).first, 3);
    EXPECT_FALSE(bounded->imageIndexForIndex(1, 2).second);
}

TEST(VLGridController, TheBufferHoldsTheBoundaryAndTheRingInsideTheGrid) {
    testing_support::TestApp t;
    vl::GridParams p;
    p.group = engine::Group::create();
    p.images.assign(4, std::vector<vl::GridImage>(3));  // 3 columns, 4 rows, placeholders
    p.width = 10000;  // cells far larger than the screen: one tile covers it
    p.height = 10000;
    p.loopsX = p.loopsY = false;
    p.group->setY(-10001);  // the screen lies in cell (1, 2)
    auto grid = vl::GridController::create(*t, p);
    ASSERT_TRUE(grid->boundary());
    EXPECT_EQ(grid->boundary()->minRow, 2);
    grid->finish();
    grid->addIndexToBoundary(2, 4);  // a boundary of columns 1 to 2 and rows 2 to 4
    grid->updateBoundaryBuffer();
    std::set<Cell> expected;
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) expected.insert({c, r});
    expected.insert({1, 1});
    expected.insert({2, 1});
    expected.insert({3, 1});  // the corner (right, top)
    EXPECT_EQ(buffered(*grid), expected);

    // Looping in x only: no cell of row 0, corners included.
    p.group = engine::Group::create();
    p.group->setY(-10001);
    p.loopsX = true;
    auto rowBound = vl::GridController::create(*t, p);
    for (const Cell& c : buffered(*rowBound)) EXPECT_GE(c.second, 1) << c.first;
}

TEST(VLParallax, LayersMoveByTheirFactors) {
    testing_support::TestApp t;
    vl::ParallaxLayer layer{shaft(nullptr)};
    layer.velocityFactorX = 0;
    layer.velocityFactorY = 0.5;
    auto parallax = vl::Parallax::create(*t, {layer});
    auto& g = *parallax->layers()[0]->group();
    parallax->setPosition(0, 100);
    EXPECT_EQ(g.y(), -50);  // its tiles move 50 down on screen
    parallax->setPosition(40, 100);
    EXPECT_EQ(g.x(), -40);  // they stand still across
    parallax->move(10, 0);
    EXPECT_EQ(g.x(), -40);
    EXPECT_EQ(parallax->x(), 40);

    vl::ParallaxLayer half{shaft(nullptr)};
    half.velocityFactorX = half.velocityFactorY = 0.5;
    auto p2 = vl::Parallax::create(*t, {half, vl::ParallaxLayer{shaft(nullptr)}});
    p2->move(10, 0);
    EXPECT_EQ(p2->layers()[0]->group()->x(), 5);
    EXPECT_EQ(p2->x(), 0);
    // Both layers at zIndex 1: the later one lies below.
    EXPECT_EQ(p2->children().front(), p2->layers()[1]->group());

    p2->start();
    t->runtime().advanceFrames(2);
    EXPECT_EQ(p2->layers()[1]->group()->x(), 8);  // 10 - 2 with factor 1
    p2->stop();
    t->runtime().advanceFrames(1);
    EXPECT_EQ(p2->layers()[1]->group()->x(), 8);

    p2->loadPosition(0, 0);
    EXPECT_TRUE(p2->layers()[0]->stage().items().empty());
}

TEST(VLParallax, TheStyleFactoryMakesAGroupFromAParallaxStyleAndCompletesItsRecords) {
    testing_support::TestApp t;
    // Layer 1: an image params record per cell; layer 2: tiles from a callback, the grid's size
    // from another, and a factor record.
    std::vector<std::pair<int, int>> asked;
    const Value imageEntry = Value::record(
        {{"image", Value::record({{"name", "vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet.png"},
                                  {"width", 320},
                                  {"height", 141}})}});
    const Value sky = Value::record({{"images", Value::array({Value::array({imageEntry})})},
                                     {"width", 320},
                                     {"height", 141},
                                     {"loops", Value::record({{"x", false}, {"y", true}})}});
    const Value clouds = Value::record(
        {{"width", 160},
         {"height", 240},
         {"velocityFactor", Value::record({{"x", 0.5}, {"y", 0}})},
         {"getGridDimensions", vl::Function([](const vl::Args&) { return Value::array({2, 1}); })},
         {"getImageForCoordinates", vl::Function([&](const vl::Args& a) {
              EXPECT_TRUE(a.at(0).asObjectOf<vl::GridController>());
              asked.emplace_back(static_cast<int>(a.at(1).asNumber()), static_cast<int>(a.at(2).asNumber()));
              return Value::record({{"image", tileBuilder()}});
          })}});
    const Value sheet = Value::record(
        {{"parallax", Value::record({{1, Value::record({{"layers", Value::array({sky, clouds})}, {"velocity", 2}})}})}});
    auto& style = vl::VLStyle::of(*t);
    style.configureDefaultStyleSheet(sheet);
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLStyle));
    Value group = module.get("newParallax")(Value::table());
    auto parallax = group.asObjectOf<vl::Parallax>();
    ASSERT_TRUE(parallax);
    ASSERT_EQ(parallax->layers().size(), 2u);
    EXPECT_EQ(group.get("velocity"), Value(2));
    EXPECT_EQ(group.get("orientation").get("x"), Value(-1));
    EXPECT_EQ(group.get("layers").get(2).get("columns"), Value(2));

    // The sky's cells are images from the records; the clouds' tiles came from the callback,
    // for image columns 1 and 2 of the one row.
    auto& skyGrid = *parallax->layers()[0];
    ASSERT_FALSE(skyGrid.stage().items().empty());
    EXPECT_TRUE(skyGrid.stage().items().front().asObjectOf<engine::DisplayObject>());
    EXPECT_FALSE(asked.empty());
    for (auto [c, r] : asked) {
        EXPECT_TRUE(c == 1 || c == 2) << c;
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(parallax->layers()[1]->velocityFactorX, 0.5);
    EXPECT_EQ(parallax->layers()[1]->velocityFactorY, 0);

    // The style's records were completed in place: defaults written, each layer given its group.
    EXPECT_EQ(sky.get("zIndex"), Value(1));
    EXPECT_EQ(sky.get("offsetLeft"), Value(0));
    EXPECT_EQ(clouds.get("loops"), Value(true));
    EXPECT_EQ(sky.get("group").asObjectOf<engine::Group>(), skyGrid.group());
    EXPECT_EQ(imageEntry.get("offsetX"), Value(0));

    // Dynamic calls reach the typed operations.
    Value grid = group.get("layers").get(1);
    EXPECT_EQ(grid.get("indexForPosition")(grid, 330, 150).get("column"), Value(2));
    EXPECT_EQ(grid.get("positionForIndex")(grid, 1, 1).get("y"), Value(70.5));
    group.get("move")(group, 10, 0);
    EXPECT_EQ(parallax->layers()[1]->group()->x(), 5);

    // A parallax style needs its layers.
    style.configureDefaultStyleSheet(Value::record({{"parallax", Value::record({{1, Value::table()}})}}));
    EXPECT_EQ(testing_support::errorOf([&] { module.get("newParallax")(Value::table()); }),
              "ERROR : VLStyle : newParallax - params.layers must be a list of layer records");
}

}  // namespace
