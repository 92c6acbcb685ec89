#pragma once
// engine::PhysicsWorld: the rigid-body world of the game (Box2D 2.4 underneath), an App service
// (app.get<PhysicsWorld>()).
//
// Sections: units and definitions · Body · joints (Joint, TouchJoint) · PhysicsWorld.
//
// Units: every position, size and velocity crossing this API is in content units (per second),
// every angle in degrees (per second); the world itself is in metres, 30 content units to the
// metre. Gravity is in metres per second squared, (0, 40) by default, y down. Density is kg per
// square metre, mass kg, force newtons.
//
// Bodies are made on a BodyHost (a display object) and live in the local coordinates of the
// host's parent. Writing the host's x, y or rotation moves its body; after each step the world
// writes moved bodies back to their hosts.
//
// Frame: while the world runs, the runtime's physics stage steps it once (1/60 s) per frame,
// writes positions back, then delivers the contacts Box2D reported during the step as
// "collision" events, in the order reported: first to the host of each side (`target` is that
// host, `other` the other one, `selfElement` and `otherElement` the 1-based fixture indices),
// then once to the runtime (`target`/`selfElement` the first side). `phase` is "began" or
// "ended". Listeners may create, move, switch and remove bodies while events are delivered.
//
// Contact ends: disabling a body (setBodyActive(false)), removing it (removeBody, the host's
// removal) or destroying its host ends its contacts, and each of them is delivered as "ended",
// with the next delivery (the current one when it happens inside a listener). A host that was
// removed receives nothing more; a host destroyed without removal appears as a nil `other`.
// The runtime listener is skipped only when neither side's host is left to receive the event.
//
// Box2D 2.4.1 would leave a dynamic body without density massless and immovable: such a body
// weighs 1 kg. Polygons are hulled and checked before Box2D sees them (a malformed fixture
// raises). No force or torque is ever applied (bodies move by gravity, velocities, joints and
// their hosts), so the world leaves Box2D's clearing of forces after each step off; whatever
// comes to apply forces must clear them itself. Joints: pivot, weld and touch (a mouse joint anchored on a hidden ground body); a
// body's removal removes its joints. The same world and the same inputs step bit-identically.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "engine/physics/BodyHost.hpp"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

class App;

// Content units per world metre.
inline constexpr double kPhysicsUnitsPerMetre = 30.0;

// A point or a velocity in content units (per second).
struct PhysicsVec {
    double x = 0;
    double y = 0;
};

enum class BodyType { Static, Dynamic };

// Which fixtures meet: two fixtures touch iff (maskA & categoryB) and (maskB & categoryA), and
// fixtures of one nonzero group always (positive) or never (negative) touch.
struct CollisionFilter {
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    std::int16_t groupIndex = 0;
    // {categoryBits, maskBits, groupIndex}: numbers taken to their low 16 bits.
    static void schema(vl::Schema<CollisionFilter>& s);
};

// A flat vertex list x1, y1, x2, y2, ... of a fixture. A polygon's numbers (at most 8
// vertices) live in place, so that copying a fixture allocates nothing; a longer list, which
// no polygon accepts but a record may still give (and addBody refuses by name), moves to the
// heap. Reads and writes as a table of numbers.
class VertexList {
public:
    using value_type = double;
    using ValueList = void;
    static constexpr std::size_t kInPlace = 16;

    VertexList() = default;
    VertexList(std::initializer_list<double> numbers) { assign(numbers.begin(), numbers.end()); }
    VertexList(const VertexList&) = default;
    VertexList& operator=(const VertexList&) = default;
    VertexList(VertexList&& o) noexcept : inPlace_(o.inPlace_), spilled_(std::move(o.spilled_)), size_(o.size_) {
        o.clear();
    }
    VertexList& operator=(VertexList&& o) noexcept {
        if (this != &o) {
            inPlace_ = o.inPlace_;
            spilled_ = std::move(o.spilled_);
            size_ = o.size_;
            o.clear();
        }
        return *this;
    }
    VertexList& operator=(std::initializer_list<double> numbers) {
        assign(numbers.begin(), numbers.end());
        return *this;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return spilled_.empty() ? inPlace_.data() : spilled_.data(); }
    const double* data() const { return spilled_.empty() ? inPlace_.data() : spilled_.data(); }
    double* begin() { return data(); }
    double* end() { return data() + size_; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size_; }
    double& operator[](std::size_t i) { return data()[i]; }
    double operator[](std::size_t i) const { return data()[i]; }

