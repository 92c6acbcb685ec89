#pragma once
// Game Center for the tests of the modules that reach it through VLGameNetwork: the "apple"
// store, a VLGameNetworkConfig of the test's own and the engine's game-network double in the
// App's slot. Call it before VLGameNetwork loads. Each call the double answered reads by its
// arguments.
#include <memory>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/BackendDoubles.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace testing_support {

inline std::shared_ptr<engine::GameNetworkDouble> gameCenter(engine::App& app, const vl::Value& config) {
    vl::VLStore(app).apple = true;
    app.modules().installFactory(vl::modules::VLConfig::VLGameNetworkConfig, [config](engine::App&) { return config; });
    auto network = std::make_shared<engine::GameNetworkDouble>(app);
    engine::setGameNetwork(app, network);
    return network;
}

// A configuration whose achievements are the given ids, each its own Game Center id.
inline vl::Value gameCenterAchievements(std::initializer_list<const char*> ids) {
    vl::Value achievements = vl::Value::table();
    for (const char* id : ids) achievements.set(id, vl::Value::record({{"gamecenterID", id}}));
    return vl::Value::record({{"achievements", achievements}});
}

}  // namespace testing_support
