// The display layer's draw modes on the offscreen renderer: wireframe draws outlines only, and
// hybrid draws the physics bodies over the scene.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/TestApp.hpp"

namespace {

int brightness(const engine::Picture& p, int x, int y) {
    auto c = p.at(x, y);
    return c[0] + c[1] + c[2];
}

TEST(DrawModes, WireframeOutlinesAndHybridShowsBodies) {
    testing_support::TestApp t;
    auto& display = t->get<engine::Display>();
    auto box = engine::Rect::create(100, 100);
    box->setPosition(160, 240);
    box->setFillColor(1, 1, 1);
    display.stage()->insert(box);
    engine::PictureRenderer renderer(*t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    const auto normal = renderer.render();
    EXPECT_GT(brightness(normal, 160, 240), 700);  // filled white

    display.setDrawMode(engine::DrawMode::Wireframe);
    const auto wire = renderer.render();
    EXPECT_LT(brightness(wire, 160, 240), 150);  // the inside is the background
    EXPECT_GT(brightness(wire, 110, 240), 300);  // the left edge is drawn

    // A body on a hidden host: only the hybrid mode shows it.
    auto host = engine::Rect::create(60, 60);
    host->setPosition(60, 60);
    host->setVisible(false);
    display.stage()->insert(host);
    engine::BodyDef def;
    def.type = engine::BodyType::Static;
    engine::FixtureDef f;
    f.shape = {-30, -30, 30, -30, 30, 30, -30, 30};
    def.fixtures = {f};
    t->get<engine::PhysicsWorld>().addBody(*host, def);
    display.setDrawMode(engine::DrawMode::Normal);
    const int before = brightness(renderer.render(), 60, 60);
    display.setDrawMode(engine::DrawMode::Hybrid);
    const auto hybrid = renderer.render();
    EXPECT_GT(brightness(hybrid, 60, 60), before + 40);  // the fixture's translucent fill
    EXPECT_GT(brightness(hybrid, 160, 240), 700);        // the scene as it is beneath
}

}  // namespace
