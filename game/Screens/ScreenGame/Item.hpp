#pragma once
// Item (module "Screens.ScreenGame.Item"): every pickup of a run (the coin, the golden
// watermelon and the five power-ups), a display group with its sprite, a sparkle overlay, a
// dynamic sensor body and its own state machine, timers and tweens.
//
// Collecting (kItemInputCollect, or collect()) plays the collect sequence and the item's sound,
// locks the item in place and, once the sequence has run, hides the sprite and calls the
// caller's completion. The watermelon flies from side to side (4000 ms a leg) from the moment
// it is made until it is collected. A power-up placed on a platform hovers on the timer
// kItemHoverTimer ("randomTransitionTimer"), which pauses with the item.
//
// The body is locked in place (linear damping 10000). The watermelon's Initial entry starts the
// flight at once (legs to screenRight - 40 and screenLeft + 40, "inOutSine"), and collecting it
// shows "10" (text style 21) on the stage. `pause` holds its tweens, the hover timer and both
// sprites; removing the item cancels its tweens.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SmallFunction.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kItemStateInitial = "kStateInitial";
inline constexpr std::string_view kItemStateCollected = "kStateCollected";
inline constexpr std::string_view kItemStateFlyLeft = "kItemStateFlyLeft";
inline constexpr std::string_view kItemStateFlyRight = "kItemStateFlyRight";
inline constexpr std::string_view kItemInputCollect = "kInputCollect";
inline constexpr std::string_view kItemInputFlyLeft = "kItemInputFlyLeft";
inline constexpr std::string_view kItemInputFlyRight = "kItemInputFlyRight";
// The hover timer a platform starts for a power-up.
inline constexpr std::string_view kItemHoverTimer = "randomTransitionTimer";

// One type's fixed data.
struct ItemConfiguration {
    std::string_view type;
    std::string_view fixture;         // the shape of its body
    const vl::SoundInfoPtr VLAudioConfig::*collectedSound = nullptr;  // one of the game's sounds; none: silent
    double volume = 1;
    bool watermelon = false;          // the flying state machine
    std::optional<int> value;         // coins it is worth
};
// The configuration of an item type; nullptr for a text that names none.
const ItemConfiguration* itemConfiguration(std::string_view type);
bool isPowerUp(std::string_view type);

// The sound played on collection: pitch 1 + min + a random fraction x (max - min).
struct CollectedSound {
    vl::SoundInfoPtr title;
    double pitchMin = 0, pitchMax = 0;
    double volume = 1;
};

struct ItemCollectParams {
    engine::SmallFunction<void()> onComplete{};  // kept in place: pickups are collected all the time
    static void schema(vl::Schema<ItemCollectParams>& s);
};

struct ItemParams {
    std::string type{kCoinType1};
    static void schema(vl::Schema<ItemParams>& s);
};

class Item : public RunObject<ItemCollectParams>, public vl::ImprovedTransitionControls {
public:
    using Params = ItemParams;
    static constexpr double kFlightTime = 4000;
    static constexpr double kFlightMargin = 40;

    // `new`: the item of a type in kItemStateInitial, locked in place. Another type raises
    // "ERROR : Item : new - no item type <type>".
    static std::shared_ptr<Item> create(engine::App& app, std::string_view type);
    static std::shared_ptr<Item> create(engine::App& app, const Params& params = {}) { return create(app, params.type); }

    // Room for `items` pickups at once in their pool, made while a run loads (they stream
    // through it); more still work.
    static void reserve(engine::App& app, std::size_t items);
    explicit Item(engine::App& app);
    ~Item() override;
    std::string typeName() const override { return "item"; }
    // A group's fields, the timer controls, `state`, `type`, `value` and the operations.
    VL_BOUND(Item);

    // ---- inputs ----
    // kItemInputCollect with the completion.
    void collect(engine::SmallFunction<void()> onComplete = {});
    bool isCollected() const { return state() == kItemStateCollected; }

    // Linear damping 10000 (locked: the dynamic body stays where it was placed) or 0.
    void lockInPlace(bool lock);
    // Tweens, the hover timer, the overlay and the sprite pause (resume) with the holder.
    void pause();
    void resume();

    // ---- fields ----
    engine::SpritePtr sprite;
    engine::SpritePtr overlaySprite;
    // The type, the configuration's own text (pickups stream through a run: no copy is made).
    std::string_view type;
    const ItemConfiguration* configuration = nullptr;
    std::optional<CollectedSound> collectedSound;
    // The platform that holds it (none for a coin of the coin rain).
    std::weak_ptr<vl::Object> platform;
    // The handler of the sprite's events, present while collected.
    engine::SmallFunction<void(const engine::SpriteEvent& event)> spriteEventListener;    // The completion of the collection under way, called once the collect sequence has ended,
    // and whether collect() left it here for the Collected entry under way (else the entry takes
    // the one of the input's parameters).
    engine::SmallFunction<void()> collectCompletion;
    bool collectCompletionGiven = false;

protected:
    // Removal (the item's own, or its platform's or group's) ends the item's tweens with it,
    // without their completions: the flight's leg and the hover stop where the item went.
    void finalizeTree() override;
};

// The module's state (app.get<ItemModule>()): loading it sets the item states and inputs as
// globals; `new` for dynamic callers.
class ItemModule : public vl::ModuleObject {
public:
    explicit ItemModule(engine::App& app);
    std::string typeName() const override { return "Item"; }
    VL_BOUND(ItemModule);
};

}  // namespace game
