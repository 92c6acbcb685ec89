#include "game/Boot.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/main.hpp"

namespace game {

void boot(engine::App& app) {
    // A name claimed by two modules would load whichever registered first: refuse to start.
    engine::ModuleRegistry::global().checkUnique();
    runMain(app);
}

}  // namespace game
