#pragma once
// WPShareWrapper: the Windows Phone host's share sheet, which the share module uses there.
// `share(service, options)` sends "WP8-VLShare" with `message` and `url` of the options and
// `filename` = the bare `filename` of options.image ("" without an image; the image's base
// directory is not sent); the first argument and options.service are not used, and the host's
// answer is dropped.
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class WPShareWrapper : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(WPShareWrapper);
    void share(const Value& service, const Value& options);
};

}  // namespace vl
