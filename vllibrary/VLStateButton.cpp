/*
 * Builds groups of buttons that stand for states, in a newer and an older form, and binds both for
 * dynamic callers. In the newer form, creation fills a button list and a key list, and every later
 * switch goes through setState, which relies on indexOf to turn an index or key into a position
 * counted from 1. The older form stores no current position: each button's release callback hides
 * that button and shows the one after it. Its options are first read out of a plain table by
 * legacyOptionsOf.
 */
#include "vllibrary/VLStateButton.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

void StateButtonOptions::schema(Schema<StateButtonOptions>& s) {
    s.field("states", &StateButtonOptions::states).field("initialState", &StateButtonOptions::initialState).completesRecord();
}

std::shared_ptr<StateButton> StateButton::create(engine::App& app, Options options) {
    auto group = std::shared_ptr<StateButton>(new StateButton());
    group->setAnchorChildren(true);
    const Value self(std::static_pointer_cast<Object>(group));
    for (auto& state : options.states) {
        auto button = engine::widget::Button::create(app, std::move(state.button));
        Value field(std::static_pointer_cast<Object>(button));
        field.set("stateButton", self);  // an expando: held weakly
        group->insert(button);
        group->buttons_.push_back(button);
        if (!state.state.isNil()) {
            // The button is already in the list, so the list's size is its index from 1: the first
            // button's key is stored with 1. A state without a key still takes up an index.
            group->keys_.emplace_back(state.state, group->buttons_.size());
            field.set("state", state.state);
        }
    }
    group->initialState_ = options.initialState;
    // Has to come after the loop, since indexOf searches the lists filled there.
    group->setState(options.initialState);
    return group;
}

// A number is always taken as an index and never looked up among the keys. With two buttons, 2
// gives 2, while 0, 3 and 2.5 give nothing.
std::optional<std::size_t> StateButton::indexOf(const Value& indexOrState) const {
    if (indexOrState.isNumber()) {
        const double n = indexOrState.asNumber();
        // The range is tested before the cast, so a negative, huge or NaN value is never converted
        // to an unsigned index.
        if (n >= 1 && n <= static_cast<double>(buttons_.size()) && n == std::floor(n)) return static_cast<std::size_t>(n);
        return std::nullopt;
    }
    // The search runs in creation order, so the first of two equal keys wins. Keys that are nil
    // were never stored.
    for (const auto& [key, index] : keys_)
        if (key == indexOrState) return index;
    return std::nullopt;
}

void StateButton::setState(const Value& indexOrState) {
    const auto index = indexOf(indexOrState);
    if (!index) return;
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setVisible(i + 1 == *index);
    currentIndex_ = index;
    // The key is read back from the button's own field, not from the key list, so a state created
    // without a key makes the current key nil instead of leaving the previous one.
    currentState_ = Value(std::static_pointer_cast<Object>(buttons_[*index - 1])).get("state");
}

void StateButton::goToNextState() {
    if (!currentIndex_) return;
    // With three buttons, 2 leads to 3 and 3 to 1. The number makes setState take its index path,
    // and a current index implies at least one button.
    setState(static_cast<double>(*currentIndex_ == buttons_.size() ? 1 : *currentIndex_ + 1));
}

void StateButton::goToPreviousState() {
    if (!currentIndex_) return;
    // The mirror case: with three buttons, 1 leads to 3.
    setState(static_cast<double>(*currentIndex_ == 1 ? buttons_.size() : *currentIndex_ - 1));
}

engine::widget::ButtonPtr StateButton::getButtonForState(const Value& indexOrState) const {
    const auto index = indexOf(indexOrState);
    return index ? buttons_[*index - 1] : nullptr;
}

engine::widget::ButtonPtr StateButton::currentStateButton() const {
    return currentIndex_ ? buttons_[*currentIndex_ - 1] : nullptr;
}

void StateButton::removeTouchListeners() {
    for (const auto& button : buttons_) {
        Value field(std::static_pointer_cast<Object>(button));
        for (const char* name : {"onPress", "onDrag", "onRelease"}) field.set(name, Value());
    }
}

void StateButton::bind(Binder<StateButton>& b) {
    using S = StateButton;
    b.name("VLStateButton")
        .include<engine::Group>()
        .method("setState", &S::setState)
        .method("goToNextState", &S::goToNextState)
        .method("goToPreviousState", &S::goToPreviousState)
        .method("getButtonForState", &S::getButtonForState)
        .method("currentStateButton", &S::currentStateButton)
        .method("removeTouchListeners", &S::removeTouchListeners)
        .property("buttons", [](const S& s) { return s.buttons(); })
        .property("states",
                  [](const S& s) {
                      Value map = Value::table();
                      // The table is built anew on each read, so a caller that changes it does not
                      // alter the group's own key list.
                      for (const auto& [key, index] : s.states()) map.set(key, static_cast<double>(index));
                      return map;
                  })
        .property("initialState", [](const S& s) { return s.initialState(); })
        .property("currentState", [](const S& s) { return s.currentState(); })
        .property("currentStateIndex", [](const S& s) {
            return s.currentStateIndex() ? Value(static_cast<double>(*s.currentStateIndex())) : Value();
        });
}

