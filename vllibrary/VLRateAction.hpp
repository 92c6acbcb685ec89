#pragma once
// VLRateAction: the action module that rates at once. `new(params)` calls VLRate's `rate` and
// ignores its answer and its parameters; it returns nothing. Run by module path from content
// actions, feedback-dialogue buttons and interaction rules.
#include "engine/Binding.hpp"

namespace vl {

class RateAction : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(RateAction);
    void run();
};

}  // namespace vl
