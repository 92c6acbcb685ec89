#include "game/Screens/ScreenGame/GameWaves.hpp"

#include <cmath>

#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"

namespace game {

namespace {

template <class P>
std::shared_ptr<const P> make(P p) {
    return std::make_shared<const P>(std::move(p));
}

template <class P>
Chance<P> weighted(const std::shared_ptr<const P>& params, double chance) {
    return {params, chance};
}

// The two first waves, as the game has always opened.
Wave openingWave(int goalPlatforms, IntRange offset, int coins) {
    const WaveRecords& r = WaveRecords::get();
    Wave w;
    w.speed = {0, 1};
    w.goalPlatforms = goalPlatforms;
    w.platforms.offset = offset;
    w.platforms.holes = {HoleRecord{{2, 2}, {6, 4}}};
    w.platforms.specials = {{0,
                             {weighted(r.moving, 0), weighted(r.breaking, 0), weighted(r.breakingFloor, 0),
                              weighted(r.breakingWithHoles, 0), weighted(r.ice, 0)}}};
    w.platforms.powerUps = {{0,
                             {weighted(r.magnet, 90), weighted(r.smasher, 90), weighted(r.freeze, 90),
                              weighted(r.coinsRain, 90), weighted(r.shield, 40)}}};
    w.platforms.coins = {{coins, {Chance<ItemRecord>{r.coin, std::nullopt}}}};
    w.platforms.blocks = {{0, {weighted(r.rock, 0), weighted(r.snake, 0), weighted(r.spikes, 0)}}};
    return w;
}

// The curve after the opening: wave 3 + k for k = 0 .. kRampWaves - 1, t = k / (kRampWaves - 1)
// running from 0 to 1. The scroll speed climbs from 1.1 to 2.5 units a tick, fast at first and
// more slowly towards the top (t^0.8); the gaps narrow by 10 units while the waves grow from 6 to
// 18 platforms, so each wave lasts about twelve seconds and the climb takes some four and a half
// minutes, after which the last wave repeats. Holes stay two tiles wide (68 units, the narrowest
// the hero passes without fuss); specials grow from one to six a wave and shift from moving and ice
// platforms towards breaking ones; obstacles grow from one rock to five of rock, snake and spikes;
// coins from 4 to 8 and power-ups from one to two a wave. The time between two platforms never
// drops below two thirds of a second (105 units at 2.5 a tick).
constexpr int kRampWaves = 18;

Wave rampWave(int k) {
    const WaveRecords& r = WaveRecords::get();
    const double t = static_cast<double>(k) / (kRampWaves - 1);
    Wave w;
    w.speed = {0, std::round((1.1 + 1.4 * std::pow(t, 0.8)) * 100) / 100};
    w.goalPlatforms = static_cast<int>(std::lround(6 + 12 * t));
    w.platforms.offset = {static_cast<int>(std::lround(115 - 10 * t)), static_cast<int>(std::lround(155 - 10 * t))};
    w.platforms.holes = {HoleRecord{{2, 2}, {6, 4}}};
    const int specials = std::min(static_cast<int>(std::lround(1 + 5 * t)), w.goalPlatforms / 2);
    w.platforms.specials = {{specials,
                             {weighted(r.moving, 30), weighted(r.ice, 25 - 10 * t), weighted(r.breaking, 20 + 10 * t),
                              weighted(r.breakingFloor, 15 + 15 * t), weighted(r.breakingWithHoles, 20 * t)}}};
    w.platforms.powerUps = {{t < 0.5 ? 1 : 2,
                             {weighted(r.magnet, 90), weighted(r.smasher, 90), weighted(r.freeze, 90),
                              weighted(r.coinsRain, 90), weighted(r.shield, 40)}}};
    w.platforms.coins = {{static_cast<int>(std::lround(4 + 4 * t)), {Chance<ItemRecord>{r.coin, std::nullopt}}}};
    w.platforms.blocks = {{static_cast<int>(std::lround(1 + 4 * t)),
                           {weighted(r.rock, 60 - 30 * t), weighted(r.snake, 40 * t), weighted(r.spikes, 40 * t)}}};
    return w;
}

}  // namespace

const WaveRecords& WaveRecords::get() {
    static const WaveRecords records = [] {
        WaveRecords r;
        r.moving = make(SpecialParams{.type = std::string(kPlatformTypeMoving), .centralHole = true, .speed = 0.1});
        r.ice = make(SpecialParams{.type = std::string(kPlatformTypeIce), .decelerationFactor = 10});
        r.breaking = make(SpecialParams{.type = std::string(kPlatformTypeFullBreak), .noHoles = true});
        r.breakingWithHoles = make(SpecialParams{.type = std::string(kPlatformTypeFullBreak)});
        r.breakingFloor = make(SpecialParams{.type = std::string(kPlatformTypeHoleBreak), .noBorders = true});
        r.coin = make(ItemRecord{std::string(kCoinType1)});
        r.magnet = make(ItemRecord{std::string(kPowerUpMagnetic)});
        r.smasher = make(ItemRecord{std::string(kPowerUpSmasher)});
        r.freeze = make(ItemRecord{std::string(kPowerUpFreeze)});
        r.coinsRain = make(ItemRecord{std::string(kPowerUpCoinsRain)});
        r.shield = make(ItemRecord{std::string(kPowerUpShield)});
        r.rock = make(BlockRecord{std::string(kObstacleTypeBobcat)});
        r.snake = make(BlockRecord{std::string(kObstacleTypeSnake)});
        r.spikes = make(BlockRecord{std::string(kObstacleTypeSpikes), 500, 500, 500});
        return r;
    }();
    return records;
}

const std::shared_ptr<const std::vector<Wave>>& GameWaves::shared() {
    static const auto waves = [] {
        std::vector<Wave> w{openingWave(1, {120, 150}, 0), openingWave(5, {115, 155}, 3)};
        for (int k = 0; k < kRampWaves; ++k) w.push_back(rampWave(k));
        return std::make_shared<const std::vector<Wave>>(std::move(w));
    }();
    return waves;
}

void TileOffset::schema(vl::Schema<TileOffset>& s) { s.field("left", &TileOffset::left).field("right", &TileOffset::right); }
void IntRange::schema(vl::Schema<IntRange>& s) { s.field("min", &IntRange::min).field("max", &IntRange::max); }
void HoleRecord::schema(vl::Schema<HoleRecord>& s) { s.field("size", &HoleRecord::size).field("offset", &HoleRecord::offset); }
void SpecialParams::schema(vl::Schema<SpecialParams>& s) {
    s.field("type", &SpecialParams::type)
        .field("centralHole", &SpecialParams::centralHole)
        .field("speed", &SpecialParams::speed)
        .field("decelerationFactor", &SpecialParams::decelerationFactor)
        .field("noHoles", &SpecialParams::noHoles)
        .field("noBorders", &SpecialParams::noBorders);
}
void ItemRecord::schema(vl::Schema<ItemRecord>& s) { s.field("type", &ItemRecord::type); }
void BlockRecord::schema(vl::Schema<BlockRecord>& s) {
    s.field("type", &BlockRecord::type)
        .field("timeToMenace", &BlockRecord::timeToMenace)
        .field("timeToStab", &BlockRecord::timeToStab)
        .field("timeToRetract", &BlockRecord::timeToRetract);
}
void WavePlatforms::schema(vl::Schema<WavePlatforms>& s) {
    s.field("offset", &WavePlatforms::offset)
        .field("tiles", &WavePlatforms::tiles)
        .field("tileOffset", &WavePlatforms::tileOffset)
        .field("holes", &WavePlatforms::holes)
        .field("specials", &WavePlatforms::specials)
        .field("powerUps", &WavePlatforms::powerUps)
        .field("coins", &WavePlatforms::coins)
        .field("blocks", &WavePlatforms::blocks);
}
void WaveSpeed::schema(vl::Schema<WaveSpeed>& s) { s.field("x", &WaveSpeed::x).field("y", &WaveSpeed::y); }
void Wave::schema(vl::Schema<Wave>& s) {
    s.field("speed", &Wave::speed).field("goalPlatforms", &Wave::goalPlatforms).field("platforms", &Wave::platforms);
}

std::optional<std::string> waveProblem(const Wave& wave) {
    const WavePlatforms& p = wave.platforms;
    if (wave.goalPlatforms < 1) return "it has no platforms";
    if (p.offset.min > p.offset.max) return "its gap range is empty";
    const int tiles = p.tiles.value_or(18);
    const TileOffset ends = p.tileOffset.value_or(TileOffset{});
    for (const HoleRecord& h : p.holes) {
        if (h.size.min > h.size.max || h.size.min < 0) return "a hole's size range is empty";
        const int first = ends.left + h.offset.left, last = tiles - ends.right - h.offset.right - h.size.max;
        if (first > last) return "a hole does not fit between the platform's ends";
    }
    return std::nullopt;
}

// The module's value is the wave list itself, as records.
VL_REGISTER_MODULE(modules::Screens::GameWaves, [](engine::App&) { return vl::toValue(GameWaves::table()); });

}  // namespace game
