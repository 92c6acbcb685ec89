/*
 * Lays out waves of platforms as parameter records and turns buffered records into platforms on
 * the stage. The wave given to loadPlatforms is remembered; bufferBatch places its platforms
 * downwards, spreads obstacles, coins and power-ups over them, and only then buffers them. Two
 * hooks set in the constructor tie this to the base stage: one supplies further batches, the other
 * builds a platform from its record. Records come from takeRecord, which tells by use count
 * whether an old one is free, so a reference held elsewhere delays reuse. The last vertical
 * position carries from batch to batch until finish() clears it.
 */
#include "game/Screens/ScreenGame/PlatformStage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Pool.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

namespace {

constexpr double kTileWidth = 34, kTileHeight = 24;
constexpr int kDefaultTiles = 18;
// The limit of three counts obstacles as well as coins and power-ups, and it yields once the
// redraws are used up.
constexpr int kItemsPerPlatform = 3, kRedraws = 10;

int wholeIn(engine::App& app, const IntRange& r) { return static_cast<int>(app.random().integer(r.min, r.max)); }

// In place: each position from the last down to the second swaps with one drawn from the first
// up to it.
template <class T>
void shuffle(engine::App& app, std::vector<T>& list) {
    for (std::size_t i = list.size(); i > 1; --i) {
        // Both bounds are included, so an element may swap with itself; leaving that case out
        // would make some orders impossible. Lists of zero or one element draw nothing.
        const auto j = static_cast<std::size_t>(app.random().integer(1, static_cast<std::int64_t>(i)));
        std::swap(list[i - 1], list[j - 1]);
    }
}

// A record in a pooled block, its parameters the defaults with room for a generated platform's.
std::shared_ptr<PlatformRecord> platformStageNewRecord() {
    PlatformParams p;
    // The room is made before the move into the record, because a moved list keeps its capacity
    // while a copied one need not.
    p.makeRoom();
    return std::allocate_shared<PlatformRecord>(engine::PoolAllocator<PlatformRecord>{}, std::move(p));
}

}  // namespace

template <class P>
std::shared_ptr<const P> sortParams(engine::App& app, const Chances<P>& chances) {
    double sum = 0;
    for (const Chance<P>& c : chances) {
        if (!c.chance) return c.params;
        sum += *c.chance;
    }
    // With weights 0.2 and 0.3 the sum is 0.5; a draw of 0.6 gives r = 0.3, the first entry leaves
    // 0.1 and the second takes it below zero, so the second is picked.
    double r = app.random().real() * sum;
    for (const Chance<P>& c : chances) {
        // A draw of exactly 0 makes r zero from the start, and without this skip a leading entry
        // of weight 0 would win.
        if (*c.chance == 0) continue;
        r -= *c.chance;
        if (r <= 0) return c.params;
    }
    return nullptr;
}
// The template's body is visible only here, so each parameter type picked from other sources needs
// its own instantiation line, or the program does not link.
template std::shared_ptr<const SpecialParams> sortParams(engine::App&, const Chances<SpecialParams>&);
template std::shared_ptr<const ItemRecord> sortParams(engine::App&, const Chances<ItemRecord>&);
template std::shared_ptr<const BlockRecord> sortParams(engine::App&, const Chances<BlockRecord>&);

void PlatformRecord::bind(vl::Binder<PlatformRecord>& b) {
    b.name("PlatformStage")
        .property("triggerX", [](const PlatformRecord& r) { return r.params.x; })
        .property("triggerY", [](const PlatformRecord& r) { return r.params.y; })
        .property("x", [](const PlatformRecord& r) { return r.params.x; })
        .property("y", [](const PlatformRecord& r) { return r.params.y; })
        .property("type", [](const PlatformRecord& r) { return r.params.type; })
        .property("newItem", &PlatformRecord::newItem);
}

vl::StageConfiguration PlatformStage::runConfiguration(engine::App& app) {
    const vl::ScreenGeometry g = vl::screenGeometry(app);
    constexpr double inf = std::numeric_limits<double>::infinity();
    vl::StageConfiguration c;
    c.minimumBufferSize = 0;
    c.stageOffsetLeft = -inf;
    c.stageOffsetRight = inf;
    c.stageOffsetTop = g.screenTop - 80;
    c.stageOffsetBottom = g.screenBottom + 150;
    // The exit line lies 30 units below the entry line, so a platform that has just entered at the
    // bottom is not already past the exit.
    c.stageExitOffsetBottom = g.screenBottom + 180;
    return c;
}

