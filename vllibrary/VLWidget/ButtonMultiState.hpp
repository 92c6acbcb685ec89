#pragma once
// VLWidget.ButtonMultiState: one touch-area core over an inner look that is exchanged by state
// name. Each state's builder makes a look (a look module's group, never a whole button: one
// with a core of its own is refused). The core's graphics phases and actions are looked up at
// every call: the current look's entry, else the core's default; phases are called with the
// look, actions with the multi-state button. setState keeps a press going: the new look shows
// pressed when the touch holding the button is inside. The button is a game object, and a look
// that is one follows it (started while it is alive, paused while it is paused, left stopped
// while it is dead).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLWidget/Core/VLButton.hpp"

namespace engine {
class App;
}

namespace vl {

class ButtonMultiState;
// Makes the look of a state for the button.
using ButtonStateBuilder = std::function<engine::GroupPtr(const std::shared_ptr<ButtonMultiState>& button)>;

struct ButtonMultiStateConfig : ButtonConfig {
    Value initialState{};
    std::vector<std::pair<Value, ButtonStateBuilder>> stateBuilders{};  // state name -> builder
    GameObjectCallbacks gameObjectCallbacks{};
    GameObjectNotifications gameObjectNotifications{};
};

class ButtonMultiState : public ButtonLook, public GameObject {
public:
    static std::shared_ptr<ButtonMultiState> create(engine::App& app, std::shared_ptr<ButtonMultiStateConfig> config);
    VL_BOUND(ButtonMultiState);
    std::string typeName() const override { return "buttonMultiState"; }

    // Raises "ERROR : VLWidget.ButtonMultiState : button state "<name>" has a vlbutton field. Did
    // you call i.e. ButtonSkeleton.new() instead of ButtonBaseSkeleton.new() ?" for a built button,
    // and "ERROR : VLWidget.ButtonMultiState : setState - no builder for state <name>".
    void setState(const Value& stateName);
    const Value& currentState() const { return currentState_; }
    const engine::GroupPtr& current() const { return current_; }
    const engine::GroupPtr& contentGroup() const { return content_; }

private:
    explicit ButtonMultiState(engine::App& app) : GameObject(app) {}
    engine::GroupPtr content_, current_;
    Value currentState_{};
};

std::shared_ptr<ButtonMultiStateConfig> buttonMultiStateConfigOf(engine::App& app, const Value& record);

class ButtonMultiStateModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ButtonMultiStateModule);
    std::string typeName() const override { return "ButtonMultiState"; }
};

}  // namespace vl
