#pragma once
// The configuration module "VLConfig.VLFBConfig": the product's Facebook application id (a build
// setting) and the two share records, FacebookShare records whose texts are localisation keys
// (their English texts when no translation exists): `shareInfo`, which invites friends to the
// game, and `shareScore`, the same with the score ("%{score}", given by the game-over screen).
// Both link to the product's page on the maker's web site (a build setting). No time-out of its
// own: requests time out after the client's default.
#include "engine/Value.hpp"

namespace game {

// {appId, shareInfo = {name, caption, link, description}, shareScore = {...}}
vl::Value facebookConfig();

}  // namespace game
