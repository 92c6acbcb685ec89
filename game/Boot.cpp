#include "game/Boot.hpp"

#include "engine/App.hpp"

namespace game {

void boot(engine::App& app) {
    (void)app;
}

}  // namespace game
