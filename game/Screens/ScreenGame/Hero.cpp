/*
 * Builds the player's character and drives it through a table of states for idling, running,
 * falling, being hit, rolling as a ball and dying. Inputs select a transition, and the entry, exit
 * and transition actions change the sprite, the sounds, the timers and the two physics bodies. A
 * hit either costs a shield layer and starts a recovery timer, or leads to the death jump, which
 * ends by calling the finish callback sent with the input. The state table is shared by all
 * heroes, so its actions take everything from the hero they are given. Create the hero first, then
 * its body, then its ball, because the ball is welded to the body.
 */
#include "game/Screens/ScreenGame/Hero.hpp"

#include <array>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace game {

namespace {

using Machine = vl::StateMachine;

// Every hero's sprite bottom lies this far below the origin, times two.
constexpr double kSpriteBaseHeight = 66;
// Vertical speeds of the death jump; negative y is up.
constexpr double kDeathJumpUp = -600, kDeathJumpDown = 900;
// Durations of the rise, the fall and the last wait before the finish callback: 400 + 600 + 200 =
// 1200 in all.
constexpr double kDeathJumpRise = 400, kDeathJumpFall = 600, kDeathJumpEnd = 200;
// The hero's named timer of a hit's recovery.
constexpr const char* kHitRecoveryTimer = "hitRecovery";
// A name of its own, so that stopping the hit recovery by name leaves the immunity after a revival
// running.
constexpr const char* kRevivalTimer = "revival";

// The first entry doubles as the fallback of heroConfiguration, so its place matters. The speeds
// are the same in all six rows; the hit sound is what differs. It is a pointer to a member of
// VLAudioConfig, which lets the table be a compile-time constant while the sound itself is looked
// up in the running App.
constexpr std::array<HeroConfiguration, 6> kHeroes = {{
    {kHeroTypeNimbo, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamageNimbo},
    {kHeroTypePixie, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamagePixie},
    {kHeroTypeFloater, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamageNimbo},
    {kHeroTypeBill, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamageBill},
    {kHeroTypeBadger, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamageVoz},
    {kHeroTypeBat, {300, 1000}, {0.1, 0}, &VLAudioConfig::kSFXDamageNimbo},
}};

// Returns null for an unknown type, which lets Hero::create tell a real type from one that needs
// the fallback.
const HeroConfiguration* findHero(std::string_view heroType) {
    for (const HeroConfiguration& c : kHeroes)
        if (c.heroType == heroType) return &c;
    return nullptr;
}

// The cast is unchecked. It holds because Hero::create is where the state table is handed out, so
// the machine passed to an action is a Hero.
Hero& heroOf(Machine& m) { return static_cast<Hero&>(m); }

// ---- the actions ----

void face(Hero& h, double direction) { h.sprite->setXScale(direction); }

void playSequence(Hero& h, std::string_view sequence) {
    h.sprite->setSequence(sequence);
    h.sprite->play();
}

// Half the difference between the base height and the sprite's current height: a sprite 60 high
// gives (66 - 60) * 0.5 = 3, one 80 high gives -7. Measure again after a change of sequence if the
// height may differ.
void recomputeOffset(Hero& h) { h.spriteHeightOffset = (kSpriteBaseHeight - h.sprite->height()) * 0.5; }

const vl::SoundInfoPtr& sound(engine::App& app, const vl::SoundInfoPtr VLAudioConfig::*record) {
    return app.get<VLAudioConfig>().*record;
}

// Runs on the transition into a run from idling or falling, not on entry to a run state, so
// turning round while running neither restarts the sequence nor shifts the floater again. The
// offset is measured after the run sequence is set, since it depends on the current height.
void toRun(Hero& h, engine::App& app) {
    playSequence(h, kHeroRunSequence);
    if (h.heroType == kHeroTypeFloater) {
        recomputeOffset(h);
        h.sprite->translate(0, h.spriteHeightOffset);
    }
    if (h.onIce) playGameSound(app, sound(app, &VLAudioConfig::kSFXPlatformIceLoop), 1, 2);
}

// Undoes toRun and has to come before the next sequence is set, so that the floater is moved back
// by the offset of the run sprite. The ice loop is stopped without asking onIce, because the flag
// may have changed since the run began.
void outOfRun(Hero& h, engine::App& app) {
    if (h.heroType == kHeroTypeFloater) {
        recomputeOffset(h);
        h.sprite->translate(0, -h.spriteHeightOffset);
    }
    stopGameSound(app, sound(app, &VLAudioConfig::kSFXPlatformIceLoop));
}

// The hit sound of the hero the player has chosen now.
void playHitSound(engine::App& app) {
    // Read from the settings rather than from the hero at hand. A setting that names no hero in
    // the table gets the sound of the first entry.
    const vl::Value chosen = app.get<vl::VLSettingsFile>().read(kCurrentHero);
    const HeroConfiguration& c = heroConfiguration(chosen.isString() ? chosen.asString() : std::string());
    playGameSound(app, sound(app, c.hitSound));
}

}  // namespace

