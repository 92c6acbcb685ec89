/*
 * Exposes the rating request as an action that runs when its "new" is called, dropping both
 * parameters and result.
 */
#include "vllibrary/VLRateAction.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"

namespace vl {

void RateAction::run() { (void)app().get<Rate>().rate(); }

void RateAction::bind(Binder<RateAction>& b) {
    b.name("VLRateAction").function("new", [](RateAction& a, Args) { a.run(); });
}

VL_REGISTER_MODULE(modules::VLRateAction, moduleValue<RateAction>);

}  // namespace vl
