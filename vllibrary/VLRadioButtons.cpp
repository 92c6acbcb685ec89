/*
 * Builds a group of two-state buttons and keeps the selection moving between them. Releasing a
 * button enters through a wrapped callback that asks the group to select or deselect, and the
 * group then sets the button's state and reports to the select and deselect callbacks. The
 * selection is not stored separately: it is read back from the buttons' current states. Indices
 * are doubles counted from 1, and an index that fits no button makes the operations do nothing.
 */
#include "vllibrary/VLRadioButtons.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"

namespace vl {

void RadioButtonsOptions::schema(Schema<RadioButtonsOptions>& s) {
    using O = RadioButtonsOptions;
    s.field("buttonsParams", &O::buttonsParams).field("buttonOffset", &O::buttonOffset);
    s.field("onSelectButton", &O::onSelectButton).field("onDeselectButton", &O::onDeselectButton);
    s.field("initialIndex", &O::initialIndex);
}

namespace {
constexpr double kSelected = 1, kUnselected = 2;
}

std::shared_ptr<RadioButtons> RadioButtons::create(engine::App& app, Options o) {
    auto group = std::shared_ptr<RadioButtons>(new RadioButtons());
    group->onSelect_ = std::move(o.onSelectButton);
    group->onDeselect_ = std::move(o.onDeselectButton);
    // The buttons live in the group and their callbacks live in the buttons, so a strong pointer
    // here would form a cycle that never frees the group.
    const std::weak_ptr<RadioButtons> weak = group;
    for (std::size_t i = 0; i < o.buttonsParams.size(); ++i) {
        const double index = static_cast<double>(i + 1);
        std::vector<ButtonParams> states = o.buttonsParams[i];
        // Both records are indexed below, so a shorter list is filled up with default ones and a
        // longer one is cut to two.
        states.resize(2);
        // The selection moves first; the record's own release runs after it.
        auto wrap = [weak, index](engine::widget::ButtonCallback former, bool selected) {
            return [weak, index, selected, former = std::move(former)](const engine::widget::ButtonEvent& e) {
                // If the group is already gone, the selection step is skipped but the record's own
                // callback still runs.
                if (auto self = weak.lock()) {
                    if (selected) self->deselectButton(index);
                    else self->selectButton(index);
                }
                if (former) former(e);
            };
        };
        // The first record is the selected look, so its release asks for a deselection, unforced,
        // which is refused while it is the only selection. The second record's release selects.
        states[0].onRelease = wrap(std::move(states[0].onRelease), true);
        states[1].onRelease = wrap(std::move(states[1].onRelease), false);
        // The initial state is given directly, so onSelectButton is not called for it. With the
        // default offset of 100 and 0, button 3 stands at x = 200.
        auto button = VLStyle::of(app).newStateButton({.states = std::move(states),
                                                      .initialState = index == o.initialIndex ? kSelected : kUnselected,
                                                      .x = (index - 1) * o.buttonOffset.x,
                                                      .y = (index - 1) * o.buttonOffset.y});
        group->insert(button);
        group->buttons_.push_back(button);
    }
    return group;
}

double RadioButtons::indexOf(const StateButtonPtr& button) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) return static_cast<double>(i + 1);
    // No button has index 0, so at() answers it with an empty pointer and a button foreign to the
    // group is ignored.
    return 0;
}

const StateButtonPtr& RadioButtons::at(double index) const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const StateButtonPtr none;
    // The condition is written as a negation so that NaN, which fails both comparisons, is
    // rejected too. An accepted fraction is cut: 2.7 names button 2.
    if (!(index >= 1 && index <= static_cast<double>(buttons_.size()))) return none;
    return buttons_[static_cast<std::size_t>(index) - 1];
}

bool RadioButtons::isSelected(double index) const {
    const auto& button = at(index);
    return button && button->currentStateIndex() == std::optional<std::size_t>(1);
}

double RadioButtons::selectedButtonsCount() const {
    double n = 0;
    for (std::size_t i = 1; i <= buttons_.size(); ++i) n += isSelected(static_cast<double>(i)) ? 1 : 0;
    return n;
}

void RadioButtons::selectButton(double index) {
    const StateButtonPtr button = at(index);
    if (!button) return;
    // The old selection is cleared and reported before the new one is set: with button 1 selected,
    // selecting 3 calls onDeselect_ for 1, then onSelect_ for 3. Selecting the button that is
    // already selected reports both for it as well.
    deselectAllButtons();
    button->setState(kSelected);
    if (onSelect_) onSelect_(button, index);
}

void RadioButtons::deselectButton(double index, bool force) {
    const StateButtonPtr button = at(index);
    if (!button || !isSelected(index)) return;
    // Counting the states also covers two selected buttons: then an unforced call may release one
    // of them, but not the last.
    if (!force && selectedButtonsCount() <= 1) return;  // the only selection stays
    button->setState(kUnselected);
    if (onDeselect_) onDeselect_(button, index);
}

void RadioButtons::deselectAllButtons() {
    // Force is needed to clear the last selection; buttons that are not selected return early and
    // are not reported.
    for (std::size_t i = 1; i <= buttons_.size(); ++i) deselectButton(static_cast<double>(i), true);
}

void RadioButtons::bind(Binder<RadioButtons>& b) {
    using R = RadioButtons;
    b.name("VLRadioButtons")
        .include<engine::Group>()
        .method("selectButton", [](R& r, double index) { r.selectButton(index); },
                [](R& r, const StateButtonPtr& button) { r.selectButton(button); })
        .method("deselectButton", [](R& r, double index, bool force) { r.deselectButton(index, force); },
                [](R& r, double index) { r.deselectButton(index); },
                [](R& r, const StateButtonPtr& button, bool force) { r.deselectButton(button, force); },
                [](R& r, const StateButtonPtr& button) { r.deselectButton(button); })
        .method("deselectAllButtons", &R::deselectAllButtons)
        .method("selectedButtonsCount", &R::selectedButtonsCount)
        .property("buttons", [](const R& r) { return r.buttons(); });
}

void RadioButtonsModule::bind(Binder<RadioButtonsModule>& b) {
    b.name("VLRadioButtons").function("new", [](RadioButtonsModule& m, const RadioButtonsOptions& o) { return m.create(o); });
}

VL_REGISTER_MODULE(modules::VLRadioButtons, moduleValue<RadioButtonsModule>);

}  // namespace vl
