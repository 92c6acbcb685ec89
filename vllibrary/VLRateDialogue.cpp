/*
 * Opens the rating content where rating is possible and otherwise shows the caller's error alert,
 * if there is one. The content goes on the caller's stack or on one that the module creates on
 * demand and keeps for later dialogues.
 */
#include "vllibrary/VLRateDialogue.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"

namespace vl {

void ErrorAlert::schema(Schema<ErrorAlert>& s) {
    s.field("title", &ErrorAlert::title).field("message", &ErrorAlert::message).field("button", &ErrorAlert::button);
}

void showErrorAlert(engine::App& app, const ErrorAlert& alert) {
    const auto& i18n = app.get<VLI18n>();
    app.get<engine::NativeUi>().showAlert(i18n.t(alert.title), i18n.t(alert.message), {i18n.t(alert.button)});
}

void RateDialogueParams::schema(Schema<RateDialogueParams>& s) {
    using P = RateDialogueParams;
    s.field("contentStack", &P::contentStack).field("rateAlert", &P::rateAlert).field("stylesheet", &P::stylesheet);
    s.field("errorAlert", &P::errorAlert);
}

bool RateDialogue::open(const RateDialogueParams& params) {
    // Asked once, so the branch taken and the returned answer agree; false is returned whether or
    // not an error alert was shown.
    const bool possible = app().get<Rate>().canRate();
    if (possible) {
        auto stack = params.contentStack;
        if (!stack) {
            if (!stack_) {
                // The module's stack must be started once before content is pushed on it. A stack
                // passed in by the caller is used as it is and not started here.
                stack_ = ContentStack::create(app());
                stack_->gameObject_start();
            }
            stack = stack_;
        }
        stack->pushContentAndStart(
            Value(libModule(app(), modules::VLContents::VLContentRating::VLContentRating)),
            {Value::record({{"rateAlert", params.rateAlert}, {"stylesheet", params.stylesheet}})});
    } else if (params.errorAlert) {
        showErrorAlert(app(), *params.errorAlert);
    }
    return possible;
}

void RateDialogue::bind(Binder<RateDialogue>& b) {
    b.name("VLRateDialogue")
        .function("new", [](RateDialogue& d, const RateDialogueParams& params) { return d.open(params); })
        .property("contentStack", [](const RateDialogue& d) { return d.contentStack(); });
}

VL_REGISTER_MODULE(modules::VLRateDialogue, moduleValue<RateDialogue>);

}  // namespace vl
