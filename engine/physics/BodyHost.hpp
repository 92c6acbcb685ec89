#pragma once
// The meeting point of the physics world and the display tree.
//
// A physics body is made on a host (a display object). The world reads the host's position and
// rotation when the body is made or the host is moved, writes them back after each step, and
// dispatches "collision" events on it. The host, in turn, holds a BodyLink while it has a body,
// and tells it when its x, y or rotation is written or when it is removed.
//
// Positions are in content units in the local coordinates of the host's parent (a group that
// moves as a camera moves every body it holds alike); rotations in degrees.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Value.hpp"

namespace engine {

class Body;
class BodyLink;

enum class CollisionPhase { Began, Ended };

// A "collision" event: delivered to the host of each side (`target` that host, `other` the
// other one, `selfElement` and `otherElement` the 1-based fixture indices), then once to the
// runtime (the first side as `target`). The record view is {name="collision", phase ("began"
// or "ended"), target, other, selfElement, otherElement}; a host that is gone is nil.
struct CollisionEvent {
    static constexpr std::string_view kName = "collision";
    CollisionPhase phase = CollisionPhase::Began;
    vl::ObjectPtr target, other;  // hosts, as objects (nullptr: destroyed)
    int selfElement = 0, otherElement = 0;

    vl::Value toValue() const;
    static CollisionEvent fromValue(const vl::Value& record);
    void setTarget(const vl::ObjectPtr& host) { target = host; }
};

class BodyHost {
public:
    virtual ~BodyHost() = default;
    virtual double hostX() const = 0;
    virtual double hostY() const = 0;
    virtual double hostRotation() const = 0;
    // Written by the world after a step; must not call back into BodyLink::hostMoved().
    virtual void setTransformFromBody(double x, double y, double rotationDegrees) = 0;
    // True once the host was removed from the display tree.
    virtual bool hostRemoved() const = 0;
    // The host as an object (the `target` and `other` of collision events); holding it keeps
    // the host alive (the world holds it until the event is delivered). It is asked for during
    // a step, so it must not call into the world.
    virtual vl::ObjectPtr hostObject() = 0;
    // Delivers a collision to the host's own listeners; true when one handled it.
    virtual bool hostDispatch(CollisionEvent& event) = 0;
    // Whether the host has listeners for the event `name` (the world delivers nothing to a
    // host that would not hear it); true when the host cannot tell.
    virtual bool hostListens(std::string_view name) const {
        (void)name;
        return true;
    }
    // The link of the host's body (nullptr when it has none); the host keeps it alive. The
    // world sets it when it makes the body and clears it when it removes the body.
    virtual void setBodyLink(std::shared_ptr<BodyLink> link) = 0;
    virtual std::shared_ptr<BodyLink> bodyLink() const = 0;
};

// The host's hold on its body; destroying it (the host is destroyed without removal) takes
// the body away as well.
class BodyLink {
public:
    virtual ~BodyLink() = default;
    // The host's x, y or rotation was written: the body moves there.
    virtual void hostMoved() = 0;
    // The host was removed: the body goes with it (after the current step, if one is running).
    // The host receives no collision event after this; it may then drop the link.
    virtual void hostRemoved() = 0;
    // The world's body behind the link (nullptr for a link the world did not make).
    virtual std::shared_ptr<Body> worldBody() const { return nullptr; }
};

}  // namespace engine
