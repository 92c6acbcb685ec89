#pragma once
// The physics shapes of the game scene's bodies that are not platforms (module
// "assets.ScreenGame.Game-shapes"), and the collision categories of the whole game.
//
// Shapes are stored at the size of their art and scaled by the reader: the run controller, the
// items, the magnet and smasher effects and the obstacles each take a copy at scale 0.25 when
// they load (physicsData). Polygons are x, y pairs in the body's frame (y down), circles are
// centred on the body's origin.
//
// The category table below is the game's one source of collision bits; platforms, which build
// their own boxes, take their filter from it too. Two fixtures meet (or, for sensors, report a
// contact) only when each one's mask holds the other's category.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace game {

namespace collision {

// The categories, one bit each.
inline constexpr std::uint16_t kHero = 2;         // the hero and its ball
inline constexpr std::uint16_t kPlatform = 4;     // platform sections and their pass-through sensors
inline constexpr std::uint16_t kCoin = 8;
inline constexpr std::uint16_t kPowerUp = 16;     // the golden watermelon and the power-ups
inline constexpr std::uint16_t kMagnet = 32;      // the magnet's sensor
inline constexpr std::uint16_t kObstacle = 64;    // bobcat, snake and spikes
inline constexpr std::uint16_t kSmasher = 32768;  // the smasher's sensor, a flag carrier
// Masks also hold 1 (platforms) and 128 (hero and ball), which no body uses.
inline constexpr std::uint16_t kNoBody1 = 1, kNoBody128 = 128;

// The filter of each kind of body (group 0 everywhere).
inline constexpr engine::CollisionFilter kHeroFilter{kHero, kPlatform | kCoin | kPowerUp | kObstacle | kNoBody128, 0};
inline constexpr engine::CollisionFilter kPlatformFilter{kPlatform, kNoBody1 | kHero | kCoin | kPowerUp | kObstacle, 0};
inline constexpr engine::CollisionFilter kCoinFilter{kCoin, kHero | kMagnet, 0};
inline constexpr engine::CollisionFilter kPowerUpFilter{kPowerUp, kHero, 0};
inline constexpr engine::CollisionFilter kMagnetFilter{kMagnet, kCoin, 0};
// Bobcat and snake stand on platforms; spikes meet the hero and the ball only.
inline constexpr engine::CollisionFilter kStandingObstacleFilter{kObstacle, kHero | kPlatform, 0};
inline constexpr engine::CollisionFilter kSpikesFilter{kObstacle, kHero, 0};
inline constexpr engine::CollisionFilter kSmasherFilter{kSmasher, 0, 0};

static_assert(kHeroFilter.maskBits == 220 && kPlatformFilter.maskBits == 91 && kCoinFilter.maskBits == 34);
static_assert(kPowerUpFilter.maskBits == 2 && kMagnetFilter.maskBits == 8 && kStandingObstacleFilter.maskBits == 6);
static_assert(kSpikesFilter.maskBits == 2 && kSmasherFilter.maskBits == 0);

// Whether fixtures of the two filters meet.
constexpr bool meet(const engine::CollisionFilter& a, const engine::CollisionFilter& b) {
    return (a.maskBits & b.categoryBits) != 0 && (b.maskBits & a.categoryBits) != 0;
}

}  // namespace collision

// One fixture of a shape: its name ("" for every fixture here) and its definition.
struct ShapeFixture {
    std::string peFixtureId;
    engine::FixtureDef fixture;
};

// A scaled copy of every shape; the reader's own, independent of every other copy.
class ShapeData {
public:
    using Bodies = std::map<std::string, std::vector<ShapeFixture>, std::less<>>;
    explicit ShapeData(Bodies data) : data_(std::move(data)) {}

    // Body name -> its fixtures (one each here).
    const Bodies& data() const { return data_; }
    Bodies& data() { return data_; }
    // The fixtures of a body, in order, ready for engine::BodyDef::fixtures. The name must be
    // one of the bodies: "hero", "ball", "coin", "powerup", "magneticSensor",
    // "smasherSensor", "bobcat", "snake", "spike"; another raises vl::Error.
    std::vector<engine::FixtureDef> get(std::string_view name) const;
    // The name of the body's `index`-th fixture (from 1); raises for a body or index it lacks.
    const std::string& getFixtureId(std::string_view name, std::size_t index) const;

private:
    const std::vector<ShapeFixture>& body(std::string_view name, std::string_view function) const;
    Bodies data_;
};

// The module's value.
class GameShapes : public vl::Object {
public:
    std::string typeName() const override { return "Game-shapes"; }
    // A new copy of the stored shapes with every polygon coordinate and radius times `scale`.
    static ShapeData physicsData(double scale = 1);
};

}  // namespace game