// Does not fail on an unknown type. The reference points into a constant table, so a hero can keep
// its address for as long as it lives.
const HeroConfiguration& heroConfiguration(std::string_view heroType) {
    const HeroConfiguration* c = findHero(heroType);
    return c ? *c : kHeroes[0];
}

const HeroInfo* Hero::newInfo(std::string_view heroType) {
    // Fills in the shop sheet shared by all the icons, once as an image file and once as the
    // sheet's description, so a row below states just what differs.
    auto info = [](const char* name, const char* description, const char* icon,
                   std::optional<std::string> product) {
        return HeroInfo{name,
                        description,
                        icon,
                        std::string(shopResourcesFolder) + "Shop-sheet.png",
                        std::string(shopResourcesPath) + "Shop-sheet",
                        std::move(product)};
    };
    // Built on the first call and kept until the program ends, so the pointers returned stay
    // valid. The first hero has no product; the other five name one.
    static const std::array<std::pair<std::string_view, HeroInfo>, 6> infos = {{
        {kHeroTypeNimbo, info("Nimbo", "Exploring temples is one of his many passions!", "icon_char_nimbo", {})},
        {kHeroTypePixie, info("Roruv", "Nimbo's Girlfriend. She is a brave adventurer!", "icon_char_pixie",
                              std::string(kProductHero2))},
        {kHeroTypeFloater, info("Nimbo Buoy", "Nimbo wants to go for a swim - but safety first!",
                                "icon_char_nimboboia", std::string(kProductHero3))},
        {kHeroTypeBill,
         info("Zuvi", "Nimbo's friend came to lend him a hand!", "icon_char_bill", std::string(kProductHero4))},
        {kHeroTypeBadger,
         info("Voz", "He wants to find the gold before his rival!", "icon_char_voz", std::string(kProductHero5))},
        {kHeroTypeBat,
         info("Bat Nimbo", "Who could it be behind the disguise?", "icon_char_bat", std::string(kProductHero6))},
    }};
    for (const auto& [type, record] : infos)
        if (type == heroType) return &record;
    return nullptr;
}

// ---- the state machine ----

