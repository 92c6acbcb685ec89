/*
 * Counts lives within bounds and reports the count through runtime events. create() applies the
 * initial count through setLives(), and increases, decreases and resets go through it as well, so
 * limiting and announcing happen in one place. send() fills a LivesEvent from the current members,
 * and toValue() and fromValue() convert such an event to and from its script record.
 */
#include "vllibrary/VLGameLivesManager.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

Value LivesEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("target", Value(target));
    e.set("lives", lives);
    e.set("initialLives", initialLives);
    e.set("phase", Value(kPhases.name(phase)));
    if (phase == LivesPhase::Changed) e.set("increased", increased);
    return e;
}

LivesEvent LivesEvent::fromValue(const Value& r) {
    return {r.get("target").asObjectOf<GameLivesManager>(), r.get("lives").numberOr(0), r.get("initialLives").numberOr(0),
            kPhases.from(r.get("phase"), LivesPhase::Changed), r.get("increased").boolOr(false)};
}

void GameLivesParams::schema(Schema<GameLivesParams>& s) {
    using P = GameLivesParams;
    s.field("lives", &P::lives).field("maxLives", &P::maxLives).field("minLives", &P::minLives).completesRecord();
}

// Both counts start unclamped, so the first setLives() sees a change only if a bound moves the
// value: with maxLives 3, an initial 5 announces "changed" with increased false, while an initial
// 3 does not.
GameLivesManager::GameLivesManager(engine::App& app, GameLivesParams params)
    : app_(app), params_(params), initialLives_(params.lives), lives_(params.lives) {}

std::shared_ptr<GameLivesManager> GameLivesManager::create(engine::App& app, GameLivesParams params) {
    auto manager = std::make_shared<GameLivesManager>(app, params);
    // This cannot move into the constructor: send() uses shared_from_this(), which needs a
    // shared_ptr that already owns the object.
    manager->setLives(params.lives);
    return manager;
}

void GameLivesManager::send(LivesPhase phase, bool increased) {
    app_.runtime().dispatchEvent(LivesEvent{std::static_pointer_cast<GameLivesManager>(shared_from_this()), lives_,
                                            initialLives_, phase, increased});
}

void GameLivesManager::setLives(double value) {
    double count = params_.maxLives ? std::min(value, *params_.maxLives) : value;
    // The minimum is applied last and wins if the bounds cross: value 4 with maxLives 2 and
    // minLives 3 gives 3.
    count = std::max(count, params_.minLives);
    if (count != lives_) {
        // The direction is worked out before lives_ is overwritten, and lives_ is stored before
        // send(), which reads it for the event.
        const bool increased = lives_ < count;
        lives_ = count;
        send(LivesPhase::Changed, increased);
    }
    // With minLives 0 and one life left, decreasing twice sends "changed" and "ended", then
    // "ended" alone.
    if (count == params_.minLives) send(LivesPhase::Ended);
}

void GameLivesManager::bind(Binder<GameLivesManager>& b) {
    using M = GameLivesManager;
    b.name("VLGameLivesManager")
        .method("setLives", &M::setLives)
        .method("increaseLives", [](M& m, std::optional<double> v) { m.increaseLives(v.value_or(1)); })
        .method("decreaseLives", [](M& m, std::optional<double> v) { m.decreaseLives(v.value_or(1)); })
        .method("resetLives", &M::resetLives)
        .property("lives", &M::lives)
        .property("initialLives", &M::initialLives)
        .property("maxLives", &M::maxLives)
        .property("minLives", &M::minLives);
}

GameLivesModule::GameLivesModule(engine::App& app) : ModuleObject(app) {
    setGlobal(app, "kLivesEvent", Value(kLivesEvent));
    // Taking the names from kPhases keeps these globals equal to the phase texts that toValue()
    // writes.
    setGlobal(app, "kLivesEventPhaseChanged", Value(LivesEvent::kPhases.name(LivesPhase::Changed)));
    setGlobal(app, "kLivesEventPhaseEnded", Value(LivesEvent::kPhases.name(LivesPhase::Ended)));
}

void GameLivesModule::bind(Binder<GameLivesModule>& b) {
    b.name("VLGameLivesManager").function("new", &GameLivesManager::create);
}

VL_REGISTER_MODULE(modules::VLGameLivesManager, moduleValue<GameLivesModule>);

}  // namespace vl
