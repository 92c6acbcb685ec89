/*
 * Sends each show or hide request to a plug-in or to the engine's own indicator, choosing anew at
 * every call. After replaceNative, requests made to the engine arrive here as well. The fallback
 * therefore goes through setEngineActivityIndicator, which bypasses the replacement; the
 * replaceable entry would lead straight back here.
 */
#include "vllibrary/VLActivityIndicator.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ActivityIndicator::ActivityIndicator(engine::App& app)
    : ModuleObject(app), ui_(app.get<engine::NativeUi>()), plugin_(app, kPlugin, Native::Missing::Quiet) {}

bool ActivityIndicator::usesPlugin() const {
    const PlatformFlags& platform = app().get<Devices>().platform();
    return plugin_.present() && platform.android && platform.majorVersion >= 5;
}

Value ActivityIndicator::setActivityIndicator(bool visible) {
    if (usesPlugin()) {
        // An empty result means the call failed, so control drops to the engine's indicator below.
        if (auto shown = plugin_.call<Value>("setActivityIndicator", visible)) return *shown;
        // A plug-in that cannot show it (it was said) leaves the engine's own to do so.
    }
    ui_.setEngineActivityIndicator(visible);
    return Value();
}

void ActivityIndicator::replaceNative() {
    replacement_ = ui_.replaceActivityIndicator([this](bool visible) { setActivityIndicator(visible); });
}

void ActivityIndicator::bind(Binder<ActivityIndicator>& b) {
    b.name("VLActivityIndicator")
        .function("setActivityIndicator", &ActivityIndicator::setActivityIndicator)
        .function("replaceNative", &ActivityIndicator::replaceNative);
}

VL_REGISTER_MODULE(modules::VLActivityIndicator, moduleValue<ActivityIndicator>);

}  // namespace vl