std::shared_ptr<PlatformStage> PlatformStage::create(engine::App& app, std::shared_ptr<engine::Group> group,
                                                     vl::StageConfiguration configuration, double initialOffsetY) {
    auto stage = std::make_shared<PlatformStage>(app, std::move(group), configuration, initialOffsetY);
    stage->setConfiguration(stage->configuration());
    Platform::initCaches(app);
    return stage;
}

PlatformStage::PlatformStage(engine::App& app, std::shared_ptr<engine::Group> group,
                             vl::StageConfiguration configuration, double initialOffsetY)
    : VLStage(app, std::move(group), configuration), app_(app), initialOffsetY_(initialOffsetY) {
    addNewItemParamsToBuffer = [](VLStage& stage) {
        auto& self = static_cast<PlatformStage&>(stage);
        // Until loadPlatforms has stored a wave there is nothing to repeat, and the request adds
        // nothing.
        if (self.platforms_) self.bufferBatch(self.count_, *self.platforms_);
    };
    // A record of this stage whose builder is still the stage's own is built directly (the
    // same call the builder makes, without an argument list); any other by its builder.
    addItem = [byBuilder = addItem](VLStage& stage, const vl::Value& record) {
        auto& self = static_cast<PlatformStage&>(stage);
        auto r = record.asObjectOf<PlatformRecord>();
        if (!r || self.newItem_.isNil() || r->newItem != self.newItem_) return byBuilder(stage, record);
        auto platform = self.newPlatformStageItem(r->params);
        // The direct route skips the base hook, so it has to put the platform into the group
        // itself.
        self.group()->insert(platform);
        return vl::Value(platform);
    };
}

void PlatformStage::loadPlatforms(int count, const WavePlatforms& platforms) {
    count_ = count;
    platforms_ = platforms;
    bufferBatch(count, platforms);
}

std::vector<std::shared_ptr<PlatformRecord>> PlatformStage::addPlatformParamsToBuffer(int count,
                                                                                      const WavePlatforms& platforms) {
    bufferBatch(count, platforms);
    // The returned copy shares the records; while the caller keeps it, takeRecord cannot reuse
    // them.
    return batch_;
}

