#include "game/Boot.hpp"

#include "engine/App.hpp"
#include "game/main.hpp"

namespace game {

void boot(engine::App& app) { runMain(app); }

}  // namespace game
