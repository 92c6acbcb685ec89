// The physics step of a run-like world, through engine::PhysicsWorld and through bare Box2D
// of the same world, and the ratio of the two ("ratio", goal <= 1.3).
//
// The world, of the size of the game's own (a run's world holds 19 to 30 bodies; RunTick in
// RunBench.cpp measures the frame against a bare copy of that very world): the hero as a
// dynamic circle with its magnet sensor (pivot) and smasher sensor (weld), 10 static platforms
// of 2-3 solid sections with holes, 10 coin sensors locked in place by damping. Each step the hero is steered sideways (direction flips every 1.5 s),
// wraps around the screen's sides and goes back to the top below the last platform, so that
// it keeps landing, rolling, falling through holes and crossing coins.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace {

using engine::BodyDef;
using engine::BodyType;
using engine::FixtureDef;

constexpr double kScreenWidth = 320;
constexpr double kTopY = 60;
constexpr int kPlatforms = 10;
constexpr int kCoins = 10;
constexpr double kPlatformGap = 110;
constexpr double kBottomY = 150 + kPlatformGap * kPlatforms;

// ---- the world as data ----------------------------------------------------------------------

struct BodySpec {
    double x, y;
    BodyDef def;
};

FixtureDef box(double l, double r, double t, double b, std::uint16_t cat, std::uint16_t mask) {
    FixtureDef f;
    f.shape = {r, t, r, b, l, b, l, t};
    f.density = 2;
    f.friction = 1;
    f.filter = {cat, mask, 0};
    return f;
}

FixtureDef circle(double radius, double density, std::uint16_t cat, std::uint16_t mask, bool sensor) {
    FixtureDef f;
    f.radius = radius;
    f.density = density;
    f.friction = 0;
    f.isSensor = sensor;
    f.filter = {cat, mask, 0};
    return f;
}

// Index 0 hero, 1 magnet, 2 smasher; then platforms and coins.
std::vector<BodySpec> runLikeWorld() {
    std::vector<BodySpec> specs;
    FixtureDef hero = circle(23, 2, 2, 220, false);
    hero.friction = 1;
    specs.push_back({160, kTopY, {.fixtures = {hero}, .isFixedRotation = false, .isSleepingAllowed = false}});
    specs.push_back({160, kTopY, {.fixtures = {circle(131.28, 0, 32, 8, true)}, .isFixedRotation = true}});
    specs.push_back({160, kTopY, {.fixtures = {circle(6.255, 0, 32768, 0, true)}}});
    for (int i = 0; i < kPlatforms; ++i) {
        const double y = 150 + kPlatformGap * i;
        const int sections = 2 + i % 2;
        // Sections from x = -300 to 620 with holes of 70 units, placed differently on each.
        std::vector<double> holes = {40.0 + (i * 73) % 150};
        if (sections == 3) holes.push_back(holes[0] + 130 + (i * 31) % 60);
        BodyDef def;
        def.type = BodyType::Static;
        double left = -300;
        for (int s = 0; s < sections; ++s) {
            const double right = s + 1 < sections ? holes[s] : 620;
            def.fixtures.push_back(box(left - 160, right - 160, -12, 12, 4, 91));
            left = right + 70;
        }
        specs.push_back({160, y, def});
    }
    for (int i = 0; i < kCoins; ++i) {
        const double x = 20 + (i * 97) % 280;
        const double y = 150 + kPlatformGap * i - 40;
        specs.push_back({x, y, {.fixtures = {circle(20, 2, 8, 34, true)}, .linearDamping = 10000}});
    }
    return specs;
}

// The steering of step n: +300 or -300 units/s, flipping every 90 steps.
double steering(long n) { return (n / 90) % 2 == 0 ? 300.0 : -300.0; }

// Where the hero must be put back, if anywhere: wrapped around the sides or back to the top.
bool placeBack(double x, double y, double& nx, double& ny) {
    nx = x;
    ny = y;
    if (x < 0) nx = x + kScreenWidth;
    if (x > kScreenWidth) nx = x - kScreenWidth;
    if (y > kBottomY) ny = kTopY;
    return nx != x || ny != y;
}

// ---- through the wrapper --------------------------------------------------------------------

class BenchHost : public vl::Object, public engine::BodyHost {
public:
    double x = 0, y = 0, rotation = 0;
    engine::EventDispatcher events;
    std::shared_ptr<engine::BodyLink> link;
    void moveTo(double nx, double ny) {
        x = nx;
        if (link) link->hostMoved();
        y = ny;
        if (link) link->hostMoved();
    }
    double hostX() const override { return x; }
    double hostY() const override { return y; }
    double hostRotation() const override { return rotation; }
    void setTransformFromBody(double nx, double ny, double r) override {
        x = nx;
        y = ny;
        rotation = r;
    }
    bool hostRemoved() const override { return false; }
    vl::ObjectPtr hostObject() override { return shared_from_this(); }
    bool hostDispatch(engine::CollisionEvent& event) override { return events.dispatch(event); }
    bool hostListens(std::string_view name) const override { return events.has(name); }
    void setBodyLink(std::shared_ptr<engine::BodyLink> l) override { link = std::move(l); }
    std::shared_ptr<engine::BodyLink> bodyLink() const override { return link; }
};