namespace {

// Feeds Restore when the time is up: the hit states then go to Idle and BallHit goes back to Ball.
// The timer belongs to the hero, so its callback holds a weak pointer; a strong one would keep the
// hero alive through its own timer.
void hitRecovery(Hero& h, double hitTime) {
    std::weak_ptr<Hero> weak = std::static_pointer_cast<Hero>(h.self());
    h.startTimer(kHitRecoveryTimer, hitTime, [weak](const vl::TimerEvent&) {
        if (auto hero = weak.lock()) hero->transitionWithInput(kHeroInputRestore);
    });
}

// Die on the next frame, with the parameters of the hit.
void dieNextFrame(Hero& h, const HeroInputParams& p) {
    // Called from inside the action of a hit transition, so the Die input is left to a timer of
    // length 0 instead of being fed in the middle of that transition. The parameters are captured
    // by copy because the callback runs after the hit's call has returned; they carry the finish
    // callback that deathJump needs.
    std::weak_ptr<Hero> weak = std::static_pointer_cast<Hero>(h.self());
    (void)h.startTimer(0, [weak, p](const vl::TimerEvent&) {
        if (auto hero = weak.lock()) hero->transitionWithInput(kHeroInputDie, p);
    });
}

// Takes one layer and tells the shield effect.
void takeLayer(Hero& h, const HeroInputParams& p) {
    // Callers check that a layer is left. The old effect is stopped before a new one starts with
    // the remaining count: from 3 layers it stops and restarts with 2, from 1 it just stops.
    // Either callback may be empty.
    h.shieldLayers -= 1;
    if (p.stopShieldSpecial) p.stopShieldSpecial();
    if (h.shieldLayers > 0 && p.startShieldSpecial) p.startShieldSpecial(h.shieldLayers);
}

// Has three outcomes. Without a layer or immunity the hero dies on the next frame and no recovery
// is started. With a layer he puffs smoke, loses that layer and recovers. Just after a revival he
// recovers without losing anything, whatever the number of layers.
void toHit(Hero& h, engine::App& app, const HeroInputParams& p) {
    const double hitTime = p.hitTime.value_or(Hero::kDefaultHitTime);
    playSequence(h, kHeroHitSequence);
    playHitSound(app);
    if (h.shieldLayers <= 0 && !h.recentlyRevived) {
        dieNextFrame(h, p);
        return;
    }
    if (!h.recentlyRevived) {
        h.smoke->setVisible(true);
        h.smoke->setSequence(kEffectLoopSequence);
        h.smoke->play();
        takeLayer(h, p);
    }
    hitRecovery(h, hitTime);
}

// Hands the movement over to the ball. The ball is brought to the hero's position and woken, while
// the hero's own body becomes a weightless sensor that may turn, so it no longer pushes against
// the platforms or resists the roll. Ball and body may both be absent; the sprite changes
// regardless.
void ballEntry(Hero& h) {
    h.sprite->setSequence(kHeroBallSequence);
    // ballExit adds the same amount back. The two cancel because this hero's offset is set on
    // creation and later recomputed for the floater alone.
    if (h.heroType == kHeroTypeBill) h.sprite->translate(0, -h.spriteHeightOffset);
    if (h.ballHero) {
        h.ballHero->setPosition(h.x(), h.y());
        if (auto ball = h.ballBody()) {
            ball->setAwake(true);
            ball->setBodyActive(true);
        }
    }
    if (auto body = h.body()) {
        body->setFixedRotation(false);
        body->setSensor(true);
        body->setGravityScale(0);
    }
}

// The reverse of ballEntry, used as the exit action of both ball states, so a shift or body
// setting made on entry is undone whichever input ends the state.
void ballExit(Hero& h, engine::App& app) {
    h.sprite->setSequence(kHeroIdleSequence);
    stopGameSound(app, sound(app, &VLAudioConfig::kSFXBallRoll));
    // Has to agree with the sound just stopped; the flag is public and tells its readers that the
    // roll is silent.
    h.isNotPlayingBallRollSound = true;
    if (h.heroType == kHeroTypeBill) h.sprite->translate(0, h.spriteHeightOffset);
    if (auto ball = h.ballBody()) {
        // Put to sleep and taken out of the simulation, with the spin cleared so that the next
        // roll does not start with the old one.
        ball->setAwake(false);
        ball->setBodyActive(false);
        ball->setAngularVelocity(0);
    }
    if (auto body = h.body()) {
        // The hero is stopped and set upright before the rotation is locked again; locking it
        // first would leave him tilted at the angle the roll ended on. The linear velocity is left
        // as it is.
        body->setAngularVelocity(0);
        h.setRotation(0);
        body->setFixedRotation(true);
        body->setSensor(false);
        body->setGravityScale(1);
    }
}

void ballHitEntry(Hero& h, engine::App& app, const HeroInputParams& p) {
    // The exit action of Ball has switched the ball off on the way here, so it is set up again and
    // the hero goes on rolling while he recovers. Neither the hit sequence nor the smoke is shown
    // in this form.
    ballEntry(h);
    const double hitTime = p.hitTime.value_or(Hero::kDefaultHitTime);
    playHitSound(app);
    // No immunity in the ball form.
    if (h.shieldLayers <= 0) {
        dieNextFrame(h, p);
        return;
    }
    takeLayer(h, p);
    hitRecovery(h, hitTime);
}

void deathJump(Hero& h, engine::App& app, const HeroInputParams& p) {
    // A hit's recovery would take the hero out of Die while the jump goes on.
    h.stopTimer(vl::Value(kHitRecoveryTimer));
    playSequence(h, kHeroHitSequence);
    // Half of the jumps face left; the others keep the direction the hero already had.
    if (app.random().real() < 0.5) face(h, -1);
    // The hero holds the game weakly, and without one the jump goes on all the same. The clock
    // stops here, at the start of the jump, not when the finish callback runs.
    if (auto game = h.game.lock()) {
        game->pauseChronometer();
        game->deactivateMagneticSensor();
    }
    // Die can arrive while layers are left, so both the count and the visible effect are cleared
    // here.
    h.shieldLayers = 0;
    if (auto game = h.game.lock()) game->stopShieldSpecial();
    std::shared_ptr<engine::Body> body = h.body();
    // What follows works on the body: without one no jump starts and the finish callback is not
    // stored.
    if (!body) return;
    body->setLinearVelocity(0, kDeathJumpUp);
    // With gravity off, the transitions alone decide the vertical speed: from -600 to 0 on the
    // rise, then from 0 to 900 on the fall. As a sensor the body drops through the platforms
    // instead of landing on them.
    body->setGravityScale(0);
    body->setSensor(true);
    std::weak_ptr<Hero> weak = std::static_pointer_cast<Hero>(h.self());
    // The steps capture only the hero, so they stay in their callbacks' own room.
    h.deathJumpFinish = p.finishGame;
    // Second half of the jump, started when the rise completes. The steps lock the weak pointer
    // anew, because the hero may be gone by the time one of them runs.
    auto fall = [&app, weak](const vl::Value&) {
        auto hero = weak.lock();
        if (!hero) return;
        hero->startTransition(vl::VLTransitionImproved::to(
            app, hero, {.vy = kDeathJumpDown, .time = kDeathJumpFall, .onComplete = [weak](const vl::Value&) {
                auto hero = weak.lock();
                if (!hero) return;
                // Sets the full falling speed outright, so the hero keeps dropping at 900 during
                // the last wait.
                if (auto b = hero->body()) b->setLinearVelocity(0, kDeathJumpDown);
                (void)hero->startTimer(kDeathJumpEnd, [weak](const vl::TimerEvent&) {
                    auto hero = weak.lock();
                    if (!hero) return;
                    // Taken out first: finishing may feed the hero its next death jump.
                    auto finish = std::move(hero->deathJumpFinish);
                    // A moved-from callback is not bound to be empty, so it is cleared by hand;
                    // the same finish cannot then be called twice.
                    hero->deathJumpFinish = nullptr;
                    if (finish) finish();
                });
            }}));
    };
    // Starts the rise. The chain is rise, fall, wait, finish, with each step started by the end of
    // the one before.
    h.startTransition(vl::VLTransitionImproved::to(app, std::static_pointer_cast<Hero>(h.self()),
                                                   {.vy = 0, .time = kDeathJumpRise, .onComplete = fall}));
}

// Runs when Restore takes the hero out of Die. It gives back gravity and solid contact and clears
// the velocity, or the revived hero would start with the speed of the fall.
void dieExit(Hero& h) {
    if (auto body = h.body()) {
        body->setGravityScale(1);
        body->setSensor(false);
        body->setLinearVelocity(0, 0);
    }
}

// The definition, built once; the actions reach the App through the hero.
std::shared_ptr<const Machine::States> heroStates() {
    // One table serves all the heroes, so an action must not capture a particular hero or App; it
    // takes both from the machine it is called with.
    static const std::shared_ptr<const Machine::States> states = [] {
        using T = Machine::Target;
        // Adapts a function of hero and input parameters to the signature of entry and exit
        // actions; between does the same for transition actions, which also receive two strings
        // that are not used here.
        auto on = [](auto action) {
            return [action](Machine& m, const vl::Args& args) { action(heroOf(m), Hero::paramsOf(args)); };
        };
        auto between = [](auto action) {
            return [action](Machine& m, const vl::Args& args, const std::string&, const std::string&) {
                action(heroOf(m), Hero::paramsOf(args));
            };
        };
        auto run = between([](Hero& h, const HeroInputParams&) { toRun(h, h.app()); });
        auto out = between([](Hero& h, const HeroInputParams&) { outOfRun(h, h.app()); });
        auto hit = between([](Hero& h, const HeroInputParams& p) { toHit(h, h.app(), p); });
        // The order counts: outOfRun measures the run sprite, and toHit then replaces its
        // sequence.
        auto outThenHit = between([](Hero& h, const HeroInputParams& p) {
            outOfRun(h, h.app());
            toHit(h, h.app(), p);
        });
        auto facing = [on](double direction) { return on([direction](Hero& h, const HeroInputParams&) { face(h, direction); }); };
        auto fall = [on](double direction) {
            return on([direction](Hero& h, const HeroInputParams&) {
                playSequence(h, kHeroFallSequence);
                face(h, direction);
            });
        };
        auto s = [](std::string_view v) { return std::string(v); };
        Machine::States st;
        // A record holds the entry action, the exit action and the table from input to target,
        // where a target may carry an action for that one transition. Idle keeps no direction, so
        // Fall leads to FallRight and Hit to HitLeft whichever way the hero faces.
        st[s(kHeroStateIdle)] = {on([](Hero& h, const HeroInputParams&) { playSequence(h, kHeroIdleSequence); }),
                                 {},
                                 {{s(kHeroInputRunLeft), T(s(kHeroStateRunLeft), run)},
                                  {s(kHeroInputRunRight), T(s(kHeroStateRunRight), run)},
                                  {s(kHeroInputFall), T(s(kHeroStateFallRight))},
                                  {s(kHeroInputHit), T(s(kHeroStateHitLeft), hit)},
                                  {s(kHeroInputBall), T(s(kHeroStateBall))},
                                  {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        // All the ways out carry the clean-up of outOfRun except the turn to RunRight, where the
        // run goes on. A new exit from a run state needs it too, or the floater stays shifted and
        // the ice loop keeps sounding.
        st[s(kHeroStateRunLeft)] = {facing(-1),
                                    {},
                                    {{s(kHeroInputIdle), T(s(kHeroStateIdle), out)},
                                     {s(kHeroInputRunRight), T(s(kHeroStateRunRight))},
                                     {s(kHeroInputFall), T(s(kHeroStateFallLeft), out)},
                                     {s(kHeroInputHit), T(s(kHeroStateHitLeft), outThenHit)},
                                     {s(kHeroInputBall), T(s(kHeroStateBall), out)},
                                     {s(kHeroInputDie), T(s(kHeroStateDie), out)}}};
        st[s(kHeroStateRunRight)] = {facing(1),
                                     {},
                                     {{s(kHeroInputIdle), T(s(kHeroStateIdle), out)},
                                      {s(kHeroInputRunLeft), T(s(kHeroStateRunLeft))},
                                      {s(kHeroInputFall), T(s(kHeroStateFallRight), out)},
                                      {s(kHeroInputHit), T(s(kHeroStateHitRight), outThenHit)},
                                      {s(kHeroInputBall), T(s(kHeroStateBall), out)},
                                      {s(kHeroInputDie), T(s(kHeroStateDie), out)}}};
        // Turning in the air swaps the two fall states, while landing in a run goes through toRun,
        // as it does from Idle. The direction is kept for a hit: FallRight leads to HitRight,
        // FallLeft to HitLeft.
        st[s(kHeroStateFallRight)] = {fall(1),
                                      {},
                                      {{s(kHeroInputIdle), T(s(kHeroStateIdle))},
                                       {s(kHeroInputRunLeft), T(s(kHeroStateRunLeft), run)},
                                       {s(kHeroInputRunRight), T(s(kHeroStateRunRight), run)},
                                       {s(kHeroInputTurnLeft), T(s(kHeroStateFallLeft))},
                                       {s(kHeroInputHit), T(s(kHeroStateHitRight), hit)},
                                       {s(kHeroInputBall), T(s(kHeroStateBall))},
                                       {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        st[s(kHeroStateFallLeft)] = {fall(-1),
                                     {},
                                     {{s(kHeroInputIdle), T(s(kHeroStateIdle))},
                                      {s(kHeroInputRunLeft), T(s(kHeroStateRunLeft), run)},
                                      {s(kHeroInputRunRight), T(s(kHeroStateRunRight), run)},
                                      {s(kHeroInputTurnRight), T(s(kHeroStateFallRight))},
                                      {s(kHeroInputHit), T(s(kHeroStateHitLeft), hit)},
                                      {s(kHeroInputBall), T(s(kHeroStateBall))},
                                      {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        // There is no entry for a further Hit, so one recovery costs at most one layer. The turn
        // to the other hit state carries no action and therefore neither takes a layer nor
        // restarts the recovery.
        st[s(kHeroStateHitLeft)] = {facing(-1),
                                    {},
                                    {{s(kHeroInputTurnRight), T(s(kHeroStateHitRight))},
                                     {s(kHeroInputRestore), T(s(kHeroStateIdle))},
                                     {s(kHeroInputBall), T(s(kHeroStateBall))},
                                     {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        st[s(kHeroStateHitRight)] = {facing(1),
                                     {},
                                     {{s(kHeroInputTurnLeft), T(s(kHeroStateHitLeft))},
                                      {s(kHeroInputRestore), T(s(kHeroStateIdle))},
                                      {s(kHeroInputBall), T(s(kHeroStateBall))},
                                      {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        auto exitBall = on([](Hero& h, const HeroInputParams&) { ballExit(h, h.app()); });
        // Slim is the way back to Idle. Run, fall and turn inputs have no entry here, so a rolling
        // hero stays in the ball form until Slim, Hit or Die.
        st[s(kHeroStateBall)] = {on([](Hero& h, const HeroInputParams&) { ballEntry(h); }),
                                 exitBall,
                                 {{s(kHeroInputSlim), T(s(kHeroStateIdle))},
                                  {s(kHeroInputBall), T(s(kHeroStateBall))},
                                  {s(kHeroInputHit), T(s(kHeroStateBallHit))},
                                  {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        // Restore returns to Ball rather than Idle, so a hit that was absorbed does not end the
        // roll.
        st[s(kHeroStateBallHit)] = {on([](Hero& h, const HeroInputParams& p) { ballHitEntry(h, h.app(), p); }),
                                    exitBall,
                                    {{s(kHeroInputSlim), T(s(kHeroStateIdle))},
                                     {s(kHeroInputBall), T(s(kHeroStateBall))},
                                     {s(kHeroInputRestore), T(s(kHeroStateBall))},
                                     {s(kHeroInputDie), T(s(kHeroStateDie))}}};
        // Restore is the single way out, which is why a recovery timer left over from a hit must
        // not fire during the jump.
        st[s(kHeroStateDie)] = {on([](Hero& h, const HeroInputParams& p) { deathJump(h, h.app(), p); }),
                                on([](Hero& h, const HeroInputParams&) { dieExit(h); }),
                                {{s(kHeroInputRestore), T(s(kHeroStateIdle))}}};
        return std::make_shared<const Machine::States>(std::move(st));
    }();
    return states;
}

}  // namespace

// ---- the hero ----

namespace {
// The most inputs that wait on the hero at once: a tick feeds it a fall or a run and a turn
// while one of its transitions may run, and a hit or the die input can come on top of those.
constexpr std::size_t kHeroWaitingInputs = 4;

// The hero is fed inputs every tick of a run: its input storage is made as it is made, with room
// for the longest state or input name (the senders' readings of the state are state names).
void reserveHeroInputs(Hero& hero) {
    // State names count as well as input names, because the parameters can carry a state name in
    // heroState. The dummy parameters below hold a string of that length, so the storage made from
    // them has room for the longest one.
    std::size_t longest = 0;
    for (const auto& [state, record] : *heroStates()) {
        longest = std::max(longest, state.size());
        for (const auto& entry : record.transitionTable) longest = std::max(longest, entry.first.size());
    }
    HeroInputParams room;
    room.heroState = std::string(longest, ' ');
    hero.reserveInputs(kHeroWaitingInputs, longest, room);
}
}  // namespace

// The sprite, the timer and transition controls and the hero type are set before the state machine
// is added, since the state actions work with them. A missing sprite throws before anything is
// built on it.
std::shared_ptr<Hero> Hero::create(engine::App& app, Params params) {
    auto hero = std::make_shared<Hero>(app);
    hero->sprite = app.get<SpriteHero>().create();
    if (!hero->sprite) throw vl::Error("ERROR : Hero : new - the hero skin has no sprite");
    recomputeOffset(*hero);
    hero->sprite->setY(hero->spriteHeightOffset);
    hero->insert(hero->sprite);
    vl::addTimerControlsToTable(*hero);
    vl::addImprovedTransitionControlsToTable(*hero);
    // An unknown type is replaced by the first hero, so heroType names an entry of the table and
    // agrees with the configuration taken on the next line.
    hero->heroType = findHero(params.type) ? params.type : std::string(kHeroTypeNimbo);
    hero->configuration = &heroConfiguration(hero->heroType);
    hero->addStateMachine({.initialState = std::string(kHeroStateIdle), .initialParameters = {}, .states = heroStates()});
    hero->resetState();
    hero->smoke = app.get<SpriteEffects>().create({.type = std::string(kSmokeEffect), .id = {}});
    hero->smoke->setVisible(false);
    // One pass of the puff shows it; then it hides until the next hit.
    (void)hero->smoke->on<engine::SpriteEvent>(std::weak_ptr<const void>(hero->smoke),
                                               [raw = hero->smoke.get()](const engine::SpriteEvent& e) {
                                                   // The listener lives on the smoke itself, so a raw
                                                   // pointer is enough; a shared one would make the
                                                   // smoke keep itself alive.
                                                   if (e.phase == engine::SpritePhase::Loop) {
                                                       raw->setVisible(false);
                                                       raw->pause();
                                                   }
                                               });
    hero->insert(hero->smoke);
    hero->maximumVelocity = hero->configuration->maximumVelocity;
    hero->accelerationFactor = hero->configuration->accelerationFactor;
    hero->shieldLayers = 0;
    reserveHeroInputs(*hero);
    return hero;
}

Hero::Hero(engine::App& app) : RunObject(app) {}
Hero::~Hero() = default;

// The rotation is fixed so that contacts cannot tip the hero over; ballEntry lifts this for the
// roll. Sleeping is ruled out because a body at rest would otherwise drop out of the simulation.
std::shared_ptr<engine::Body> Hero::addBody() {
    return app().get<engine::PhysicsWorld>().addBody(
        *this, app().get<RunShapes>().bodyDef("hero", {.fixtures = {}, .isFixedRotation = true, .isSleepingAllowed = false}));
}

// The ball is a separate group placed at the hero's own x and y, so the parent must share the
// hero's coordinates. It starts asleep and inactive and waits for ballEntry.
std::shared_ptr<engine::Group> Hero::addBall(engine::Group& parent) {
    auto ball = engine::Group::create();
    ball->setPosition(x(), y());
    parent.insert(ball);
    engine::PhysicsWorld& world = app().get<engine::PhysicsWorld>();
    std::shared_ptr<engine::Body> b =
        world.addBody(*ball, app().get<RunShapes>().bodyDef("ball", {.fixtures = {}, .isAwake = false, .isBodyActive = false}));
    // The weld makes the hero follow the rolling ball. It needs the hero's body, so with addBody
    // not yet called the ball is made without a joint.
    if (auto own = body()) (void)world.newWeldJoint(*own, *b, x(), y());
    ballHero = ball;
    return ball;
}

std::shared_ptr<engine::Body> Hero::ballBody() const { return ballHero ? bodyOf(*ballHero) : nullptr; }

void Hero::decelerateVelocity(double factor) {
    const engine::PhysicsVec configured = configuration->accelerationFactor;
    // Starts from the configured factor, not the current one, so landing on ice twice does not
    // slow the hero twice: 0.1 with a factor of 10 gives 0.01 each time. A configured x of 0
    // counts as 1. The factor must not be 0.
    accelerationFactor = {(configured.x != 0 ? configured.x : 1) / factor, configured.y};
    decelerationFactor = factor;
    maximumVelocity = configuration->maximumVelocity;
}

// Undoes decelerateVelocity from the configuration, so it may be called when nothing was slowed.
// The damping of the body goes back to 0 as well.
void Hero::restoreVelocity() {
    maximumVelocity = configuration->maximumVelocity;
    accelerationFactor = configuration->accelerationFactor;
    decelerationFactor.reset();
    if (auto b = body()) b->setLinearDamping(0);
}

// While the flag is set, toHit neither kills the hero nor takes a layer; the hit in the ball form
// does not look at it.
void Hero::markRecentlyRevived(double timeMs) {
    recentlyRevived = true;
    std::weak_ptr<Hero> weak = std::static_pointer_cast<Hero>(self());
    startTimer(kRevivalTimer, timeMs, [weak](const vl::TimerEvent&) {
        if (auto hero = weak.lock()) hero->recentlyRevived = false;
    });
}

void Hero::pause() {
    pauseAllTimers();
    pauseAllTransitions();
    // Noted before the sprite is paused, so that resume does not start one that was standing
    // still. Pair the calls: a second pause in a row would note a stopped sprite.
    spritePlaying_ = sprite->isPlaying();
    sprite->pause();
    smoke->pause();
}

void Hero::resume() {
    resumeAllTimers();
    resumeAllTransitions();
    if (spritePlaying_) sprite->play();
    // Visibility tells whether a puff was under way, because the smoke hides itself at the end of
    // its loop.
    if (smoke->isVisible()) smoke->play();
}

}  // namespace game

// ---- the dynamic face ----

namespace game {

void HeroParams::schema(vl::Schema<HeroParams>& s) { s.field("type", &HeroParams::type); }

// Copies the parameters while reusing the string's storage, as inputs arrive during the whole run.
// The buffer moves between heroState and heroStateRoom, so an input without a state name does not
// throw it away.
void HeroInputParams::assign(const HeroInputParams& o) {
    hitTime = o.hitTime;
    stopShieldSpecial = o.stopShieldSpecial;
    startShieldSpecial = o.startShieldSpecial;
    finishGame = o.finishGame;
    if (o.heroState) {
        if (!heroState) heroState.emplace(std::move(heroStateRoom));
        heroState->assign(*o.heroState);
    } else if (heroState) {
        // Saved before the reset, which would destroy the string along with its buffer.
        heroStateRoom = std::move(*heroState);
        heroState.reset();
    }
}

void HeroInputParams::schema(vl::Schema<HeroInputParams>& s) {
    using P = HeroInputParams;
    s.field("hitTime", &P::hitTime)
        .field("stopShieldSpecial", &P::stopShieldSpecial)
        .field("startShieldSpecial", &P::startShieldSpecial)
        .field("finishGame", &P::finishGame)
        .field("heroState", &P::heroState);
}

// The state, the hero type, the sprite, the ball and the height offset are bound through getters
// alone, since the hero's own code has to keep them in step.
void Hero::bind(vl::Binder<Hero>& b) {
    b.name("Hero")
        .include<engine::Group>()
        .include<vl::TimerControls>()
        .property("state", [](const Hero& h) { return h.state(); })
        .property("heroType", [](const Hero& h) { return h.heroType; })
        .property("shieldLayers", &Hero::shieldLayers)
        .property("recentlyRevived", &Hero::recentlyRevived)
        .property("onIce", &Hero::onIce)
        .property("isCollidingWithPlatform", &Hero::isCollidingWithPlatform)
        .property("isNotPlayingBallRollSound", &Hero::isNotPlayingBallRollSound)
        .property("spriteHeightOffset", [](const Hero& h) { return h.spriteHeightOffset; })
        .property("sprite", [](const Hero& h) { return h.sprite; })
        .property("ballHero", [](const Hero& h) { return h.ballHero; })
        .method("transitionWithInput",
                [](Hero& h, const std::string& input, const HeroInputParams& p) { h.transitionWithInput(input, p); })
        .method("decelerateVelocity", &Hero::decelerateVelocity)
        .method("restoreVelocity", &Hero::restoreVelocity)
        .method("pause", &Hero::pause)
        .method("resume", &Hero::resume);
}

vl::Value HeroModule::newInfo(std::string_view heroType) {
    // The record is built once per type and then served from the map. An unknown type gives nil
    // and is not stored.
    if (auto it = infos_.find(heroType); it != infos_.end()) return it->second;
    const HeroInfo* info = Hero::newInfo(heroType);
    if (!info) return {};
    vl::Value record = vl::Value::record(
        {{"name", info->name},
         {"description", info->description},
         {"icon", vl::Value::record({{"name", info->iconName},
                                     {"imageSheet", info->iconImageSheet},
                                     {"sheetInfo", info->iconSheetInfo}})}});
    // Left out for a hero without a product, so callers can test for the field.
    if (info->product) record.set("product", *info->product);
    return infos_[std::string(heroType)] = record;
}

void HeroModule::bind(vl::Binder<HeroModule>& b) {
    b.name("Hero")
        .function("new", [](engine::App& app, const HeroParams& p) { return Hero::create(app, p); })
        .function("newInfo", [](HeroModule& m, const std::string& type) { return m.newInfo(type); });
}

VL_REGISTER_MODULE(modules::Screens::Hero, vl::moduleValue<HeroModule>);

}  // namespace game
