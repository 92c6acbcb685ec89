/*
 * Holds the stored table of physics shapes and hands out scaled copies of it.
 * GameShapes::physicsData turns each table entry into an engine fixture and files it under the
 * body's name in a ShapeData that the caller owns. Lookups on that copy, get and getFixtureId,
 * both go through ShapeData::body, so an unknown name raises the same kind of error from either.
 */
#include "game/assets/ScreenGame/GameShapes.hpp"

#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"

namespace game {

namespace {

using namespace collision;

// One stored shape, at the size of its art.
struct StoredShape {
    const char* name;
    double density, friction, bounce;
    bool isSensor;
    engine::CollisionFilter filter;
    std::vector<double> polygon;  // x, y pairs; empty for a circle
    // Used only when polygon is empty; the polygon entries leave it 0.
    double radius;
};

// Built on the first call and shared after that; callers get it const, so scaling has to happen on
// copies.
const std::vector<StoredShape>& storedShapes() {
    static const std::vector<StoredShape> shapes = {
        {"hero", 2, 0, 0, false, kHeroFilter, {23.5, -79, 23.5, 108, -20.5, 108, -20.5, -79}, 0},
        {"ball", 2, 1, 0, false, kHeroFilter, {}, 92.005},
        {"coin", 2, 0, 0, true, kCoinFilter, {75, 3, 0, 86, -78, 3, 0, -81}, 0},
        {"powerup", 2, 0, 0, true, kPowerUpFilter, {}, 80.025},
        {"magneticSensor", 0, 0, 0, true, kMagnetFilter, {}, 525.137},
        {"smasherSensor", 0, 0, 0, true, kSmasherFilter, {}, 25.02},
        {"bobcat", 9999999, 0, 0, false, kStandingObstacleFilter,
         {98.5, -117.5, 130.5, 75.5, 130.5, 114.5, -130.5, 114.5, -130.5, 75.5, -98.5, -117.5}, 0},
        {"snake", 9999999, 0, 0, false, kStandingObstacleFilter, {}, 92},
        {"spike", 9999999, 0, 0, true, kSpikesFilter, {101, -128, 101, 51, -109, 51, -109, -128}, 0},
    };
    return shapes;
}

}  // namespace

ShapeData GameShapes::physicsData(double scale) {
    ShapeData::Bodies bodies;
    for (const StoredShape& s : storedShapes()) {
        engine::FixtureDef f;
        f.density = s.density;
        f.friction = s.friction;
        f.bounce = s.bounce;
        f.isSensor = s.isSensor;
        f.filter = s.filter;
        // An empty point list is what marks a circle. At scale 0.25 the ball's radius 92.005
        // becomes 23.00125, and the hero's lowest edge at y 108 becomes 27.
        if (s.polygon.empty()) {
            f.radius = s.radius * scale;
        } else {
            for (double v : s.polygon) f.shape.push_back(v * scale);
        }
        bodies[s.name].push_back({"", std::move(f)});
    }
    return ShapeData(std::move(bodies));
}

// `function` only names the calling method in the error text.
const std::vector<ShapeFixture>& ShapeData::body(std::string_view name, std::string_view function) const {
    auto it = data_.find(name);
    if (it == data_.end())
        throw vl::Error("ERROR : Game-shapes : " + std::string(function) + " - no body named \"" + std::string(name) +
                        "\"");
    return it->second;
}

std::vector<engine::FixtureDef> ShapeData::get(std::string_view name) const {
    std::vector<engine::FixtureDef> out;
    for (const ShapeFixture& f : body(name, "get")) out.push_back(f.fixture);
    return out;
}

const std::string& ShapeData::getFixtureId(std::string_view name, std::size_t index) const {
    const auto& fixtures = body(name, "getFixtureId");
    // Indices count from 1, so 0 must be refused before index - 1 wraps round; with one fixture
    // only index 1 passes.
    if (index < 1 || index > fixtures.size())
        throw vl::Error("ERROR : Game-shapes : getFixtureId - \"" + std::string(name) + "\" has no fixture " +
                        std::to_string(index));
    return fixtures[index - 1].peFixtureId;
}

namespace {
vl::Value gameShapesModule(engine::App&) { return vl::Value(std::make_shared<GameShapes>()); }
}  // namespace

VL_REGISTER_MODULE(modules::assets::ScreenGame::GameShapes, gameShapesModule);

}  // namespace game
