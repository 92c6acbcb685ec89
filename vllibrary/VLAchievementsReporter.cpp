/*
 * Turns completion events from the runtime into calls on two outside services. The constructor
 * subscribes through init, and that subscription is the only member state. Each record then passes
 * through report, which hands it to unlock, to completeOnFacebook or to both. Both steps look up
 * their service at the moment of use, so neither service is needed when this module loads.
 */
#include "vllibrary/VLAchievementsReporter.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAchievementsManager.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {
// The value of a library module when the build has it, else nil (no load is tried).
Value presentModule(engine::App& app, engine::ModuleId id) {
    const std::string name = libModule(app, id);
    if (!app.modules().exists(name)) return {};
    return require(app, name);
}
}  // namespace

AchievementsReporter::AchievementsReporter(engine::App& app) : ModuleObject(app) { init(); }

void AchievementsReporter::init() {
    // A second subscription would report every achievement twice, so an open connection ends the
    // call here.
    if (listening_.connected()) return;
    listening_ = app().runtime().on<AchievementsEvent>([this](const AchievementsEvent& event) {
        report(event);
        return false;
    });
}

void AchievementsReporter::report(const AchievementsEvent& event) {
    if (event.phase != AchievementsPhase::Completed) return;
    for (const auto& achievement : event.achievements) {
        // This key is separate from the record's own id: a record that has only an id never
        // reaches the game network.
        if (Value id = achievement.get("achievementID"); !id.isNil()) unlock(id, event.showBanner);
        if (Value url = achievement.get("facebookURL"); !url.isNil()) completeOnFacebook(url);
    }
}

void AchievementsReporter::unlock(const Value& id, bool showBanner) {
    app().get<VLGameNetwork>().unlockAchievement(id.toString(), {}, showBanner);
}

void AchievementsReporter::completeOnFacebook(const Value& url) {
    Value fb = presentModule(app(), modules::VLFB);
    if (fb.isNil()) return;
    Value didLogin = fb.get("didLogin"), complete = fb.get("completeAchievement");
    // The order of the tests matters: didLogin is called only once both members are known to be
    // functions.
    if (didLogin.isFunction() && complete.isFunction() && didLogin().truthy()) complete(url);
}

void AchievementsReporter::bind(Binder<AchievementsReporter>& b) {
    b.name("VLAchievementsReporter").function("init", &AchievementsReporter::init).function("shutdown", &AchievementsReporter::shutdown);
}

VL_REGISTER_MODULE(modules::VLAchievementsReporter, moduleValue<AchievementsReporter>);

}  // namespace vl
