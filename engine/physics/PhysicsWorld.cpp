// The physics world on Box2D 2.4.
//
// Sections: conversions · the world's core (contact recording, body and joint lifetimes,
// write-back, delivery) · fixtures · Body · joints · PhysicsWorld.
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <exception>
#include <new>
#include <unordered_map>
#include <utility>

#include <box2d/box2d.h>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Lent.hpp"
#include "engine/Pool.hpp"

namespace engine {

// ---- conversions ----------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
// Content units stay in double and become float metres only at this border. Lengths, positions and
// linear velocities all go through toWorld and toUnits, so a value that skips them is off by
// kPhysicsUnitsPerMetre.
constexpr double kMetresPerUnit = 1.0 / kPhysicsUnitsPerMetre;

b2Vec2 toWorld(double x, double y) {
    return b2Vec2(static_cast<float>(x * kMetresPerUnit), static_cast<float>(y * kMetresPerUnit));
}
PhysicsVec toUnits(const b2Vec2& v) {
    return {static_cast<double>(v.x) * kPhysicsUnitsPerMetre, static_cast<double>(v.y) * kPhysicsUnitsPerMetre};
}
float toRadians(double degrees) { return static_cast<float>(degrees * kPi / 180.0); }
// The angle is not wrapped: Box2D lets it grow with every turn, so a body that has spun round
// twice reads 720 degrees, not 0.
double toDegrees(float radians) { return static_cast<double>(radians) * 180.0 / kPi; }

// The user data holds the raw address of the Body, which the core's `bodies` list keeps alive as
// long as the Box2D body exists. The ground body has no user data and gives null.
Body* bodyOfB2(b2Body* b) { return reinterpret_cast<Body*>(b->GetUserData().pointer); }

// Box2D 2.4 leaves a dynamic body without density massless, and a massless body neither falls
// nor gives way to a joint. Such a body weighs 1 kg, spread as its fixtures are. Box2D resets
// the mass whenever fixtures or fixed rotation change, so this follows each such change.
void ensureMass(b2Body* b) {
    // A body with a density keeps the mass Box2D worked out for it; static bodies stay at zero
    // mass.
    if (b->GetType() != b2_dynamicBody || b->GetMass() > 0.0f) return;
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData unit;
        // Each shape is measured as if its density were 1, which gives its share of the weight.
        // Two fixtures of mass 2 and 6 make a sum of 8, so the second pulls the centre three times
        // as hard.
        f->GetShape()->ComputeMass(&unit, 1.0f);
        mass += unit.mass;
        centre += unit.mass * unit.center;
        // ComputeMass gives the inertia about the body's origin, and SetMassData expects it about
        // the same point, so the shares can simply be added.
        inertia += unit.I;
    }
    b2MassData data;
    data.mass = 1.0f;
    data.center = mass > 0.0f ? (1.0f / mass) * centre : b2Vec2(0.0f, 0.0f);
    // Dividing by the summed mass scales the inertia to a total of 1 kg: a sum of 8 with inertia 4
    // becomes 0.5. A body without fixtures gets 1 kg at its origin and no inertia, so it falls but
    // does not turn.
    data.I = mass > 0.0f ? inertia / mass : 0.0f;
    b->SetMassData(&data);
}

// The link a host holds while it has a body: the host's side of the contract.
class Link final : public BodyLink {
public:
    explicit Link(std::shared_ptr<Body> body) : body_(std::move(body)) {}
    ~Link() override;
    void hostMoved() override;
    void hostRemoved() override;
    std::shared_ptr<Body> worldBody() const override { return body_; }
    Body* worldBodyPtr() const override { return body_.get(); }

private:
    // This shared hold keeps the Body object valid for the link's calls even after the world has
    // dropped it. The Box2D body behind it may be gone by then, which `core_` being null shows.
    std::shared_ptr<Body> body_;
};

}  // namespace

// ---- collision events ----------------------------------------------------------------------

vl::Value CollisionEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("phase", phase == CollisionPhase::Began ? "began" : "ended");
    e.set("target", vl::Value(target));
    e.set("other", vl::Value(other));
    e.set("selfElement", selfElement);
    e.set("otherElement", otherElement);
    return e;
}

CollisionEvent CollisionEvent::fromValue(const vl::Value& record) {
    CollisionEvent e;
    // Whatever is not "ended" reads as Began, so a record without a usable phase counts as a
    // beginning. Sides that are not objects become null.
    e.phase = record.get("phase").stringOr("began") == "ended" ? CollisionPhase::Ended : CollisionPhase::Began;
    e.target = record.get("target").isObject() ? record.get("target").asObject() : nullptr;
    e.other = record.get("other").isObject() ? record.get("other").asObject() : nullptr;
    e.selfElement = static_cast<int>(record.get("selfElement").numberOr(0));
    e.otherElement = static_cast<int>(record.get("otherElement").numberOr(0));
    return e;
}

// ---- the world's core -----------------------------------------------------------------------

// One contact that began or ended, as Box2D reported it; each side's host and its object are
// taken when it is recorded (the object keeps the host alive until delivery).
struct ContactRecord {
    bool began = true;
    std::array<BodyHost*, 2> host{nullptr, nullptr};
    std::array<vl::ObjectPtr, 2> object;
    std::array<int, 2> element{0, 0};
};

// Holds the Box2D world and the lists that mirror it. A frame steps the world, writes moved bodies
// back to their hosts and then delivers contacts, in that order, so listeners see hosts where the
// step left them. Contacts are only noted during the step because Box2D's world is locked then and
// may not be changed. Bodies and joints know their slot in the lists, which makes removal a swap
// with the last element instead of a search.
struct PhysicsWorldCore final : b2ContactListener {
    // The initial gravity is in metres per second squared, like the values setGravity takes, and
    // points along positive y.
    explicit PhysicsWorldCore(App& a) : app(a), world(b2Vec2(0.0f, 40.0f)) {
        world.SetContactListener(this);
        // Nothing here applies a force or a torque (bodies move by gravity, velocities, joints
        // and teleports), so every body's force stays zero and clearing it after each step
        // would only walk the body list.
        world.SetAutoClearForces(false);
        b2BodyDef groundDef;  // the anchor of touch joints; no fixtures, no user data
        ground = world.CreateBody(&groundDef);
    }

