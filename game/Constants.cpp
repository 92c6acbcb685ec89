// The module "Constants": loading it defines every constant of the vocabulary as a global (and
// returns them all in one record), so that records and scripts can name them as well.
#include "game/Constants.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace game {

namespace {
vl::Value vocabulary() {
    vl::Value all = vl::Value::table();
#define SKYHOPPER_PUT_VALUED(name, value) all.set(#name, vl::Value(name));
#define SKYHOPPER_PUT_SELF(name) all.set(#name, vl::Value(name));
    SKYHOPPER_PATH_CONSTANTS(SKYHOPPER_PUT_VALUED)
    SKYHOPPER_EXCEPTION_CONSTANTS(SKYHOPPER_PUT_VALUED)
    SKYHOPPER_SELF_NAMED_CONSTANTS(SKYHOPPER_PUT_SELF)
#undef SKYHOPPER_PUT_VALUED
#undef SKYHOPPER_PUT_SELF
    vl::Value skins = vl::Value::table();
    for (const auto& [hero, skin] : kSkinIdHero) skins.set(vl::Value(hero), vl::Value(skin));
    all.set("kSkinIdHero", skins);
    return all;
}
}  // namespace

VL_REGISTER_MODULE(modules::Constants, [](engine::App& app) {
    vl::Value all = vocabulary();
    for (const auto& [name, value] : all.asTable()->entries()) vl::setGlobal(app, name.asString(), value);
    return all;
});

}  // namespace game
