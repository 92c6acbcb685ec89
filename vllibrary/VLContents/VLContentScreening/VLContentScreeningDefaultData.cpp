/*
 * Builds the vote's default record by handing the feedback defaults the two actions owned by this
 * app's screening module. The thank action goes first and the rate action second; both are plain
 * Values, so swapping them would still compile.
 */
#include "vllibrary/VLContents/VLContentScreening/VLContentScreeningDefaultData.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackDefaultData.hpp"
#include "vllibrary/VLContents/VLContentScreening/VLContentScreening.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::screening {

Value defaultData(engine::App& app) {
    const auto& module = app.get<ContentScreeningModule>();
    return feedback::defaultData(app, module.thankAction(), module.rateAction());
}

VL_REGISTER_MODULE(modules::VLContents::VLContentScreening::VLContentScreeningDefaultData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::screening