class WrapperRun {
public:
    WrapperRun() : world_(app_.get<engine::PhysicsWorld>()) {
        for (const BodySpec& spec : runLikeWorld()) {
            auto host = std::make_shared<BenchHost>();
            host->x = spec.x;
            host->y = spec.y;
            bodies_.push_back(world_.addBody(*host, spec.def));
            hosts_.push_back(std::move(host));
        }
        world_.newPivotJoint(*bodies_[0], *bodies_[1], 160, kTopY);
        world_.newWeldJoint(*bodies_[0], *bodies_[2], 160, kTopY);
        for (int i = 0; i < 2; ++i)
            (void)hosts_[i]->events.on<engine::CollisionEvent>([this](const auto&) { ++events; });
    }
    void advance() {
        engine::Body& hero = *bodies_[0];
        hero.setLinearVelocity(steering(n_++), hero.linearVelocity().y);
        world_.step();
        double nx, ny;
        if (placeBack(hosts_[0]->x, hosts_[0]->y, nx, ny))
            for (int i = 0; i < 3; ++i) hosts_[i]->moveTo(nx, ny);
    }
    double heroY() const { return hosts_[0]->y; }
    long events = 0;

private:
    engine::App app_;
    engine::PhysicsWorld& world_;
    std::vector<std::shared_ptr<BenchHost>> hosts_;
    std::vector<std::shared_ptr<engine::Body>> bodies_;
    long n_ = 0;
};

// ---- bare Box2D -----------------------------------------------------------------------------

// Content units to metres, rounded as the wrapper rounds them.
float metres(double units) { return static_cast<float>(units * (1.0 / 30.0)); }

class BareRun {
public:
    BareRun() : world_(b2Vec2(0.0f, 40.0f)) {
        for (const BodySpec& spec : runLikeWorld()) {
            b2BodyDef bd;
            bd.type = spec.def.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
            bd.position.Set(metres(spec.x), metres(spec.y));
            bd.fixedRotation = spec.def.isFixedRotation;
            bd.allowSleep = spec.def.isSleepingAllowed;
            bd.linearDamping = static_cast<float>(spec.def.linearDamping);
            b2Body* body = world_.CreateBody(&bd);
            for (const FixtureDef& f : spec.def.fixtures) {
                b2PolygonShape polygon;
                b2CircleShape disc;
                b2FixtureDef fd;
                if (!f.shape.empty()) {
                    std::vector<b2Vec2> points;
                    for (std::size_t i = 0; i < f.shape.size(); i += 2)
                        points.emplace_back(metres(f.shape[i]), metres(f.shape[i + 1]));
                    polygon.Set(points.data(), static_cast<int32>(points.size()));
                    fd.shape = &polygon;
                } else {
                    disc.m_radius = metres(*f.radius);
                    fd.shape = &disc;
                }
                fd.density = static_cast<float>(f.density);
                fd.friction = static_cast<float>(f.friction);
                fd.isSensor = f.isSensor;
                fd.filter.categoryBits = f.filter.categoryBits;
                fd.filter.maskBits = f.filter.maskBits;
                body->CreateFixture(&fd);
            }
            if (body->GetType() == b2_dynamicBody && body->GetMass() == 0.0f) {
                // What the wrapper does with a body without density: 1 kg.
                b2MassData unit, md;
                body->GetFixtureList()->GetShape()->ComputeMass(&unit, 1.0f);
                md.mass = 1.0f;
                md.center = unit.center;
                md.I = unit.I / unit.mass;
                body->SetMassData(&md);
            }
            bodies_.push_back(body);
        }
        b2RevoluteJointDef pivot;
        pivot.Initialize(bodies_[0], bodies_[1], bodies_[0]->GetPosition());
        world_.CreateJoint(&pivot);
        b2WeldJointDef weld;
        weld.Initialize(bodies_[0], bodies_[2], bodies_[0]->GetPosition());
        world_.CreateJoint(&weld);
    }
    void advance() {
        b2Body* hero = bodies_[0];
        hero->SetLinearVelocity(
            b2Vec2(metres(steering(n_++)), hero->GetLinearVelocity().y));
        world_.Step(1.0f / 60.0f, 8, 3);
        const b2Vec2 p = hero->GetPosition();
        double nx, ny;
        if (placeBack(p.x * 30.0, p.y * 30.0, nx, ny)) {
            const b2Vec2 to(metres(nx), metres(ny));
            for (int i = 0; i < 3; ++i) bodies_[i]->SetTransform(to, bodies_[i]->GetAngle());
        }
    }

