#pragma once
// SystemInfoWrapper: the host's anonymous device id on Windows Phone. `getAnonId()` sends the
// call "WP8-getAnonId" (no fields) and answers the host's answer unchanged: a text, or nothing
// when no host answers. The Windows Phone analytics tracker (VLGAWrapper) starts its analytics
// package with it as the client id.
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class SystemInfoWrapper : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(SystemInfoWrapper);
    Value getAnonId();
};

}  // namespace vl
