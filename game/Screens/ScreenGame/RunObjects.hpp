#pragma once
// What the run's objects (hero, pickups, obstacles, the magnet and smasher sensors) share: the
// physics shapes at the run's scale, the parameters an input carries through a state machine,
// and playing one of the game's sounds (a record of VLAudioConfig).
//
// Five modules stand on it, each an App-slot module object registered with its bound face
// (Screens.ScreenGame.Hero, .Item, .MagneticEffect, .SmasherEffect, .Block): `new` takes a
// parameter record through a field schema (HeroParams, ItemParams, BlockParams); loading Item
// and Block sets their state and input names as globals; C++ callers use the typed
// create(app, params). Each object is an engine::Group that is its own state machine, with its
// own named timers and, where it tweens, its own tween registry; callbacks hold the object
// weakly. Collision dispatch recognises them by the expando field `bodyId` (kBodyItem,
// kBodyBlock). RunShapes is one copy per App of Game-shapes at scale 0.25; InputParams<P>
// carries an input's typed parameters (callbacks included) through a StateMachine's argument
// list, so queued inputs keep theirs.
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Pool.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/assets/ScreenGame/GameShapes.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}  // namespace engine

namespace game {

// The shapes of the run's bodies at scale 0.25 (app.get<RunShapes>()), made once per App.
class RunShapes {
public:
    static constexpr double kScale = 0.25;
    RunShapes() : data_(GameShapes::physicsData(kScale)) {
        for (const auto& entry : data_.data()) plain_.emplace(entry.first, bodyDef(entry.first));
    }
    const ShapeData& data() const { return data_; }
    // A dynamic body of the named shape's fixtures with the given switches.
    engine::BodyDef bodyDef(std::string_view shape, engine::BodyDef switches = {}) const {
        switches.fixtures = data_.get(shape);
        return switches;
    }
    // bodyDef(shape) with the default switches, made once per shape (pickups stream through a
    // run, and copying the fixtures would cost each one heap room). Raises as bodyDef does.
    const engine::BodyDef& plainBodyDef(std::string_view shape) const {
        auto it = plain_.find(shape);
        if (it == plain_.end()) (void)data_.get(shape);  // raises for a name it lacks
        return it->second;
    }

private:
    ShapeData data_;
    std::map<std::string, engine::BodyDef, std::less<>> plain_;
};

// Typed parameters of one input, carried through a state machine's argument list as its first
// value: inputs wait in the machine's queue, so the parameters travel with them.
template <class P>
class InputParams : public vl::Object {
public:
    explicit InputParams(P p) : params(std::move(p)) {}
    std::string typeName() const override { return "inputParams"; }
    P params;

    // Inputs are fed all through a run: the holders' storage is pooled.
    static vl::Args wrap(P p) {
        return {vl::Value(std::allocate_shared<InputParams>(engine::PoolAllocator<InputParams>{}, std::move(p)))};
    }
    // The parameters of an argument list (the defaults when it carries none), valid while the
    // list is.
    static const P& of(const vl::Args& args) {
        static const P none{};
        if (!args.empty() && args.front().isObject())
            if (const auto* holder = dynamic_cast<const InputParams*>(args.front().asObject().get())) return holder->params;
        return none;
    }
};

// The body of a display object, or nullptr.
std::shared_ptr<engine::Body> bodyOf(const engine::DisplayObject& object);

// A run object: a display group that is its own state machine, with its own named timers, whose
// inputs carry the parameters P.
template <class P>
class RunObject : public engine::Group, public vl::StateMachine, public vl::TimerControls {
public:
    explicit RunObject(engine::App& app) : vl::TimerControls(app), app_(app) {}
    engine::App& app() const { return app_; }
    std::shared_ptr<engine::Body> body() const { return bodyOf(*this); }
    // The body without a hold taken, for a use at once (engine::PhysicsWorld::bodyPtrOf).
    engine::Body* bodyPtr() const { return engine::PhysicsWorld::bodyPtrOf(*this); }

    using vl::StateMachine::transitionWithInput;
    // The input's name and its parameters go in storage kept from input to input (an action
    // that keeps the list holds the holder, and the next input then takes a new one), so that
    // feeding an input allocates nothing. Waiting inputs each hold a holder of their own until
    // they are served, so those are kept as a set that grows to the most inputs that waited at
    // once.
    void transitionWithInput(std::string_view input, const P& params) {
        if (machineIsOnTransition()) {
            // The queue copies the name and shares the parameters' holder while the input waits.
            queuedName_.assign(input);
            vl::StateMachine::transitionWithInput(queuedName_, reuse(freeQueuedArgs(), params));
            return;
        }
        inputName_.assign(input);
        vl::StateMachine::transitionWithInput(inputName_, reuse(inputArgs_, params));
    }
    // Room made at a load for an object fed inputs all through play: `waiting` inputs waiting at
    // once (the machine's queue, their holders), names up to `nameLength` bytes, and `params`
    // copied into every holder (so its texts' room is there too).
    void reserveInputs(std::size_t waiting, std::size_t nameLength, const P& params) {
        inputName_.reserve(nameLength);
        queuedName_.reserve(nameLength);
        reserveQueue(waiting, nameLength);
        (void)reuse(inputArgs_, params);
        queuedArgs_.reserve(waiting);
        while (queuedArgs_.size() < waiting) (void)reuse(queuedArgs_.emplace_back(), params);
    }
    void transitionWithInput(std::string_view input) {
        static const P none{};
        transitionWithInput(input, none);
    }
    // The parameters an action receives (valid while the action runs).
    static const P& paramsOf(const vl::Args& args) { return InputParams<P>::of(args); }

private:
    // `args` holding `params`: its holder filled anew while nothing else holds it, else a new one.
    static const vl::Args& reuse(vl::Args& args, const P& params) {
        if (args.empty() || args.front().asObject().use_count() != 1) {
            args = InputParams<P>::wrap(params);
        } else {
            P& kept = static_cast<InputParams<P>&>(*args.front().asObject()).params;
            // A parameter type may copy keeping its own room (HeroInputParams::assign).
            if constexpr (requires { kept.assign(params); })
                kept.assign(params);
            else
                kept = params;
        }
        return args;
    }
    // A queued holder that no waiting input holds (a new one when all are held).
    vl::Args& freeQueuedArgs() {
        for (vl::Args& args : queuedArgs_)
            if (args.empty() || args.front().asObject().use_count() == 1) return args;
        return queuedArgs_.emplace_back();
    }

    engine::App& app_;
    std::string inputName_, queuedName_;
    vl::Args inputArgs_;  // one InputParams<P>, reused while nothing else holds it
    std::vector<vl::Args> queuedArgs_;  // the same for waiting inputs, one each
};

// Plays a sound record of the game's sound configuration through the sound service.
void playGameSound(engine::App& app, const vl::SoundInfoPtr& sound, double volume = 1, double pitch = 1);
void stopGameSound(engine::App& app, const vl::SoundInfoPtr& sound);

}  // namespace game