    double heroY() const { return bodies_[0]->GetPosition().y * 30.0; }

private:
    b2World world_;
    std::vector<b2Body*> bodies_;
    long n_ = 0;
};

// ---- benchmarks -----------------------------------------------------------------------------

template <class Run>
void warmUp(Run& run) {
    for (int i = 0; i < 120; ++i) run.advance();
}

void BM_PhysicsRunLikeStepWrapper(benchmark::State& state) {
    WrapperRun run;
    warmUp(run);
    const auto tables = vl::Table::createdCount();
    for (auto _ : state) run.advance();
    state.counters["collisionEvents"] = static_cast<double>(run.events);
    state.counters["tables"] = static_cast<double>(vl::Table::createdCount() - tables);
}
BENCHMARK(BM_PhysicsRunLikeStepWrapper);

void BM_PhysicsRunLikeStepBare(benchmark::State& state) {
    BareRun run;
    warmUp(run);
    for (auto _ : state) run.advance();
}
BENCHMARK(BM_PhysicsRunLikeStepBare);

// Both worlds in alternating slices of 60 steps, so that the machine's drift hits both alike;
// the time per iteration is that of 60 steps of each.
void BM_PhysicsRunLikeStepRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    WrapperRun wrapper;
    BareRun bare;
    warmUp(wrapper);
    warmUp(bare);
    Clock::duration wrapperTime{}, bareTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 60; ++i) wrapper.advance();
        auto t1 = Clock::now();
        for (int i = 0; i < 60; ++i) bare.advance();
        auto t2 = Clock::now();
        wrapperTime += t1 - t0;
        bareTime += t2 - t1;
    }
    // Both must have simulated the same thing for the ratio to mean anything.
    state.counters["heroYApart"] = std::abs(wrapper.heroY() - bare.heroY());
    state.counters["ratio"] =
        bareTime.count() > 0 ? static_cast<double>(wrapperTime.count()) / static_cast<double>(bareTime.count()) : 0.0;
}
BENCHMARK(BM_PhysicsRunLikeStepRatio);

// 50 contacts each step: 50 dynamic discs, each moved onto its static sensor and off it again
// on alternate steps, so every step begins or ends 50 contacts. Each disc's host and the runtime
// hear every contact: typed listeners (argument 0) or dynamic ones (1). "tables" counts the
// records made per step (none without a dynamic listener).
void BM_PhysicsStep50Contacts(benchmark::State& state) {
    constexpr int kPairs = 50;
    const bool dynamic = state.range(0) == 1;
    engine::App app;
    auto& world = app.get<engine::PhysicsWorld>();
    world.setGravity(0, 0);
    std::vector<std::shared_ptr<BenchHost>> sensors, discs;
    long contacts = 0;
    auto count = [&](const auto&) { ++contacts; };
    auto countRecord = [&](const vl::Value&) { return ++contacts, false; };
    std::vector<engine::ScopedConnection> listening;
    for (int i = 0; i < kPairs; ++i) {
        auto sensor = std::make_shared<BenchHost>();
        sensor->x = 40.0 * i;
        BodyDef fixed;
        fixed.type = BodyType::Static;
        fixed.fixtures = {box(-10, 10, -10, 10, 1, 0xFFFF)};
        fixed.fixtures[0].isSensor = true;
        world.addBody(*sensor, fixed);
        auto disc = std::make_shared<BenchHost>();
        disc->x = sensor->x;
        disc->y = 100;
        BodyDef moving;
        moving.fixtures = {circle(5, 1, 1, 0xFFFF, false)};
        moving.gravityScale = 0;
        moving.isSleepingAllowed = false;
        world.addBody(*disc, moving);
        listening.push_back(dynamic ? disc->events.add("collision", countRecord)
                                    : disc->events.on<engine::CollisionEvent>(count));
        sensors.push_back(std::move(sensor));
        discs.push_back(std::move(disc));
    }
    listening.push_back(dynamic ? app.runtime().addEventListener("collision", countRecord)
                                : app.runtime().on<engine::CollisionEvent>(count));
    long steps = 0;
    auto advance = [&] {
        const double y = steps++ % 2 == 0 ? 0 : 100;
        for (auto& d : discs) d->moveTo(d->x, y);
        world.step();
    };
    for (int i = 0; i < 4; ++i) advance();
    contacts = 0;
    steps = 0;
    const auto tables = vl::Table::createdCount();
    for (auto _ : state) advance();
    const double n = static_cast<double>(std::max<long>(1, steps));
    // Each contact is heard twice: by the disc's host and by the runtime.
    state.counters["contacts"] = static_cast<double>(contacts) / 2 / n;
    state.counters["tables"] = static_cast<double>(vl::Table::createdCount() - tables) / n;
}
BENCHMARK(BM_PhysicsStep50Contacts)->Arg(0)->Arg(1);

}  // namespace
