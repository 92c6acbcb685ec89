/*
 * Settles at load which of two contents a prompt leads to, then passes each creation request on to
 * that content's module. The constructor reads and checks the remote setting and keeps it in
 * `remote_`; `newContent` adjusts the stylesheet parameter by it, looks the target up by name and
 * calls its factory.
 */
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedback.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackDefaultData.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace vl {

namespace {
constexpr const char* kFeedbackModule = "VLContentFeedback";
}

void FeedbackRemoteConfig::schema(Schema<FeedbackRemoteConfig>& s) {
    s.field("targetContent", &FeedbackRemoteConfig::targetContent)
        .field("disableCustomStylesheet", &FeedbackRemoteConfig::disableCustomStylesheet);
}

ContentFeedbackModule::ContentFeedbackModule(engine::App& app) : ModuleObject(app) {
    const Where where{&app.console(), kFeedbackModule, "VLFeedbackConfig"};
    remote_ = fromValue<FeedbackRemoteConfig>(app.get<VLTagsManager>().getTableWithoutDefault("VLFeedbackConfig"), where);
    // The check also prevents endless recursion: with this module's own name as target,
    // `newContent` would load itself and call itself again.
    if (remote_.targetContent != kScreening && remote_.targetContent != kRating) {
        where.warn("targetContent '" + remote_.targetContent + "' is not a content it shows; showing " + kScreening);
        // Replaced only after the warning, which prints the refused name.
        remote_.targetContent = kScreening;
    }
}

// `libPath` has to end in a dot, since none is added: "vllibrary." and "VLContentRating" give
// "vllibrary.VLContents.VLContentRating.VLContentRating".
std::string ContentFeedbackModule::targetModule() const {
    return configVL(app()).libPath + "VLContents." + remote_.targetContent + "." + remote_.targetContent;
}

engine::DisplayObjectPtr ContentFeedbackModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                           const Args& args) {
    Args forwarded = args;
    if (forwarded.empty()) forwarded.push_back(Value::table());
    // Anything but a table is replaced by an empty one. The edits below go through `params` after
    // it is stored in `forwarded[0]`, so they rely on both sharing one table; a table from the
    // caller is edited in place.
    Value params = forwarded[0].isTable() ? forwarded[0] : Value::table();
    forwarded[0] = params;
    // For a rating target the lookup's result replaces the caller's stylesheet even when it is
    // nil. A screening target keeps the caller's unless the flag is set.
    if (remote_.disableCustomStylesheet)
        params.set("stylesheet", Value());
    else if (remote_.targetContent == kRating)
        params.set("stylesheet", feedback::customRateStylesheet(app(), params.get("stars")));

    const std::string name = targetModule();
    const Value module = require(app(), name);
    auto factory = objectOf<ContentFactory>(module);
    // Reached when the loaded module does not offer the ContentFactory interface.
    if (!factory) throw Error("ERROR : VLContentFeedback : new - the content " + name + " is not part of this build");
    return factory->newContent(stack, forwarded);
}

void ContentFeedbackModule::bind(Binder<ContentFeedbackModule>& b) {
    b.name(kFeedbackModule).function("new", [](ContentFeedbackModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
        return m.newContent(stack, args);
    });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentFeedback::VLContentFeedback, moduleValue<ContentFeedbackModule>);

}  // namespace vl