    App& app;
    b2World world;
    b2Body* ground = nullptr;
    bool running = false;
    // Off while everything is torn down, so that the contacts ended by destroying bodies produce
    // no events.
    bool recording = true;
    bool delivering = false;
    std::uint64_t generation = 0;  // counts stops: a delivery in progress ends with the world
    std::vector<std::shared_ptr<Body>> bodies;
    // The dynamic ones among them, the enabled ones first (the first `enabledDynamic`): what a
    // step may move. Only switching a body on or off changes whether Box2D has it enabled.
    std::vector<Body*> dynamicBodies;
    // The invariant: slots below this number hold enabled bodies, the others disabled ones.
    // writeBack relies on it, and placeDynamic and destroyBody keep it.
    std::size_t enabledDynamic = 0;
    std::vector<std::shared_ptr<Joint>> joints;
    std::vector<ContactRecord> records;
    std::vector<ContactRecord> spareRecords;  // the last delivery's batch, emptied
    // addBody's shapes' storage, kept from body to body.
    std::vector<b2PolygonShape> sparePolygons;
    std::vector<b2CircleShape> spareCircles;
    std::vector<std::pair<std::shared_ptr<Body>, bool>> pendingDestroy;  // asked for while stepping

    // b2ContactListener: only records.
    void BeginContact(b2Contact* contact) override { record(contact, true); }
    void EndContact(b2Contact* contact) override { record(contact, false); }

    // Runs inside Box2D's step for most contacts, but also from DestroyBody and from disabling a
    // body, which end contacts at once. Those records wait in the same list until the next
    // delivery.
    void record(b2Contact* contact, bool began) {
        if (!recording) return;
        ContactRecord r;
        r.began = began;
        b2Fixture* fixtures[2] = {contact->GetFixtureA(), contact->GetFixtureB()};
        for (int side = 0; side < 2; ++side) {
            // The ground has no Body and a body whose host is being destroyed has no host_. Such a
            // side is recorded without host, while the other side still learns of the contact.
            Body* body = bodyOfB2(fixtures[side]->GetBody());
            // The number addBody stored on the fixture: its place in the definition, counted from
            // 1.
            r.element[side] = static_cast<int>(fixtures[side]->GetUserData().pointer);
            if (body && body->host_) {
                r.host[side] = body->host_;
                r.object[side] = body->host_->hostObject();
            }
        }
        records.push_back(std::move(r));
    }

    // Bodies come and go with every object streamed through a run: their storage is pooled.
    static std::shared_ptr<Body> makeBody() {
        return makePooledShared<Body>([](void* at) { return ::new (at) Body(); });
    }

    // The body needs its Box2D body and type set before this call, since placeDynamic asks Box2D
    // whether it is enabled.
    void addBody(const std::shared_ptr<Body>& body) {
        body->slot_ = bodies.size();
        bodies.push_back(body);
        if (body->type_ == BodyType::Dynamic) {
            // A new body goes to the end, among the disabled ones, and placeDynamic then moves it
            // forward if it is enabled.
            body->dynamicSlot_ = dynamicBodies.size();
            dynamicBodies.push_back(body.get());
            placeDynamic(*body);
        }
    }

    // Each body's dynamicSlot_ must follow its place in the list. Swapping a slot with itself is
    // harmless, which the callers count on.
    void swapDynamic(std::size_t i, std::size_t j) {
        std::swap(dynamicBodies[i], dynamicBodies[j]);
        dynamicBodies[i]->dynamicSlot_ = i;
        dynamicBodies[j]->dynamicSlot_ = j;
    }

    // Moves a dynamic body to the part of dynamicBodies its enabled switch says.
    void placeDynamic(Body& body) {
        const bool enabled = body.body_->IsEnabled();
        const bool amongEnabled = body.dynamicSlot_ < enabledDynamic;
        if (enabled && !amongEnabled) {
            swapDynamic(body.dynamicSlot_, enabledDynamic);
            ++enabledDynamic;
        } else if (!enabled && amongEnabled) {
            // The count drops first, so that it names the last enabled slot, the one to swap with.
            --enabledDynamic;
            swapDynamic(body.dynamicSlot_, enabledDynamic);
        }
    }

    // Takes the body out of the world. `hostAlive` false: the host is being destroyed and is
    // not asked for anything any more.
    void destroyBody(Body& body, bool hostAlive) {
        if (!body.body_) return;
        // Done before anything else, even when the removal has to wait, so that neither the step's
        // contacts nor writeBack reach a host that is going away.
        if (!hostAlive) body.host_ = nullptr;
        // The list's hold is dropped further down and may be the last one; this one keeps `body`
        // valid to the end of the function.
        std::shared_ptr<Body> keep = bodies[body.slot_];
        if (world.IsLocked()) {
            // Box2D does not allow destroying a body during a step. stepOnce finishes the job
            // right after it. The same body can be queued twice, and the second round finds body_
            // null and returns.
            pendingDestroy.emplace_back(keep, hostAlive);
            return;
        }
        b2Body* b = body.body_;
        // Box2D destroys the body's joints with it; their handles learn it first.
        for (b2JointEdge* edge = b->GetJointList(); edge;) {
            b2JointEdge* next = edge->next;
            if (auto* joint = reinterpret_cast<Joint*>(edge->joint->GetUserData().pointer)) forgetJoint(*joint);
            edge = next;
        }
        // host_ must still be set here when the host lives on, because EndContact reads it to
        // record the end of each touching contact. It is cleared just below.
        world.DestroyBody(b);  // ends its contacts: EndContact records them
        body.body_ = nullptr;
        body.host_ = nullptr;
        body.core_ = nullptr;
        // With A, B, C enabled and D, E not, removing A goes in two swaps: A with C gives C, B, A,
        // D, E and a count of 2; A with E gives C, B, E, D, A. Popping A leaves the enabled ones
        // in front. A single swap with the last would have put the disabled E among them.
        if (body.type_ == BodyType::Dynamic) {
            // Out of the enabled part first, then out of the list.
            if (body.dynamicSlot_ < enabledDynamic) {
                --enabledDynamic;
                swapDynamic(body.dynamicSlot_, enabledDynamic);
            }
            swapDynamic(body.dynamicSlot_, dynamicBodies.size() - 1);
            dynamicBodies.pop_back();
        }
        const std::size_t slot = body.slot_;
        // The last body fills the gap and takes over its slot number. When the body is the last
        // itself, the move is skipped, as it would be a self-move.
        if (slot + 1 != bodies.size()) {
            bodies[slot] = std::move(bodies.back());
            bodies[slot]->slot_ = slot;
        }
        bodies.pop_back();
    }

