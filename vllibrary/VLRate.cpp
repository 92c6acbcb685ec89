/*
 * Decides whether the player can be sent to a rating page and sends them there. The request first
 * passes the availability check, then goes either to the Windows Phone wrapper or to the store
 * redirector with the identifiers from the configuration and the build settings.
 */
#include "vllibrary/VLRate.hpp"

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStoreRedirector.hpp"

namespace vl {

bool Rate::canRate() const {
    // In a debug build the popup check is not consulted, so the rest of the flow can run where no
    // rating popup exists.
    return configVL(app()).debug || app().get<engine::NativeUi>().canShowPopup(kRatePopup);
}

bool Rate::rate() {
    if (!canRate()) return false;
    if (onWindowsPhone(app())) {
        const Value rate = require(app(), libModule(app(), modules::VLWPWrappers::RateWrapper)).get("rate");
        return rate.isFunction() && rate.call({}).truthy();
    }
    const ConfigVL& config = configVL(app());
    return app().get<StoreRedirector>().redirect(
        {.appleID = config.appstoreID,
         .nookAppEAN = config.nookAppEAN,
         .bundleID = app().get<VLBuildSettingsInfo>().text("bundleId").value_or("")});
}

void Rate::bind(Binder<Rate>& b) {
    b.name("VLRate").function("canRate", [](const Rate& r) { return r.canRate(); }).function("rate", [](Rate& r) {
        return r.rate();
    });
}

VL_REGISTER_MODULE(modules::VLRate, moduleValue<Rate>);

}  // namespace vl
