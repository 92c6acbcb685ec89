/*
 * Makes a button look whose touch phases play animations of a skeleton held as a script value.
 * create completes the skeleton's configuration, has the script module build the skeleton, links
 * it to the look as display child and as game-object child, and fills the graphics phases the
 * caller left empty with calls to play. A steady animation is reached in two ways: from the
 * button's own pressed and released phases, and from the default onStart, which queues it behind
 * the transition.
 */
#include "vllibrary/VLWidget/ButtonBaseSkeleton.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {
Value buttonSkeletonModule(engine::App& app) {
    const Value module = require(app, libModule(app, modules::VLSkeleton));
    if (!module.isTable() && !module.isObject())
        throw Error("ERROR : VLWidget.ButtonBaseSkeleton : new - the skeletal-animation module vlspine.VLSkeleton is missing");
    return module;
}

// Calls in the script manner, with the object itself as first argument. A method that is missing
// gives nil and raises nothing, so a skeleton without it just does not animate.
Value call(const Value& object, const char* method, Args args) {
    const Value f = object.get(method);
    args.insert(args.begin(), object);
    return f.isFunction() ? f.call(args) : Value();
}
}  // namespace

Value defaultSkeletonConfig() {
    auto onStart = Function([](const Args& a) {
        const Value skeleton = a.empty() ? Value() : a[0];
        // Anything missing on the way to the name gives nil, which equals neither transition, so
        // nothing is queued.
        const Value name = a.size() > 1 && a[1].isTable() && a[1].get("animation").isTable() ? a[1].get("animation").get("name")
                                                                                            : Value();
        // Only the transitions queue a follower; pressed and released queue none, so the chain
        // ends there. The loop is fixed at true here, whatever dontLoopPressed says.
        if (name == Value("pressing")) call(skeleton, "addAnimationByName", {Value("pressed"), Value(true)});
        if (name == Value("releasing")) call(skeleton, "addAnimationByName", {Value("released"), Value(true)});
        return Value();
    });
    // Starting the skeleton shows its button released.
    auto started = Function([](const Args& a) {
        const Value skeleton = a.empty() ? Value() : a[0];
        const auto shown = skeleton.isNil() ? nullptr : skeleton.get("group").asObjectOf<engine::DisplayObject>();
        // The parent is the look once create has inserted the group. Before that there is no
        // button to find, and the start is passed over.
        if (!shown || !shown->parent()) return Value();
        auto button = std::static_pointer_cast<engine::Group>(shown->parent()->self());
        // The phase gets an empty touch event, so a custom released handler must not count on
        // touch data in it.
        if (auto config = VLButton::configOf(*button); config && config->graphics && config->graphics->released)
            config->graphics->released(button, engine::TouchEvent{});
        return Value();
    });
    return Value::record({
        {"animationStates",
         Value::record({{"general", Value::record({{"animations", Value::array({"pressing", "pressed", "releasing", "released"})},
                                                   {"onStart", Value(onStart)}})}})},
        {"zIndex", Value::array({"general"})},
        {"mixes", Value::table()},
        {"gameObject", Value::record({{"callbacks", Value::record({{"onStart", Value(started)}})}})},
    });
}

