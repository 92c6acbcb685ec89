#pragma once
// VLContents.VLContentScreening.VLContentScreeningDefaultData: a second set of the vote's
// defaults: the feedback stylesheet, title and star labels of VLContentFeedbackDefaultData,
// with the screening module's own `thankAction` for stars 1 to 3 and `rateAction` for 4 and 5.
// Nothing loads it: the vote takes its defaults from VLContentFeedbackDefaultData.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::screening {

Value defaultData(engine::App& app);

}  // namespace vl::screening
