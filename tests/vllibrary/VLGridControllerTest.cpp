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
#include "vllibrary/VLGridController.hpp"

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

}  // namespace
