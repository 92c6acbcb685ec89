#pragma once
// MagneticEffect (module "Screens.ScreenGame.MagneticEffect"): the magnet's sensor, a display
// group with the aura sprite and a dynamic sensor body (fixed rotation) that touches coins only.
// Every 100 ms, for as long as the sensor lives, each coin it attracts (newest first) is sent
// towards the sensor's centre (in content coordinates) at 600 content units per second; a coin
// at the very centre is given velocity 0, and a coin that is gone is dropped.
// Deactivating keeps the list, so a coin on its way still reaches the hero. The repeating timer
// ends with stop(), with the sensor's removal and with the sensor itself.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace game {

class Item;

class MagneticEffect : public engine::Group, public vl::TimerControls {
public:
    static constexpr double kUpdateTime = 100;
    static constexpr double kPullSpeed = 600;

    // `new`: the sensor with its body, inactive aura, the pull timer running.
    static std::shared_ptr<MagneticEffect> create(engine::App& app);

    explicit MagneticEffect(engine::App& app);
    ~MagneticEffect() override;
    std::string typeName() const override { return "magneticEffect"; }
    // A group's fields, `isActive` and the operations.
    VL_BOUND(MagneticEffect);

    // The aura plays, the body is active and the magnet's loop sounds at 0.8.
    void activate();
    // The aura is paused and hidden, the body inactive, the loop silent; the list stays.
    void deactivate();
    // Appends a coin unless it is in the list.
    void startAttractingItem(const std::shared_ptr<Item>& item);
    // Removes the entry of a coin, or the entry at a 0-based index.
    void stopAttractingItem(const Item* item);
    void stopAttractingItem(std::size_t index);
    // One pull (the timer's work).
    void updateAttractedItems();
    void pause();
    void resume();
    // deactivate, an empty list and every timer stopped.
    void stop();

    std::shared_ptr<engine::Body> body() const;
    // The coins being pulled, in the order they were first touched.
    std::vector<std::shared_ptr<Item>> attractedItems() const;

    // ---- fields ----
    engine::SpritePtr sprite;
    bool isActive = false;

private:
    engine::App& app_;
    std::vector<std::weak_ptr<Item>> attracted_;
    engine::ScopedConnection finalize_;
};

// The module's value: `new`.
class MagneticEffectModule : public vl::ModuleObject {
public:
    using vl::ModuleObject::ModuleObject;
    std::string typeName() const override { return "MagneticEffect"; }
    VL_BOUND(MagneticEffectModule);
};

}  // namespace game