std::shared_ptr<ButtonBaseSkeleton> ButtonBaseSkeleton::create(engine::App& app, std::shared_ptr<ButtonSkeletonConfig> config) {
    // Asked for first, so that a missing module raises before the config is changed.
    const Value module = buttonSkeletonModule(app);
    if (!config) config = std::make_shared<ButtonSkeletonConfig>();
    config->skeleton = VLTable::insertDefaultKeys(config->skeleton.isTable() ? config->skeleton : Value::table(),
                                                  defaultSkeletonConfig());
    const Value skeleton = module.get("new").call({config->skeleton});
    auto look = addFeaturesTo(std::shared_ptr<ButtonBaseSkeleton>(new ButtonBaseSkeleton(app)), config->gameObjectCallbacks,
                              config->gameObjectNotifications);
    look->setConfig(config);
    look->skeleton_ = skeleton;
    // The two links do different work: the display child gives the skeleton the parent that its
    // onStart looks up, the game-object child passes on starting, pausing and stopping.
    if (auto shown = skeleton.get("group").asObjectOf<engine::DisplayObject>()) look->insert(shown);
    if (auto child = Convert<std::shared_ptr<GameObject>>::of(skeleton)) look->gameObject_insert(child, {.owned = true});
    const Value size = skeleton.get("data").isNil() ? Value() : skeleton.get("data").get("skeleton");
    // A skeleton 400 wide gives a touch width of 100. With no size data the width becomes 0, which
    // counts as set.
    if (!config->width) config->width = 0.25 * (size.isTable() ? size.get("width").numberOr(0) : 0);
    if (!config->height) config->height = 0.25 * (size.isTable() ? size.get("height").numberOr(0) : 0);
    ButtonGraphics g = config->graphics.value_or(ButtonGraphics{});
    const std::weak_ptr<ButtonBaseSkeleton> weak = look;
    auto play = [weak](const char* name, bool loop) -> ButtonHandler {
        // The name is kept as a bare pointer, which holds because only string literals are passed
        // in below.
        return [weak, name, loop](const engine::GroupPtr&, const engine::TouchEvent&) {
            if (auto self = weak.lock()) self->play(name, loop);
        };
    };
    if (!g.pressing) g.pressing = play("pressing", false);
    if (!g.pressed) g.pressed = play("pressed", !config->dontLoopPressed);
    if (!g.releasing) g.releasing = play("releasing", false);
    if (!g.released) g.released = play("released", !config->dontLoopReleased);
    config->graphics = std::move(g);
    return look;
}

void ButtonBaseSkeleton::play(const char* name, bool loop) const {
    call(skeleton_, "setAnimationByName", {Value(name), Value(loop)});
}

std::shared_ptr<ButtonSkeletonConfig> buttonSkeletonConfigOf(engine::App& app, const Value& r) {
    auto config = std::make_shared<ButtonSkeletonConfig>();
    if (!r.isTable()) return config;
    readButtonConfig(*config, r);
    // Only the graphics phases the record names; the look fills the others.
    const Value graphics = r.get("graphics");
    // Set after readButtonConfig, so that phases the record does not name are empty here and
    // create can fill them.
    config->graphics = ButtonGraphics{};
    if (graphics.isTable()) {
        config->graphics->pressing = buttonHandlerOf(graphics.get("pressing"));
        config->graphics->pressed = buttonHandlerOf(graphics.get("pressed"));
        config->graphics->releasing = buttonHandlerOf(graphics.get("releasing"));
        config->graphics->released = buttonHandlerOf(graphics.get("released"));
    }
    config->skeleton = r.get("skeleton");
    const Where where{&app.get<engine::Console>(), "ButtonBaseSkeleton", "new"};
    config->gameObjectCallbacks = fromValue<GameObjectCallbacks>(r.get("gameObjectCallbacks"), where);
    config->gameObjectNotifications = fromValue<GameObjectNotifications>(r.get("gameObjectNotifications"), where);
    config->dontLoopPressed = r.get("dontLoopPressed").truthy();
    config->dontLoopReleased = r.get("dontLoopReleased").truthy();
    return config;
}

void ButtonBaseSkeleton::bind(Binder<ButtonBaseSkeleton>& b) {
    b.name("ButtonBaseSkeleton").include<engine::Group>().include<GameObject>().property("skeleton", [](const ButtonBaseSkeleton& l) {
        return l.skeleton();
    });
}

// The module is fetched and dropped just to raise at loading time instead of at the first new.
ButtonBaseSkeletonModule::ButtonBaseSkeletonModule(engine::App& app) : ModuleObject(app) { (void)buttonSkeletonModule(app); }

void ButtonBaseSkeletonModule::bind(Binder<ButtonBaseSkeletonModule>& b) {
    b.name("ButtonBaseSkeleton")
        .function("new", [](ButtonBaseSkeletonModule& m, const Value& record) {
            return ButtonBaseSkeleton::create(m.app(), buttonSkeletonConfigOf(m.app(), record));
        })
        .property("defaultSkeletonConfig", [](const ButtonBaseSkeletonModule&) { return defaultSkeletonConfig(); });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonBaseSkeleton, moduleValue<ButtonBaseSkeletonModule>);

}  // namespace vl