    void addJoint(const std::shared_ptr<Joint>& joint, b2JointDef& def) {
        // The handle's raw address goes into the Box2D joint so that destroyBody can find the
        // handle from the joint's edge. The `joints` list keeps it alive for as long as the Box2D
        // joint exists.
        def.userData.pointer = reinterpret_cast<uintptr_t>(joint.get());
        joint->joint_ = world.CreateJoint(&def);
        joint->core_ = this;
        joint->slot_ = joints.size();
        joints.push_back(joint);
    }

    // Drops the handle's hold on its Box2D joint and the world's hold on the handle.
    void forgetJoint(Joint& joint) {
        if (joint.kind() == Joint::Kind::Touch) {
            auto& touch = static_cast<TouchJoint&>(joint);
            // Has to happen while joint_ is set, because target() asks the Box2D joint only then.
            // Afterwards the handle keeps answering with this last target.
            touch.lastTarget_ = touch.target();
        }
        // As in destroyBody, this keeps the handle valid while the list lets go of it.
        std::shared_ptr<Joint> keep = joints[joint.slot_];
        joint.joint_ = nullptr;
        joint.core_ = nullptr;
        const std::size_t slot = joint.slot_;
        if (slot + 1 != joints.size()) {
            joints[slot] = std::move(joints.back());
            joints[slot]->slot_ = slot;
        }
        joints.pop_back();
    }

    void destroyJoint(Joint& joint) {
        // Fetched first: forgetJoint clears the pointer, and the handle itself may be gone once it
        // returns, so `joint` is not touched after that call.
        b2Joint* j = joint.joint_;
        forgetJoint(joint);
        world.DestroyJoint(j);
    }

    void stepOnce() {
        world.Step(static_cast<float>(PhysicsWorld::kStepSeconds), PhysicsWorld::kVelocityIterations,
                   PhysicsWorld::kPositionIterations);
        // The queue is moved out before it is walked, so the loop does not depend on a list that
        // destroyBody can add to.
        auto pending = std::move(pendingDestroy);
        pendingDestroy.clear();
        // A host that was alive when the removal was asked for may have been destroyed since, and
        // a later release then cleared host_. Checking it again keeps the removal from treating
        // such a host as alive.
        for (auto& [body, hostAlive] : pending) destroyBody(*body, hostAlive && body->host_);
    }

    // Writes every dynamic body that moved back to its host.
    void writeBack() {
        // Each host is written on its own, so the order does not matter. A disabled body does
        // not move and is not written, so only the enabled part of the list is walked.
        for (std::size_t i = 0; i < enabledDynamic; ++i) {
            Body* body = dynamicBodies[i];
            const b2Body* b = body->body_;
            assert(b->IsEnabled());
            const b2Vec2& p = b->GetPosition();
            const float angle = b->GetAngle();
            // An exact comparison is wanted: a body at rest or asleep keeps the very same floats,
            // so its host is not written. Any change at all, however small, gets through.
            if (p.x == body->lastX_ && p.y == body->lastY_ && angle == body->lastAngle_) continue;
            if (!body->host_) continue;
            body->lastX_ = p.x;
            body->lastY_ = p.y;
            body->lastAngle_ = angle;
            body->host_->setTransformFromBody(static_cast<double>(p.x) * kPhysicsUnitsPerMetre,
                                              static_cast<double>(p.y) * kPhysicsUnitsPerMetre, toDegrees(angle));
        }
    }

    static bool present(BodyHost* host) { return host && !host->hostRemoved(); }

    void deliverOne(const ContactRecord& r) {
        const CollisionPhase phase = r.began ? CollisionPhase::Began : CollisionPhase::Ended;
        bool any = false;
        for (int side = 0; side < 2; ++side) {
            // Asked again for each side just before its turn, since the first side's listener may
            // have removed the other host.
            if (!present(r.host[side])) continue;
            any = true;
            if (!r.host[side]->hostListens(CollisionEvent::kName)) continue;
            // Each side sees itself as the target. For a contact of P, element 1, with Q, element
            // 3, P gets target P, selfElement 1, otherElement 3, and Q gets the mirror image.
            CollisionEvent event{phase, r.object[side], r.object[1 - side], r.element[side], r.element[1 - side]};
            r.host[side]->hostDispatch(event);
        }
        // The runtime-wide event goes out once per contact, with side 0 as the target. It is left
        // out if neither host was present, and not built when nobody listens.
        if (!any || !app.runtime().events().has(CollisionEvent::kName)) return;
        app.runtime().dispatchEvent(CollisionEvent{phase, r.object[0], r.object[1], r.element[0], r.element[1]});
    }

    // Delivers the recorded contacts in order, including those that listeners cause meanwhile.
    void deliver() {
        if (delivering) return;  // the running delivery picks up what is added
        if (records.empty()) return;
        delivering = true;
        const std::uint64_t started = generation;
        // The two lists' storage is kept from step to step.
        Lent<std::vector<ContactRecord>> lent(spareRecords);
        std::vector<ContactRecord>& batch = *lent;
        while (!records.empty()) {
            // The batch is walked apart from `records`, so listeners can cause new contacts
            // without disturbing the loop. Those form the next batch, and the outer loop runs
            // until none are left.
            batch.swap(records);
            std::size_t i = 0;
            try {
                // clear() raises the generation, so a listener that stops the world ends the batch
                // after the current record. Batches that follow in the same delivery are emptied
                // without being delivered.
                for (; i < batch.size() && generation == started; ++i) deliverOne(batch[i]);
            } catch (...) {
                // Keep what was not delivered, ahead of what listeners added.
                records.insert(records.begin(), std::make_move_iterator(batch.begin() + static_cast<long>(i) + 1),
                               std::make_move_iterator(batch.end()));
                batch.clear();
                // Reset before the exception leaves, otherwise all later deliveries would return
                // at once as if one were still running.
                delivering = false;
                throw;
            }
            // Releasing the values may destroy hosts, whose bodies' ends land in `records`.
            batch.clear();
        }
        delivering = false;
    }