void PlatformStage::bufferBatch(int count, const WavePlatforms& platforms) {
    // A first batch starts from the initial offset shifted by the stage's current offset; later
    // ones start from the last platform. With that one at 900 and a drawn gap of 60, the next lies
    // at 960.
    const double startY = lastInsertedY_ ? *lastInsertedY_ : initialOffsetY_ + getStageOffset().y;
    const int tiles = platforms.tiles.value_or(kDefaultTiles);
    const TileOffset tileOffset = platforms.tileOffset.value_or(TileOffset{});
    const double centerX = vl::screenGeometry(app_).centerX;

    // The type slots: the specials' chances, then plain ones up to the count, shuffled.
    std::vector<const Chances<SpecialParams>*>& slots = slots_;
    // The slots point into the wave's own chance lists, so they are valid only during this call
    // and are rebuilt for each batch.
    slots.clear();
    for (const auto& group : platforms.specials)
        for (int i = 0; i < group.number; ++i) slots.push_back(&group.chances);
    while (slots.size() < static_cast<std::size_t>(std::max(count, 0))) slots.push_back(nullptr);
    // When the specials outnumber the platforms, the shuffle also settles which of them are left
    // over, since only `count` slots are taken.
    shuffle(app_, slots);

    std::vector<std::shared_ptr<PlatformRecord>>&batch = batch_, &candidates = candidates_;
    // Both lists hold references to the previous batch's records, so they must be emptied before
    // takeRecord runs or none of those records would count as free.
    batch.clear();
    candidates.clear();
    double y = startY + wholeIn(app_, platforms.offset);
    for (int n = 0; n < count; ++n) {
        const Chances<SpecialParams>* slot = slots.back();
        slots.pop_back();
        // A pick can come back null even for a special's slot; the platform then stays plain.
        const SpecialRef special = slot ? sortParams(app_, *slot) : nullptr;
        auto record = takeRecord();
        PlatformParams& p = record->params;
        p.tiles = tiles;
        p.tileWidth = kTileWidth;
        p.tileHeight = kTileHeight;
        if (special) {
            if (!special->type.empty()) p.type = special->type;
            p.centralHole = special->centralHole;
            p.speed = special->speed;
            p.decelerationFactor = special->decelerationFactor;
            p.noHoles = special->noHoles;
            p.noBorders = special->noBorders;
        }
        if (!p.noHoles) {
            for (const HoleRecord& h : platforms.holes) {
                const int size = wholeIn(app_, h.size);
                int first = tileOffset.left + h.offset.left;
                // The last start that keeps the whole hole inside the margins: with 18 tiles,
                // margins of 1, no offsets of the hole's own and size 4, starts run from 1 to 18 -
                // 1 - 0 - 4 = 13.
                int last = (tiles - tileOffset.right) - h.offset.right - size;
                // A central hole ignores the margins and has one possible start: for 18 tiles and
                // size 4, ceil(9.5) - 2 = 8.
                if (p.centralHole) first = last = static_cast<int>(std::ceil((tiles + 1) / 2.0)) - size / 2;
                p.holes.push_back({wholeIn(app_, {first, last}), size});
            }
        }
        p.tileOffset = tileOffset;
        p.x = centerX;
        p.y = y;
        lastInsertedY_ = y;
        // The gap drawn after the last platform is not used, as the next batch draws its own first
        // gap.
        y += wholeIn(app_, platforms.offset);
        // The reference held here also stops the next takeRecord in this loop from handing out the
        // same record.
        batch.push_back(record);
        if (record->params.type == kPlatformTypeNormal && record->params.holes.size() <= 1) candidates.push_back(record);
    }

    // Obstacles: one at most per candidate, the surplus dropped.
    shuffle(app_, candidates);
    for (const auto& group : platforms.blocks)
        for (int i = 0; i < group.number && !candidates.empty(); ++i) {
            // A null pick still uses up its candidate, so a group can yield fewer obstacles than
            // its number.
            BlockRef block = sortParams(app_, group.chances);
            auto platform = candidates.back();
            candidates.pop_back();
            if (block) platform->params.blocks.push_back(std::move(block));
        }

    // Coins, then power-ups: a platform drawn at random, drawn again while it holds three or more
    // things (and, for a power-up, while it got one in this batch), ten times at most.
    std::vector<const PlatformRecord*>& withPowerUp = withPowerUp_;
    // These are plain pointers, kept valid by the batch, which holds the records until the next
    // one is generated.
    withPowerUp.clear();
    auto place = [&](const std::vector<ChanceGroup<ItemRecord>>& groups, bool powerUps) {
        if (batch.empty()) return;
        const auto n = static_cast<std::int64_t>(batch.size());
        for (const auto& group : groups)
            for (int i = 0; i < group.number; ++i) {
                ItemRef item = sortParams(app_, group.chances);
                auto drawn = batch[static_cast<std::size_t>(app_.random().integer(1, n) - 1)];
                auto busy = [&](const PlatformRecord& r) {
                    return r.params.items.size() + r.params.blocks.size() >= kItemsPerPlatform ||
                           (powerUps && std::find(withPowerUp.begin(), withPowerUp.end(), &r) != withPowerUp.end());
                };
                // After the tenth redraw the last platform drawn is used even if it is busy;
                // otherwise a batch with every platform full would loop forever.
                for (int redraw = 0; busy(*drawn) && redraw < kRedraws; ++redraw)
                    drawn = batch[static_cast<std::size_t>(app_.random().integer(1, n) - 1)];
                // The platform is marked even when the pick gave no power-up, so later power-ups
                // avoid it as well.
                if (powerUps) withPowerUp.push_back(drawn.get());
                if (item) drawn->params.items.push_back(std::move(item));
            }
    };
    // Coins go first so that the power-ups' busy test already counts them.
    place(platforms.coins, false);
    place(platforms.powerUps, true);

    for (const auto& record : batch) addParamsToBuffer(vl::Value(record));
}

void PlatformStage::reserve(std::size_t platforms) {
    slots_.reserve(platforms);
    batch_.reserve(platforms);
    candidates_.reserve(platforms);
    withPowerUp_.reserve(platforms);
    records_.reserve(kKeptRecords);
    // Two batches' worth, capped at the number kept for reuse: 20 platforms give 40 records, 40
    // give 64.
    const std::size_t records = std::min(2 * platforms, kKeptRecords);
    while (records_.size() < records) records_.push_back(platformStageNewRecord());
    reserveBuffer(2 * platforms);
    Platform::reserveSpareLists(platforms, kDefaultTiles);
    Platform::reserve(app_, platforms);
}

