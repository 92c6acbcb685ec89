#pragma once
// GameWaves (module "Screens.ScreenGame.GameWaves"): the difficulty table, a list of waves. Each
// wave scrolls the shaft at its speed (content units per tick) and generates `goalPlatforms`
// platforms from its `platforms` record; after the last wave the last one repeats.
//
// The parameter records a wave draws from (special platforms, coins, power-ups, obstacles) are
// shared by identity: every wave refers to the same records, and the generator hands the item
// and obstacle records to the platforms it makes without copying them. Chances lists are
// Chance<P> {params, optional weight}.
//
// The curve: waves 1 and 2 are the opening; waves 3..20 follow one curve (t from 0 to 1): speed
// 1.1 -> 2.5 units a tick (t^0.8), 6 -> 18 platforms a wave, gaps 115..155 -> 105..145, two-tile
// holes, specials 1 -> 6 (from moving and ice towards the breaking kinds), obstacles 1 -> 5
// (rock first, then snake and spikes), coins 4 -> 8 and power-ups 1 -> 2 a wave. The climb lasts
// about four minutes, then the last wave repeats; two platforms are never less than two thirds
// of a second apart. `cmake --build build/test --target wave_plot` draws the curve into
// build/test/waves.png (tools/waveplot). `waveProblem` names what a generator cannot draw from.
//
// The dynamic face: the module's value is the wave list itself as records. Every wave record
// (Wave, WavePlatforms, IntRange, HoleRecord, ChanceGroup, Chance, the parameter records)
// declares a schema; a shared parameter record is written as the record it points at (read
// back, a new shared record).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// A parameter record (or a list of them) shared by identity: its record form is the record of
// what it points at (nil for none); a record read back is a new shared record.
template <class P>
    requires HasSchema<P> || HasSchema<typename P::value_type>
struct Convert<std::shared_ptr<const P>> {
    static constexpr std::string_view kind = Convert<P>::kind;
    static bool fits(const Value& v) { return v.isNil() || Convert<P>::fits(v); }
    static std::shared_ptr<const P> from(const Value& v, const Where& w) {
        if (v.isNil()) return nullptr;
        return std::make_shared<const P>(Convert<P>::from(v, w));
    }
    static Value to(const std::shared_ptr<const P>& x) { return x ? Convert<P>::to(*x) : Value(); }
};

}  // namespace vl

namespace game {

// A whole-number range, both ends included.
struct IntRange {
    int min = 0, max = 0;
    bool operator==(const IntRange&) const = default;
    static void schema(vl::Schema<IntRange>& s);
};

// Tiles at each end of a platform kept free of holes (and, for placement, of pickups).
struct TileOffset {
    int left = 1, right = 1;
    bool operator==(const TileOffset&) const = default;
    static void schema(vl::Schema<TileOffset>& s);
};

// One hole of every platform of a wave: its size, and the tiles it keeps from each end beyond
// the platform's tile offset.
struct HoleRecord {
    IntRange size{2, 2};
    TileOffset offset{6, 4};
    static void schema(vl::Schema<HoleRecord>& s);
};

// The parameters a special platform brings into its parameter set.
struct SpecialParams {
    std::string type;
    bool centralHole = false;
    std::optional<double> speed{};               // moving: content units per millisecond
    std::optional<double> decelerationFactor{};  // ice: handed to the hero on landing
    bool noHoles = false;
    bool noBorders = false;
    static void schema(vl::Schema<SpecialParams>& s);
};

// A pickup a platform carries (a coin, the watermelon or a power-up).
struct ItemRecord {
    std::string type;
    static void schema(vl::Schema<ItemRecord>& s);
};

// An obstacle a platform carries; the spikes' three phases in ms.
struct BlockRecord {
    std::string type;
    double timeToMenace = 500, timeToStab = 500, timeToRetract = 500;
    static void schema(vl::Schema<BlockRecord>& s);
};

using SpecialRef = std::shared_ptr<const SpecialParams>;
using ItemRef = std::shared_ptr<const ItemRecord>;
using BlockRef = std::shared_ptr<const BlockRecord>;

// One entry of a weighted draw; an entry without a chance ends the walk and always wins.
template <class P>
struct Chance {
    std::shared_ptr<const P> params;
    std::optional<double> chance;
    static void schema(vl::Schema<Chance>& s) { s.field("params", &Chance::params).field("chance", &Chance::chance); }
};
template <class P>
using Chances = std::vector<Chance<P>>;

// `number` draws from `chances`.
template <class P>
struct ChanceGroup {
    int number = 0;
    Chances<P> chances;
    static void schema(vl::Schema<ChanceGroup>& s) { s.field("number", &ChanceGroup::number).field("chances", &ChanceGroup::chances); }
};

// What the platform generator makes a wave's platforms from.
struct WavePlatforms {
    IntRange offset;              // vertical gap between consecutive platforms
    std::optional<int> tiles;     // 18 when absent
    std::optional<TileOffset> tileOffset;  // {1, 1} when absent
    std::vector<HoleRecord> holes;
    std::vector<ChanceGroup<SpecialParams>> specials;
    std::vector<ChanceGroup<ItemRecord>> powerUps;
    std::vector<ChanceGroup<ItemRecord>> coins;
    std::vector<ChanceGroup<BlockRecord>> blocks;
    static void schema(vl::Schema<WavePlatforms>& s);
};

struct WaveSpeed {
    double x = 0, y = 0;
    bool operator==(const WaveSpeed&) const = default;
    static void schema(vl::Schema<WaveSpeed>& s);
};

struct Wave {
    WaveSpeed speed;
    int goalPlatforms = 0;
    WavePlatforms platforms;
    static void schema(vl::Schema<Wave>& s);
};

// The problem with a wave's data that the generator cannot work with (an empty range, a hole
// that cannot fit, no platforms), or nothing when it is sound.
std::optional<std::string> waveProblem(const Wave& wave);

// The shared parameter records.
struct WaveRecords {
    SpecialRef moving, ice, breaking, breakingWithHoles, breakingFloor;
    ItemRef coin, magnet, smasher, freeze, coinsRain, shield;
    BlockRef rock, snake, spikes;
    static const WaveRecords& get();
};

// The table, wave 1 first.
class GameWaves : public vl::Object {
public:
    explicit GameWaves(engine::App&) {}
    std::string typeName() const override { return "GameWaves"; }
    const std::vector<Wave>& waves() const { return table(); }
    // The table itself (the same list for every App).
    static const std::vector<Wave>& table() { return *shared(); }
    static const std::shared_ptr<const std::vector<Wave>>& shared();
};

}  // namespace game
