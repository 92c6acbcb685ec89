/*
 * Runs as a boot script that walks kVLGlobals in order, announcing a step number from 1 before it
 * binds each global.
 */
#include "game/VL.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLLibrary.hpp"

namespace game {

VL_REGISTER_MODULE(modules::VL, [](engine::App& app) {
    vl::BootScript script(app, "VL");
    int step = 0;
    for (auto id : kVLGlobals) {
        script.step(++step);
        script.bindGlobal(id.local(), vl::libModule(app, id));
    }
    return vl::Value(true);
});

}  // namespace game
