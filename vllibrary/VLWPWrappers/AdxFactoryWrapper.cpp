/*
 * Builds numbered ad instances on demand and publishes each one as a loadable module that is
 * reached by the returned name. The factory only counts, announces and registers; the ad
 * operations themselves run through the WPAdBridge that each instance owns.
 */
#include "vllibrary/VLWPWrappers/AdxFactoryWrapper.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

namespace {
// For id 1 this gives "WPAdx-1"; the instance's constructor adds one more dash, so its messages
// are named like "WPAdx-1-callInit".
std::string instanceName(int id) { return std::string(AdxFactoryWrapper::kBase) + "-" + std::to_string(id); }
}  // namespace

AdxInstance::AdxInstance(engine::App& app, int id)
    : id_(id),
      bridge_(app, {instanceName(id) + "-", {"bannerId", "interstitialId"}, "interstitialClosed", "success", true}) {}

void AdxInstance::bind(Binder<AdxInstance>& b) {
    b.name("AdxInstance").property("id", &AdxInstance::id);
    WPAdBridge::bindOperations(b);
}

std::string AdxFactoryWrapper::newInstance() {
    const int id = ++count_;
    auto instance = std::make_shared<AdxInstance>(app(), id);
    const std::string name = instanceName(id);
    (void)wp::call(app(), "WP8AdxFactory-new", {{"instanceName", Value(name)}});
    app().modules().preload(name, Value(instance));
    return name;
}

void AdxFactoryWrapper::bind(Binder<AdxFactoryWrapper>& b) {
    b.name("AdxFactoryWrapper").function("new", &AdxFactoryWrapper::newInstance);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::AdxFactoryWrapper, moduleValue<AdxFactoryWrapper>);

}  // namespace vl