    void frame() {
        // Delivery happens even when paused, because removing or disabling a body between frames
        // also ends contacts.
        if (running) {
            stepOnce();
            writeBack();
        }
        if (!records.empty()) deliver();  // most steps record no contact
    }

    // The link's calls: the host moved, was removed (hostAlive) or is going away.
    static void hostMoved(Body& body) { body.syncFromHost(); }
    static void release(Body& body, bool hostAlive) {
        // core_ is null once the body has left the world, so a link released after removeBody or
        // clear does nothing here.
        if (body.core_) body.core_->destroyBody(body, hostAlive);
    }

    // Removes every body and joint without events.
    void clear() {
        // Tells a delivery in progress, if this was called from a listener, that its remaining
        // records are void.
        ++generation;
        recording = false;
        while (!joints.empty()) destroyJoint(*joints.back());
        while (!bodies.empty()) {
            std::shared_ptr<Body> body = bodies.back();
            // Read before destroyBody clears it. The link is taken off afterwards, when the body
            // has no core_ any more, so the link's release has nothing left to destroy.
            BodyHost* host = body->host_;
            destroyBody(*body, true);
            if (host) host->setBodyLink(nullptr);
        }
        std::vector<ContactRecord> dropped;
        // The records are swapped out before they are released: letting go of the objects can
        // destroy hosts, and that must not happen inside a list others may reach. Recording is
        // still off here, so this adds no new records.
        dropped.swap(records);
        dropped.clear();
        records.clear();
        recording = true;
    }
};

Link::~Link() { PhysicsWorldCore::release(*body_, false); }
void Link::hostMoved() { PhysicsWorldCore::hostMoved(*body_); }
void Link::hostRemoved() { PhysicsWorldCore::release(*body_, true); }

// ---- fixtures -------------------------------------------------------------------------------

namespace {

// Keeps the low 16 bits, with negative numbers in two's complement: 65536 gives 0 and -1 gives
// 0xFFFF. For groupIndex the result is read as signed, so -1 comes back as -1.
std::uint16_t lowBits(double n) { return static_cast<std::uint16_t>(static_cast<long long>(n) & 0xFFFF); }

// A polygon's points, in place (a shape has at most b2_maxPolygonVertices of them).
struct PolygonPoints {
    // Twice the vertex limit, because convexHull writes the lower and the upper chain one after
    // the other and drops the repeated start point only at the end.
    std::array<b2Vec2, 2 * b2_maxPolygonVertices> at;
    std::size_t size = 0;
    b2Vec2* begin() { return at.data(); }
    b2Vec2* end() { return at.data() + size; }
};

// The convex hull of the points (sorted in place), counter-clockwise in Box2D's sense, without
// repeated or collinear points (monotone chain).
PolygonPoints convexHull(PolygonPoints& pts) {
    // The chain algorithm needs the points from left to right, and by y where x is equal.
    std::sort(pts.begin(), pts.end(), [](const b2Vec2& a, const b2Vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
        // Positive for a left turn from o over a to b, zero when the three lie on a line or two
        // coincide. Both loops drop the middle point at zero or below, which removes repeated and
        // collinear points.
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    PolygonPoints hull;
    auto& h = hull.at;
    std::size_t k = 0;
    // The lower chain. For the unit square, sorted (0,0), (0,1), (1,0), (1,1), the point (0,1) is
    // pushed and then dropped when (1,0) makes a right turn, leaving (0,0), (1,0), (1,1).
    for (std::size_t i = 0; i < pts.size; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts.at[i]) <= 0) --k;
        h[k++] = pts.at[i];
    }
    // The upper chain walks back from the point before the last; `t` protects the finished lower
    // chain from being popped. There must be at least one point, or pts.size - 1 would wrap round;
    // polygonOf passes three or more.
    for (std::size_t i = pts.size - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts.at[i - 1]) <= 0) --k;
        h[k++] = pts.at[i - 1];
    }
    // The walk back ends on the starting point, so the last entry repeats the first. For the
    // square k is 5 and the hull has 4 points.
    hull.size = k > 0 ? k - 1 : 0;
    return hull;
}

// Builds the Box2D polygon of a flat vertex list in content units; raises when malformed.
b2PolygonShape polygonOf(const VertexList& flat) {
    const std::size_t n = flat.size() / 2;
    if (flat.size() % 2 != 0 || n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices))
        throw vl::Error("physics.addBody: a shape needs 3 to 8 vertices as x, y pairs");
    PolygonPoints points;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(flat[2 * i]) || !std::isfinite(flat[2 * i + 1]))
            throw vl::Error("physics.addBody: a shape vertex is not a number");
        points.at[points.size++] = toWorld(flat[2 * i], flat[2 * i + 1]);
    }
    // Box2D merges vertices closer than half a linear slop and needs three left with an area.
    PolygonPoints hull = convexHull(points);
    const float weld = 0.5f * b2_linearSlop;
    PolygonPoints kept;
    for (const b2Vec2& p : hull)
        if (std::none_of(kept.begin(), kept.end(), [&](const b2Vec2& q) { return b2DistanceSquared(p, q) < weld * weld; }))
            kept.at[kept.size++] = p;
    // Twice the signed area, by the shoelace sum. The triangle (0,0), (1,0), (0,1) in metres gives
    // 1. It is positive because the hull runs counter-clockwise.
    float area2 = 0;
    for (std::size_t i = 0; i < kept.size; ++i) area2 += b2Cross(kept.at[i], kept.at[(i + 1) % kept.size]);
    // Checked before Set, which asserts on such input instead of raising an error a caller could
    // handle.
    if (kept.size < 3 || area2 <= 4.0f * b2_epsilon)
        throw vl::Error("physics.addBody: a shape has no area");
    b2PolygonShape polygon;
    // In counter-clockwise order, whatever the winding given.
    polygon.Set(kept.at.data(), static_cast<int32>(kept.size));
    return polygon;
}

}  // namespace

