/*
 * Registers a stylesheet made wholly by the feedback stylesheet's builder, so a change to that
 * builder shows here too; only the font name and the flag are chosen here.
 */
#include "vllibrary/VLContents/VLContentScreening/VLContentScreeningStylesheet.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackStylesheet.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::screening {

Value defaultStylesheet(engine::App& app) { return feedback::stylesheet(app, "helvetica", false); }

VL_REGISTER_MODULE(modules::VLContents::VLContentScreening::VLContentScreeningStylesheet,
                   [](engine::App& app) { return defaultStylesheet(app); });

}  // namespace vl::screening
