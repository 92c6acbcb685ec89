#pragma once
// PlatformStage (module "Screens.ScreenGame.PlatformStage"): turns one difficulty wave into the
// platforms of the shaft. `loadPlatforms(count, platforms)` decides for the whole batch at once
// each platform's type, holes and vertical position and which platforms carry an obstacle, coins
// and power-ups, and buffers one parameter set per platform; the stage builds a platform only
// when its trigger point comes within reach of the screen (its insert frame) and removes it once
// it has scrolled off the top, announcing both through its "stage" events ("add" with the
// platform as `item`, "remove", "didRemove").
//
// Batches continue one another: the first platform of a batch lies one gap (drawn from its own
// wave's offset) below the last platform laid out, the first batch one gap below
// `initialOffsetY`. The run's configuration sets the frames (see runConfiguration).
//
// A batch is generated in one pass: the slots of the specials shuffled, holes drawn per hole
// record, `lastInsertedY` carried across batches, one obstacle per normal platform with at most
// one hole, coins and power-ups with their re-draws; it buffers PlatformRecord objects, whose
// fields (`triggerX`, `triggerY`, `newItem`) the stage reads. `finish` pauses the platforms,
// finishes the stage, forgets `lastInsertedY` and empties the pools. `newRecord(params)` makes a
// record this stage builds (the run's start platform goes in with addItemToStage); `sortParams`
// is the weighted pick. Records share the stage's one builder, and a record nobody holds any
// more (and that kept to its declared fields) is taken again for a later batch, its parameters
// reset, so that streaming the shaft allocates nothing once a run has made a few; a record
// whose builder is still the stage's own is built without calling it by name.
//
// The dynamic face: `new{group, configuration, initialOffsetY}` (no group raises) makes a stage
// whose face is the stage's plus `loadPlatforms`, `addPlatformParamsToBuffer`, `newRecord`,
// `newPlatformStageItem` (a parameter record or a stage record), its own `finish` and
// `initialOffsetY`, `lastInsertedY`, `platforms`, `count`.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Value.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "vllibrary/VLStage.hpp"

namespace engine {
class App;
}

namespace game {

// A parameter set as a stage item record: its trigger is the platform's place (`triggerX`,
// `triggerY`; no size, never removable while buffered), read typed by the stage; `newItem`
// builds the platform.
class PlatformRecord : public vl::StageRecord {
public:
    explicit PlatformRecord(PlatformParams p) : params(std::move(p)) {}
    VL_BOUND(PlatformRecord);
    std::string typeName() const override { return "platformParams"; }
    vl::StageTrigger stageTrigger() const override { return {params.x, params.y}; }
    PlatformParams params;
    vl::Value newItem;
};

// Its face: the stage's members, and loadPlatforms, addPlatformParamsToBuffer, newRecord,
// newPlatformStageItem, its own finish and the fields initialOffsetY, lastInsertedY, platforms
// and count; `PlatformStage.new{group, configuration, initialOffsetY}` makes one.
class PlatformStage : public vl::VLStage {
public:
    struct Params {
        std::shared_ptr<engine::Group> group;
        vl::StageConfiguration configuration;
        double initialOffsetY = 0;
        static void schema(vl::Schema<Params>& s);
    };

    // The frames the run gives: unbounded sideways, screenTop - 80 to screenBottom + 150 to
    // enter, screenBottom + 180 to leave below; no low-buffer requests.
    static vl::StageConfiguration runConfiguration(engine::App& app);

    // `new`: the stage over `group`, with the platform tile pools filled.
    static std::shared_ptr<PlatformStage> create(engine::App& app, std::shared_ptr<engine::Group> group,
                                                 vl::StageConfiguration configuration, double initialOffsetY);
    PlatformStage(engine::App& app, std::shared_ptr<engine::Group> group, vl::StageConfiguration configuration,
                  double initialOffsetY);

    // Stores the count and the record and buffers one batch.
    void loadPlatforms(int count, const WavePlatforms& platforms);
    // The generator: one batch appended to the buffer; the sets in batch order.
    std::vector<std::shared_ptr<PlatformRecord>> addPlatformParamsToBuffer(int count, const WavePlatforms& platforms);
    // A stage item record of a parameter set, built by this stage (the run's start platform
    // goes in through addItemToStage with one).
    std::shared_ptr<PlatformRecord> newRecord(PlatformParams params);
    // The platform of a buffered set, at its place, its state machine reset.
    std::shared_ptr<Platform> newPlatformStageItem(const PlatformParams& params);
    // Pauses every platform, then the stage's finish; forgets lastInsertedY and empties the
    // tile pools.
    void finish();
    // Room for batches of up to `platforms` platforms, made while a run loads: the generator's
    // working lists, records enough for two such batches (a wave loads while the last of the
    // one before may still wait) with room for a generated platform's parameters, and the
    // buffer, and spare lists for as many platforms. A larger batch still loads, its room
    // growing as before.
    void reserve(std::size_t platforms);

    double initialOffsetY() const { return initialOffsetY_; }
    std::optional<double> lastInsertedY() const { return lastInsertedY_; }
    const std::optional<WavePlatforms>& platforms() const { return platforms_; }
    int count() const { return count_; }
    // The platforms on the stage, newest first.
    std::vector<std::shared_ptr<Platform>> platformItems() const;

    std::string typeName() const override { return "PlatformStage"; }
    VL_BOUND(PlatformStage);

private:
    // The records kept for reuse (a record is taken again once nobody else holds it).
    static constexpr std::size_t kKeptRecords = 64;
    // addPlatformParamsToBuffer without the copy of the batch it gives.
    void bufferBatch(int count, const WavePlatforms& platforms);
    // A record with the default parameters and the stage's builder: one made before that nobody
    // holds any more, else a new one.
    std::shared_ptr<PlatformRecord> takeRecord();

    engine::App& app_;
    vl::Value newItem_;
    std::vector<std::shared_ptr<PlatformRecord>> records_;
    // The generator's working lists, kept from batch to batch.
    std::vector<const Chances<SpecialParams>*> slots_;
    std::vector<std::shared_ptr<PlatformRecord>> batch_, candidates_;
    std::vector<const PlatformRecord*> withPowerUp_;
    double initialOffsetY_;
    std::optional<double> lastInsertedY_;
    std::optional<WavePlatforms> platforms_;
    int count_ = 0;
};

class PlatformStageModule : public vl::ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(PlatformStageModule);
};

// The weighted pick over a chances list: the first entry without a chance wins at once; else a
// draw over the summed weights, entries of weight 0 skipped; nothing for an empty list or when
// every weight is 0.
template <class P>
std::shared_ptr<const P> sortParams(engine::App& app, const Chances<P>& chances);

}  // namespace game