// ---- the older form ----

std::shared_ptr<LegacyStateButton> LegacyStateButton::create(engine::App& app, Options o) {
    // The cycle needs two buttons: with one, (0 + 1) % 1 is 0, and a release would hide and show
    // the same button.
    if (o.buttons.size() <= 1) throw Error("ERROR : VLStateButton : new - more than one button expected");
    auto group = std::shared_ptr<LegacyStateButton>(new LegacyStateButton());
    // The group owns the buttons and their callbacks capture this pointer; a strong one would form
    // a cycle that keeps the group alive.
    std::weak_ptr<LegacyStateButton> weak = group;
    const std::size_t n = o.buttons.size();
    for (std::size_t i = 0; i < n; ++i) {
        LegacyButtonParams p;
        p.defaultSrc = o.buttons[i];
        // The list of pressed images may be shorter than the list of buttons; the default image
        // then serves for both looks.
        p.overSrc = i < o.buttonsOver.size() ? o.buttonsOver[i] : o.buttons[i];
        std::function<void()> press = i < o.onPressArray.size() ? o.onPressArray[i] : nullptr;
        std::function<void()> release = i < o.onReleaseArray.size() ? o.onReleaseArray[i] : nullptr;
        p.onPress = [press](const engine::TouchEvent&) {
            if (press) press();
            return true;
        };
        // Captures positions, not buttons, because the next button does not exist yet when this is
        // made. With three buttons, releasing the last gives (2 + 1) % 3 = 0, the first. The
        // switch comes before the caller's callback, which therefore finds the next button already
        // shown; that callback runs even if the group is gone.
        p.onRelease = [weak, i, n, release](const engine::TouchEvent&) {
            if (auto g = weak.lock()) {
                g->buttons_[i]->setVisible(false);
                g->buttons_[(i + 1) % n]->setVisible(true);
            }
            if (release) release();
            return true;
        };
        auto button = LegacyButton::create(app, std::move(p));
        // The option counts from 1 and is compared exactly: 2 shows the second button, while 0 or
        // 1.5 leaves them all hidden.
        button->setVisible(static_cast<double>(i + 1) == o.defaultVisible);
        group->insert(button);
        group->buttons_.push_back(button);
    }
    return group;
}

void LegacyStateButton::bind(Binder<LegacyStateButton>& b) {
    b.name("VLStateButton").include<engine::Group>().property("buttons", [](const LegacyStateButton& s) { return s.buttons(); });
}

namespace {
LegacyStateButtonOptions legacyOptionsOf(const Value& r) {
    LegacyStateButtonOptions o;
    auto images = [](const Value& list) {
        std::vector<LegacyImage> out;
        if (!list.isTable()) return out;
        for (const Value& src : list.asTable()->array()) {
            LegacyImage image;
            if (isDisplayObject(src)) image.object = src.asObjectOf<engine::DisplayObject>();
            else if (src.isString()) image.file = src.asString();
            // An entry that is neither a display object nor a string still adds an empty image, so
            // later images keep their positions.
            out.push_back(std::move(image));
        }
        return out;
    };
    o.buttons = images(r.get("buttons"));
    o.buttonsOver = images(r.get("buttonsOver"));
    // Each callback is optional: the lists may have holes.
    auto callbacks = [&](const char* key) {
        std::vector<std::function<void()>> out;
        const Value list = r.get(key);
        // Counts up to the number of buttons, which must therefore be read first. Asking index by
        // index puts an empty callback in each hole, so the third callback stays with the third
        // button even when the second is absent.
        for (std::size_t i = 1; i <= o.buttons.size(); ++i) {
            const Value f = list.isTable() ? list.get(static_cast<double>(i)) : Value();
            // The function value is captured by copy, so the callback does not depend on the
            // options table after this returns.
            out.push_back(f.isFunction() ? std::function<void()>([f] { f.call({}); }) : nullptr);
        }
        return out;
    };
    o.onPressArray = callbacks("onPressArray");
    o.onReleaseArray = callbacks("onReleaseArray");
    o.defaultVisible = r.get("defaultVisible").numberOr(1);
    return o;
}
}  // namespace

void StateButtonModule::bind(Binder<StateButtonModule>& b) {
    b.name("VLStateButton")
        .function("newButton", [](StateButtonModule& m, const StateButtonOptions& o) { return m.newButton(o); })
        .function("new", [](StateButtonModule& m, const Value& r) { return m.newLegacy(legacyOptionsOf(r)); });
}

VL_REGISTER_MODULE(modules::VLStateButton, moduleValue<StateButtonModule>);

}  // namespace vl
