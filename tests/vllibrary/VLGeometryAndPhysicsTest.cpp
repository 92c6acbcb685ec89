// Body-part geometry (areas, mirroring, masses, copies) typed and on records, and the graphics
// utilities over display trees.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGeometryAndPhysics.hpp"
#include "vllibrary/VLGraphicsUtils.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

namespace geo = vl::geometry;
using vl::Value;

// A shape is a flat list of x, y pairs. The unit square is listed once in each direction and must
// give 1 both times, so the sign that a winding gives an area never shows. The triangle with legs
// 4 and 3 gives 4 * 3 / 2 = 6.
TEST(VLGeometryAndPhysics, AreasInEitherWinding) {
    EXPECT_DOUBLE_EQ(geo::getShapeArea({0, 0, 1, 0, 1, 1, 0, 1}), 1);
    EXPECT_DOUBLE_EQ(geo::getShapeArea({0, 1, 1, 1, 1, 0, 0, 0}), 1);
    EXPECT_DOUBLE_EQ(geo::getShapeArea({0, 0, 4, 0, 0, 3}), 6);
    EXPECT_DOUBLE_EQ(geo::getShapeArea({0, 0, 1, 1}), 0);  // no polygon
    // A part with a radius and no vertices is measured as a circle, here pi * 2 * 2.
    geo::Part circle;
    circle.radius = 2;
    EXPECT_DOUBLE_EQ(geo::getPartArea(circle), 4 * std::numbers::pi);
}

