#pragma once
// A stand-in display object for the physics tests: a position and rotation, a removed mark,
// its own listeners, and the body link, behaving as the display tree's objects do.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Events.hpp"
#include "engine/Value.hpp"
#include "engine/physics/BodyHost.hpp"

namespace testing_support {

class FakeBodyHost : public vl::Object, public engine::BodyHost {
public:
    static std::shared_ptr<FakeBodyHost> make(std::string name, double x = 0, double y = 0, double rotation = 0) {
        auto host = std::make_shared<FakeBodyHost>();
        host->name = std::move(name);
        host->x = x;
        host->y = y;
        host->rotation = rotation;
        return host;
    }

    std::string typeName() const override { return "fakeHost"; }

    // Writes as a display object does: each property write tells the body.
    void setX(double v) {
        x = v;
        moved();
    }
    void setY(double v) {
        y = v;
        moved();
    }
    void setRotation(double v) {
        rotation = v;
        moved();
    }
    void moveTo(double nx, double ny) {
        setX(nx);
        setY(ny);
    }
    // Detaches: marks removed, tells the body, drops the link.
    void removeSelf() {
        removed = true;
        if (link) link->hostRemoved();
        link.reset();
    }
    // Records every "collision" this host receives as "phase other selfElement otherElement".
    void recordCollisions() {
        (void)events.add("collision", [this](const vl::Value& e) {
            auto other = e["other"].asObjectOf<FakeBodyHost>();
            collisions.push_back(e["phase"].asString() + " " + (other ? other->name : std::string("nil")) + " " +
                                 e["selfElement"].toString() + " " + e["otherElement"].toString());
            EXPECT_EQ(e["target"].asObjectOf<FakeBodyHost>().get(), this);
            return false;
        });
    }

    // engine::BodyHost
    double hostX() const override { return x; }
    double hostY() const override { return y; }
    double hostRotation() const override { return rotation; }
    void setTransformFromBody(double nx, double ny, double r) override {
        x = nx;
        y = ny;
        rotation = r;
        ++writeBacks;
    }
    bool hostRemoved() const override { return removed; }
    vl::ObjectPtr hostObject() override { return shared_from_this(); }
    bool hostDispatch(engine::CollisionEvent& event) override { return events.dispatch(event); }
    bool hostListens(std::string_view name) const override { return events.has(name); }
    void setBodyLink(std::shared_ptr<engine::BodyLink> l) override { link = std::move(l); }
    std::shared_ptr<engine::BodyLink> bodyLink() const override { return link; }

    std::string name;
    double x = 0, y = 0, rotation = 0;
    bool removed = false;
    int writeBacks = 0;
    engine::EventDispatcher events;
    std::vector<std::string> collisions;
    std::shared_ptr<engine::BodyLink> link;

private:
    void moved() {
        if (link) link->hostMoved();
    }
};

}  // namespace testing_support
