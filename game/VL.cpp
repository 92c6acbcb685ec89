#include "game/VL.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLLibrary.hpp"

namespace game {

VL_REGISTER_MODULE("VL", [](engine::App& app) {
    vl::BootScript script(app, "VL");
    int step = 0;
    for (auto name : kVLGlobals) {
        script.step(++step);
        script.bindGlobal(name, vl::libModule(app, name));
    }
    return vl::Value(true);
});

}  // namespace game
