#pragma once
// Hero (module "Screens.ScreenGame.Hero"): the player's character of a run, and the heroes'
// descriptions for the shop.
//
// A hero is a display group holding the sprite of the loaded hero skin and a smoke puff, with
// its own state machine (ten states), timers and tweens. The state machine picks the sprite's
// sequence and facing (the sprite's horizontal scale: 1 right, -1 left), switches the bodies
// between the standing form and the ball form, plays out hits (shield layers, the hit sound,
// recovery) and the death jump that ends a run.
//
// Bodies: addBody gives the hero its dynamic body ("hero": fixed rotation, never asleep) and
// addBall the ball (an empty group at the hero's position with a "ball" body welded to the
// hero, inactive and asleep outside the ball form). The run controller calls both.
//
// Recovery from a hit and the revival immunity are the hero's own timers, so they pause and
// resume with the hero (pause/resume); a hero that dies drops a pending recovery, so it stays
// in kHeroStateDie until a continue sends kHeroInputRestore.
//
// The sprite is shifted by `spriteHeightOffset` ((66 - its height) / 2). The ball form turns the
// hero's body into a gravity-free sensor that may rotate and wakes the ball; its exit undoes it.
// Hits spend `shieldLayers` through the sender's stopShieldSpecial/startShieldSpecial, or the
// hero dies on the next frame; the revival immunity (markRecentlyRevived) lasts 1000 ms. The
// death jump asks its run (HeroGame, held weakly in `game`) to pause the chronometer, deactivate
// the magnet and stop the shield effect, then tweens the body's vertical velocity -600 -> 0
// (400 ms) -> 900 (600 ms) and calls finishGame 200 ms later. heroConfiguration and
// Hero::newInfo are fixed tables; a type that names no hero plays as kHeroTypeNimbo;
// HeroModule::newInfo makes the shop's record once per hero.
#include <functional>
#include <map>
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
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace game {

// A hero's fixed data; speeds in content units per second.
struct HeroConfiguration {
    std::string_view heroType;
    engine::PhysicsVec maximumVelocity;
    engine::PhysicsVec accelerationFactor;
    const vl::SoundInfoPtr VLAudioConfig::*hitSound;  // a record of the game's sounds
};
// The configuration of a hero type; kHeroTypeNimbo's for a text that names no hero.
const HeroConfiguration& heroConfiguration(std::string_view heroType);

// What the shop shows of a hero (one shared record per hero).
struct HeroInfo {
    std::string name, description;
    // The icon: the frame `iconName` of `iconImageSheet` with the sheet data `iconSheetInfo`.
    std::string iconName, iconImageSheet, iconSheetInfo;
    std::optional<std::string> product;  // the product that unlocks the hero; none for the free one
};

// What the hero asks of its run, in the death jump.
class HeroGame {
public:
    virtual ~HeroGame() = default;
    virtual void pauseChronometer() = 0;
    virtual void deactivateMagneticSensor() = 0;
    virtual void stopShieldSpecial() = 0;
};

// The parameters of a hero input (hit, ball hit and die read them).
struct HeroInputParams {
    std::optional<double> hitTime{};                      // ms; 350 when absent
    // The callbacks are kept in place (a run feeds inputs all the time, so copying them between
    // the queue and the actions takes nothing from the heap).
    engine::SmallFunction<void()> stopShieldSpecial{};             // a hit took a layer
    engine::SmallFunction<void(int layers)> startShieldSpecial{};  // layers remain
    engine::SmallFunction<void()> finishGame{};                    // the death jump is over
    std::optional<std::string> heroState{};               // the sender's reading of the state
    static void schema(vl::Schema<HeroInputParams>& s);
    // Copies `o` keeping this one's room for the text, also while it is absent (the run copies
    // the inputs' parameters into kept holders all the time).
    void assign(const HeroInputParams& o);

    std::string heroStateRoom{};  // heroState's room while it is absent; no value of its own
};

struct HeroParams {
    std::string type{kHeroTypeNimbo};
    static void schema(vl::Schema<HeroParams>& s);
};

class Hero : public RunObject<HeroInputParams>, public vl::ImprovedTransitionControls {
public:
    using Params = HeroParams;
    static constexpr double kDefaultHitTime = 350;
    static constexpr double kRevivalTime = 1000;

    // `new`: the hero of a type (kHeroTypeNimbo's configuration for another text) on the loaded
    // hero skin, in kHeroStateIdle. The skin must be loaded (SpriteHero::loadHeroSkin).
    static std::shared_ptr<Hero> create(engine::App& app, Params params = {});
    // `newInfo`: the hero's record for the shop; nullptr for a text that names no hero.
    static const HeroInfo* newInfo(std::string_view heroType);

    explicit Hero(engine::App& app);
    ~Hero() override;
    std::string typeName() const override { return "hero"; }
    // A group's fields, the timer controls, `state`, `heroType` and the fields below that the run
    // reads and sets, and the operations.
    VL_BOUND(Hero);

    // ---- bodies ----
    // The hero's body; the hero stands where its body should be made.
    std::shared_ptr<engine::Body> addBody();
    // The ball: a new group inserted into `parent` at the hero's position, with its body welded
    // to the hero's (addBody first); stored as `ballHero`.
    std::shared_ptr<engine::Group> addBall(engine::Group& parent);
    std::shared_ptr<engine::Body> ballBody() const;

    // ---- steering ----
    // On ice: the horizontal acceleration factor divided by the platform's deceleration factor.
    void decelerateVelocity(double decelerationFactor);
    // The configured velocity and acceleration again, no deceleration, linear damping 0.
    void restoreVelocity();

    // ---- the run ----
    // `recentlyRevived` for kRevivalTime ms on the hero's own timer (a continue).
    void markRecentlyRevived(double timeMs = kRevivalTime);
    // Pauses (resumes) the hero's timers, tweens and sprite with the run.
    void pause();
    void resume();

    // ---- fields ----
    engine::SpritePtr sprite;
    engine::SpritePtr smoke;
    double spriteHeightOffset = 0;
    std::string heroType;
    const HeroConfiguration* configuration = nullptr;
    engine::PhysicsVec maximumVelocity;
    engine::PhysicsVec accelerationFactor;
    std::optional<double> decelerationFactor;
    int shieldLayers = 0;
    bool recentlyRevived = false;
    bool onIce = false;
    bool isCollidingWithPlatform = false;
    bool isNotPlayingBallRollSound = false;
    std::shared_ptr<engine::Group> ballHero;
    std::weak_ptr<HeroGame> game;
    // The death jump's finishGame, kept while the jump goes on (its steps hold the hero weakly).
    engine::SmallFunction<void()> deathJumpFinish;

private:
    bool spritePlaying_ = false;  // at the last pause
};

// The module's state (app.get<HeroModule>()): `new` and `newInfo` for dynamic callers, whose
// info records are made once per hero and shared.
class HeroModule : public vl::ModuleObject {
public:
    explicit HeroModule(engine::App& app) : vl::ModuleObject(app) {}
    std::string typeName() const override { return "Hero"; }
    VL_BOUND(HeroModule);
    // The hero's info as a record {name, description, icon = {name, imageSheet, sheetInfo},
    // product}; nil for a text that names no hero.
    vl::Value newInfo(std::string_view heroType);

private:
    std::map<std::string, vl::Value, std::less<>> infos_;
};

}  // namespace game
