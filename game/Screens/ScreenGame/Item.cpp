/*
 * Turns an item type into a pickup through a fixed table, and runs it on a state table shared by
 * the items of its kind. Control goes from a collect input to the entry of Collected, which plays
 * the sequence and sound and sets a handler; the sprite's Ended event then hides the sprite and
 * calls the completion. The watermelon's flight is a loop: the end of each leg's tween feeds the
 * input for the opposite leg. Creation has a fixed order, since the machine's first entry already
 * uses the sprites and the configuration.
 */
#include "game/Screens/ScreenGame/Item.hpp"

#include <array>
#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Pool.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Sprites/SpriteItem.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

namespace {

using Machine = vl::StateMachine;

constexpr double kLockedDamping = 10000;
// The watermelon's "10": style, rise and fade.
constexpr int kValueLabelStyle = 21;
// The label starts 16 above the item's origin and rises by 70, so it ends 86 above it after 1000
// ms.
constexpr double kValueLabelLift = 16, kValueLabelRise = 70, kValueLabelTime = 1000;

// Fields in order: type, fixture, sound, volume, watermelon, value. Items keep pointers and text
// views into this table, so it must stay in static storage.
constexpr std::array<ItemConfiguration, 7> kItems = {{
    {kCoinType1, "coin", &VLAudioConfig::kSFXCollectCoin, 0.2, false, 1},
    {kCoinType2, "powerup", &VLAudioConfig::kSFXCollectWatermelon, 1, true, 10},
    {kPowerUpMagnetic, "powerup", nullptr, 1, false, std::nullopt},
    {kPowerUpSmasher, "powerup", &VLAudioConfig::kSFXCollectSmasher, 1, false, std::nullopt},
    {kPowerUpFreeze, "powerup", &VLAudioConfig::kSFXCollectHourglass, 1, false, std::nullopt},
    {kPowerUpCoinsRain, "powerup", &VLAudioConfig::kSFXCollectCornucopia, 1, false, std::nullopt},
    {kPowerUpShield, "powerup", &VLAudioConfig::kSFXCollectShield, 1, false, std::nullopt},
}};

// The cast is unchecked: the state tables below may be given to machines that are Items and to no
// others.
Item& itemOf(Machine& m) { return static_cast<Item&>(m); }
std::weak_ptr<Item> weakOf(Item& item) { return std::static_pointer_cast<Item>(item.self()); }

// The default Initial: the sprite on its first sequence, the sparkle playing.
void initialEntry(Item& item) {
    // The first sequence serves as the idle one, so the sprite needs at least one sequence and
    // their order matters.
    item.sprite->setSequence(item.sprite->sequences().front().name);
    item.sprite->play();
    item.overlaySprite->play();
}

// The inputs of the watermelon's flight, which it feeds itself, as texts made once.
const std::string& flyInput(bool left) {
    // The texts are static because a leg's tween keeps a pointer to its next input for the whole
    // leg.
    static const std::string toLeft(kItemInputFlyLeft), toRight(kItemInputFlyRight);
    return left ? toLeft : toRight;
}

// One leg of the watermelon's flight, then the other.
void fly(Item& item, engine::App& app, double toX, const std::string& next) {
    // The tween holds the item weakly, so a flight under way does not keep a removed item alive. A
    // leg lasts kFlightTime whatever its length: a first leg from the middle of the screen is
    // flown at about half the speed of the later ones.
    std::weak_ptr<Item> weak = weakOf(item);
    (void)item.startTransition(vl::VLTransitionImproved::to(
        app, std::static_pointer_cast<Item>(item.self()),
        {.x = toX,
         .transition = "inOutSine",
         .time = Item::kFlightTime,
         .onComplete = [weak, next = &next](const vl::Value&) {
             // Entering the opposite flight state starts the next leg, which keeps the flight
             // going without a timer. Collected lists no flight input, so a leg's end has no way
             // to lead out of it.
             if (auto it = weak.lock()) it->vl::StateMachine::transitionWithInput(*next);
         }}));
}

// The "10" of the watermelon, on the stage above where the item shows.
void showValueLabel(Item& item, engine::App& app) {
    // The position is taken in content coordinates because the label goes on the stage, not into
    // the item's group.
    const engine::Point at = item.localToContent(0, 0);
    engine::DisplayObjectPtr label = vl::VLStyle::newText(
        app, {.style = kValueLabelStyle, .label = std::to_string(item.configuration->value.value_or(0)),
              .x = at.x, .y = at.y - kValueLabelLift});
    // The stage holds the label, so it outlives the item. Its tween is not passed to the item's
    // startTransition, unlike the flight, and so does not hang on the item being paused or
    // removed.
    app.get<engine::Display>().stage()->insert(label);
    std::weak_ptr<engine::DisplayObject> weak = label;
    (void)vl::VLTransitionImproved::to(app, label,
                                       {.delta = true,
                                        .y = -kValueLabelRise,
                                        .alpha = -1,
                                        .transition = "outQuad",
                                        .time = kValueLabelTime,
                                        .onComplete = [weak](const vl::Value&) {
                                            // The label has no other owner to clear it away, so it
                                            // takes itself off the stage once faded.
                                            if (auto l = weak.lock()) l->removeSelf();
                                        }});
}

// Entry of Collected. It does not call the completion itself but leaves it in the item for the
// handler, so the caller hears of the collection when the sequence ends, not when the item is
// touched.
void collectedEntry(Item& item, engine::App& app, const ItemCollectParams& p) {
    if (item.configuration->watermelon) showValueLabel(item, app);
    item.sprite->setSequence(kItemCollectSequence);
    item.sprite->play();
    // The magnet sets the damping to 0 while it pulls an item; locking again brings a pulled item
    // to rest where it was collected.
    item.lockInPlace(true);
    if (item.collectedSound) {
        const CollectedSound& s = *item.collectedSound;
        // With pitchMin -0.1, pitchMax 0.1 and a fraction of 0.75 the pitch is 1 - 0.1 + 0.15 =
        // 1.05. Items from create have both bounds at 0 and so play at pitch 1, yet a number is
        // still drawn from the app's random source.
        playGameSound(app, s.title, s.volume, 1 + s.pitchMin + app.random().real() * (s.pitchMax - s.pitchMin));
    }
    // The completion came with collect() (kept in the item) or with the input's parameters.
    if (!std::exchange(item.collectCompletionGiven, false)) item.collectCompletion = p.onComplete;
    // Only the item's own sprite listener calls the handler, holding the item meanwhile: the
    // plain pointer keeps the handler small enough to need no room of its own.
    item.spriteEventListener = [at = &item](const engine::SpriteEvent& e) {
        Item* it = at;  // the handler is let go below
        if (e.phase != engine::SpritePhase::Ended) return;
        // Dropped before the completion runs, so a further Ended event cannot complete the same
        // collection twice.
        it->spriteEventListener = nullptr;
        it->sprite->setVisible(false);
        // The completion is moved to a local and the field cleared before the call, so it may
        // collect or remove the item without destroying the function that is running.
        auto done = std::move(it->collectCompletion);
        it->collectCompletion = nullptr;
        if (done) done();
    };
}

// Both tables are built once, on the first call, and then shared read-only. Their functions must
// capture nothing and reach the item through the machine they are given; a captured item would
// leak into every other item of its kind.
std::shared_ptr<const Machine::States> itemStates(bool watermelon) {
    auto build = [](bool melon) {
        using T = Machine::Target;
        auto s = [](std::string_view v) { return std::string(v); };
        // Runs when Collected is left, so that the end of a later sequence is not taken for the
        // end of a collection.
        auto dropHandler = [](Machine& m, const vl::Args&) { itemOf(m).spriteEventListener = nullptr; };
        auto collected = [](Machine& m, const vl::Args& args) {
            Item& item = itemOf(m);
            collectedEntry(item, item.app(), Item::paramsOf(args));
        };
        Machine::States st;
        st[s(kItemStateCollected)] = {collected, dropHandler, {{s(kItemInputCollect), T(s(kItemStateCollected))}}};
        if (!melon) {
            st[s(kItemStateInitial)] = {[](Machine& m, const vl::Args&) { initialEntry(itemOf(m)); },
                                        {},
                                        {{s(kItemInputCollect), T(s(kItemStateCollected))}}};
            return st;
        }
        st[s(kItemStateInitial)] = {[](Machine& m, const vl::Args&) {
                                        // A reset is no transition: the flight starts inside it.
                                        m.transitionWithInput(flyInput(false));
                                        // The flight's entry starts a tween and leaves the sprites
                                        // alone, so they can be set going after the input.
                                        initialEntry(itemOf(m));
                                    },
                                    {},
                                    {{s(kItemInputCollect), T(s(kItemStateCollected))},
                                     {s(kItemInputFlyLeft), T(s(kItemStateFlyLeft))},
                                     {s(kItemInputFlyRight), T(s(kItemStateFlyRight))}}};
        // The edge is read as each leg starts, so a resized screen counts from the next leg on.
        // With screenLeft at 0 the leg ends at x = 40.
        st[s(kItemStateFlyLeft)] = {[](Machine& m, const vl::Args&) {
                                        Item& item = itemOf(m);
                                        fly(item, item.app(),
                                            vl::screenGeometry(item.app()).screenLeft + Item::kFlightMargin,
                                            flyInput(false));
                                    },
                                    {},
                                    {{s(kItemInputCollect), T(s(kItemStateCollected))},
                                     {s(kItemInputFlyRight), T(s(kItemStateFlyRight))}}};
        // With screenRight at 480 this leg ends at x = 440. It is the first leg, since Initial
        // feeds the input to the right.
        st[s(kItemStateFlyRight)] = {[](Machine& m, const vl::Args&) {
                                         Item& item = itemOf(m);
                                         fly(item, item.app(),
                                             vl::screenGeometry(item.app()).screenRight - Item::kFlightMargin,
                                             flyInput(true));
                                     },
                                     {},
                                     {{s(kItemInputCollect), T(s(kItemStateCollected))},
                                      {s(kItemInputFlyLeft), T(s(kItemStateFlyLeft))}}};
        return st;
    };
    static const auto plain = std::make_shared<const Machine::States>(build(false));
    static const auto melon = std::make_shared<const Machine::States>(build(true));
    return watermelon ? melon : plain;
}

}  // namespace

