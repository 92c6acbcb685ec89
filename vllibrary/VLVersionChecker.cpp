/*
 * Compares the build's version code with a remote minimum and, as a separate step, opens the
 * blocking popup. validateAppVersion only gives the answer; it is up to the caller to act on it
 * with showBlockedVersionPopup. Both remote values are read afresh on each call.
 */
#include "vllibrary/VLVersionChecker.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace vl {

VLVersionChecker::VLVersionChecker(engine::App& app) : app_(app) { app.get<VLTagsManager>(); }

double VLVersionChecker::getMinimumVersionCode() {
    double minimum = 0;
    // `minimum` is assigned only when the read completes, so a read that raises leaves 0.
    protectedCall([&] { minimum = app_.get<VLTagsManager>().getNumber("MinimumVersionCode"); });
    return minimum;
}

bool VLVersionChecker::validateAppVersion() {
    auto code = app_.get<VLBuildSettingsInfo>().versionCode();
    if (!code)
        sendErrorHit(app_, "VLVersionChecker: the build's version code is unknown; the minimum-version gate takes it "
                           "as 0");
    // Equal codes pass: a minimum of 120 accepts build 120 and rejects 119. An unknown code is
    // compared as 0, so a minimum of 1 already rejects it.
    return getMinimumVersionCode() <= code.value_or(0);
}

void VLVersionChecker::showBlockedVersionPopup(const Value& callback) {
    auto stack = ContentStack::create(app_);
    stack->gameObject_start();
    bool doesntClose = false;
    // If this read raises, `doesntClose` stays false and the popup can be closed.
    protectedCall([&] { doesntClose = app_.get<VLTagsManager>().getBoolean("VersionBlockerPopupDoesntClose"); });
    Value params = Value::record({{"callback", callback}, {"finishStack", true}, {"canClose", !doesntClose}});
    stack->pushContentAndStart(
        Value(libModule(app_, modules::VLContents::VLContentBlockedVersion::VLContentBlockedVersion)), {params});
}

void VLVersionChecker::bind(Binder<VLVersionChecker>& b) {
    using C = VLVersionChecker;
    b.name("VLVersionChecker")
        .function("getMinimumVersionCode", &C::getMinimumVersionCode)
        .function("validateAppVersion", &C::validateAppVersion)
        .function("showBlockedVersionPopup", &C::showBlockedVersionPopup);
}

VL_REGISTER_MODULE(modules::VLVersionChecker, moduleValue<VLVersionChecker>);

}  // namespace vl
