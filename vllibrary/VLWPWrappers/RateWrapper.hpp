#pragma once
// RateWrapper: the Windows Phone host's rating page. `rate()` sends the call "WP8-rateApp" and
// answers the host's answer unchanged; the rating flow (VLRate) returns it as its own, and a
// value other than false or nothing counts as a completed rating (no host answer: not rated).
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class RateWrapper : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(RateWrapper);
    Value rate();
};

}  // namespace vl
