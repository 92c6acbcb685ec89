/*
 * Builds the parameters a run starts from, joining values fixed at construction with values read
 * from the player's economy on each request. One table of power-ups drives both the level lookups
 * and the set of durations, and a pure formula turns each level into a number. The typed
 * parameters are refreshed first, and the dynamic record is then filled from them through the
 * schemas.
 */
#include "game/Screens/ScreenGame/GameConfiguration.hpp"

#include <array>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLAds.hpp"
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"
#include "vllibrary/VLUpgradableItems.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace game {

namespace {

struct PowerUpRow {
    std::string_view powerUp;
    std::string_view item;
    int levels;
};

// A new power-up needs a row here and a branch in powerUpValue; with the row alone its duration
// comes out as 0.
constexpr std::array<PowerUpRow, 5> kPowerUps{{
    {kPowerUpMagnetic, kUpgradableItemMagnetic, 5},
    {kPowerUpSmasher, kUpgradableItemSmasher, 5},
    {kPowerUpFreeze, kUpgradableItemStop, 5},
    {kPowerUpCoinsRain, kUpgradableItemCoinRain, 5},
    {kPowerUpShield, kUpgradableItemShield, 4},
}};

// The pointer leads into a constant table, so it stays valid; null means the type is no power-up.
const PowerUpRow* rowOf(std::string_view powerUp) {
    for (const PowerUpRow& r : kPowerUps)
        if (r.powerUp == powerUp) return &r;
    return nullptr;
}

// Limits the size and keeps the sign: -7 against -5 gives -5, 3 against -5 stays 3. A limit of 0
// turns any nonzero number into a zero.
double capped(double value, double limit) {
    const double m = std::abs(limit);
    return std::abs(value) > m ? std::copysign(m, value) : value;
}

}  // namespace

// The lambdas hold the app by reference and look up its services when called, so the app must
// outlive them and each call sees the current state.
RunEconomy::RunEconomy(engine::App& app) {
    upgradeLevel = [&app](std::string_view powerUp) {
        const PowerUpRow* row = rowOf(powerUp);
        if (!row) return 1;
        auto& items = app.get<vl::VLUpgradableItems>();
        auto level = items.getCurrentLevelForItem(items.item(row->item));
        return level ? level->first : 1;
    };
    hasNoAdsCredits = [&app] { return app.get<vl::VLAds>().hasNoAdsCredits(); };
    currentHero = [&app] {
        const vl::Value hero = app.get<vl::VLSettingsFile>().read(kCurrentHero);
        return hero.isString() ? hero.asString() : std::string(kHeroTypeNimbo);
    };
}

std::optional<UpgradableItem> upgradableItemOf(std::string_view powerUp) {
    if (const PowerUpRow* row = rowOf(powerUp)) return UpgradableItem{row->item, row->levels};
    return std::nullopt;
}

// The level is not clamped here. Magnet at level 1 gives 5000 + 5000 * (1 - 2) = 0 and at level 3
// gives 10000, but coin rain at level 1 still gives 5.
double powerUpValue(std::string_view powerUp, int level) {
    const double l = level;
    if (powerUp == kPowerUpMagnetic || powerUp == kPowerUpSmasher) return 5000 + 5000 * (l - 2);
    if (powerUp == kPowerUpFreeze) return 4000 + 4000 * (l - 2);
    if (powerUp == kPowerUpCoinsRain) return 10 + 5 * (l - 2);
    if (powerUp == kPowerUpShield) return l - 1;
    return 0;
}

WaveSpeed RunParameters::capSpeed(const WaveSpeed& speed) const {
    return {capped(speed.x, maxSpeed.x), capped(speed.y, maxSpeed.y)};
}

void RunParameters::ScreenLimits::schema(vl::Schema<ScreenLimits>& s) {
    s.field("left", &ScreenLimits::left).field("right", &ScreenLimits::right).field("top", &ScreenLimits::top);
}
void RunParameters::Chronometer::schema(vl::Schema<Chronometer>& s) {
    s.field("tick", &Chronometer::tick).field("initialTime", &Chronometer::initialTime);
}
void RunParameters::Hero::schema(vl::Schema<Hero>& s) { s.field("type", &Hero::type); }
void RunParameters::schema(vl::Schema<RunParameters>& s) {
    s.field("highScoreCategory", &RunParameters::highScoreCategory)
        .field("pointsPerPlatform", &RunParameters::pointsPerPlatform)
        .field("maxSpeed", &RunParameters::maxSpeed)
        .field("screenLimits", &RunParameters::screenLimits)
        .field("gameChronometer", &RunParameters::gameChronometer)
        .field("waves", &RunParameters::waves)
        .field("powerUpDuration", &RunParameters::powerUpDuration)
        .field("hero", &RunParameters::hero)
        .field("adsOffset", &RunParameters::adsOffset);
}

GameConfiguration::GameConfiguration(engine::App& app) : ModuleObject(app) {
    const vl::ScreenGeometry g = vl::screenGeometry(app);
    parameters_.highScoreCategory = std::string(kHighScoreCategoryDistance);
    parameters_.screenLimits = {g.screenLeft, g.screenRight, g.screenTop - 20};
    parameters_.waves = GameWaves::shared();
}

// Returns a reference to the member, so a later call also changes what earlier callers see through
// theirs. Screen limits and waves keep their constructor values.
RunParameters& GameConfiguration::make() {
    auto& economy = app().get<RunEconomy>();
    parameters_.powerUpDuration.clear();
    for (const PowerUpRow& r : kPowerUps)
        parameters_.powerUpDuration[std::string(r.powerUp)] = powerUpValue(r.powerUp, economy.upgradeLevel(r.powerUp));
    parameters_.hero.type = economy.currentHero();
    parameters_.adsOffset = economy.hasNoAdsCredits() ? 0 : -50;
    return parameters_;
}

void GameConfiguration::bind(vl::Binder<GameConfiguration>& b) {
    b.name("GameConfiguration").function("new", [](GameConfiguration& c) {
        const vl::Value fresh = vl::toValue(c.make());
        // The first call adopts the fresh table as the lasting record.
        if (c.record_.isNil()) return c.record_ = fresh;
        // Later calls overwrite key by key instead of replacing the table, so holders of the
        // earlier record see the new values.
        for (const auto& [key, value] : fresh.asTable()->entries()) c.record_.set(key, value);
        return c.record_;
    });
}

VL_REGISTER_MODULE(modules::Screens::GameConfiguration, vl::moduleValue<GameConfiguration>);

}  // namespace game
