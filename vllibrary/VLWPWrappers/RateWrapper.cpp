/*
 * Forwards a rating request to the host and returns its answer, without storing it or judging
 * whether the rating was completed.
 */
#include "vllibrary/VLWPWrappers/RateWrapper.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

Value RateWrapper::rate() { return wp::callValue(app(), "WP8-rateApp"); }

void RateWrapper::bind(Binder<RateWrapper>& b) { b.name("RateWrapper").function("rate", &RateWrapper::rate); }

VL_REGISTER_MODULE(modules::VLWPWrappers::RateWrapper, moduleValue<RateWrapper>);

}  // namespace vl
