/*
 * Turns a configuration record into a native alert and, once the player answers, into the call of
 * one configured action. The record is converted first, then open() translates its texts and hands
 * the alert a callback, and that callback later picks an entry and passes it to runAction(). The
 * action's result is dropped there: open() returns true once showAlert() has returned, whatever
 * the player chooses.
 */
#include "vllibrary/VLFeedbackDialogue.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

Value runAction(engine::App& app, const Value& config, const Value& params, std::string_view caller) {
    if (config.isFunction()) return config.call({params});
    // A path is resolved through require() on each run, so the module is looked up when the action
    // runs and not when the dialogue is configured.
    const Value module = config.isString() ? require(app, config.asString()) : config;
    const Value make = module.get("new");
    if (!make.isFunction()) {
        Where{&app.console(), caller, "action"}.warn("the action '" + config.toString() + "' has no new");
        return {};
    }
    return make.call({params});
}

void DialogueAction::schema(Schema<DialogueAction>& s) {
    s.field("buttonLabel", &DialogueAction::buttonLabel)
        .field("config", &DialogueAction::config)
        .field("params", &DialogueAction::params);
}

FeedbackDialogueParams Convert<FeedbackDialogueParams>::from(const Value& v, const Where& w) {
    FeedbackDialogueParams p;
    if (!v.isTable()) return p;
    p.title = fromValue<std::optional<std::string>>(v.get("title"), w).value_or("");
    p.message = fromValue<std::optional<std::string>>(v.get("message"), w).value_or("");
    p.messageOptions = v.get("messageOptions");
    const Value actions = v.get("actions");
    // Script lists count from 1, so the loop includes length() itself. The order is kept because a
    // button's index later selects its entry.
    if (actions.isTable())
        for (std::size_t i = 1; i <= actions.asTable()->length(); ++i)
            p.actions.push_back(fromValue<DialogueAction>(actions.get(static_cast<double>(i)), w));
    if (const Value cancel = actions.get("cancel"); cancel.isTable()) p.cancel = fromValue<DialogueAction>(cancel, w);
    return p;
}

FeedbackDialogue::FeedbackDialogue(engine::App& app) : ModuleObject(app) {
    (void)require(app, libModule(app, modules::VLRateDialogue));
    (void)require(app, libModule(app, modules::VLMail));
}

bool FeedbackDialogue::open(const FeedbackDialogueParams& params) {
    const auto& i18n = app().get<VLI18n>();
    const std::string title = i18n.t(params.title);
    const std::string message = i18n.t(params.message, params.messageOptions);
    std::vector<std::string> labels;
    for (const auto& action : params.actions) labels.push_back(i18n.t(action.buttonLabel));
    // The callback may run after open() has returned, so it holds its own copy of params and a
    // plain pointer to the app instead of references to locals.
    engine::App* app = &this->app();
    app->get<engine::NativeUi>().showAlert(
        title, message, labels,
        {weak_from_this(), [app, params](const engine::AlertAnswer& a) {
             const DialogueAction* entry = nullptr;
             if (!a.clicked && params.cancel) entry = &*params.cancel;
             // Button indexes start at 1: with two actions, index 2 selects params.actions[1],
             // while 0 or 3 leaves entry null and nothing runs.
             if (a.clicked && a.index >= 1 && a.index <= static_cast<int>(params.actions.size()))
                 entry = &params.actions[static_cast<std::size_t>(a.index - 1)];
             if (entry) (void)runAction(*app, entry->config, entry->params, "VLFeedbackDialogue");
         }});
    return true;
}

void FeedbackDialogue::bind(Binder<FeedbackDialogue>& b) {
    b.name("VLFeedbackDialogue").function("new", [](FeedbackDialogue& d, const FeedbackDialogueParams& params) {
        return d.open(params);
    });
}

VL_REGISTER_MODULE(modules::VLFeedbackDialogue, moduleValue<FeedbackDialogue>);

}  // namespace vl
