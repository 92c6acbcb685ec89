#pragma once
// GameConfiguration (module "Screens.ScreenGame.GameConfiguration", app.get<GameConfiguration>()):
// the run parameters the game scene hands to the run controller and the HUD. `make()` reads the
// upgrade levels, the current hero and the no-ads state at the moment of the call and refreshes
// the one record the module holds, so a restart inside one visit keeps the values and the next
// visit reads them afresh.
//
// The economy the parameters read goes through `RunEconomy` (an App slot; tests put their own):
// an upgradable power-up's current level is its item's level in VLUpgradableItems (level 1 is
// "not unlocked"); the banner offset is 0 while the no-ads
// credit is above zero; the hero is the setting kCurrentHero.
//
// The record: points per platform 35.04, `maxSpeed` {0, -5}, the screen limits read at load,
// the chronometer's tick, the wave table, the power-up values by upgrade level L (powerUpValue:
// magnet and smasher 5000 + 5000 (L - 2) ms, freeze 4000 + 4000 (L - 2) ms, coin rain
// 10 + 5 (L - 2) coins, shield L - 1 layers), the hero type and `adsOffset` (-50; 0 with the
// no-ads credit). capSpeed caps a wave's speed by the size of `maxSpeed` on each axis: the run's
// scroll calls it, so the limit -5 allows 5 units a tick and the 0 keeps the shaft vertical.
//
// The dynamic face: `new()` writes the refreshed parameters into the one record the module hands
// out (as make() refreshes the one it holds) through RunParameters' schema (`waves` the table,
// `powerUpDuration` a record of numbers); the typed parameters hold the table as a shared list
// (GameWaves::shared(); `table()` is its contents).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"

namespace engine {
class App;
}

namespace vl {

// A map from names to numbers (the power-up values): a record of number fields.
template <>
struct Convert<std::map<std::string, double, std::less<>>> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) {
        if (!v.isTable()) return false;
        for (const auto& [key, value] : v.asTable()->entries())
            if (!key.isString() || !value.isNumber()) return false;
        return true;
    }
    static std::map<std::string, double, std::less<>> from(const Value& v, const Where&) {
        std::map<std::string, double, std::less<>> out;
        for (const auto& [key, value] : v.asTable()->entries()) out[key.asString()] = value.asNumber();
        return out;
    }
    static Value to(const std::map<std::string, double, std::less<>>& xs) {
        Value record = Value::table();
        for (const auto& [key, value] : xs) record.set(Value(key), Value(value));
        return record;
    }
};

}  // namespace vl

namespace game {

class RunEconomy {
public:
    explicit RunEconomy(engine::App& app);
    // The current level of the upgradable item of a power-up (1 when none is owned; 1 for a type
    // that is no power-up).
    std::function<int(std::string_view powerUp)> upgradeLevel;
    std::function<bool()> hasNoAdsCredits;
    std::function<std::string()> currentHero;
};

// The upgradable item whose level governs a power-up, and how many levels it has (magnet,
// smasher, freeze and coin rain 5, the shield 4); nothing for a type that is no power-up.
struct UpgradableItem {
    std::string_view item;
    int levels;
};
std::optional<UpgradableItem> upgradableItemOf(std::string_view powerUp);

struct RunParameters {
    std::string highScoreCategory;
    double pointsPerPlatform = 35.04;
    WaveSpeed maxSpeed{0, -5};
    struct ScreenLimits {
        double left = 0, right = 320, top = -20;
        static void schema(vl::Schema<ScreenLimits>& s);
    } screenLimits;
    struct Chronometer {
        double tick = 1, initialTime = 0;
        static void schema(vl::Schema<Chronometer>& s);
    } gameChronometer;
    std::shared_ptr<const std::vector<Wave>> waves;
    // Power-up type -> its value: ms for magnet, smasher and freeze, coins for the coin rain,
    // layers for the shield.
    std::map<std::string, double, std::less<>> powerUpDuration;
    // The value of one power-up (0 for a type the map lacks).
    double powerUp(std::string_view type) const {
        auto it = powerUpDuration.find(type);
        return it == powerUpDuration.end() ? 0 : it->second;
    }
    struct Hero {
        std::string type;
        static void schema(vl::Schema<Hero>& s);
    } hero;
    double adsOffset = -50;
    static void schema(vl::Schema<RunParameters>& s);

    // The scroll speed of a wave within the limits: x no larger in size than |maxSpeed.x| (so 0
    // with the configured limit: the shaft scrolls straight up), y no larger than |maxSpeed.y|,
    // each keeping its sign.
    WaveSpeed capSpeed(const WaveSpeed& speed) const;
};

// The value of a power-up at an upgrade level (the table of the run parameters).
double powerUpValue(std::string_view powerUp, int level);

// Its face: `new()` refreshes the parameters and writes them into the one record the module
// hands out, so every call answers the same record.
class GameConfiguration : public vl::ModuleObject {
public:
    explicit GameConfiguration(engine::App& app);
    VL_BOUND(GameConfiguration);

    // `new`: refreshes the record and returns it.
    RunParameters& make();
    const RunParameters& parameters() const { return parameters_; }

private:
    RunParameters parameters_;
    vl::Value record_;
};

}  // namespace game
