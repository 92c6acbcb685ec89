/*
 * Turns the touches on an area inserted into a group into calls of the group's configured
 * handlers. `addFeaturesTo` makes the core and `setupInteraction` ties it to the area's listener;
 * from there `handle` sends a touch through `began` or its own cases to `graphics`, `act` and
 * `onEvent`, which look the handlers up at the time of the call. The owner fields say whose touch
 * counts and `inBounds_` which side it was last on, and their updates are ordered around the
 * callbacks. The rest turns script records into such configurations and exposes the core and its
 * module.
 */
#include "vllibrary/VLWidget/Core/VLButton.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
// Drops const because a Value holds a plain Object, while `of` and `configOf` look the field up on
// a const display object.
Value valueOf(const engine::DisplayObject& o) {
    return Value(std::static_pointer_cast<Object>(std::const_pointer_cast<engine::DisplayObject>(o.self())));
}
}  // namespace

void ButtonLook::bind(Binder<ButtonLook>& b) { b.name("VLButton").include<engine::Group>(); }

// ---- the core ----

engine::GroupPtr VLButton::addFeaturesTo(engine::App& app, const engine::GroupPtr& group, ButtonConfigPtr config) {
    // A null group comes back as null. A group with a core returns before `config` is used, so
    // calling twice does not stack a second area.
    if (!group || of(*group)) return group;
    auto core = std::shared_ptr<VLButton>(new VLButton(app, group, config ? std::move(config) : std::make_shared<ButtonConfig>()));
    valueOf(*group).set("vlbutton", Value(std::static_pointer_cast<Object>(core)));  // held weakly
    // Until the area's listener takes its strong reference here, the local `core` is the only
    // owner; without this call the core would die on return and the weak field would find nothing.
    core->setupInteraction();
    core->setActive(true);
    return group;
}

std::shared_ptr<VLButton> VLButton::of(const engine::DisplayObject& group) {
    return valueOf(group).get("vlbutton").asObjectOf<VLButton>();
}

ButtonConfigPtr VLButton::configOf(const engine::DisplayObject& group) {
    if (auto core = of(group)) return core->config();
    if (const auto* look = dynamic_cast<const ButtonLook*>(&group)) return look->config();
    return nullptr;
}

const ButtonGraphics& VLButton::defaultGraphics() {
    // Built once and shared by all buttons, so nothing of a button is captured: `forward` keeps
    // just the member pointer and finds the configuration at each call. With only `pressed` set, a
    // press runs from `graphics` to the default `pressing` and on to the configuration's
    // `pressed`.
    static const ButtonGraphics g = [] {
        auto forward = [](ButtonHandler ButtonGraphics::*steady) {
            return [steady](const engine::GroupPtr& button, const engine::TouchEvent& e) {
                const auto config = button ? configOf(*button) : nullptr;
                if (config && config->graphics && (*config->graphics).*steady) ((*config->graphics).*steady)(button, e);
            };
        };
        ButtonGraphics out;
        out.pressing = forward(&ButtonGraphics::pressed);
        out.releasing = forward(&ButtonGraphics::released);
        out.pressed = out.released = [](const engine::GroupPtr&, const engine::TouchEvent&) {};
        return out;
    }();
    return g;
}

const ButtonActions& VLButton::defaultActions() {
    static const ButtonActions a = [] {
        const ButtonHandler nothing = [](const engine::GroupPtr&, const engine::TouchEvent&) {};
        return ButtonActions{nothing, nothing, nothing, nothing, nothing, nothing, nothing,
                             [](const engine::GroupPtr&, const engine::TouchEvent&) { return true; }};
    }();
    return a;
}

void VLButton::setupInteraction() {
    auto group = group_.lock();
    if (!group) return;
    // Besides going into the new listener, this reference keeps the core alive while the old area,
    // whose listener also holds it, is removed.
    const auto self = std::static_pointer_cast<VLButton>(shared_from_this());
    if (auto old = area_.lock()) {
        // Focus is released by the area's pointer, so this comes before the area is removed.
        if (owned_) app_.get<engine::Display>().stage()->releaseFocus(old.get());
        old->removeSelf();
    }
    // An absent width or height makes a rectangle of size 0, matching what `isInBounds` assumes.
    auto area = engine::Rect::create(config_->width.value_or(0), config_->height.value_or(0));
    area->setPosition(0, 0);
    const bool debug = app_.get<VLButtonModule>().debug;
    area->setVisible(debug);
    if (debug) area->setFillColor(0.7, 0, 0, 0.6);
    group->insert(area);
    // The area's listener holds the core: it lives as long as its touch area.
    (void)area->on<engine::TouchEvent>([self](const engine::TouchEvent& e) { return self->handle(e, true); });
    area_ = area;
    // The new area starts idle; neither the owner nor the side of a touch on the old area carries
    // over.
    owned_ = false;
    inBounds_.reset();
}