    void push_back(double x) {
        if (size_ < kInPlace) {
            inPlace_[size_++] = x;
            return;
        }
        if (spilled_.empty()) spilled_.assign(inPlace_.begin(), inPlace_.end());
        spilled_.push_back(x);
        ++size_;
    }
    void clear() {
        size_ = 0;
        spilled_.clear();
    }
    bool operator==(const VertexList& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    // The numbers while there are kInPlace or fewer; spilled_ holds them all (and is not
    // empty) once there are more.
    std::array<double, kInPlace> inPlace_{};
    std::vector<double> spilled_;
    std::size_t size_ = 0;
};

// One fixture of a body: a convex polygon (`shape`) or else a circle (`radius`).
struct FixtureDef {
    double density = 1;      // kg per square metre
    double friction = 0.3;   // Coulomb coefficient
    double bounce = 0;       // restitution, 0..1
    bool isSensor = false;   // reports contacts without colliding
    CollisionFilter filter;
    // Flat vertex list x1, y1, x2, y2, ... in content units in the body's frame: 3 to 8
    // vertices of a convex polygon, in any winding.
    VertexList shape;
    // A circle centred on the body's origin, content units; used when `shape` is empty.
    std::optional<double> radius;

    // An open fixture record {density, friction, bounce, isSensor, filter = {categoryBits,
    // maskBits, groupIndex}, shape = {x1, y1, ...}, radius} (vl::fromValue); absent keys keep
    // the defaults.
    static void schema(vl::Schema<FixtureDef>& s);
};

// A body to make; the switches are the body's starting state.
struct BodyDef {
    BodyType type = BodyType::Dynamic;
    std::vector<FixtureDef> fixtures;  // in order: fixture i reports element i + 1
    double gravityScale = 1;
    bool isFixedRotation = false;
    double linearDamping = 0;          // 1/s
    bool isSleepingAllowed = true;
    bool isAwake = true;
    bool isBodyActive = true;
};

class PhysicsWorld;
struct PhysicsWorldCore;

// A body in the world. The world owns it while it exists; a shared handle stays valid after
// removal, reporting exists() false, reading defaults and ignoring writes.
class Body : public vl::Object {
public:
    ~Body() override;
    std::string typeName() const override { return "body"; }

    // False once the body was removed (or the world stopped or went away).
    bool exists() const { return body_ != nullptr; }
    BodyType type() const { return type_; }
    // The host, while the body exists.
    BodyHost* host() const { return host_; }
    std::size_t fixtureCount() const;

    // Position (content units, the host parent's coordinates) and rotation (degrees).
    PhysicsVec position() const;
    double rotation() const;

    // Linear velocity, content units per second.
    PhysicsVec linearVelocity() const;
    void setLinearVelocity(double vx, double vy);
    // Angular velocity, degrees per second (clockwise on screen).
    double angularVelocity() const;
    void setAngularVelocity(double degreesPerSecond);

    // Active bodies take part in the simulation; deactivating ends the body's contacts.
    bool isBodyActive() const;
    void setBodyActive(bool active);
    bool isAwake() const;
    void setAwake(bool awake);
    bool isSleepingAllowed() const;
    void setSleepingAllowed(bool allowed);
    // True when every fixture is a sensor; setting switches every fixture.
    bool isSensor() const;
    void setSensor(bool sensor);
    double gravityScale() const;
    void setGravityScale(double scale);
    bool isFixedRotation() const;
    void setFixedRotation(bool fixed);
    double linearDamping() const;
    void setLinearDamping(double damping);
    // The first fixture's friction; setting changes every fixture and the body's live contacts.
    double friction() const;
    void setFriction(double friction);
    // Mass in kg (a dynamic body without density weighs 1 kg).
    double mass() const;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldCore;
    Body() = default;
    void syncFromHost();

    PhysicsWorldCore* core_ = nullptr;
    b2Body* body_ = nullptr;
    BodyHost* host_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    std::size_t slot_ = 0;         // index in the world's body list
    std::size_t dynamicSlot_ = 0;  // index in the world's list of dynamic bodies (dynamic ones only)
    float lastX_ = 0, lastY_ = 0;  // the transform last written to or read from the host (m, rad)
    float lastAngle_ = 0;
};

// A joint between bodies; the world owns it until it is removed or one of its bodies goes.
class Joint : public vl::Object {
public:
    enum class Kind { Pivot, Weld, Touch };
    ~Joint() override;
    std::string typeName() const override { return "joint"; }
    Kind kind() const { return kind_; }
    // False once removed, or once one of its bodies was removed.
    bool exists() const { return joint_ != nullptr; }
    // Removes it from the world; nothing when it is gone already.
    void remove();

protected:
    friend class PhysicsWorld;
    friend struct PhysicsWorldCore;
    explicit Joint(Kind kind) : kind_(kind) {}

