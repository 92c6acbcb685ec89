#pragma once
// VLStateButton: the state button, one widget button (engine/widget/Button.hpp) per state, of
// which only the current state's is shown, so only it takes touches. Pressing changes nothing
// by itself: the owner's callbacks switch the state (setState, goToNextState, which wraps).
// Toggles, check boxes, tabs and radio buttons are made of it, mostly through
// VLStyle.newStateButton, which turns each state's button style into the button's options.
//
// A state is named by its index (a number, from 1) or by its key (any other value but nil; the
// game uses true and false). The group anchors its children, so its owner places it by any
// anchor point; the buttons all stand where their position function puts them (the look's
// top-left corner at the group's origin when the options give no x and y).
//
// The older form, VLStateButton.new (LegacyStateButton), cycles through legacy display buttons
// (VLUI.newButton): releasing the shown one hides it and shows the next, the first after the last.
//
// Ownership: the group owns its buttons; each button's field `stateButton` refers back to the
// group weakly, and its field `state` holds its key.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLUI.hpp"

namespace engine {
class App;
}

namespace vl {

// One state: the widget button's options and the state's key (nil: none).
struct StateButtonState {
    engine::widget::ButtonOptions button{};
    Value state{};
};
// A widget button's options record that may carry `state`.
template <>
struct Convert<StateButtonState> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static StateButtonState from(const Value& v, const Where& w) {
        return {fromValue<engine::widget::ButtonOptions>(v, w), v.isTable() ? v.get("state") : Value()};
    }
};

struct StateButtonOptions {
    std::vector<StateButtonState> states{};
    Value initialState = 1.0;  // an index or a key
    static void schema(Schema<StateButtonOptions>& s);
};

class StateButton : public engine::Group {
public:
    using Options = StateButtonOptions;

    // `newButton`: the buttons in the order of `states`, then setState(initialState). An initial
    // state that names none leaves every button shown and no current state.
    static std::shared_ptr<StateButton> create(engine::App& app, Options options);
    VL_BOUND(StateButton);
    std::string typeName() const override { return "stateButton"; }

    // Shows the state of an index or a key; one that names no state changes nothing.
    void setState(const Value& indexOrState);
    // The next or previous state, wrapping at both ends; nothing without a current state.
    void goToNextState();
    void goToPreviousState();
    // The button of an index or a key; nullptr for one that names no state.
    engine::widget::ButtonPtr getButtonForState(const Value& indexOrState) const;
    // The shown button; nullptr without a current state.
    engine::widget::ButtonPtr currentStateButton() const;
    // Clears the buttons' fields `onPress`, `onDrag` and `onRelease`; the buttons keep their own
    // callbacks, so they go on working.
    void removeTouchListeners();

    // ---- fields ----
    const std::vector<engine::widget::ButtonPtr>& buttons() const { return buttons_; }
    // The index (from 1) of an index or a key; nothing when it names no state.
    std::optional<std::size_t> indexOf(const Value& indexOrState) const;
    // Key -> index of the states that have a key, in order.
    const std::vector<std::pair<Value, std::size_t>>& states() const { return keys_; }
    const Value& initialState() const { return initialState_; }
    // The key of the shown state; nil when it has none (or nothing is shown).
    const Value& currentState() const { return currentState_; }
    std::optional<std::size_t> currentStateIndex() const { return currentIndex_; }

private:
    StateButton() = default;
    std::vector<engine::widget::ButtonPtr> buttons_;
    std::vector<std::pair<Value, std::size_t>> keys_;
    Value initialState_{}, currentState_{};
    std::optional<std::size_t> currentIndex_{};
};

using StateButtonPtr = std::shared_ptr<StateButton>;

// The older form's options: the default and pressed images of each button (image files or
// display objects; more than one), the callbacks without arguments of each (optional), and the
// index shown first.
struct LegacyStateButtonOptions {
    std::vector<LegacyImage> buttons{}, buttonsOver{};
    std::vector<std::function<void()>> onPressArray{}, onReleaseArray{};
    double defaultVisible = 1;
};

class LegacyStateButton : public engine::Group {
public:
    using Options = LegacyStateButtonOptions;
    // Raises "ERROR : VLStateButton : new - more than one button expected" for one or none.
    static std::shared_ptr<LegacyStateButton> create(engine::App& app, Options options);
    VL_BOUND(LegacyStateButton);
    std::string typeName() const override { return "legacyStateButton"; }
    const std::vector<std::shared_ptr<LegacyButton>>& buttons() const { return buttons_; }

private:
    LegacyStateButton() = default;
    std::vector<std::shared_ptr<LegacyButton>> buttons_;
};

// The module "vllibrary.VLStateButton" (also the global `VLStateButton`): `newButton(params)`
// and the older `new(params)`.
class StateButtonModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(StateButtonModule);
    std::string typeName() const override { return "VLStateButton"; }
    StateButtonPtr newButton(StateButtonOptions options) const { return StateButton::create(app(), std::move(options)); }
    std::shared_ptr<LegacyStateButton> newLegacy(LegacyStateButtonOptions options) const {
        return LegacyStateButton::create(app(), std::move(options));
    }
};

}  // namespace vl