void VLButton::setActive(bool active) {
    if (auto area = area_.lock()) area->setHitTestable(active);
}

bool VLButton::isInBounds(double x, double y) const {
    auto group = group_.lock();
    auto area = area_.lock();
    if (!group || !area) return false;
    const auto p = group->contentToLocal(x, y);
    // A point that cannot be converted to the group's coordinates counts as outside.
    if (!p) return false;
    // Measured from the area's centre, so the bounds follow `setTouchAreaPosition`. With width 100
    // and the area at x = 20, local x from -30 to 70 is inside.
    const double lx = p->x - area->x(), ly = p->y - area->y();
    const double w = config_->width.value_or(0), h = config_->height.value_or(0);
    return -w / 2 <= lx && lx <= w / 2 && -h / 2 <= ly && ly <= h / 2;
}

void VLButton::cancelTouch(std::optional<engine::TouchEvent> event) {
    engine::TouchEvent e = event.value_or(engine::TouchEvent{});
    e.phase = engine::TouchPhase::Cancelled;
    e.target = area_.lock();
    // Without an event `hasId` is false and `handle` skips its owner tests: whichever touch holds
    // the button is cancelled, and `onCancel` and `onEvent` run even when idle. With an event, its
    // id must be the owner's.
    handle(e, event.has_value());
}

void VLButton::setTouchAreaPosition(double x, double y) {
    if (auto area = area_.lock()) area->setPosition(x, y);
}

void VLButton::graphics(ButtonHandler ButtonGraphics::*phase, const engine::TouchEvent& e) {
    const auto group = group_.lock();
    const ButtonConfigPtr config = config_;  // a callback may change the configuration
    // The fallback is chosen per phase, so a configuration with some phases set mixes its own
    // handlers with the defaults.
    if (config->graphics && (*config->graphics).*phase) return ((*config->graphics).*phase)(group, e);
    (defaultGraphics().*phase)(group, e);
}

void VLButton::act(ButtonHandler ButtonActions::*action, const engine::TouchEvent& e) {
    const ButtonConfigPtr config = config_;
    // An absent action simply does nothing, so `defaultActions` is not consulted here.
    if (config->action && (*config->action).*action) ((*config->action).*action)(group_.lock(), e);
}

bool VLButton::onEvent(const engine::TouchEvent& e) {
    const ButtonConfigPtr config = config_;
    if (config->action && config->action->onEvent) return config->action->onEvent(group_.lock(), e);
    return true;
}

void VLButton::lockBackKey(bool lock) {
    Tracker& locks = app_.get<BackKeyListeners>().locks();
    // The core itself is the token, so each button has its own lock. The two tests below make
    // repeated calls harmless: two presses in a row still hold one lock, which one release frees.
    const Value token(std::static_pointer_cast<Object>(shared_from_this()));
    if (lock && !locks.isTrackedBy(token)) locks.track(token);
    if (!lock && locks.isTrackedBy(token)) locks.untrack(token);
}

bool VLButton::began(const engine::TouchEvent& e, bool hasId) {
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    auto area = area_.lock();
    if (hasId) stage->setFocus(area, e.id);
    else stage->setFocus(area);
    // Ownership and the lock are set before any callback, so an `onPress` that calls `cancelTouch`
    // finds a held button and can undo all of it.
    owned_ = true;
    ownsAll_ = !hasId;
    owner_ = e.id;
    lockBackKey(true);
    // A press outside still takes the touch and stores false, so that sliding in later is seen as
    // a crossing.
    inBounds_ = isInBounds(e.x, e.y);
    if (*inBounds_) {
        graphics(&ButtonGraphics::pressing, e);
        act(&ButtonActions::onPress, e);
    }
    return onEvent(e);
}

