/*
 * Runs a button that exchanges its whole look when its state changes, while one touch core stays
 * in place. create gives the core forwarding handlers that find the current look at each call;
 * setState removes the old look, has the state's builder make a new one and shows it in the phase
 * that fits the present touch. Looks must come without a core of their own. Graphics handlers are
 * given the current look, action handlers the outer button.
 */
#include "vllibrary/VLWidget/ButtonMultiState.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

std::shared_ptr<ButtonMultiState> ButtonMultiState::create(engine::App& app, std::shared_ptr<ButtonMultiStateConfig> config) {
    // An empty config still ends in a raise, because setState finds no builder for its initial
    // state.
    if (!config) config = std::make_shared<ButtonMultiStateConfig>();
    auto button = addFeaturesTo(std::shared_ptr<ButtonMultiState>(new ButtonMultiState(app)), config->gameObjectCallbacks,
                                config->gameObjectNotifications);
    // setState reads this back with a static cast, so the config set here must be a
    // ButtonMultiStateConfig; the core gets a separate one below.
    button->setConfig(config);
    button->content_ = engine::Group::create();
    button->insert(button->content_);
    // The core's entries follow the current look, looked up at every call.
    const std::weak_ptr<ButtonMultiState> weak = button;
    // The member pointer picks the phase, so one lambda serves all four. A phase the look leaves
    // empty falls back to the default graphics, applied to the look and not to the outer button.
    auto phase = [weak](ButtonHandler ButtonGraphics::*entry) -> ButtonHandler {
        return [weak, entry](const engine::GroupPtr&, const engine::TouchEvent& e) {
            auto self = weak.lock();
            if (!self || !self->current_) return;
            const auto look = VLButton::configOf(*self->current_);
            if (look && look->graphics && (*look->graphics).*entry) ((*look->graphics).*entry)(self->current_, e);
            else (VLButton::defaultGraphics().*entry)(self->current_, e);
        };
    };
    // Unlike the phases there is no fallback: an action the look does not set does nothing.
    auto action = [weak](ButtonHandler ButtonActions::*entry) -> ButtonHandler {
        return [weak, entry](const engine::GroupPtr&, const engine::TouchEvent& e) {
            auto self = weak.lock();
            if (!self || !self->current_) return;
            const auto look = VLButton::configOf(*self->current_);
            if (look && look->action && (*look->action).*entry) ((*look->action).*entry)(self, e);
        };
    };
    auto core = std::make_shared<ButtonConfig>();
    core->width = config->width;
    core->height = config->height;
    core->graphics = ButtonGraphics{phase(&ButtonGraphics::pressing), phase(&ButtonGraphics::pressed),
                                    phase(&ButtonGraphics::releasing), phase(&ButtonGraphics::released)};
    core->action = ButtonActions{action(&ButtonActions::onPress),           action(&ButtonActions::onDrag),
                                 action(&ButtonActions::onCrossToInBounds), action(&ButtonActions::onCrossToOutBounds),
                                 action(&ButtonActions::onReleaseInBounds), action(&ButtonActions::onReleaseOutBounds),
                                 action(&ButtonActions::onCancel),
                                 [weak](const engine::GroupPtr&, const engine::TouchEvent& e) {
                                     auto self = weak.lock();
                                     const auto look = self && self->current_ ? VLButton::configOf(*self->current_) : nullptr;
                                     if (look && look->action && look->action->onEvent) return look->action->onEvent(self, e);
                                     return true;
                                 }};
    VLButton::addFeaturesTo(app, button, core);
    // Comes last, because setState needs the config and content_ and asks the core for the touch
    // state.
    button->setState(config->initialState);
    return button;
}