    Kind kind_;
    PhysicsWorldCore* core_ = nullptr;
    b2Joint* joint_ = nullptr;
    std::size_t slot_ = 0;  // index in the world's joint list
};

// How hard a touch joint pulls.
struct TouchJointDef {
    std::optional<double> maxForce;  // newtons; absent: 1000 times the body's mass
    double frequency = 5;            // Hz
    double dampingRatio = 0.7;
};

// Pulls one point of a body toward a target point (a finger, a latch).
class TouchJoint : public Joint {
public:
    std::string typeName() const override { return "touchJoint"; }
    // Target point, content units (the bodies' coordinates); setting wakes the body.
    PhysicsVec target() const;
    void setTarget(double x, double y);
    double maxForce() const;
    void setMaxForce(double newtons);
    double frequency() const { return frequency_; }
    void setFrequency(double hertz);
    double dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(double ratio);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldCore;
    TouchJoint() : Joint(Kind::Touch) {}
    void applySpring();
    double frequency_ = 5;
    double dampingRatio_ = 0.7;
    PhysicsVec lastTarget_;  // kept for reading after the joint is gone
};

// A fixture's outline for the debug ("hybrid") drawing, in the bodies' coordinates.
struct DebugShape {
    const BodyHost* host = nullptr;
    BodyType type = BodyType::Dynamic;
    bool isSensor = false;
    bool isAwake = true;
    bool isBodyActive = true;
    bool isCircle = false;
    PhysicsVec centre;                 // circles
    double radius = 0;                 // circles
    std::vector<PhysicsVec> vertices;  // polygons, in winding order
};

class PhysicsWorld {
public:
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    // Installs the world's frame stage on app's runtime. The world starts stopped.
    explicit PhysicsWorld(App& app);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- running ----
    // Steps once per frame from the next physics stage on.
    void start();
    // Freezes the simulation; bodies keep their velocities and contacts.
    void pause();
    // Ends the simulation: every body and joint is removed (their hosts lose their links) and
    // pending events are dropped. Gravity stays; start() begins again with an empty world.
    void stop();
    bool isRunning() const;
    // One step of 1/60 s now, the write-back and the delivery; the frame stage does this
    // while the world runs. Not from inside a collision listener.
    void step();

    // Makes room while a game loads a run for what its play makes: `bodies` bodies more than the
    // world has (their handles and links as pooled blocks only, the world's lists of them) and
    // `contacts` contacts that begin or end in one step. Past the room everything still works:
    // the pools and lists grow. stop() lets the contacts' room go.
    void reserve(std::size_t bodies, std::size_t contacts);

    // Gravity in metres per second squared (y down).
    void setGravity(double gx, double gy);
    PhysicsVec gravity() const;

    // ---- bodies ----
    // Makes a body at the host's position and rotation and links the host to it. Raises
    // vl::Error when the host has a body already or a fixture is malformed.
    std::shared_ptr<Body> addBody(BodyHost& host, const BodyDef& def);
    // Removes the host's body and unlinks it; false when it had none.
    bool removeBody(BodyHost& host);
    // The host's body, or nullptr.
    static std::shared_ptr<Body> bodyOf(const BodyHost& host);
    // The same without a hold taken: valid while the host keeps that body (no removal, no new
    // body, no removal of the host in between), for a read or a write made at once.
    static Body* bodyPtrOf(const BodyHost& host);
    std::size_t bodyCount() const;

    // ---- joints ----
    // A pivot (revolute) joint at an anchor point (content units).
    std::shared_ptr<Joint> newPivotJoint(Body& a, Body& b, double anchorX, double anchorY);
    // A weld joint at an anchor point: the bodies keep their relative position and angle.
    std::shared_ptr<Joint> newWeldJoint(Body& a, Body& b, double anchorX, double anchorY);
    // A touch joint grabbing the body at (x, y), which is also its first target.
    std::shared_ptr<TouchJoint> newTouchJoint(Body& body, double x, double y, const TouchJointDef& def = {});
    // Removes a joint; false when it was gone already.
    bool removeJoint(Joint& joint);
    std::size_t jointCount() const;

    // ---- debug drawing ----
    std::vector<DebugShape> debugShapes() const;

    // ---- measuring ----
    // Copies the world into `out`, an empty Box2D world: its settings, every body (type, pose,
    // velocities, damping, flags, mass) with its fixtures (shapes, material, filters) and every
    // joint, in creation order. No listener and no host: a step of the copy is a bare step of
    // this world (the benchmarks' baseline). A fresh copy makes its contacts in its first step.
    void copyTo(b2World& out) const;

private:
    // Raises unless the body exists in this world.
    void requireBody(const Body& body, const char* what) const;
    std::unique_ptr<PhysicsWorldCore> core_;
    ScopedConnection stage_;  // the physics stage, removed with the world
};

}  // namespace engine
