/*
 * Keeps a filtered copy of a wave list and a 1-based position in it, where 0 stands for no current
 * wave. Loading filters the list and then resets the position, and the next, previous and reset
 * steps end in goToWave, whose range check keeps the position valid. The bindings at the end
 * expose the same operations to dynamic callers.
 */
#include "game/Screens/ScreenGame/GameWavesManager.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"

namespace game {

GameWavesManager::GameWavesManager(engine::App& app, std::vector<Wave> waves) : app_(app) {
    loadWaves(std::move(waves));
}

void GameWavesManager::loadWaves(std::vector<Wave> waves) {
    waves_.clear();
    for (std::size_t i = 0; i < waves.size(); ++i) {
        if (auto problem = waveProblem(waves[i])) {
            // The number is the wave's place in the list handed in, not in the kept one: if the
            // second of three is dropped, the warning says 2 and the third becomes wave 2.
            app_.console().print("WARNING : GameWavesManager : loadWaves - wave " + std::to_string(i + 1) +
                                 " left out: " + *problem);
            continue;
        }
        waves_.push_back(std::move(waves[i]));
    }
    resetWaves();
}

void GameWavesManager::resetWaves() {
    // Cleared first because goToWave(1) changes nothing on an empty list, and an old index would
    // then point past its end.
    currentIndex_ = 0;
    goToWave(1);
}

void GameWavesManager::goToWave(std::ptrdiff_t index) {
    // The index is signed so that a step back from 0 or 1 arrives as -1 or 0 and is refused here.
    if (index <= 0 || static_cast<std::size_t>(index) > waves_.size()) return;
    currentIndex_ = static_cast<std::size_t>(index);
}

void GameWavesManager::Params::schema(vl::Schema<Params>& s) { s.field("waves", &Params::waves).completesRecord(); }

void GameWavesManager::bind(vl::Binder<GameWavesManager>& b) {
    b.name("GameWavesManager")
        .property("waves", [](const GameWavesManager& m) { return vl::toValue(m.waves()); })
        .property("currentWave", [](const GameWavesManager& m) {
            return m.currentWave() ? vl::toValue(*m.currentWave()) : vl::Value();
        })
        .property("currentIndex", [](const GameWavesManager& m) { return static_cast<double>(m.currentIndex()); })
        .method("loadWaves", &GameWavesManager::loadWaves)
        .method("resetWaves", &GameWavesManager::resetWaves)
        .method("goToWave", &GameWavesManager::goToWave)
        .method("goToNextWave", &GameWavesManager::goToNextWave)
        .method("goToPreviousWave", &GameWavesManager::goToPreviousWave);
}

void GameWavesManagerModule::bind(vl::Binder<GameWavesManagerModule>& b) {
    b.name("GameWavesManager").function("new", [](engine::App& app, const GameWavesManager::Params& p) {
        return std::make_shared<GameWavesManager>(app, p.waves);
    });
}

VL_REGISTER_MODULE(modules::Screens::GameWavesManager, vl::moduleValue<GameWavesManagerModule>);

}  // namespace game