// Setting the present state again also rebuilds its look. The old look goes before the new builder
// is sought, so after a raise current_ is empty and currentState_ already has the new name.
void ButtonMultiState::setState(const Value& stateName) {
    const auto self = std::static_pointer_cast<ButtonMultiState>(DisplayObject::self());
    const auto core = VLButton::of(*this);
    const std::optional<bool> touch = core ? core->getTouchState() : std::nullopt;
    if (current_) {
        if (auto old = std::dynamic_pointer_cast<GameObject>(current_)) {
            gameObject_remove(old);
            old->gameObject_stop();
        }
        current_->removeSelf();
        current_.reset();
    }
    currentState_ = stateName;
    const auto config = std::static_pointer_cast<ButtonMultiStateConfig>(this->config());
    const ButtonStateBuilder* builder = nullptr;
    // The loop goes on after a match, so of two builders with equal names the later one is used.
    for (const auto& [name, b] : config->stateBuilders)
        if (name == stateName) builder = &b;
    if (!builder || !*builder)
        throw Error("ERROR : VLWidget.ButtonMultiState : setState - no builder for state " + injectiveToString(stateName));
    engine::GroupPtr look = (*builder)(self);
    // A builder may return null: the state then has no look, and the forwarded phases and actions
    // do nothing until a later setState brings one.
    if (!look) return;
    // A look with its own core would handle touches beside this button's core.
    if (VLButton::of(*look))
        throw Error("ERROR : VLWidget.ButtonMultiState : button state " + injectiveToString(stateName) +
                    " has a vlbutton field. Did you call i.e. ButtonSkeleton.new() instead of ButtonBaseSkeleton.new() ?");
    Value(std::static_pointer_cast<Object>(look)).set("buttonMultiState", Value(std::static_pointer_cast<Object>(self)));
    current_ = look;
    content_->insert(look);
    if (auto child = std::dynamic_pointer_cast<GameObject>(look)) gameObject_insert(child);
    const auto lookConfig = VLButton::configOf(*look);
    if (!lookConfig || !lookConfig->graphics) return;
    // Only a touch state of true picks pressed; false and no touch state both pick released. The
    // steady phase is called directly, so no pressing or releasing phase is run.
    const ButtonHandler& show = touch == std::optional<bool>(true) ? lookConfig->graphics->pressed : lookConfig->graphics->released;
    if (show) show(look, engine::TouchEvent{});
}

std::shared_ptr<ButtonMultiStateConfig> buttonMultiStateConfigOf(engine::App& app, const Value& r) {
    auto config = std::make_shared<ButtonMultiStateConfig>();
    if (!r.isTable()) return config;
    if (r.get("width").isNumber()) config->width = r.get("width").asNumber();
    if (r.get("height").isNumber()) config->height = r.get("height").asNumber();
    config->initialState = r.get("initialState");
    // Entries that are no functions are left out, so asking for such a state raises in setState.
    // Names stay Values and are compared as such, so they need not be strings.
    if (const Value builders = r.get("stateBuilders"); builders.isTable())
        for (const auto& [name, f] : builders.asTable()->entries())
            if (f.isFunction())
                config->stateBuilders.emplace_back(name, [fn = f](const std::shared_ptr<ButtonMultiState>& button) {
                    return fn.call({Value(std::static_pointer_cast<Object>(button))}).asObjectOf<engine::Group>();
                });
    const Where where{&app.get<engine::Console>(), "ButtonMultiState", "new"};
    config->gameObjectCallbacks = fromValue<GameObjectCallbacks>(r.get("gameObjectCallbacks"), where);
    config->gameObjectNotifications = fromValue<GameObjectNotifications>(r.get("gameObjectNotifications"), where);
    return config;
}

void ButtonMultiState::bind(Binder<ButtonMultiState>& b) {
    b.name("ButtonMultiState")
        .include<engine::Group>()
        .include<GameObject>()
        .method("setState", &ButtonMultiState::setState)
        .property("currentState", [](const ButtonMultiState& m) { return m.currentState(); })
        .property("current", [](const ButtonMultiState& m) { return m.current(); })
        .property("contentGroup", [](const ButtonMultiState& m) { return m.contentGroup(); });
}

void ButtonMultiStateModule::bind(Binder<ButtonMultiStateModule>& b) {
    b.name("ButtonMultiState").function("new", [](ButtonMultiStateModule& m, const Value& record) {
        return ButtonMultiState::create(m.app(), buttonMultiStateConfigOf(m.app(), record));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ButtonMultiState, moduleValue<ButtonMultiStateModule>);

}  // namespace vl