bool VLButton::handle(const engine::TouchEvent& e, bool hasId) {
    // A callback may remove the area, whose listener holds the core; this reference keeps the
    // members valid until the end of the call.
    const auto keep = shared_from_this();
    // With touch 1 as owner, an event of touch 2 is refused. An event without an id passes this
    // test, and so does any event while the owner itself has no id.
    auto ownedByOther = [&] { return hasId && owned_ && !ownsAll_ && owner_ != e.id; };
    if (ownedByOther()) return false;
    switch (e.phase) {
        case engine::TouchPhase::Began: return began(e, hasId);
        case engine::TouchPhase::Moved: {
            if (!owned_) {
                // A touch that began elsewhere slid onto the button: it presses first.
                engine::TouchEvent press = e;
                // The press handlers get a copy with the matching phase. A first move inside thus
                // calls pressing, `onPress` and `onEvent`, then `onDrag` and `onEvent`, all within
                // one event.
                press.phase = engine::TouchPhase::Began;
                began(press, hasId);
            }
            // Tested again because callbacks run by `began` may have given the button to another
            // touch.
            if (ownedByOther()) return false;
            // Empty when such a callback cancelled the touch; then just `onEvent` hears of the
            // move.
            if (inBounds_) {
                const bool in = isInBounds(e.x, e.y);
                if (in == *inBounds_) {
                    act(&ButtonActions::onDrag, e);
                } else if (in) {
                    // The side is stored before the handlers run, so `getTouchState` already gives
                    // them the new one.
                    inBounds_ = true;
                    graphics(&ButtonGraphics::pressing, e);
                    act(&ButtonActions::onCrossToInBounds, e);
                } else {
                    inBounds_ = false;
                    graphics(&ButtonGraphics::releasing, e);
                    act(&ButtonActions::onCrossToOutBounds, e);
                }
            }
            return onEvent(e);
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            // An end with an id counts only for the owner: a touch lifted over an idle button
            // returns false and calls nothing.
            if (hasId && (!owned_ || (!ownsAll_ && owner_ != e.id))) return false;
            // Ownership and focus are given up before the callbacks, so a handler that rebuilds
            // the area or starts something new finds the button free.
            owned_ = ownsAll_ = false;
            if (auto area = area_.lock()) app_.get<engine::Display>().stage()->releaseFocus(area.get());
            // The side is that of the last press or move, not of this event's coordinates: a last
            // move inside followed by an end at a point outside still gives `onReleaseInBounds`.
            // It is copied here so that callbacks cannot change the choice.
            const bool inside = inBounds_ == std::optional<bool>(true);
            if (e.phase == engine::TouchPhase::Ended)
                act(inside ? &ButtonActions::onReleaseInBounds : &ButtonActions::onReleaseOutBounds, e);
            else
                act(&ButtonActions::onCancel, e);
            // Comes after the action, so the look is still pressed while the action runs. For a
            // touch outside, the crossing has already shown the release.
            if (inside) graphics(&ButtonGraphics::releasing, e);
            const bool result = onEvent(e);  // still sees the last side
            inBounds_.reset();
            // Released last, which keeps the back key locked while the callbacks run.
            lockBackKey(false);
            return result;
        }
    }
    return false;
}

// ---- records ----

ButtonHandler buttonHandlerOf(const Value& f) {
    // An empty handler is what `graphics` and `act` test for as an absent entry.
    if (!f.isFunction()) return {};
    return [f](const engine::GroupPtr& button, const engine::TouchEvent& e) {
        f.call({Value(std::static_pointer_cast<Object>(button)), e.toValue()});
    };
}

ButtonEventHandler buttonEventHandlerOf(const Value& f) {
    if (!f.isFunction()) return {};
    return [f](const engine::GroupPtr& button, const engine::TouchEvent& e) {
        return f.call({Value(std::static_pointer_cast<Object>(button)), e.toValue()}).truthy();
    };
}

