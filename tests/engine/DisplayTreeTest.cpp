// The display tree without drawing: transforms, bounds, coordinate conversion, tree order,
// removal and the numeric properties by name.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Error.hpp"
#include "engine/display/DrawOrder.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"

namespace {

using namespace engine;

void expectBounds(const Bounds& b, double xMin, double yMin, double xMax, double yMax) {
    EXPECT_NEAR(b.xMin, xMin, 1e-9);
    EXPECT_NEAR(b.yMin, yMin, 1e-9);
    EXPECT_NEAR(b.xMax, xMax, 1e-9);
    EXPECT_NEAR(b.yMax, yMax, 1e-9);
}

TEST(DisplayTree, BoundsThroughNestedRotatedScaledAnchoredGroups) {
    struct Case {
        const char* what;
        double groupX, groupY, groupRotation, groupScaleX, groupScaleY;
        double anchorX, anchorY;  // of the rectangle
        double xMin, yMin, xMax, yMax;
    };
    // A 100 x 50 rectangle at (10, 20) inside an inner group at (0, 0), itself inside an outer
    // group with the transform of the case.
    const Case cases[] = {
        {"identity", 0, 0, 0, 1, 1, 0.5, 0.5, -40, -5, 60, 45},
        {"translated", 100, 100, 0, 1, 1, 0.5, 0.5, 60, 95, 160, 145},
        {"top-left anchor", 100, 100, 0, 1, 1, 0, 0, 110, 120, 210, 170},
        {"rotated 90 and scaled 2", 100, 100, 90, 2, 2, 0.5, 0.5, 10, 20, 110, 220},
        {"mirrored", 100, 100, 0, -1, 1, 0.5, 0.5, 40, 95, 140, 145},
        {"rotated 180, anchor bottom-right", 0, 0, 180, 1, 1, 1, 1, -10, -20, 90, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto outer = Group::create();
        auto inner = Group::create();
        auto rect = Rect::create(100, 50);
        rect->setPosition(10, 20);
        rect->setAnchor(c.anchorX, c.anchorY);
        inner->insert(rect);
        outer->insert(inner);
        outer->setPosition(c.groupX, c.groupY);
        outer->setRotation(c.groupRotation);
        outer->setScale(c.groupScaleX, c.groupScaleY);
        expectBounds(rect->contentBounds(), c.xMin, c.yMin, c.xMax, c.yMax);
        expectBounds(outer->contentBounds(), c.xMin, c.yMin, c.xMax, c.yMax);
        EXPECT_NEAR(rect->contentWidth(), c.xMax - c.xMin, 1e-9);
        EXPECT_NEAR(rect->contentHeight(), c.yMax - c.yMin, 1e-9);
        // The conversions are inverse to each other.
        const Point p = rect->localToContent(7, -3);
        auto back = rect->contentToLocal(p.x, p.y);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, 7, 1e-9);
        EXPECT_NEAR(back->y, -3, 1e-9);
    }
}

TEST(DisplayTree, LocalToContentFollowsTheAnchorPoint) {
    auto g = Group::create();
    g->setPosition(50, 60);
    g->setRotation(90);
    auto r = Rect::create(20, 10);
    r->setPosition(10, 0);
    g->insert(r);
    // The rect's origin is its anchor point, (10, 0) in the group, turned to (0, 10).
    const Point o = r->localToContent(0, 0);
    EXPECT_NEAR(o.x, 50, 1e-9);
    EXPECT_NEAR(o.y, 70, 1e-9);
    // One unit right in the rect's space points down on screen after the quarter turn.
    const Point right = r->localToContent(1, 0);
    EXPECT_NEAR(right.x, 50, 1e-9);
    EXPECT_NEAR(right.y, 71, 1e-9);
    r->setXScale(0);
    EXPECT_FALSE(r->contentToLocal(0, 0));
}

TEST(DisplayTree, GroupBoundsCountHiddenChildren) {
    auto g = Group::create();
    auto shown = Rect::create(10, 10);
    auto hidden = Rect::create(10, 10);
    hidden->setPosition(100, 200);
    hidden->setVisible(false);
    g->insert(shown);
    g->insert(hidden);
    expectBounds(g->contentBounds(), -5, -5, 105, 205);
    EXPECT_DOUBLE_EQ(g->width(), 110);
    EXPECT_DOUBLE_EQ(g->height(), 210);
    // Hidden groups too, and empty groups add nothing but stand at their origin alone.
    auto empty = Group::create();
    empty->setPosition(30, 40);
    expectBounds(empty->contentBounds(), 30, 40, 30, 40);
    g->insert(empty);
    expectBounds(g->contentBounds(), -5, -5, 105, 205);
}

TEST(DisplayTree, ChildrenAnchoredGroupPlacesItsChildrenBox) {
    auto g = Group::create();
    auto a = Rect::create(20, 20);  // -10..10
    auto b = Rect::create(20, 20);
    b->setPosition(100, 50);  // 90..110, 40..60
    g->insert(a);
    g->insert(b);
    g->setPosition(160, 240);
    // Not anchored: the position is the children's origin.
    expectBounds(g->contentBounds(), 150, 230, 270, 300);
    g->setAnchorChildren(true);
    expectBounds(g->contentBounds(), 100, 205, 220, 275);
    g->setAnchor(0, 0);
    expectBounds(g->contentBounds(), 160, 240, 280, 310);
    g->setAnchor(1, 1);
    g->setRotation(180);
    // Turned about the box's bottom-right corner, the box lies to the right and below.
    expectBounds(g->contentBounds(), 160, 240, 280, 310);
}

// A children-anchored group keeps its children's bounds between changes: every kind of change
// below it, however deep, must reach it. Each case changes one thing after the bounds were
// kept; the group's matrix and size must then be what measuring afresh gives.
TEST(DisplayTree, AChildrenAnchoredGroupFollowsEveryChangeBelowIt) {
    struct Tree {
        GroupPtr outer = Group::create(), anchored = Group::create(), inner = Group::create(), nested = Group::create(),
                 elsewhere = Group::create();
        std::shared_ptr<Rect> rect = Rect::create(40, 20);
        std::shared_ptr<Circle> circle = Circle::create(5);
        std::shared_ptr<Line> line = Line::create(0, 0, 10, 10);
        std::shared_ptr<Rect> deep = Rect::create(10, 10);
        Tree() {
            outer->insert(anchored);
            outer->insert(elsewhere);
            anchored->setAnchorChildren(true);
            anchored->setPosition(100, 100);
            anchored->insert(inner);
            anchored->insert(nested);
            inner->insert(rect);
            inner->insert(circle);
            inner->insert(line);
            rect->setPosition(30, 5);
            circle->setPosition(-20, 0);
            nested->setAnchorChildren(true);
            nested->setPosition(0, 40);
            nested->insert(deep);
            nested->insert(Rect::create(10, 10));
            deep->setPosition(0, 30);
        }
    };
    struct Case {
        const char* what;
        void (*change)(Tree&);
    };
    const Case cases[] = {
        {"a leaf's x", [](Tree& t) { t.rect->setX(90); }},
        {"a leaf's y", [](Tree& t) { t.rect->setY(-70); }},
        {"a leaf's position", [](Tree& t) { t.rect->setPosition(-60, 60); }},
        {"a leaf's rotation", [](Tree& t) { t.rect->setRotation(45); }},
        {"a leaf's x scale", [](Tree& t) { t.rect->setXScale(3); }},
        {"a leaf's y scale", [](Tree& t) { t.rect->setYScale(-2); }},
        {"a leaf's scale", [](Tree& t) { t.rect->setScale(2, 2); }},
        {"a leaf's anchor", [](Tree& t) { t.rect->setAnchor(0, 1); }},
        {"a leaf's anchor x", [](Tree& t) { t.rect->setAnchorX(1); }},
        {"a leaf's anchor y", [](Tree& t) { t.rect->setAnchorY(1); }},
        {"a rectangle's width", [](Tree& t) { t.rect->setWidth(200); }},
        {"a rectangle's height", [](Tree& t) { t.rect->setHeight(90); }},
        {"a circle's radius", [](Tree& t) { t.circle->setRadius(60); }},
        {"a line's new point", [](Tree& t) { t.line->append(-90, 80); }},
        {"x scale by name", [](Tree& t) { t.rect->setProperty("xScale", 4); }},
        {"anchor by name", [](Tree& t) { t.rect->setProperty("anchorY", 1); }},
        {"width by name", [](Tree& t) { t.rect->setProperty("width", 150); }},
        {"a body's write-back", [](Tree& t) { t.circle->setTransformFromBody(70, -50, 30); }},
        {"the inner group's place", [](Tree& t) { t.inner->setPosition(25, -15); }},
        {"the inner group's turn", [](Tree& t) { t.inner->setRotation(90); }},
        {"a nested anchored group's child", [](Tree& t) { t.deep->setPosition(80, 80); }},
        {"a nested group anchoring", [](Tree& t) { t.nested->setAnchorChildren(false); }},
        {"a child inserted", [](Tree& t) {
             auto r = Rect::create(10, 10);
             r->setPosition(-100, -100);
             t.inner->insert(r);
         }},
        {"a child removed", [](Tree& t) { t.rect->removeSelf(); }},
        {"a child moved out", [](Tree& t) { t.elsewhere->insert(t.rect); }},
        {"a group emptied by removal", [](Tree& t) { t.inner->removeSelf(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        const Matrix before = t.anchored->localMatrix();  // measured and kept
        (void)t.outer->contentBounds();
        c.change(t);
        const Bounds b = t.anchored->boundsIn(Matrix{});
        const Bounds& kept = t.anchored->childrenBounds();
        EXPECT_EQ(kept.xMin, b.xMin);
        EXPECT_EQ(kept.yMin, b.yMin);
        EXPECT_EQ(kept.xMax, b.xMax);
        EXPECT_EQ(kept.yMax, b.yMax);
        const Matrix m = t.anchored->localMatrix();
        EXPECT_EQ(m.tx, 100 - (b.xMin + 0.5 * b.width()));
        EXPECT_EQ(m.ty, 100 - (b.yMin + 0.5 * b.height()));
        EXPECT_TRUE(m.tx != before.tx || m.ty != before.ty) << "the change moves the children's box";
        EXPECT_EQ(t.anchored->width(), b.width());
        EXPECT_EQ(t.anchored->height(), b.height());
        // Measured again, and changed again: the second change reaches it too.
        t.nested->setX(t.nested->x() - 500);
        const Bounds again = t.anchored->boundsIn(Matrix{});
        EXPECT_EQ(t.anchored->childrenBounds().xMin, again.xMin);
        EXPECT_LT(again.xMin, b.xMin);
    }
}

// With its bounds kept, a group answers whether a part touches a frame from their box when the
// box lies clear of the frame or inside it, and asks its children otherwise: the answers are the
// children's in every case, edges and near misses included.
TEST(DisplayTree, PartTouchesAnswersAsTheChildrenDoWithBoundsKept) {
    // Two 10 x 10 squares at the ends of a 100-wide strip: the box 0..100 x 0..10, empty between.
    auto strip = Group::create();
    for (double x : {5.0, 95.0}) {
        auto r = Rect::create(10, 10);
        r->setPosition(x, 5);
        strip->insert(r);
    }
    strip->setAnchorChildren(true);
    strip->setAnchor(0, 0);
    (void)strip->localMatrix();  // keeps the bounds
    struct Case {
        const char* what;
        Bounds frame;
        bool touches;
    };
    const Case cases[] = {
        {"inside", Bounds::of(-10, -10, 110, 20), true},
        {"clear to the right", Bounds::of(101, 0, 200, 10), false},
        {"clear below", Bounds::of(0, 10.5, 100, 30), false},
        {"its right edge", Bounds::of(100, 0, 200, 10), true},
        {"a hair off its right edge", Bounds::of(100.0000001, 0, 200, 10), false},
        {"across one square", Bounds::of(-5, -5, 5, 5), true},
        {"in the gap between the squares", Bounds::of(20, 0, 80, 10), false},
        {"a hair off the left square", Bounds::of(10.0000001, 0, 80, 10), false},
    };
    const Matrix world = strip->localMatrix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strip->partTouches(world, c.frame), c.touches);
    }
    auto empty = Group::create();
    empty->setAnchorChildren(true);
    (void)empty->localMatrix();
    EXPECT_FALSE(empty->partTouches(Matrix{}, Bounds::of(-1e9, -1e9, 1e9, 1e9)));
}

TEST(DisplayTree, ShapesBounds) {
    auto c = Circle::create(10);
    c->setPosition(50, 50);
    c->setScale(2, 1);
    c->setRotation(90);
    expectBounds(c->contentBounds(), 40, 30, 60, 70);
    auto poly = Polygon::create({{0, 0}, {40, 0}, {40, 20}});
    poly->setPosition(100, 100);
    expectBounds(poly->contentBounds(), 80, 90, 120, 110);
    EXPECT_TRUE(poly->containsLocal(15, 5));
    EXPECT_FALSE(poly->containsLocal(-15, 5));
    auto line = Line::create(10, 10, 30, 50);
    line->append(0, 60);
    expectBounds(line->contentBounds(), 0, 10, 30, 60);
    EXPECT_DOUBLE_EQ(line->x(), 10);
    auto rr = RoundedRect::create(20, 20, 8);
    EXPECT_TRUE(rr->containsLocal(0, 0));
    EXPECT_TRUE(rr->containsLocal(9.9, 0));
    EXPECT_FALSE(rr->containsLocal(9.9, 9.9));  // cut off by the corner
}

TEST(DisplayTree, InsertOrderIndexAndMoves) {
    auto g = Group::create();
    auto a = Rect::create(1, 1), b = Rect::create(1, 1), c = Rect::create(1, 1);
    g->insert(a);
    g->insert(b);
    g->insert(0, c);  // at the bottom
    ASSERT_EQ(g->numChildren(), 3u);
    EXPECT_EQ(g->child(0), c);
    EXPECT_EQ(g->child(1), a);
    EXPECT_EQ(g->child(2), b);
    EXPECT_EQ(g->child(3), nullptr);
    c->toFront();
    EXPECT_EQ(g->child(2), c);
    b->toBack();
    EXPECT_EQ(g->child(0), b);
    g->insert(1, c);  // a move inside the group
    EXPECT_EQ(g->child(1), c);
    EXPECT_EQ(g->numChildren(), 3u);

    // Moving to another group keeps the local position and changes the parent.
    auto other = Group::create();
    other->setPosition(100, 0);
    a->setPosition(5, 6);
    other->insert(a);
    EXPECT_EQ(a->parent(), other.get());
    EXPECT_EQ(g->numChildren(), 2u);
    EXPECT_DOUBLE_EQ(a->x(), 5);
    EXPECT_DOUBLE_EQ(a->contentBounds().xMin, 104.5);

    EXPECT_THROW(a->parent()->insert(other), vl::Error);  // into itself
    other->insert(g);
    EXPECT_THROW(g->insert(other), vl::Error);  // into a descendant
}

TEST(DisplayTree, RemoveSelfFinalizesMarksAndDetachesTheSubtree) {
    auto root = Group::create();
    auto g = Group::create();
    auto leaf = Rect::create(1, 1);
    g->insert(leaf);
    root->insert(g);
    std::vector<std::string> order;
    (void)g->addEventListener("finalize", [&](const vl::Value& e) {
        order.push_back("group");
        EXPECT_EQ(e.get("target").asObjectOf<Group>(), g);
        EXPECT_EQ(g->numChildren(), 1u);  // children are still there when the group finalizes
        return false;
    });
    auto leafFinalize =
        leaf->addEventListener("finalize", [&](const vl::Value&) { order.push_back("leaf"); return false; });
    std::weak_ptr<Rect> weakLeaf = leaf;
    leaf.reset();
    g->removeSelf();
    EXPECT_EQ(order, (std::vector<std::string>{"group", "leaf"}));
    EXPECT_TRUE(g->isRemoved());
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(root->numChildren(), 0u);
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_TRUE(weakLeaf.expired());  // nothing holds the removed child any more
    EXPECT_FALSE(g->hasEventListener("finalize"));
    EXPECT_FALSE(leafFinalize.connected());  // removal ended the registration
    EXPECT_FALSE(g->addEventListener("touch", [](const vl::Value&) { return true; }).connected());
    EXPECT_FALSE(g->getProperty("x"));  // a removed object lacks x
    EXPECT_THROW(root->insert(g), vl::Error);
    g->removeSelf();  // a second call does nothing
    EXPECT_EQ(order.size(), 2u);
}

TEST(DisplayTree, AChildOutlivingItsDroppedGroupHasNoParent) {
    auto r = Rect::create(10, 10);
    {
        auto g = Group::create();
        g->setPosition(100, 100);
        g->insert(r);
    }
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_DOUBLE_EQ(r->contentBounds().xMin, -5);
    EXPECT_FALSE(r->isRemoved());
}

// A group that went leaves its children's list, emptied, for the next group that needs room; the
// group that takes it must be a fresh group in every way: its own children in its own order and
// parent, its own bounds (not the kept box of the group before), its own listeners.
TEST(DisplayTree, AGroupFilledInTheRoomAnotherLeftIsAFreshGroup) {
    enum class Went { Removed, Dropped, DroppedWhileItsChildrenAreHeld };
    enum class Fill { Reserved, OneByOne, EachAtTheBottom };
    struct Case {
        const char* what;
        Went went;
        std::size_t before;  // the children of the group that goes (and its room)
        Fill fill;
        std::size_t after;  // the children of the group filled next
    };
    // Rooms of 33 and more are used by no other test, so the room of a case's first group is the
    // list with the least room that fits its second when reserved.
    const Case cases[] = {
        {"removed, reserved alike", Went::Removed, 33, Fill::Reserved, 33},
        {"dropped, reserved smaller", Went::Dropped, 35, Fill::Reserved, 34},
        {"dropped with held children, reserved alike", Went::DroppedWhileItsChildrenAreHeld, 37, Fill::Reserved, 37},
        {"removed, filled one by one", Went::Removed, 3, Fill::OneByOne, 12},
        {"dropped, each at the bottom", Went::Dropped, 5, Fill::EachAtTheBottom, 9},
        {"dropped with held children, one by one", Went::DroppedWhileItsChildrenAreHeld, 2, Fill::OneByOne, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = Group::create();
        auto old = Group::create();
        if (c.went == Went::Removed) root->insert(old);
        old->reserveChildren(c.before);
        int oldFinalized = 0;
        std::vector<std::shared_ptr<Rect>> held;
        for (std::size_t i = 0; i < c.before; ++i) {
            auto r = Rect::create(2, 2);
            r->setPosition(1000 + static_cast<double>(i), -1000);
            (void)r->addEventListener("finalize", [&](const vl::Value&) { ++oldFinalized; return false; });
            old->insert(r);
            if (c.went == Went::DroppedWhileItsChildrenAreHeld) held.push_back(r);
        }
        expectBounds(old->childrenBounds(), 999, -1001, 1001 + static_cast<double>(c.before - 1), -999);  // kept
        const void* oldRoom = old->children().data();
        if (c.went == Went::Removed) {
            old->removeSelf();
            EXPECT_EQ(oldFinalized, static_cast<int>(c.before));
            EXPECT_EQ(old->numChildren(), 0u);
        } else {
            old.reset();  // destroyed, never removed
        }

        auto next = Group::create();
        root->insert(next);
        std::vector<std::shared_ptr<Rect>> made;
        std::vector<std::string> finalized;
        for (std::size_t i = 0; i < c.after; ++i) {
            auto r = Rect::create(4, 4);
            r->setPosition(10 * static_cast<double>(i), 0);
            (void)r->addEventListener("finalize", [&finalized, i](const vl::Value&) {
                finalized.push_back(std::to_string(i));
                return false;
            });
            made.push_back(r);
        }
        if (c.fill == Fill::Reserved) {
            next->reserveChildren(c.after);
            EXPECT_EQ(next->children().data(), oldRoom);  // the room the first group left
        }
        for (std::size_t i = 0; i < c.after; ++i) {
            if (c.fill == Fill::EachAtTheBottom)
                next->insert(0, made[c.after - 1 - i]);
            else
                next->insert(made[i]);
            EXPECT_EQ(next->childrenBounds().xMax, 10 * static_cast<double>(c.fill == Fill::EachAtTheBottom ? c.after - 1 : i) + 2);
        }
        ASSERT_EQ(next->numChildren(), c.after);
        for (std::size_t i = 0; i < c.after; ++i) {
            EXPECT_EQ(next->child(i), made[i]) << i;
            EXPECT_EQ(made[i]->parent(), next.get()) << i;
        }
        const double last = 10 * static_cast<double>(c.after - 1);
        expectBounds(next->childrenBounds(), -2, -2, last + 2, 2);
        made.front()->setY(-50);  // kept bounds follow a change below
        expectBounds(next->childrenBounds(), -2, -52, last + 2, 2);
        EXPECT_TRUE(next->partTouches(Matrix{}, Bounds::of(last, -1, last + 1, 1)));
        EXPECT_FALSE(next->partTouches(Matrix{}, Bounds::of(999, -1001, 1001, -999)));  // nothing of the first group
        for (const auto& r : held) {
            EXPECT_EQ(r->parent(), nullptr);
            EXPECT_FALSE(r->isRemoved());
        }

        next->removeSelf();
        std::vector<std::string> each;
        for (std::size_t i = 0; i < c.after; ++i) each.push_back(std::to_string(i));
        EXPECT_EQ(finalized, each);  // every child of its own once, in order
        EXPECT_EQ(oldFinalized, c.went == Went::Removed ? static_cast<int>(c.before) : 0);
        EXPECT_EQ(root->numChildren(), 0u);
    }
}

TEST(DisplayTree, RemoveSelfInsideItsOwnListenerIsSafe) {
    auto root = Group::create();
    auto r = Rect::create(1, 1);
    root->insert(r);
    int later = 0;
    (void)r->addEventListener("ping", [&](const vl::Value& e) {
        e.get("target").asObjectOf<Rect>()->removeSelf();
        return false;
    });
    (void)r->addEventListener("ping", [&](const vl::Value&) { ++later; return false; });
    DisplayObject* raw = r.get();
    r.reset();  // only the parent owns it now
    raw->dispatchEvent(makeEvent("ping"));
    EXPECT_EQ(later, 0);  // its listeners went with it
    EXPECT_EQ(root->numChildren(), 0u);
}

TEST(DisplayTree, NumericPropertiesByName) {
    auto r = Rect::create(10, 20);
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {{"x", 3},        {"y", 4},        {"xScale", 2},     {"yScale", -1},
                          {"rotation", 45}, {"alpha", 0.25}, {"width", 30},     {"height", 40},
                          {"anchorX", 0},   {"anchorY", 1},  {"maskX", 5},      {"maskY", 6},
                          {"maskScaleX", 2}, {"maskScaleY", 3}, {"maskRotation", 9}, {"strokeWidth", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(r->setProperty(c.name, c.value));
        EXPECT_EQ(r->getProperty(c.name), c.value);
    }
    EXPECT_DOUBLE_EQ(r->width(), 30);
    r->setProperty("alpha", 7);
    EXPECT_EQ(r->getProperty("alpha"), 1.0);  // clamped
    EXPECT_FALSE(r->getProperty("nonsense"));
    EXPECT_FALSE(r->setProperty("contentWidth", 1));
    auto g = Group::create();
    EXPECT_FALSE(g->setProperty("width", 10));  // a group's size is its children's
}

// What a dynamic caller reaches of a display object: its fields.
TEST(DisplayTree, DisplayObjectsAnswerTheirPropertiesAsFields) {
    auto group = Group::create();
    auto child = Group::create();
    group->insert(child);
    group->setPosition(10, 20);
    const vl::Value g(group), c(child);
    EXPECT_EQ(g.get("x"), vl::Value(10));
    EXPECT_EQ(g.get("numChildren"), vl::Value(1));
    EXPECT_EQ(c.get("parent"), g);
    EXPECT_TRUE(g.get("parent").isNil());
    c.set("alpha", 0.5);
    c.set("isVisible", false);
    EXPECT_EQ(child->alpha(), 0.5);
    EXPECT_FALSE(child->isVisible());
    // Bounds of a group of empty groups: its origin.
    EXPECT_EQ(g.get("contentBounds").get("xMin"), vl::Value(10));
    // Its own listeners through `dispatchEvent` (the object first), as a record's function would be.
    int heard = 0;
    (void)child->addEventListener("ping", [&](const vl::Value&) { return ++heard > 0; });
    EXPECT_EQ(c.get("dispatchEvent")(c, makeEvent("ping")), vl::Value(true));
    EXPECT_EQ(heard, 1);
    // A numeric property takes numbers only; a read-only one refuses writes; other names are ad hoc.
    EXPECT_THROW(c.set("x", "left"), vl::Error);
    EXPECT_THROW(c.set("parent", g), vl::Error);
    c.set("bodyId", 7);
    EXPECT_EQ(c.get("bodyId"), vl::Value(7));
    EXPECT_TRUE(g.get("bodyId").isNil());
}

// A platform group whose sensor (its child) points back at it through an ad-hoc field: the back
// reference is weak, so dropping the platform frees both.
TEST(DisplayTree, APlatformAndItsSensorFreeEachOther) {
    std::weak_ptr<DisplayObject> platformAlive, sensorAlive;
    {
        auto platform = Group::create();
        auto sensor = Rect::create(10, 2);
        platform->insert(sensor);
        vl::Value(sensor).set("platform", vl::Value(platform));
        vl::Value(platform).set("sensor", vl::Value(sensor));
        EXPECT_EQ(vl::Value(sensor).get("platform").get("sensor"), vl::Value(sensor));
        platformAlive = platform;
        sensorAlive = sensor;
    }
    EXPECT_TRUE(platformAlive.expired());
    EXPECT_TRUE(sensorAlive.expired());
}

}  // namespace

namespace {

struct CountingLink : engine::BodyLink {
    int moved = 0, removed = 0;
    void hostMoved() override { ++moved; }
    void hostRemoved() override { ++removed; }
};

TEST(DisplayTree, PhysicsHostReportsWritesButNotTheBodysOwn) {
    using namespace engine;
    auto g = Group::create();
    auto r = Rect::create(10, 10);
    g->insert(r);
    auto link = std::make_shared<CountingLink>();
    BodyHost& host = *r;
    host.setBodyLink(link);
    r->setX(1);
    r->setY(2);
    r->setRotation(30);
    r->translate(1, 1);
    r->rotate(5);
    r->setProperty("x", 9);
    r->setAlpha(0.5);  // not a move
    EXPECT_EQ(link->moved, 6);
    host.setTransformFromBody(100, 200, 45);
    EXPECT_EQ(link->moved, 6);
    EXPECT_DOUBLE_EQ(host.hostX(), 100);
    EXPECT_DOUBLE_EQ(host.hostY(), 200);
    EXPECT_DOUBLE_EQ(host.hostRotation(), 45);
    EXPECT_EQ(host.hostObject(), r);
    int collisions = 0;
    (void)r->addEventListener("collision", [&](const vl::Value& e) {
        EXPECT_EQ(e.get("target").asObjectOf<Rect>(), r);
        ++collisions;
        return true;
    });
    engine::CollisionEvent hit;
    EXPECT_TRUE(host.hostDispatch(hit));
    EXPECT_EQ(hit.target, r);  // delivered to the host: its target
    EXPECT_EQ(collisions, 1);
    // Removing the parent removes the body of the child.
    g->removeSelf();
    EXPECT_TRUE(host.hostRemoved());
    EXPECT_EQ(link->removed, 1);
    r->setX(3);
    EXPECT_EQ(link->moved, 6);  // a removed host reports no moves
}

}  // namespace

namespace {

TEST(DisplayTree, DrawOrderWalkCarriesTransformsAndAlpha) {
    using namespace engine;
    auto root = Group::create();
    auto g = Group::create();
    g->setPosition(100, 0);
    g->setAlpha(0.5);
    auto a = Rect::create(1, 1);
    a->setAlpha(0.5);
    a->setPosition(0, 10);
    auto hidden = Rect::create(1, 1);
    hidden->setVisible(false);
    hidden->setHitTestable(true);
    auto b = Rect::create(1, 1);
    g->insert(a);
    g->insert(hidden);
    root->insert(g);
    root->insert(b);
    std::vector<std::string> order;
    visitDrawOrder(
        *root,
        [&](const DisplayObject& o, const Matrix& world, double alpha) {
            const Point p = world.apply(0, 0);
            order.push_back(std::string(kindName(o.kind())) + "@" + std::to_string(static_cast<int>(p.x)) + "," +
                            std::to_string(static_cast<int>(p.y)) + " a=" + std::to_string(alpha).substr(0, 4));
            return true;
        },
        [&](const DisplayObject& o) { order.push_back(std::string("/") + kindName(o.kind())); });
    EXPECT_EQ(order, (std::vector<std::string>{"group@0,0 a=1.00", "group@100,0 a=0.50", "rect@100,10 a=0.25", "/rect",
                                               "/group", "rect@0,0 a=1.00", "/rect", "/group"}));
}

struct Recorder : engine::EventListenerObject {
    std::vector<std::string> names;
    bool onEvent(const std::string& name, const vl::Value&) override {
        names.push_back(name);
        return false;
    }
};

TEST(DisplayTree, ObjectListenersAreHeldWeakly) {
    using namespace engine;
    auto r = Rect::create(1, 1);
    auto rec = std::make_shared<Recorder>();
    (void)r->addEventListener("ping", rec);
    (void)r->addEventListener("pong", rec);
    r->dispatchEvent(makeEvent("ping"));
    r->dispatchEvent(makeEvent("pong"));
    EXPECT_EQ(rec->names, (std::vector<std::string>{"ping", "pong"}));
    EXPECT_TRUE(r->removeEventListener("ping", rec.get()));
    r->dispatchEvent(makeEvent("ping"));
    EXPECT_EQ(rec->names.size(), 2u);
    rec.reset();  // nobody holds it: it hears nothing more
    EXPECT_FALSE(r->dispatchEvent(makeEvent("pong")));
    EXPECT_FALSE(r->hasEventListener("pong"));
}

}  // namespace
