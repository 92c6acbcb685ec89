// VLSkeleton: the name under which the library reaches its skeletal-animation module, the module
// "VLSkeleton" of the folder "vlspine" beside the library's folder. Its value is that module's
// (nil while the build has none).
#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
Value skeletonModule(engine::App& app) {
    return vlRequire(app).require(relativePath("../vlspine.VLSkeleton", libModule(app, modules::VLSkeleton)));
}
}  // namespace

VL_REGISTER_MODULE(modules::VLSkeleton, skeletonModule);

}  // namespace vl