void CollisionFilter::schema(vl::Schema<CollisionFilter>& s) {
    using F = CollisionFilter;
    s.field<double>("categoryBits", [](F& f, double n) { f.categoryBits = lowBits(n); }, [](const F& f) { return double(f.categoryBits); });
    s.field<double>("maskBits", [](F& f, double n) { f.maskBits = lowBits(n); }, [](const F& f) { return double(f.maskBits); });
    s.field<double>(
        "groupIndex", [](F& f, double n) { f.groupIndex = static_cast<std::int16_t>(lowBits(n)); },
        [](const F& f) { return double(f.groupIndex); });
}

void FixtureDef::schema(vl::Schema<FixtureDef>& s) {
    s.field("density", &FixtureDef::density).field("friction", &FixtureDef::friction).field("bounce", &FixtureDef::bounce);
    s.field("isSensor", &FixtureDef::isSensor).field("filter", &FixtureDef::filter);
    s.field("shape", &FixtureDef::shape).field("radius", &FixtureDef::radius);
}

// ---- Body -----------------------------------------------------------------------------------

Body::~Body() = default;

std::size_t Body::fixtureCount() const {
    std::size_t n = 0;
    if (body_)
        for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// A handle may outlive its body. The getters then answer with zeros or false and the setters do
// nothing.
PhysicsVec Body::position() const { return body_ ? toUnits(body_->GetPosition()) : PhysicsVec{}; }
double Body::rotation() const { return body_ ? toDegrees(body_->GetAngle()) : 0.0; }

PhysicsVec Body::linearVelocity() const { return body_ ? toUnits(body_->GetLinearVelocity()) : PhysicsVec{}; }
// Content units per second, converted to metres per second like positions. Box2D ignores
// velocities on static bodies and wakes a sleeping one when the velocity is not zero.
void Body::setLinearVelocity(double vx, double vy) {
    if (body_) body_->SetLinearVelocity(toWorld(vx, vy));
}
double Body::angularVelocity() const { return body_ ? toDegrees(body_->GetAngularVelocity()) : 0.0; }
void Body::setAngularVelocity(double degreesPerSecond) {
    if (body_) body_->SetAngularVelocity(toRadians(degreesPerSecond));
}

bool Body::isBodyActive() const { return body_ && body_->IsEnabled(); }
// Disabling makes Box2D end the body's contacts at once, and those ends are delivered with the
// next frame or step. The body keeps its place in `bodies`; for a dynamic one the place in
// dynamicBodies has to follow the switch, or writeBack would skip it or walk over a disabled body.
void Body::setBodyActive(bool active) {
    if (!body_) return;
    body_->SetEnabled(active);
    if (type_ == BodyType::Dynamic) core_->placeDynamic(*this);
}
bool Body::isAwake() const { return body_ && body_->IsAwake(); }
void Body::setAwake(bool awake) {
    if (body_) body_->SetAwake(awake);
}
bool Body::isSleepingAllowed() const { return body_ && body_->IsSleepingAllowed(); }
void Body::setSleepingAllowed(bool allowed) {
    if (body_) body_->SetSleepingAllowed(allowed);
}
// True when the body has fixtures and all of them are sensors. One solid fixture, or none at all,
// makes it false.
bool Body::isSensor() const {
    if (!body_ || !body_->GetFixtureList()) return false;
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    return true;
}
void Body::setSensor(bool sensor) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}
double Body::gravityScale() const { return body_ ? body_->GetGravityScale() : 0.0; }
void Body::setGravityScale(double scale) {
    if (body_) body_->SetGravityScale(static_cast<float>(scale));
}
bool Body::isFixedRotation() const { return body_ && body_->IsFixedRotation(); }
void Body::setFixedRotation(bool fixed) {
    if (!body_) return;
    body_->SetFixedRotation(fixed);
    // Changing fixed rotation makes Box2D recompute the mass from the densities, which would leave
    // a body without density massless again.
    ensureMass(body_);
}
double Body::linearDamping() const { return body_ ? body_->GetLinearDamping() : 0.0; }
void Body::setLinearDamping(double damping) {
    if (body_) body_->SetLinearDamping(static_cast<float>(damping));
}
double Body::friction() const {
    if (!body_) return 0.0;
    // Box2D lists fixtures newest first: the first fixture is the last of the list.
    const b2Fixture* first = nullptr;
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) first = f;
    return first ? first->GetFriction() : 0.0;
}
void Body::setFriction(double friction) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetFriction(static_cast<float>(friction));
    // Live contacts mixed the old friction when they began.
    for (b2ContactEdge* edge = body_->GetContactList(); edge; edge = edge->next) edge->contact->ResetFriction();
}
double Body::mass() const { return body_ ? body_->GetMass() : 0.0; }

void Body::syncFromHost() {
    // During a step Box2D refuses a new transform, so a host move made then is not passed on.
    if (!body_ || !host_ || body_->GetWorld()->IsLocked()) return;
    body_->SetTransform(toWorld(host_->hostX(), host_->hostY()), toRadians(host_->hostRotation()));
    // Remembers the pose as Box2D holds it, after rounding to float, so the next writeBack does
    // not send the host its own position back. It is written again once a step moves the body.
    lastX_ = body_->GetPosition().x;
    lastY_ = body_->GetPosition().y;
    lastAngle_ = body_->GetAngle();
}

// ---- joints ---------------------------------------------------------------------------------

Joint::~Joint() = default;

void Joint::remove() {
    // Calling this twice is harmless, since the first call clears both pointers. The handle object
    // lives on with whoever holds it.
    if (core_ && joint_) core_->destroyJoint(*this);
}

