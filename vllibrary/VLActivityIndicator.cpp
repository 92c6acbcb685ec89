#include "vllibrary/VLActivityIndicator.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ActivityIndicator::ActivityIndicator(engine::App& app)
    : ModuleObject(app), ui_(app.get<engine::NativeUi>()), plugin_(app.get<engine::NativeModules>().has(kPlugin)) {}

bool ActivityIndicator::usesPlugin() const {
    const PlatformFlags& platform = app().get<Devices>().platform();
    return plugin_ && platform.android && platform.majorVersion >= 5;
}

Value ActivityIndicator::setActivityIndicator(bool visible) {
    if (usesPlugin()) {
        auto result = app().get<engine::NativeModules>().call(kPlugin, "setActivityIndicator", {Value(visible)});
        if (result.ok) return result.value;
        // A plug-in that cannot show it leaves the engine's own to do so.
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