// The result points into the static table, so callers may keep it, as the item does.
const ItemConfiguration* itemConfiguration(std::string_view type) {
    for (const ItemConfiguration& c : kItems)
        if (c.type == type) return &c;
    return nullptr;
}

// An unknown type is no power-up: the lookup fails before the coin types are compared.
bool isPowerUp(std::string_view type) { return itemConfiguration(type) && type != kCoinType1 && type != kCoinType2; }

std::shared_ptr<Item> Item::create(engine::App& app, std::string_view type) {
    const ItemConfiguration* c = itemConfiguration(type);
    // Checked before anything is built, so an unknown type leaves no half-made item behind.
    if (!c) throw vl::Error("ERROR : Item : new - no item type " + std::string(type));
    // Pickups stream through a run: their storage is pooled.
    auto item = std::allocate_shared<Item>(engine::PoolAllocator<Item>{}, app);
    item->reserveChildren(2);  // the sprite and its overlay
    item->sprite = app.get<SpriteItem>().create(c->type);
    item->insert(item->sprite);
    item->overlaySprite = app.get<SpriteItem>().newOverlay();
    item->overlaySprite->setSequence(kSparkleOverlaySequence);
    item->insert(item->overlaySprite);
    (void)app.get<engine::PhysicsWorld>().addBody(*item, app.get<RunShapes>().plainBodyDef(c->fixture));
    vl::addImprovedTransitionControlsToTable(*item);
    vl::addTimerControlsToTable(*item);
    // The view must be of the table's text, not of the argument: the argument may belong to
    // parameters that die right after the call.
    item->type = c->type;
    item->configuration = c;
    // Added after the sprites, the controls and the configuration, because the state entries use
    // them.
    item->addStateMachine({.initialState = std::string(kItemStateInitial), .initialParameters = {}, .states = itemStates(c->watermelon)});
    // Enters Initial. For the watermelon this also begins the flight, so nothing the flight needs
    // may be set up below this line.
    item->resetState();
    // A type without a sound leaves the field empty, and its collection is silent.
    if (c->collectedSound) item->collectedSound = CollectedSound{app.get<VLAudioConfig>().*(c->collectedSound), 0, 0, c->volume};
    // Bound to the item: it is called only while the item lives, so the plain pointer (which
    // keeps the listener small enough to need no room of its own) is safe.
    (void)item->sprite->on<engine::SpriteEvent>(std::weak_ptr<Item>(item), [raw = item.get()](const engine::SpriteEvent& e) {
        // The sprite sends events in the other states too; without a handler they are ignored.
        if (!raw->spriteEventListener) return;
        const std::shared_ptr<Item> held = std::static_pointer_cast<Item>(raw->self());  // the handler may let it go
        auto handler = raw->spriteEventListener;  // it may drop itself
        handler(e);
    });
    // Needs the body added above; without one the call does nothing. The damping acts on the
    // body's velocity, so the watermelon's tween, which sets x itself, still moves it.
    item->lockInPlace(true);
    return item;
}

