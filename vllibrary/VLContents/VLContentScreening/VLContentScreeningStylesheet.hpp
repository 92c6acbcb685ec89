#pragma once
// VLContents.VLContentScreening.VLContentScreeningStylesheet: the screening module's own copy of
// the feedback stylesheet (VLContentFeedbackStylesheet), in "helvetica" and without the pressed
// label's offset. Nothing loads it: the vote takes its stylesheet from the feedback defaults.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::screening {

// A new stylesheet record.
Value defaultStylesheet(engine::App& app);

}  // namespace vl::screening