PhysicsVec TouchJoint::target() const {
    if (!joint_) return lastTarget_;
    return toUnits(static_cast<const b2MouseJoint*>(joint_)->GetTarget());
}
void TouchJoint::setTarget(double x, double y) {
    // Kept even when the joint is gone, so target() returns what was set last either way.
    lastTarget_ = {x, y};
    if (joint_) static_cast<b2MouseJoint*>(joint_)->SetTarget(toWorld(x, y));
}
double TouchJoint::maxForce() const { return joint_ ? static_cast<const b2MouseJoint*>(joint_)->GetMaxForce() : 0.0; }
void TouchJoint::setMaxForce(double newtons) {
    if (joint_) static_cast<b2MouseJoint*>(joint_)->SetMaxForce(static_cast<float>(newtons));
}
void TouchJoint::setFrequency(double hertz) {
    frequency_ = hertz;
    applySpring();
}
void TouchJoint::setDampingRatio(double ratio) {
    dampingRatio_ = ratio;
    applySpring();
}
void TouchJoint::applySpring() {
    if (!joint_) return;
    auto* mouse = static_cast<b2MouseJoint*>(joint_);
    float stiffness = 0, damping = 0;
    // Box2D works with stiffness and damping, which depend on the mass. The ground has none, so
    // the body's mass alone counts: for 1 kg, 5 Hz and a ratio of 0.7, the angular frequency is
    // about 31.4, the stiffness about 987 and the damping about 44. Both values are worked out
    // together because the damping depends on the frequency too.
    b2LinearStiffness(stiffness, damping, static_cast<float>(frequency_), static_cast<float>(dampingRatio_),
                      mouse->GetBodyA(), mouse->GetBodyB());
    mouse->SetStiffness(stiffness);
    mouse->SetDamping(damping);
}

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(App& app) : core_(std::make_unique<PhysicsWorldCore>(app)) {
    PhysicsWorldCore* core = core_.get();
    // The stage ignores the time it is given: each call advances a running world by the fixed
    // kStepSeconds. It holds a plain pointer to the core, so it must be disconnected before the
    // core goes.
    stage_ = app.runtime().setPhysicsStage([core](double) { core->frame(); });
}

PhysicsWorld::~PhysicsWorld() {
    // First of all, so that no frame can run on a world that is being taken apart.
    stage_.disconnect();
    // Bodies removed while the records are released would otherwise add new records during the
    // teardown.
    core_->recording = false;
    // Releasing pending events may destroy hosts; their bodies go normally.
    std::vector<ContactRecord> dropped;
    dropped.swap(core_->records);
    dropped.clear();
    // Handles that outlive the world read as removed.
    for (auto& joint : core_->joints) {
        joint->joint_ = nullptr;
        joint->core_ = nullptr;
    }
    // Hosts can still hold links to these bodies. With core_ null, the links' later calls find no
    // world and do nothing.
    for (auto& body : core_->bodies) {
        body->body_ = nullptr;
        body->host_ = nullptr;
        body->core_ = nullptr;
    }
}

void PhysicsWorld::reserve(std::size_t bodies, std::size_t contacts) {
    reserveBlocks(bodies, [] { return PhysicsWorldCore::makeBody(); });
    reserveBlocks(bodies, [] { return std::allocate_shared<Link>(PoolAllocator<Link>{}, std::shared_ptr<Body>()); });
    // Reserved on top of the present size, as the new bodies come in addition to those already
    // there.
    core_->bodies.reserve(core_->bodies.size() + bodies);
    core_->dynamicBodies.reserve(core_->dynamicBodies.size() + bodies);
    // A delivery swaps the two lists (PhysicsWorldCore::deliver): both need the room.
    core_->records.reserve(contacts);
    core_->spareRecords.reserve(contacts);
}

void PhysicsWorld::start() { core_->running = true; }
void PhysicsWorld::pause() { core_->running = false; }
void PhysicsWorld::stop() {
    // Unlike pause, which keeps everything for a later start, stop also removes all bodies and
    // joints and drops contacts not yet delivered.
    core_->running = false;
    core_->clear();
}
bool PhysicsWorld::isRunning() const { return core_->running; }

// Advances the world by one step whether or not it is running. Inside a listener it would move
// hosts in the middle of a delivery, and its own deliver() would return at once, so it is refused.
void PhysicsWorld::step() {
    if (core_->delivering) throw vl::Error("physics.step: not from inside a collision listener");
    core_->stepOnce();
    core_->writeBack();
    core_->deliver();
}

void PhysicsWorld::setGravity(double gx, double gy) {
    // Taken as metres per second squared without conversion, unlike velocities and positions,
    // which are in content units.
    core_->world.SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}
PhysicsVec PhysicsWorld::gravity() const {
    const b2Vec2 g = core_->world.GetGravity();
    return {g.x, g.y};
}

std::shared_ptr<Body> PhysicsWorld::addBody(BodyHost& host, const BodyDef& def) {
    if (host.bodyLink()) throw vl::Error("physics.addBody: the object has a body already");
    // Every shape first, so that a malformed one leaves nothing behind.
    Lent<std::vector<b2PolygonShape>> lentPolygons(core_->sparePolygons);
    Lent<std::vector<b2CircleShape>> lentCircles(core_->spareCircles);
    std::vector<b2PolygonShape>& polygons = *lentPolygons;
    std::vector<b2CircleShape>& circles = *lentCircles;
    // Both lists are as long as the fixture list and share its index; each fixture fills one of
    // the two and leaves the other entry unused.
    polygons.resize(def.fixtures.size());
    circles.resize(def.fixtures.size());
    for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
        const FixtureDef& f = def.fixtures[i];
        // A shape wins over a radius when both are given.
        if (!f.shape.empty()) {
            polygons[i] = polygonOf(f.shape);
        } else if (f.radius) {
            // Written as a negated comparison so that NaN, for which every comparison is false, is
            // refused as well.
            if (!(*f.radius > 0) || !std::isfinite(*f.radius))
                throw vl::Error("physics.addBody: a radius must be a positive number");
            // Only the radius is set. The circle's own centre stays at Box2D's default, the body's
            // origin.
            circles[i].m_radius = static_cast<float>(*f.radius * kMetresPerUnit);
        } else {
            throw vl::Error("physics.addBody: a fixture needs a shape or a radius");
        }
    }

    std::shared_ptr<Body> body = PhysicsWorldCore::makeBody();
    b2BodyDef bd;
    bd.type = def.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
    bd.position = toWorld(host.hostX(), host.hostY());
    bd.angle = toRadians(host.hostRotation());
    bd.gravityScale = static_cast<float>(def.gravityScale);
    bd.fixedRotation = def.isFixedRotation;
    bd.linearDamping = static_cast<float>(def.linearDamping);
    bd.allowSleep = def.isSleepingAllowed;
    bd.awake = def.isAwake;
    bd.enabled = def.isBodyActive;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
    b2Body* b = core_->world.CreateBody(&bd);
    // In the order of the definition, because friction() finds the first fixture by this order and
    // the element numbers come from it.
    for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
        const FixtureDef& f = def.fixtures[i];
        b2FixtureDef fd;
        // CreateFixture copies the shape, so the lent lists can be reused for the next body.
        fd.shape = f.shape.empty() ? static_cast<const b2Shape*>(&circles[i]) : &polygons[i];
        fd.density = static_cast<float>(f.density);
        fd.friction = static_cast<float>(f.friction);
        fd.restitution = static_cast<float>(f.bounce);
        fd.isSensor = f.isSensor;
        fd.filter.categoryBits = f.filter.categoryBits;
        fd.filter.maskBits = f.filter.maskBits;
        fd.filter.groupIndex = f.filter.groupIndex;
        // Counting from 1 keeps 0 free for "no element": three fixtures report 1, 2 and 3.
        fd.userData.pointer = i + 1;  // the element reported in collisions
        b->CreateFixture(&fd);
    }
    ensureMass(b);
    body->core_ = core_.get();
    body->body_ = b;
    body->host_ = &host;
    body->type_ = def.type;
    // The starting pose counts as written, so the host is left alone until the body first moves
    // away from it.
    body->lastX_ = b->GetPosition().x;
    body->lastY_ = b->GetPosition().y;
    body->lastAngle_ = b->GetAngle();
    // From here on the core owns a share of the body, which the raw pointer in the Box2D user data
    // depends on. Creating fixtures reports no contact yet; Box2D finds those in a later step,
    // when the host is already known.
    core_->addBody(body);
    host.setBodyLink(std::allocate_shared<Link>(PoolAllocator<Link>{}, body));
    return body;
}

