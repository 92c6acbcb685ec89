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

#include "engine/Value.hpp"

namespace engine {

class BodyLink;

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
    // The host as a value (the `target` and `other` of collision events). The value must refer
    // to the host and keep it alive (the world holds it until the event is delivered); it is
    // asked for during a step, so it must not call into the world.
    virtual vl::Value hostValue() = 0;
    // Delivers an event to the host's own listeners; true when one handled it.
    virtual bool hostDispatch(const vl::Value& event) = 0;
    // Whether the host has listeners for the event `name` (the world builds no event for a
    // host that would not hear it); true when the host cannot tell.
    virtual bool hostListens(const std::string& name) const {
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
};

}  // namespace engine