Item::Item(engine::App& app) : RunObject(app) {}

// The items made here have no sprite, body or state machine, since only the size of their storage
// counts. The flight's texts are made now too, so that the first watermelon of a run need not make
// them.
void Item::reserve(engine::App& app, std::size_t items) {
    // Made as create makes them, so the blocks are of the same size.
    engine::prefillPool(items, [&app] { return std::allocate_shared<Item>(engine::PoolAllocator<Item>{}, app); });
    (void)flyInput(true);  // both texts
}

void Item::collect(engine::SmallFunction<void()> onComplete) {
    // An input that waits carries its completion; one taken at once leaves it in the item, so
    // that collecting copies no completion (the Collected entry finds it there).
    if (machineIsOnTransition()) {
        // The flag stays down here, so the entry takes the completion from these parameters when
        // the waiting input is handled.
        transitionWithInput(kItemInputCollect, {std::move(onComplete)});
        return;
    }
    collectCompletion = std::move(onComplete);
    // Tells the entry to leave the stored completion alone; without the flag it would overwrite it
    // with the empty one of an input that has no parameters.
    collectCompletionGiven = true;
    try {
        vl::StateMachine::transitionWithInput(std::string(kItemInputCollect));
    } catch (...) {
        // A flag left up would make a later input with its own completion lose it to the one
        // stored here.
        collectCompletionGiven = false;
        throw;
    }
    // The entry lowers the flag itself; this covers an input that did not reach the entry.
    collectCompletionGiven = false;
}
Item::~Item() = default;

