/*
 * Pulls items toward the centre of a sensor by setting the velocity of their bodies on a repeating
 * timer. Items enter a list of weak pointers through startAttractingItem, and each tick steers
 * those still alive and drops the rest. The timer runs from creation and does not look at
 * isActive: activating and deactivating switch the sprite, the body and the looping sound, while
 * the list and the timer end with stop.
 */
#include "game/Screens/ScreenGame/MagneticEffect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"

namespace game {

namespace {
constexpr double kLoopVolume = 0.8;
constexpr const char* kPullTimer = "attractedItems";
}  // namespace

std::shared_ptr<MagneticEffect> MagneticEffect::create(engine::App& app) {
    auto magnet = std::make_shared<MagneticEffect>(app);
    magnet->sprite = app.get<SpriteEffects>().create({.type = std::string(kMagneticEffect), .id = {}});
    // Hidden until activate shows it.
    magnet->sprite->setVisible(false);
    magnet->insert(magnet->sprite);
    (void)app.get<engine::PhysicsWorld>().addBody(*magnet,
                                                  app.get<RunShapes>().bodyDef("magneticSensor", {.fixtures = {}, .isFixedRotation = true}));
    vl::addTimerControlsToTable(*magnet);
    // The timer and the listener hold the sensor weakly; a strong pointer kept by its own timer
    // would keep it alive for good.
    std::weak_ptr<MagneticEffect> weak = magnet;
    magnet->startTimer(kPullTimer, kUpdateTime, [weak](const vl::TimerEvent& e) {
        if (auto m = weak.lock())
            m->updateAttractedItems();
        else
            e.timer->cancel();  // the sensor is gone
    }, 0);
    // The pull ends with the sensor's removal, not only with the sensor.
    magnet->finalize_ = magnet->addEventListener("finalize", weak, [weak](const vl::Value&) {
        if (auto m = weak.lock()) m->stopAllTimers();
        return false;
    });
    return magnet;
}

MagneticEffect::MagneticEffect(engine::App& app) : vl::TimerControls(app), app_(app) {}
MagneticEffect::~MagneticEffect() = default;

// Pair each call with deactivate or stop, which end the looping sound started here.
void MagneticEffect::activate() {
    sprite->setSequence(kEffectLoopSequence);
    sprite->play();
    sprite->setVisible(true);
    isActive = true;
    if (auto b = body()) b->setBodyActive(true);
    playGameSound(app_, app_.get<VLAudioConfig>().kSFXPowerupMagnetLoop, kLoopVolume);
}

// Items already on the list go on being pulled; stop is what empties it.
void MagneticEffect::deactivate() {
    sprite->pause();
    sprite->setVisible(false);
    isActive = false;
    if (auto b = body()) b->setBodyActive(false);
    stopGameSound(app_, app_.get<VLAudioConfig>().kSFXPowerupMagnetLoop);
}

// Null and repeated items are ignored. Each item must be listed once, because stopAttractingItem
// erases just the first match.
void MagneticEffect::startAttractingItem(const std::shared_ptr<Item>& item) {
    if (!item) return;
    for (const auto& w : attracted_)
        if (w.lock() == item) return;
    attracted_.push_back(item);
}

// An item not on the list changes nothing. A null pointer matches the first entry whose item is
// gone.
void MagneticEffect::stopAttractingItem(const Item* item) {
    auto it = std::find_if(attracted_.begin(), attracted_.end(), [item](const auto& w) { return w.lock().get() == item; });
    if (it != attracted_.end()) attracted_.erase(it);
}

void MagneticEffect::stopAttractingItem(std::size_t index) {
    if (index < attracted_.size()) attracted_.erase(attracted_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Walks from the back because entries are erased on the way. With three entries and the middle one
// gone, erasing index 1 moves the last entry down to it, but that one has been handled and index 0
// comes next. An empty list ends the loop before the unsigned index is used.
void MagneticEffect::updateAttractedItems() {
    for (std::size_t i = attracted_.size(); i-- > 0;) {
        std::shared_ptr<Item> item = attracted_[i].lock();
        std::shared_ptr<engine::Body> coin = item ? item->body() : nullptr;
        if (!coin || !coin->exists()) {
            stopAttractingItem(i);
            continue;
        }
        // The sensor and the item may sit in different groups, so both centres are compared in
        // content coordinates.
        const engine::Point centre = localToContent(0, 0), at = item->localToContent(0, 0);
        const double dx = centre.x - at.x, dy = centre.y - at.y;
        const double length = std::hypot(dx, dy);
        // Must come off the lock, or the heavy damping would eat the velocity set below.
        item->lockInPlace(false);
        // A coin at the very centre has no direction to go: it stays where it is.
        if (length == 0) {
            // With the damping now 0, an item reaching the centre would otherwise drift on at its
            // last velocity.
            coin->setLinearVelocity(0, 0);
            continue;
        }
        // Dividing by the length makes the speed the same at any distance: dx = 30 and dy = 40
        // give length 50, so 0.6 and 0.8 of kPullSpeed.
        coin->setLinearVelocity(kPullSpeed * dx / length, kPullSpeed * dy / length);
    }
}

// The looping sound, the body and isActive are left as they are.
void MagneticEffect::pause() {
    sprite->pause();
    pauseAllTimers();
}

// The sprite of a deactivated sensor plays too, but stays hidden.
void MagneticEffect::resume() {
    sprite->play();
    resumeAllTimers();
}

// Final for this sensor: the pull timer is started by create alone, so a later activate brings
// back the sprite and the sound but not the pull.
void MagneticEffect::stop() {
    deactivate();
    attracted_.clear();
    stopAllTimers();
}

std::shared_ptr<engine::Body> MagneticEffect::body() const { return bodyOf(*this); }

// The result owns its items and keeps them alive while held. Entries whose items are gone are
// skipped here and erased by the next update.
std::vector<std::shared_ptr<Item>> MagneticEffect::attractedItems() const {
    std::vector<std::shared_ptr<Item>> out;
    for (const auto& w : attracted_)
        if (auto item = w.lock()) out.push_back(item);
    return out;
}

}  // namespace game

// ---- the dynamic face ----

namespace game {

void MagneticEffect::bind(vl::Binder<MagneticEffect>& b) {
    b.name("MagneticEffect")
        .include<engine::Group>()
        .property("isActive", [](const MagneticEffect& m) { return m.isActive; })
        .property("sprite", [](const MagneticEffect& m) { return m.sprite; })
        .method("activate", &MagneticEffect::activate)
        .method("deactivate", &MagneticEffect::deactivate)
        .method("startAttractingItem", [](MagneticEffect& m, const vl::Value& item) {
            m.startAttractingItem(item.asObjectOf<Item>());
        })
        .method("updateAttractedItems", &MagneticEffect::updateAttractedItems)
        .method("pause", &MagneticEffect::pause)
        .method("resume", &MagneticEffect::resume)
        .method("stop", &MagneticEffect::stop);
}

void MagneticEffectModule::bind(vl::Binder<MagneticEffectModule>& b) {
    b.name("MagneticEffect").function("new", [](engine::App& app) { return MagneticEffect::create(app); });
}

VL_REGISTER_MODULE(modules::Screens::MagneticEffect, vl::moduleValue<MagneticEffectModule>);

}  // namespace game
