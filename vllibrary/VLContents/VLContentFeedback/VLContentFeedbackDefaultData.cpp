/*
 * Builds the star list and the two actions its stars carry, and searches such a list for a rate
 * stylesheet. Registration makes both actions and hands them to `defaultData`, which deals them
 * out by star number. `rateAction` and `customRateStylesheet` must name the rating content through
 * the same `libModule` call, because the search recognises a rate action by comparing that value.
 */
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackDefaultData.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl::feedback {

std::string starLabel(int n) { return "VLFeedback Star" + std::to_string(n) + " Label"; }

Value customRateStylesheet(engine::App& app, const Value& stars) {
    if (!stars.isTable()) return {};
    const Value rating(libModule(app, modules::VLContents::VLContentRating::VLContentRating));
    // List positions count from 1. A rate action without a stylesheet does not end the search.
    // With the default stars, 1 to 3 are skipped for their other `config`, 4 and 5 match but their
    // params hold only the two alerts, so the result is nil.
    for (std::size_t i = 1; i <= stars.asTable()->length(); ++i) {
        const Value action = stars.get(static_cast<double>(i)).get("action");
        if (!action.isTable() || action.get("config") != rating) continue;
        if (const Value sheet = action.get("params").get("stylesheet"); !sheet.isNil()) return sheet;
    }
    return {};
}

Value rateAction(engine::App& app) {
    // `config` stays a module path for later loading, while `rateAlert` is loaded here and put in
    // as a value.
    return Value::record(
        {{"config", libModule(app, modules::VLContents::VLContentRating::VLContentRating)},
         {"params", Value::record({{"rateAlert", require(app, configModule(app, modules::VLConfig::VLRatingConfig))},
                                   {"errorAlert", Value::record({{"title", "VLRating Default Rate Error Title"},
                                                                 {"message", "VLRating Default Rate Error Message"},
                                                                 {"button", "VLRating Default Rate Error Confirm"}})}})},
         {"passContentStack", true}});
}

Value thankAction(engine::App& app) {
    // The function below keeps this plain pointer, which does not own the App, so it must not be
    // called after the App is gone.
    engine::App* a = &app;
    const Value thanks(Function([a](const Args&) {
        interaction::post(*a, interaction::kRefusedFeedback);
        return Value();
    }));
    const auto& i18n = app.get<VLI18n>();
    const std::string appName = app.get<VLBuildSettingsInfo>().text("appName").value_or("");
    // The message is translated now because it needs `appName` filled in; a later language change
    // does not reach it. The title and button label stay keys. An empty app name is passed on as
    // it is, without a lookup.
    const std::string message = i18n.t("VLFeedback Default Thanks Dialogue Message",
                                       Value::record({{"appName", appName.empty() ? appName : i18n.t(appName)}}));
    Value actions = Value::array({Value::record({{"buttonLabel", "VLFeedback Default Thanks Dialogue Confirm"},
                                                 {"config", thanks}})});
    // A named key beside the numbered entry: position 1 is the button, "cancel" the dismissal, and
    // both run the same function.
    actions.set("cancel", Value::record({{"config", thanks}}));
    return Value::record({{"config", libModule(app, modules::VLFeedbackDialogue)},
                          {"params", Value::record({{"title", "VLFeedback Default Thanks Dialogue Title"},
                                                    {"message", message},
                                                    {"actions", actions}})}});
}

Value defaultData(engine::App& app, const Value& thank, const Value& rate) {
    Value stars = Value::table();
    // Star 3 still gets `thank` (3 <= 3) and star 4 is the first with `rate`. The stars of a group
    // are given the same action value, not one built for each.
    for (int n = 1; n <= kStarCount; ++n)
        stars.set(static_cast<double>(n),
                  Value::record({{"label", starLabel(n)}, {"action", n <= kThankedStars ? thank : rate}}));
    return Value::record(
        {{"stylesheet", require(app, libModule(app, modules::VLContents::VLContentFeedback::VLContentFeedbackStylesheet))},
         {"title", kDefaultTitle},
         {"stars", stars}});
}

VL_REGISTER_MODULE(modules::VLContents::VLContentFeedback::VLContentFeedbackDefaultData,
                   [](engine::App& app) { return defaultData(app, thankAction(app), rateAction(app)); });

}  // namespace vl::feedback
