#pragma once
// The game booted headless as the desktop plays it: its own data directory, the desktop store
// (signing with a test key) and the scripted native UI, so that a test answers the store's
// confirm alert and the simulator's Facebook dialogues as the player does.
#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "game/main.hpp"

namespace store_game {

struct StoreGame {
    explicit StoreGame(const std::string& dataDir, std::uint64_t seed = 7) {
        engine::AppOptions options;
        options.dataDir = dataDir;
        options.seed = seed;
        options.storeKey = "the store game's key";
        app = std::make_unique<engine::App>(options);
        app->console().capture();
        store = std::make_shared<engine::DesktopStore>(*app);
        app->put<engine::AppStore>(store);
        ui = std::make_shared<engine::NativeUiDouble>(*app);
        app->put<engine::NativeUi>(ui);
        game::runMain(*app);
        app->runtime().advanceFrames(2);
    }
    std::unique_ptr<engine::App> app;
    std::shared_ptr<engine::DesktopStore> store;
    std::shared_ptr<engine::NativeUiDouble> ui;
};

}  // namespace store_game
