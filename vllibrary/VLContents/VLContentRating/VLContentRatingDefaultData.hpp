#pragma once
// VLContents.VLContentRating.VLContentRatingDefaultData: what completes the rating content's
// parameters: {stylesheet = VLContentRatingStylesheet, rateAlert = VLConfig.VLRatingConfig}.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::rating {

Value defaultData(engine::App& app);

}  // namespace vl::rating
