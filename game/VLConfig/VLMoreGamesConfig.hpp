#pragma once
// The configuration module "VLConfig.VLMoreGamesConfig": the address of the maker's games page
// that VLMoreGames shows, {url = <makerGamesPage>/?from=sky-hopper}, on the setting
// `makerGamesPage` of vl::ServiceAddresses (https; the query names this game to the page).
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace game {

vl::Value moreGamesConfig(engine::App& app);

}  // namespace game