bool PhysicsWorld::removeBody(BodyHost& host) {
    std::shared_ptr<Body> body = bodyOf(host);
    if (!body) return false;
    const bool existed = body->exists();
    // If the world is stepping, this only queues the removal. Taking the link off then releases
    // the body a second time, now without its host, and the queue copes with both entries.
    if (body->core_) body->core_->destroyBody(*body, true);
    host.setBodyLink(nullptr);
    return existed;
}

std::shared_ptr<Body> PhysicsWorld::bodyOf(const BodyHost& host) {
    const std::shared_ptr<BodyLink> link = host.bodyLink();
    return link ? link->worldBody() : nullptr;
}

// Takes no share in the body, so it is cheaper than bodyOf, but the pointer should not be kept
// beyond the moment: the host's link is what holds the body.
Body* PhysicsWorld::bodyPtrOf(const BodyHost& host) {
    const BodyLink* link = host.bodyLinkPtr();
    return link ? link->worldBodyPtr() : nullptr;
}

// The ground body is not in this list, so a new world counts 0.
std::size_t PhysicsWorld::bodyCount() const { return core_->bodies.size(); }

// Adds to `out` what this world holds, the ground included, and removes nothing that was there.
// User data is not copied, so the copies do not lead back to Body or Joint handles.
void PhysicsWorld::copyTo(b2World& out) const {
    const b2World& world = core_->world;
    out.SetGravity(world.GetGravity());
    out.SetAllowSleeping(world.GetAllowSleeping());
    out.SetWarmStarting(world.GetWarmStarting());
    out.SetContinuousPhysics(world.GetContinuousPhysics());
    out.SetSubStepping(world.GetSubStepping());
    out.SetAutoClearForces(world.GetAutoClearForces());
    // Box2D lists bodies, fixtures and joints newest first: each is copied oldest first.
    const auto oldestFirst = [](auto* first) {
        std::vector<decltype(first)> items;
        for (auto* item = first; item; item = item->GetNext()) items.push_back(item);
        std::reverse(items.begin(), items.end());
        return items;
    };
    // Maps each body to its copy so the joints can be connected. Touch joints need the ground in
    // here too, which is why Box2D's own list is walked and not `bodies`.
    std::unordered_map<const b2Body*, b2Body*> copies;
    for (const b2Body* b : oldestFirst(world.GetBodyList())) {
        b2BodyDef d;
        d.type = b->GetType();
        d.position = b->GetPosition();
        d.angle = b->GetAngle();
        d.linearVelocity = b->GetLinearVelocity();
        d.angularVelocity = b->GetAngularVelocity();
        d.linearDamping = b->GetLinearDamping();
        d.angularDamping = b->GetAngularDamping();
        d.allowSleep = b->IsSleepingAllowed();
        d.awake = b->IsAwake();
        d.fixedRotation = b->IsFixedRotation();
        d.bullet = b->IsBullet();
        d.enabled = b->IsEnabled();
        d.gravityScale = b->GetGravityScale();
        b2Body* copy = out.CreateBody(&d);
        for (const b2Fixture* f : oldestFirst(b->GetFixtureList())) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        // After the fixtures, because creating one with a density resets the mass. It also carries
        // over the 1 kg that ensureMass gave a body without density, which the copied fixtures
        // alone would not produce.
        if (d.type == b2_dynamicBody) {
            b2MassData mass;
            b->GetMassData(&mass);
            copy->SetMassData(&mass);
        }
        copies[b] = copy;
    }
    for (const b2Joint* j : oldestFirst(world.GetJointList())) {
        // (Box2D's joint has no const reading of its bodies.)
        b2Body* a = copies.at(const_cast<b2Joint*>(j)->GetBodyA());
        b2Body* b = copies.at(const_cast<b2Joint*>(j)->GetBodyB());
        switch (j->GetType()) {
            case e_revoluteJoint: {
                const auto* r = static_cast<const b2RevoluteJoint*>(j);
                b2RevoluteJointDef d;
                d.bodyA = a;
                d.bodyB = b;
                // The anchors and the reference angle are taken from the joint as they are.
                // Initialize would derive them from the bodies' present poses and so turn any
                // error in the joint into its new rest position.
                d.localAnchorA = r->GetLocalAnchorA();
                d.localAnchorB = r->GetLocalAnchorB();
                d.referenceAngle = r->GetReferenceAngle();
                d.enableLimit = r->IsLimitEnabled();
                d.lowerAngle = r->GetLowerLimit();
                d.upperAngle = r->GetUpperLimit();
                d.enableMotor = r->IsMotorEnabled();
                d.motorSpeed = r->GetMotorSpeed();
                d.maxMotorTorque = r->GetMaxMotorTorque();
                d.collideConnected = r->GetCollideConnected();
                out.CreateJoint(&d);
                break;
            }
            case e_weldJoint: {
                const auto* w = static_cast<const b2WeldJoint*>(j);
                b2WeldJointDef d;
                d.bodyA = a;
                d.bodyB = b;
                d.localAnchorA = w->GetLocalAnchorA();
                d.localAnchorB = w->GetLocalAnchorB();
                d.referenceAngle = w->GetReferenceAngle();
                d.stiffness = w->GetStiffness();
                d.damping = w->GetDamping();
                d.collideConnected = w->GetCollideConnected();
                out.CreateJoint(&d);
                break;
            }
            case e_mouseJoint: {
                const auto* m = static_cast<const b2MouseJoint*>(j);
                b2MouseJointDef d;
                d.bodyA = a;
                d.bodyB = b;
                d.target = m->GetTarget();
                d.maxForce = m->GetMaxForce();
                d.stiffness = m->GetStiffness();
                d.damping = m->GetDamping();
                d.collideConnected = m->GetCollideConnected();
                out.CreateJoint(&d);
                break;
            }
            default:
                break;  // the world makes no other kind
        }
    }
}