void readButtonConfig(ButtonConfig& config, const Value& record) {
    if (!record.isTable()) return;
    // A missing or non-numeric size leaves the value already in `config`.
    if (record.get("width").isNumber()) config.width = record.get("width").asNumber();
    if (record.get("height").isNumber()) config.height = record.get("height").asNumber();
    // Each entry is looked up when it is called, with the defaults' fallbacks.
    auto entry = [record](const char* part, const char* name) {
        const Value r = record.get(part);
        return r.isTable() ? r.get(name) : Value();
    };
    auto graphic = [entry](const char* name, const char* steady) -> ButtonHandler {
        return [entry, name, steady](const engine::GroupPtr& button, const engine::TouchEvent& e) {
            Value f = entry("graphics", name);
            // The handlers made here are never empty, so `graphics` does not reach
            // `defaultGraphics` for such a configuration; the step from `pressing` to `pressed`
            // has to be repeated here.
            if (!f.isFunction() && steady) f = entry("graphics", steady);
            if (f.isFunction()) buttonHandlerOf(f)(button, e);
        };
    };
    config.graphics = ButtonGraphics{graphic("pressing", "pressed"), graphic("pressed", nullptr), graphic("releasing", "released"),
                                     graphic("released", nullptr)};
    auto action = [entry](const char* name) -> ButtonHandler {
        return [entry, name](const engine::GroupPtr& button, const engine::TouchEvent& e) {
            if (const Value f = entry("action", name); f.isFunction()) buttonHandlerOf(f)(button, e);
        };
    };
    config.action = ButtonActions{action("onPress"),           action("onDrag"),           action("onCrossToInBounds"),
                                  action("onCrossToOutBounds"), action("onReleaseInBounds"), action("onReleaseOutBounds"),
                                  action("onCancel"),
                                  [entry](const engine::GroupPtr& button, const engine::TouchEvent& e) {
                                      const Value f = entry("action", "onEvent");
                                      // For the same reason the default answer true is given here,
                                      // not by `VLButton::onEvent`.
                                      return f.isFunction() ? buttonEventHandlerOf(f)(button, e) : true;
                                  }};
}

// ---- the faces ----

void VLButton::bind(Binder<VLButton>& b) {
    using B = VLButton;
    b.name("VLButton")
        .method("setupInteraction", &B::setupInteraction)
        .method("setActive", &B::setActive)
        .method("isInBounds", &B::isInBounds)
        .method("getTouchState", [](const B& c) { return c.getTouchState() ? Value(*c.getTouchState()) : Value(); })
        .method("cancelTouch",
                [](B& c, const Value& event) {
                    if (!event.isTable()) return c.cancelTouch();
                    engine::TouchEvent e = engine::TouchEvent::fromValue(event);
                    // A record without a numeric id is treated like no event at all and cancels
                    // whichever touch holds the button.
                    if (event.get("id").isNumber()) c.cancelTouch(e);
                    else c.cancelTouch();
                })
        .method("setTouchAreaPosition", &B::setTouchAreaPosition)
        .property("touchArea", [](const B& c) { return c.touchArea(); })
        .property("touchID", [](const B& c) { return c.isOwned() ? Value(true) : Value(); });
}

namespace {
Value defaultsRecord() {
    auto fn = [](ButtonHandler h) {
        return Value(Function([h](const Args& a) {
            // A call with missing arguments passes a null button and a default event on to the
            // handler.
            const auto button = a.empty() ? nullptr : a[0].asObjectOf<engine::Group>();
            h(button, a.size() > 1 ? engine::TouchEvent::fromValue(a[1]) : engine::TouchEvent{});
            return Value();
        }));
    };
    const ButtonGraphics& g = VLButton::defaultGraphics();
    const ButtonActions& a = VLButton::defaultActions();
    return Value::record({
        {"graphics", Value::record({{"pressing", fn(g.pressing)}, {"pressed", fn(g.pressed)}, {"releasing", fn(g.releasing)},
                                    {"released", fn(g.released)}})},
        {"action", Value::record({{"onPress", fn(a.onPress)},
                                  {"onDrag", fn(a.onDrag)},
                                  {"onCrossToInBounds", fn(a.onCrossToInBounds)},
                                  {"onCrossToOutBounds", fn(a.onCrossToOutBounds)},
                                  {"onReleaseInBounds", fn(a.onReleaseInBounds)},
                                  {"onReleaseOutBounds", fn(a.onReleaseOutBounds)},
                                  {"onCancel", fn(a.onCancel)},
                                  {"onEvent", Value(Function([](const Args&) { return Value(true); }))}})},
    });
}
}  // namespace

void VLButtonModule::bind(Binder<VLButtonModule>& b) {
    b.name("VLButton")
        .function("addFeaturesTo",
                  [](VLButtonModule& m, const std::shared_ptr<engine::Group>& group, const Value& record) {
                      // Tested before the record is read, since a group with a core keeps its
                      // configuration.
                      if (group && VLButton::of(*group)) return group;
                      auto config = std::make_shared<ButtonConfig>();
                      readButtonConfig(*config, record);
                      return VLButton::addFeaturesTo(m.app(), group, config);
                  })
        .function("setDebug", [](VLButtonModule& m, const Value& flag) { m.debug = flag.truthy(); })
        .property("defaults", [](const VLButtonModule&) { return defaultsRecord(); });
}

VL_REGISTER_MODULE(modules::VLWidget::Core::VLButton, moduleValue<VLButtonModule>);

}  // namespace vl