// A mirror on one axis turns the winding round, so the vertices must come back in reverse order to
// keep it. With -1, 1 the triangle scales to (0,0), (-1,0), (0,1) and is then listed from its last
// vertex to its first. Mirroring on both axes is a half turn, which keeps the winding and
// therefore the order.
TEST(VLGeometryAndPhysics, MirroringReversesTheVertexOrder) {
    struct Case {
        double sx, sy;
        geo::Shape expected;
    };
    const std::vector<Case> cases = {
        {-1, 1, {0, 1, -1, 0, 0, 0}},
        {1, -1, {0, -1, 1, 0, 0, 0}},
        {-1, -1, {0, 0, -1, 0, 0, -1}},
        {2, 3, {0, 0, 2, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        geo::Shape s{0, 0, 1, 0, 0, 1};
        geo::scaleShapeDimensions(s, c.sx, c.sy);
        for (auto& v : s) v += 0.0;  // -0 reads as 0
        EXPECT_EQ(s, c.expected) << c.sx << " " << c.sy;
    }
    // With five vertices the reversal has a middle one, the third, whose x is at index 4. It is
    // scaled from 2 to -2 but swaps with no other.
    geo::Shape odd{0, 0, 1, 0, 2, 1, 1, 2, 0, 1};
    geo::scaleShapeDimensions(odd, -1, 1);
    EXPECT_EQ(odd[4], -2);  // the middle vertex stays in place
    geo::Part circle;
    circle.radius = 3;
    // A circle takes the last factor, not the two axis factors, and only its size counts: 3 * 2 =
    // 6, so the radius stays positive.
    geo::scalePartDimensions(circle, 5, 5, -2);
    EXPECT_EQ(*circle.radius, 6);
}

TEST(VLGeometryAndPhysics, BodiesAreCopiedAndWeighed) {
    geo::Part a, b;
    a.shape = {0, 0, 1, 0, 1, 1, 0, 1};
    a.density = 1;
    b.shape = {0, 0, 2, 0, 2, 2, 0, 2};
    b.density = 1;
    // The parts go in by value and a new body comes out, which is why a still starts at 0 after
    // the move.
    geo::Body moved = geo::translateBody(5, 6, {a, b});
    EXPECT_EQ(a.shape[0], 0);
    EXPECT_EQ(moved[1].shape, (geo::Shape{5, 6, 7, 6, 7, 8, 5, 8}));
    // At density 1 the squares weigh 1 and 4, together 5. Reaching 10 takes a factor of 2 on each
    // density, giving 2 and 8, so the parts keep their proportions.
    geo::Body heavy = geo::setBodyMass(10, {a, b});
    EXPECT_DOUBLE_EQ(geo::getPartMass(heavy[0]), 2);
    EXPECT_DOUBLE_EQ(geo::getPartMass(heavy[1]), 8);
    EXPECT_DOUBLE_EQ(geo::getBodyMass(heavy), 10);
    // A massless body cannot be scaled to a mass: its parts come back unchanged, not NaN.
    a.density = 0;
    b.density = 0;
    geo::Body none = geo::setBodyMass(10, {a, b});
    EXPECT_EQ(none[0].density, 0);
    EXPECT_EQ(none[1].density, 0);
}

TEST(VLGeometryAndPhysics, TheModuleWorksOnRecordsAndKeepsTheirOtherKeys) {
    testing_support::TestApp t;
    Value m = t->modules().load(vl::modules::VLGeometryAndPhysics).value;
    Value a = Value::record({{"shape", Value::array({0, 0, 1, 0, 1, 1, 0, 1})}, {"density", 1}, {"friction", 0.7}});
    Value b = Value::record({{"shape", Value::array({0, 0, 2, 0, 2, 2, 0, 2})}, {"density", 1}});
    // Through the module the parts follow the mass as separate arguments and come back as one
    // list, indexed from 1.
    Value parts = m.get("setBodyMass")(10, a, b);
    ASSERT_EQ(parts.asTable()->length(), 2u);
    EXPECT_DOUBLE_EQ(m.get("getPartMass")(parts.get(1)).asNumber(), 2);
    EXPECT_DOUBLE_EQ(m.get("getBodyMass")(parts.get(1), parts.get(2)).asNumber(), 10);
    EXPECT_EQ(parts.get(1).get("friction").asNumber(), 0.7);
    EXPECT_EQ(a.get("density").asNumber(), 1);  // the given records unchanged
    EXPECT_NE(parts.get(1), a);

    Value circle = Value::record({{"radius", 2}, {"density", 1}});
    EXPECT_DOUBLE_EQ(m.get("getPartArea")(circle).asNumber(), 4 * std::numbers::pi);
    // The two scale functions write into the record or list they are given, while setBodyMass and
    // translateBody leave theirs alone and return copies. A caller that still needs the old
    // dimensions must copy them first.
    m.get("scalePartDimensions")(circle, 1, 1, -2);
    EXPECT_EQ(circle.get("radius").asNumber(), 4);
    Value shape = Value::array({0, 0, 1, 0, 0, 1});
    m.get("scaleShapeDimensions")(shape, -1, 1);
    // The mirrored list starts with the former last vertex (0, 1), so slots 1 and 2 hold 0 and 1.
    EXPECT_EQ(shape.get(1).asNumber(), 0);
    EXPECT_EQ(shape.get(2).asNumber(), 1);
    Value moved = m.get("translateBody")(1, 2, a);
    EXPECT_EQ(moved.get(1).get("shape").get(1).asNumber(), 1);
    EXPECT_EQ(a.get("shape").get(1).asNumber(), 0);

    EXPECT_EQ(testing_support::errorOf([&] { m.get("getPartMass")(Value::record({{"radius", 1}})); }),
              "ERROR : VLGeometryAndPhysics : getPartMass - a part without density has no mass");
}

// An image and a text sit both directly under the root and one level down in the inner group, so a
// test can tell a walk over the whole tree from one over the direct children.
struct Tree {
    std::shared_ptr<engine::Group> root = engine::Group::create(), inner = engine::Group::create();
    std::shared_ptr<engine::Rect> image = engine::Rect::create(5, 5), deep = engine::Rect::create(5, 5);
    std::shared_ptr<engine::Text> text, innerText;
    explicit Tree(engine::App& app) {
        text = engine::Text::create(app, {.text = "a"});
        innerText = engine::Text::create(app, {.text = "b"});
        root->insert(image);
        root->insert(text);
        root->insert(inner);
        inner->insert(innerText);
        inner->insert(deep);
    }
};

// Works only for an object filled with a plain colour; std::get throws for any other kind of fill.
engine::Color colorOf(const engine::DisplayObject& o) { return std::get<engine::Color>(o.fill()); }

TEST(VLGraphicsUtils, FillColoursOverTrees) {
    testing_support::TestApp t;
    Tree a(*t);
    // Red has no green, so a green of 0 marks an object that was painted, and the texts' green of
    // 1 shows that they were skipped at both levels.
    vl::graphics::setGroupFillColorNoText(*a.root, engine::Color{1, 0, 0, 1});
    EXPECT_EQ(colorOf(*a.image).g, 0);
    EXPECT_EQ(colorOf(*a.deep).g, 0);
    EXPECT_EQ(colorOf(*a.text).g, 1);
    EXPECT_EQ(colorOf(*a.innerText).g, 1);
    Value m = t->modules().load(vl::modules::VLGraphicsUtils).value;
    m.get("setGroupFillColor")(Value(a.root), 0, 0, 1);
    EXPECT_EQ(colorOf(*a.innerText).b, 1);
    EXPECT_EQ(colorOf(*a.innerText).r, 0);
    // A lone object is accepted in place of a group, and a single number is a grey level: green
    // goes from the 0 of the blue fill to 0.5.
    m.get("setGroupFillColor")(Value(a.image), 0.5);
    EXPECT_EQ(colorOf(*a.image).g, 0.5);
}

TEST(VLGraphicsUtils, BlendModesReachTheDirectChildrenOnly) {
    testing_support::TestApp t;
    Tree a(*t);
    Value m = t->modules().load(vl::modules::VLGraphicsUtils).value;
    // The inner group takes the mode itself, but it is not passed on to that group's own children,
    // so deep stays Normal.
    m.get("setGroupBlendMode")(Value(a.root), "add");
    EXPECT_EQ(a.image->blendMode(), engine::BlendMode::Add);
    EXPECT_EQ(a.inner->blendMode(), engine::BlendMode::Add);
    EXPECT_EQ(a.deep->blendMode(), engine::BlendMode::Normal);
    EXPECT_EQ(testing_support::errorOf([&] { m.get("setGroupBlendMode")(Value(a.root), "glow"); }),
              "ERROR : VLGraphicsUtils : setGroupBlendMode - no blend mode 'glow'");
}

}  // namespace
