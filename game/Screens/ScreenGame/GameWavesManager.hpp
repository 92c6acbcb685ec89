#pragma once
// GameWavesManager (module "Screens.ScreenGame.GameWavesManager"): the cursor over the waves that
// the run advances. Indexes count from 1; going past either end changes nothing, so on the last
// wave goToNextWave keeps it current.
//
// Waves the generator cannot work with are left out when the list is loaded, each with one
// warning on the console: a wave without platforms (it would never be counted off and the run
// would stay on it for ever), and a wave with an empty range or a hole that cannot fit.
//
// The dynamic face: `new{waves}` (the record completed with an empty list) makes a manager with
// the fields `waves`, `currentWave` (nil with none), `currentIndex` and the cursor's operations.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Binding.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"

namespace engine {
class App;
}

namespace game {

// Its face: `GameWavesManager.new(params)` ({waves}; absent and a record without waves are an
// empty list, written back into the caller's record) makes a manager whose fields are `waves`,
// `currentWave` (nil with none) and `currentIndex`, with the operations as methods.
class GameWavesManager : public vl::Object {
public:
    struct Params {
        std::vector<Wave> waves;
        static void schema(vl::Schema<Params>& s);
    };

    // loadWaves(waves) at once.
    explicit GameWavesManager(engine::App& app, std::vector<Wave> waves = {});

    void loadWaves(std::vector<Wave> waves);
    // Back to wave 1 (no wave when the list is empty).
    void resetWaves();
    void goToWave(std::ptrdiff_t index);
    void goToNextWave() { goToWave(static_cast<std::ptrdiff_t>(currentIndex_) + 1); }
    void goToPreviousWave() { goToWave(static_cast<std::ptrdiff_t>(currentIndex_) - 1); }

    const std::vector<Wave>& waves() const { return waves_; }
    // The current wave, nullptr before the first goToWave or with an empty list.
    const Wave* currentWave() const { return currentIndex_ ? &waves_[currentIndex_ - 1] : nullptr; }
    // From 1; 0 with no current wave.
    std::size_t currentIndex() const { return currentIndex_; }

    std::string typeName() const override { return "GameWavesManager"; }
    VL_BOUND(GameWavesManager);

private:
    engine::App& app_;
    std::vector<Wave> waves_;
    std::size_t currentIndex_ = 0;
};

class GameWavesManagerModule : public vl::ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(GameWavesManagerModule);
};

}  // namespace game