std::shared_ptr<PlatformRecord> PlatformStage::newRecord(PlatformParams params) {
    auto record = takeRecord();
    // Only the parameters are replaced; the builder set by takeRecord stays, so the stage still
    // recognises the record as its own.
    record->params = std::move(params);
    return record;
}

std::shared_ptr<PlatformRecord> PlatformStage::takeRecord() {
    if (newItem_.isNil()) {
        // The builder every record of this stage starts with: the platform of the record it is
        // called with.
        std::weak_ptr<PlatformStage> weak = std::static_pointer_cast<PlatformStage>(shared_from_this());
        newItem_ = vl::Function([weak](const vl::Args& args) -> vl::Value {
            auto stage = weak.lock();
            auto r = args.empty() ? nullptr : args[0].asObjectOf<PlatformRecord>();
            if (!stage || !r) return {};
            return vl::Value(stage->newPlatformStageItem(r->params));
        });
    }
    // A record nobody else holds any more, that kept to its declared fields, is as good as new
    // once its parameters are the defaults again (its lists and type text keep their room).
    std::erase_if(records_, [](const auto& made) { return made.use_count() == 1 && !made->readsTyped(); });
    std::shared_ptr<PlatformRecord> record;
    // A count of one means that only this list holds the record; one still buffered, in a batch or
    // kept by a caller counts more.
    for (auto& made : records_)
        if (made.use_count() == 1) {
            record = made;
            record->params.reset();
            break;
        }
    if (!record) {
        record = platformStageNewRecord();
        // Records beyond the limit still work but are not remembered, and are freed with their
        // last holder.
        if (records_.size() < kKeptRecords) records_.push_back(record);
    }
    // Set on reused records too, because the field is open to outside code and may have been given
    // another builder.
    record->newItem = newItem_;
    return record;
}

// Shared by the direct route and the builder function. It does not insert the platform into the
// group.
std::shared_ptr<Platform> PlatformStage::newPlatformStageItem(const PlatformParams& params) {
    auto platform = Platform::create(app_, params);
    platform->setPosition(params.x, params.y);
    platform->resetState();
    return platform;
}

std::vector<std::shared_ptr<Platform>> PlatformStage::platformItems() const {
    std::vector<std::shared_ptr<Platform>> out;
    for (const vl::Value& item : items())
        if (auto p = item.asObjectOf<Platform>()) out.push_back(p);
    return out;
}

void PlatformStage::finish() {
    // Pausing precedes the base finish, while the platforms can still be read from the stage's
    // items.
    for (const auto& platform : platformItems()) platform->pause();
    VLStage::finish();
    // The next batch starts from the initial offset again; the stored wave and count remain.
    lastInsertedY_.reset();
    Platform::cleanCaches(app_);
}

// ---- the dynamic face ----

void PlatformStage::Params::schema(vl::Schema<Params>& s) {
    s.field("group", &Params::group).field("configuration", &Params::configuration).field("initialOffsetY", &Params::initialOffsetY);
}

void PlatformStage::bind(vl::Binder<PlatformStage>& b) {
    using S = PlatformStage;
    b.name("PlatformStage")
        .include<vl::VLStage>()
        .method("loadPlatforms", &S::loadPlatforms)
        .method("addPlatformParamsToBuffer", &S::addPlatformParamsToBuffer)
        .method("newRecord", &S::newRecord)
        .method(
            "newPlatformStageItem", [](S& s, const PlatformParams& p) { return s.newPlatformStageItem(p); },
            [](S& s, const std::shared_ptr<PlatformRecord>& r) { return s.newPlatformStageItem(r->params); })
        .method("finish", &S::finish)
        .property("initialOffsetY", [](const S& s) { return s.initialOffsetY(); })
        .property("lastInsertedY", [](const S& s) { return s.lastInsertedY(); })
        .property("platforms", [](const S& s) { return s.platforms(); })
        .property("count", [](const S& s) { return s.count(); });
}

void PlatformStageModule::bind(vl::Binder<PlatformStageModule>& b) {
    b.name("PlatformStage").function("new", [](engine::App& app, const PlatformStage::Params& p, const vl::Where& where) {
        if (!p.group) throw vl::Error(where.error("params.group must be a display group"));
        return PlatformStage::create(app, p.group, p.configuration, p.initialOffsetY);
    });
}

VL_REGISTER_MODULE(modules::Screens::PlatformStage, vl::moduleValue<PlatformStageModule>);

}  // namespace game
