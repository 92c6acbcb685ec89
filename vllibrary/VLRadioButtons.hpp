#pragma once
// VLRadioButtons: a row of two-state buttons (VLStateButton, made by VLStyle.newStateButton)
// of which one stays selected: state 1 is the selected look, state 2 the unselected one.
// Releasing an unselected button moves the selection to it (the old one is reported to
// `onDeselectButton` first, then the new one to `onSelectButton`); releasing the only selected
// button keeps it selected. Each state record's own release callback runs after that. Only
// deselectButton with `force` and deselectAllButtons leave none selected.
//
// Ownership: the group owns its buttons; their release callbacks hold the group weakly.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTabView.hpp"

namespace engine {
class App;
}

namespace vl {

using RadioCallback = std::function<void(const StateButtonPtr& button, double index)>;

struct RadioButtonsOptions {
    // Per button: its two state records, the selected look first, then the unselected one.
    std::vector<std::vector<ButtonParams>> buttonsParams{};
    ControlOffset buttonOffset{100, 0};  // button i stands at (i - 1) times it
    RadioCallback onSelectButton{}, onDeselectButton{};
    double initialIndex = 1;  // outside the list: none selected at start
    static void schema(Schema<RadioButtonsOptions>& s);
};

class RadioButtons : public engine::Group {
public:
    using Options = RadioButtonsOptions;
    static std::shared_ptr<RadioButtons> create(engine::App& app, Options options);
    VL_BOUND(RadioButtons);
    std::string typeName() const override { return "radioButtons"; }

    // A button is named by its index (from 1) or by the state button itself.
    void selectButton(const StateButtonPtr& button) { selectButton(indexOf(button)); }
    void selectButton(double index);
    void deselectButton(const StateButtonPtr& button, bool force = false) { deselectButton(indexOf(button), force); }
    void deselectButton(double index, bool force = false);
    void deselectAllButtons();
    double selectedButtonsCount() const;
    bool isSelected(double index) const;

    const std::vector<StateButtonPtr>& buttons() const { return buttons_; }

private:
    RadioButtons() = default;
    double indexOf(const StateButtonPtr& button) const;
    const StateButtonPtr& at(double index) const;
    std::vector<StateButtonPtr> buttons_;
    RadioCallback onSelect_, onDeselect_;
};

// The module "vllibrary.VLRadioButtons": its `new` is RadioButtons::create.
class RadioButtonsModule : public FactoryModule<RadioButtons, modules::VLRadioButtons> {
public:
    using FactoryModule::FactoryModule;
    VL_BOUND(RadioButtonsModule);
};

}  // namespace vl
