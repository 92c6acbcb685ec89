#pragma once
// VLLatchable: a display group the player drags with a finger through the physics world and
// that, released, travels to the nearest free latch it overlaps and stays held there. A latch is
// any display object with a `latchType` field (and optionally `latchFull` true: it takes nothing
// more); a latchable snaps only to the types it accepts (`latchesTo`). Dragging and holding use
// touch joints of the physics world.
//
// States: dead (made) → started (listening to its own touches and collisions; its controls
// active or not) → per drag: idle, dragged (`isFocused`, the drag joint), travelling (touches
// ignored, the latch joint, the timer "kLatchTravel" pending), held (the latch joint stays). The
// life cycle's stop cancels the travel timer with the other timers.
//
// Latches met are counted by open contacts (`latches`, held weakly, in the order met); the
// preferred latch on release is the nearest by the sum of axis distances from the true position
// (the group's position plus its base rectangle's), among those that are not current, not the
// latchable and not full; the first met wins a tie. With no candidate, the current latch.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/physics/BodyHost.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace vl {

inline constexpr std::string_view kLatchTravelTimer = "kLatchTravel";

class Latchable;

struct LatchableConfig {
    static constexpr double kFirstCheckMs = 30;
    static constexpr int kMaxChecks = 10;
    static constexpr double kTravelTimeScale = 450;
    static constexpr double kMinEstimateSpeed = 100;
    static constexpr double kStoppedSpeed = 1;

    GameObjectCallbacks callbacks{};
    GameObjectNotifications notifications{};
    // Given every new joint; by default maximum force 1000000, frequency 10000, damping ratio 1.
    std::function<void(engine::TouchJoint&)> jointConfigurer{};
    std::set<std::string> latchesTo{};
    double width = 0, height = 0, offsetX = 0, offsetY = 0;
    // Builds the body instead of the default one; `noBody` builds none.
    std::function<void(Latchable&)> customBuilder{};
    bool noBody = false;
    // The default body: a dynamic sensor with this density and filter, and this shape or else
    // the group's content bounds (none when they have no area); gravity scale 0, fixed
    // rotation, linear damping 22.
    double density = 1;
    engine::VertexList shape{};
    engine::CollisionFilter collisionFilter{};

    std::function<void(Latchable&, const engine::CollisionEvent&)> onCollision{};
    std::function<void(Latchable&, engine::DisplayObject& latch, const engine::CollisionEvent&)> onHoverLatch{},
        onUnhoverLatch{};
    std::function<void(Latchable&, const engine::TouchEvent&)> onTouch{};
    // The latch is nullptr when there is none.
    std::function<void(Latchable&, engine::DisplayObject* latch)> onLatch{}, onDidLatch{};
    // The dynamic `new`'s record: the fields above, "gameObject" = {callbacks, notifications},
    // "latchesTo" = {type = true, ...}, "customBuilder" false for no body; callbacks get the
    // latchable's value first.
    static void schema(Schema<LatchableConfig>& s);
};

class Latchable : public engine::Group, public GameObject {
public:
    using Config = LatchableConfig;
    // `new`: a dead latchable with its base rectangle and body; controls inactive.
    static std::shared_ptr<Latchable> create(engine::App& app, Config config = {});
    Latchable(engine::App& app, Config config);
    VL_BOUND(Latchable);

    void setLatchControlsActive(bool active);
    bool latchControlsActive() const { return active_; }
    // Releases the dragging touch's focus and deletes the drag joint.
    void finishTouch();
    // finishTouch and the latch joint.
    void deleteJoints();
    engine::DisplayObject* getPreferredLatch();
    void latchTo(engine::DisplayObject* latch);
    void setCurrentLatch(engine::DisplayObject* latch);
    void cleanLatches();
    void setLatchReferenceCount(engine::DisplayObject& latch, int count);
    void incrementLatchReferenceCount(engine::DisplayObject& latch, int increment);
    int latchReferenceCount(const engine::DisplayObject& latch) const;

    // The event handlers (the group's own touch and collision listeners call them).
    bool touch(const engine::TouchEvent& e);
    void collision(const engine::CollisionEvent& e);

    engine::DisplayObject* currentLatch() const;
    // The live latches met, in the order met, with their counts.
    std::vector<std::pair<engine::DisplayObject*, int>> latches() const;
    const std::set<std::string>& latchesTo() const { return config_.latchesTo; }
    const std::shared_ptr<engine::Rect>& baseRect() const { return baseRect_; }
    std::optional<engine::TouchId> isFocused() const { return focused_; }
    const std::shared_ptr<engine::TouchJoint>& dragJoint() const { return dragJoint_; }
    const std::shared_ptr<engine::TouchJoint>& latchJoint() const { return latchJoint_; }
    double trueX() const { return x() + baseRect_->x(); }
    double trueY() const { return y() + baseRect_->y(); }
    const Config& config() const { return config_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    void buildDefaultBody();
    std::shared_ptr<engine::TouchJoint> newJoint(double x, double y);
    static void deleteJoint(std::shared_ptr<engine::TouchJoint>& joint);
    void listenToTouches();
    void travelCheck(engine::DisplayObject* latch, int checks, double waitMs);
    void endTravel(const std::weak_ptr<engine::DisplayObject>& latch);
    // The end of travel through "kLatchTravel" after 0 ms.
    void endTravelSoon(const std::weak_ptr<engine::DisplayObject>& latch);
    bool accepts(const engine::DisplayObject& latch) const;
    static bool usable(const engine::DisplayObject* latch);

    engine::App& app_;
    Config config_;
    bool active_ = false;
    std::shared_ptr<engine::Rect> baseRect_;
    std::optional<engine::TouchId> focused_;
    std::shared_ptr<engine::TouchJoint> dragJoint_, latchJoint_;
    std::weak_ptr<engine::DisplayObject> current_;
    std::vector<std::pair<std::weak_ptr<engine::DisplayObject>, int>> latches_;
    engine::ScopedConnection touches_, collisions_;
};

// The latch type of an object (its field `latchType`); nothing when it has none.
std::optional<std::string> latchTypeOf(const engine::DisplayObject& object);

// The module "vllibrary.VLLatchable": `new` (config record: the C++ config's fields by name,
// `gameObject` = {callbacks, notifications}, `latchesTo` a set of types to true, `customBuilder`
// false for no body; the callbacks get the latchable first).
class LatchableModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LatchableModule);
};

}  // namespace vl