void PhysicsWorld::requireBody(const Body& body, const char* what) const {
    // Asked first, because a removed body has no core_ and would otherwise be reported as
    // belonging to another world.
    if (!body.exists()) throw vl::Error(std::string("physics.") + what + ": the body was removed");
    if (body.core_ != core_.get()) throw vl::Error(std::string("physics.") + what + ": the body is of another world");
}

std::shared_ptr<Joint> PhysicsWorld::newPivotJoint(Body& a, Body& b, double anchorX, double anchorY) {
    requireBody(a, "newPivotJoint");
    requireBody(b, "newPivotJoint");
    // Box2D asserts when a joint connects a body to itself, so this is raised as an error before
    // it gets there.
    if (&a == &b) throw vl::Error("physics.newPivotJoint: a joint needs two bodies");
    b2RevoluteJointDef def;
    // Turns the one anchor point into a local anchor on each body and takes their present angle to
    // each other as the reference. Since collideConnected keeps its default of false, the two
    // bodies stop colliding with each other while joined.
    def.Initialize(a.body_, b.body_, toWorld(anchorX, anchorY));
    std::shared_ptr<Joint> joint(new Joint(Joint::Kind::Pivot));
    core_->addJoint(joint, def);
    return joint;
}

std::shared_ptr<Joint> PhysicsWorld::newWeldJoint(Body& a, Body& b, double anchorX, double anchorY) {
    requireBody(a, "newWeldJoint");
    requireBody(b, "newWeldJoint");
    if (&a == &b) throw vl::Error("physics.newWeldJoint: a joint needs two bodies");
    b2WeldJointDef def;
    // The present angle between the bodies becomes the one the weld holds. Stiffness stays at its
    // default of zero, which Box2D treats as a rigid weld.
    def.Initialize(a.body_, b.body_, toWorld(anchorX, anchorY));
    std::shared_ptr<Joint> joint(new Joint(Joint::Kind::Weld));
    core_->addJoint(joint, def);
    return joint;
}

std::shared_ptr<TouchJoint> PhysicsWorld::newTouchJoint(Body& body, double x, double y, const TouchJointDef& def) {
    requireBody(body, "newTouchJoint");
    b2MouseJointDef md;
    md.bodyA = core_->ground;
    md.bodyB = body.body_;
    // Box2D takes the point of the body under the first target as the point it pulls, so x and y
    // say where the body is held as well as where it is drawn to.
    md.target = toWorld(x, y);
    // Without a given force the limit grows with the mass: a body of 2 kg gets 2000 N.
    md.maxForce = static_cast<float>(def.maxForce.value_or(1000.0 * body.mass()));
    b2LinearStiffness(md.stiffness, md.damping, static_cast<float>(def.frequency),
                      static_cast<float>(def.dampingRatio), md.bodyA, md.bodyB);
    std::shared_ptr<TouchJoint> joint(new TouchJoint());
    // Kept in the handle because Box2D stores only stiffness and damping; applySpring needs both
    // numbers again when one of them changes.
    joint->frequency_ = def.frequency;
    joint->dampingRatio_ = def.dampingRatio;
    joint->lastTarget_ = {x, y};
    core_->addJoint(joint, md);
    // Creating a joint does not wake a body in Box2D, so a sleeping one would not follow the
    // touch.
    body.body_->SetAwake(true);
    return joint;
}

bool PhysicsWorld::removeJoint(Joint& joint) {
    if (!joint.exists()) return false;
    joint.remove();
    return true;
}

std::size_t PhysicsWorld::jointCount() const { return core_->joints.size(); }

// One entry per fixture, not per body, in content units and world positions. Disabled and sleeping
// bodies are included and marked as such.
std::vector<DebugShape> PhysicsWorld::debugShapes() const {
    std::vector<DebugShape> shapes;
    for (const auto& body : core_->bodies) {
        b2Body* b = body->body_;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            DebugShape s;
            s.host = body->host_;
            s.type = body->type_;
            s.isSensor = f->IsSensor();
            s.isAwake = b->IsAwake();
            s.isBodyActive = b->IsEnabled();
            if (f->GetType() == b2Shape::e_circle) {
                const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
                s.isCircle = true;
                // The shape's points are local to the body; GetWorldPoint applies its rotation and
                // position. The radius needs only the change of unit.
                s.centre = toUnits(b->GetWorldPoint(circle->m_p));
                s.radius = circle->m_radius * kPhysicsUnitsPerMetre;
            } else if (f->GetType() == b2Shape::e_polygon) {
                const auto* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
                for (int i = 0; i < polygon->m_count; ++i)
                    s.vertices.push_back(toUnits(b->GetWorldPoint(polygon->m_vertices[i])));
            }
            shapes.push_back(std::move(s));
        }
    }
    return shapes;
}

}  // namespace engine
