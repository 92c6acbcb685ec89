/*
 * Asks the host for the id at every call and caches nothing, so each caller, such as
 * VLGAWrapper::newTracker, triggers a host call of its own.
 */
#include "vllibrary/VLWPWrappers/SystemInfoWrapper.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

Value SystemInfoWrapper::getAnonId() { return wp::callValue(app(), "WP8-getAnonId"); }

void SystemInfoWrapper::bind(Binder<SystemInfoWrapper>& b) {
    b.name("SystemInfoWrapper").function("getAnonId", &SystemInfoWrapper::getAnonId);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::SystemInfoWrapper, moduleValue<SystemInfoWrapper>);

}  // namespace vl