// Unlocking sets the damping to 0, so that a velocity given to the body lasts. An item without a
// body is left as it is.
void Item::lockInPlace(bool lock) {
    if (auto b = body()) b->setLinearDamping(lock ? kLockedDamping : 0);
}

// The tweens are cancelled first, while the item is still whole; the base call must follow, as it
// does the rest of the removal.
void Item::finalizeTree() {
    cancelAllTransitions();
    RunObject::finalizeTree();
}

// Pausing the sprite also holds back a collection under way, since its completion waits for the
// sequence to end.
void Item::pause() {
    pauseAllTransitions();
    pauseTimer(vl::Value(kItemHoverTimer));
    overlaySprite->pause();
    sprite->pause();
}

void Item::resume() {
    resumeAllTransitions();
    resumeTimer(vl::Value(kItemHoverTimer));
    overlaySprite->play();
    sprite->play();
}


}  // namespace game

// ---- the dynamic face ----

namespace game {

void ItemParams::schema(vl::Schema<ItemParams>& s) { s.field("type", &ItemParams::type); }
void ItemCollectParams::schema(vl::Schema<ItemCollectParams>& s) { s.field("onComplete", &ItemCollectParams::onComplete); }

// Collecting through transitionWithInput passes the completion as a parameter and bypasses
// collect(), so collectCompletionGiven stays false and the entry reads the parameters. The value
// is absent for power-ups.
void Item::bind(vl::Binder<Item>& b) {
    b.name("Item")
        .include<engine::Group>()
        .include<vl::TimerControls>()
        .property("state", [](const Item& i) { return i.state(); })
        .property("type", [](const Item& i) { return std::string(i.type); })
        .property("bodyId", [](const Item&) { return std::string(kBodyItem); })
        .property("value", [](const Item& i) { return i.configuration->value; })
        .property("sprite", [](const Item& i) { return i.sprite; })
        .property("overlaySprite", [](const Item& i) { return i.overlaySprite; })
        .method("transitionWithInput",
                [](Item& i, const std::string& input, const ItemCollectParams& p) { i.transitionWithInput(input, p); })
        .method("lockInPlace", &Item::lockInPlace)
        .method("pause", &Item::pause)
        .method("resume", &Item::resume);
}

// A global's name is not always its text: kItemStateInitial holds "kStateInitial" and
// kItemInputCollect holds "kInputCollect", so scripts should use the globals.
ItemModule::ItemModule(engine::App& app) : vl::ModuleObject(app) {
    const std::pair<std::string_view, std::string_view> globals[] = {
        {"kItemStateInitial", kItemStateInitial}, {"kItemStateCollected", kItemStateCollected},
        {"kItemStateFlyLeft", kItemStateFlyLeft}, {"kItemStateFlyRight", kItemStateFlyRight},
        {"kItemInputCollect", kItemInputCollect}, {"kItemInputFlyLeft", kItemInputFlyLeft},
        {"kItemInputFlyRight", kItemInputFlyRight}};
    for (const auto& [name, value] : globals) vl::setGlobal(app, name, vl::Value(value));
}

void ItemModule::bind(vl::Binder<ItemModule>& b) {
    b.name("Item").function("new", [](engine::App& app, const ItemParams& p) { return Item::create(app, p); });
}

VL_REGISTER_MODULE(modules::Screens::Item, vl::moduleValue<ItemModule>);

}  // namespace game
