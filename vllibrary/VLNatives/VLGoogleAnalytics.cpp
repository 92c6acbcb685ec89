#include "vllibrary/VLNatives/VLGoogleAnalytics.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

void VLGoogleAnalytics::bind(Binder<VLGoogleAnalytics>& b) {
    b.name("VLGoogleAnalytics").function("isDryRunEnabled", [](VLGoogleAnalytics& t) { return t.dryRun(); });
    bindTrackerOperations(b);
}

// On the Windows Phone store the module is the host's analytics wrapper.
VL_REGISTER_MODULE(modules::VLNatives::VLGoogleAnalytics, [](engine::App& app) {
    if (VLStore(app).microsoft) return require(app, libModule(app, modules::VLWPWrappers::VLGAWrapper));
    return moduleValue<VLGoogleAnalytics>(app);
});

}  // namespace vl
