#include "game/Screens/ScreenGame/GameWavesManager.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"

namespace game {

GameWavesManager::GameWavesManager(engine::App& app, std::vector<Wave> waves) : app_(app) {
    loadWaves(std::move(waves));
}

void GameWavesManager::loadWaves(std::vector<Wave> waves) {
    waves_.clear();
    for (std::size_t i = 0; i < waves.size(); ++i) {
        if (auto problem = waveProblem(waves[i])) {
            app_.console().print("WARNING : GameWavesManager : loadWaves - wave " + std::to_string(i + 1) +
                                 " left out: " + *problem);
            continue;
        }
        waves_.push_back(std::move(waves[i]));
    }
    resetWaves();
}

void GameWavesManager::resetWaves() {
    currentIndex_ = 0;
    goToWave(1);
}

void GameWavesManager::goToWave(std::ptrdiff_t index) {
    if (index <= 0 || static_cast<std::size_t>(index) > waves_.size()) return;
    currentIndex_ = static_cast<std::size_t>(index);
}

}  // namespace game
