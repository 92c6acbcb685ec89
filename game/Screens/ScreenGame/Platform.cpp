/*
 * Builds the game's platforms from pooled tiles, gives them a static physics body and runs their
 * vanishing or sideways motion through a state machine. Creation copies the parameters, constructs
 * the object and then builds it: the holes are walked from left to right, each run of tiles
 * between them yields a fixture and a drawn row, and the body and the machine come last. A vanish
 * input ends, by type, in a plain disappearance, a full break or a break of the floors, the last
 * two sharing one crack routine; a moving platform answers a start input and swings between two x
 * positions. When the platform is finalized its tiles go back to the module's pools before the
 * group is torn down, and emptied lists and used parameters go to shared spares that the next
 * platform draws on.
 */
#include "game/Screens/ScreenGame/Platform.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Pool.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "game/Sprites/SpritePlatform.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/assets/ScreenGame/GameShapes.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

namespace {

// reserve and moveTween must use the same id, so that the ids reserved ahead are the ones a move
// runs under.
constexpr std::string_view kMoveTransitionId = "platformMoveTransitionId";
// These words are part of the pool ids and are also written out in layTiles and
// addPlatformImagesToCache. A part renamed in one place only would look for a pool that the
// constructor never made.
constexpr std::string_view kParts[] = {"left", "middle", "right"};

// platformTypeInfo hands out references into this table and platforms keep them, so it has to stay
// constant and static. The last column is the wood flag: it is set for the full-break type alone,
// while a hole-break platform has rock sections and borrows full-break tiles for its floors.
const PlatformTypeInfo kTypes[] = {
    {kPlatformTypeNormal, 2, 1, 0, false},   {kPlatformTypeMoving, 2, 1, 0, false},
    {kPlatformTypeIce, 2, 0.002, 0, false},  {kPlatformTypeFullBreak, 2, 1, 0, true},
    {kPlatformTypeHoleBreak, 2, 1, 0, false},
};

// The sheet frames of the rock and ice tiles by part (a middle tile draws one of three).
std::vector<std::string> frameNames(std::string_view type, std::string_view part) {
    // Anything that is not ice is drawn as rock, so normal, moving and hole-break platforms share
    // frames. Wood types do not come here, since newTile makes a sprite for them first.
    const std::string material = type == kPlatformTypeIce ? "ice" : "rock";
    if (part == "left") return {material + "_corner_left"};
    if (part == "right") return {material + "_corner_right"};
    return {material + "_middle1", material + "_middle2", material + "_middle3"};
}

// Pooled tiles wait here, so that their parent is not the section of a platform that is going
// away.
engine::Group& displayRoot(engine::App& app) { return *app.get<engine::Display>().stage(); }

// The cast is to a reference, so a machine that is not a Platform throws std::bad_cast instead of
// giving null.
Platform& platformOf(vl::StateMachine& m) { return dynamic_cast<Platform&>(m); }

using States = vl::StateMachine::States;

// Builds the two-state table shared by the types that can vanish; only the enter action of the
// vanish state differs between them. That state gets no transitions of its own, so the table
// offers no way back from it by an input.
std::shared_ptr<const States> defaultStates(vl::StateMachine::Action vanish) {
    States s;
    s[std::string(kPlatformStateDefault)].transitionTable = {
        {std::string(kPlatformInputVanish), std::string(kPlatformStateVanish)}};
    s[std::string(kPlatformStateVanish)].onEnter = std::move(vanish);
    return std::make_shared<const States>(std::move(s));
}

}  // namespace

// A linear search over a handful of entries. The result refers to static storage and stays valid
// for the whole run; an unknown type throws, so callers need no null check.
const PlatformTypeInfo& platformTypeInfo(std::string_view type) {
    for (const PlatformTypeInfo& t : kTypes)
        if (t.type == type) return t;
    throw vl::Error("ERROR : Platform : new - unknown platform type " + std::string(type));
}

// ---- the module ----

PlatformModule::PlatformModule(engine::App& app) : vl::ModuleObject(app), pools_(std::make_shared<vl::CachePools>()) {
    // These four constants become globals whose name is their own text, whereas the default
    // state's global is named explicitly below.
    for (std::string_view name : {kPlatformStateVanish, kMovingPlatformStateMoving, kPlatformInputStart, kPlatformInputVanish})
        vl::setGlobal(app, name, vl::Value(name));
    vl::setGlobal(app, "kPlatformStateDefault", vl::Value(kPlatformStateDefault));
    // One pool per type and part: 5 types by 3 parts make 15 pools. Middle tiles have a size of
    // their own, as a section holds at most one of each corner but can hold many middles.
    for (const PlatformTypeInfo& t : kTypes)
        for (std::string_view part : kParts)
            pools_->addCacheForId(vl::Value(poolId(t.type, part)), part == "middle" ? kMiddlePoolSize : kCornerPoolSize);
}

// Drops the common prefix from the type and wraps the rest: a type text of kPlatformTypeIce with
// the part left gives leftIceCacheId. A text without the prefix is used whole, and one shorter
// than the prefix is fine because substr stops at the end.
std::string PlatformModule::poolId(std::string_view type, std::string_view part) {
    constexpr std::string_view prefix = "kPlatformType";
    std::string_view name = type.substr(0, prefix.size()) == prefix ? type.substr(prefix.size()) : type;
    return std::string(part) + std::string(name) + "CacheId";
}

namespace {
// Orders (type, part) pairs of any string kind.
struct PairLess {
    using is_transparent = void;
    // Compares any mix of std::string and std::string_view pairs as views. Together with
    // is_transparent this lets map::find take a pair of views, so looking up a key that exists
    // builds no string.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        using Views = std::pair<std::string_view, std::string_view>;
        return Views(a.first, a.second) < Views(b.first, b.second);
    }
};
}  // namespace

// The returned reference stays valid for the rest of the run: std::map does not move its nodes on
// insertion, and nothing is erased from this one.
const vl::Value& PlatformModule::poolKey(std::string_view type, std::string_view part) {
    // Made once per type and part (tiles are taken and given back all through a run).
    static std::map<std::pair<std::string, std::string>, vl::Value, PairLess> keys;
    const std::pair<std::string_view, std::string_view> wanted{type, part};
    auto it = keys.find(wanted);
    if (it == keys.end()) it = keys.emplace(std::pair{std::string(type), std::string(part)}, vl::Value(poolId(type, part))).first;
    return it->second;
}

namespace {

// A new tile of a type and part ("middle" draws its variant), hidden nowhere yet.
engine::DisplayObjectPtr newTile(engine::App& app, std::string_view type, std::string_view part) {
    // Looked up first, so an unknown type throws before anything is made. Wood types become
    // animated sprites, because they have to play a break sequence later; the rest become still
    // images.
    const PlatformTypeInfo& info = platformTypeInfo(type);
    if (info.wood) {
        std::string woodPart(part);
        if (part == "middle") woodPart = "middle" + std::to_string(app.random().integer(1, 3));
        auto sprite = app.get<SpritePlatform>().create({std::string(type), woodPart});
        sprite->setSequence(kSequencePlatformIdle);
        sprite->play();
        return sprite;
    }
    const auto names = frameNames(type, part);
    // A corner has a single name and takes index 0 without drawing a random number; a middle tile
    // draws 0, 1 or 2.
    const std::string& name = names[names.size() == 1 ? 0 : static_cast<std::size_t>(app.random().integer(0, 2))];
    auto [sheet, sheetInfo] = vl::newImageSheet(app, std::string(gameResourcesFolder) + "Platforms-sheet.png",
                                                std::string(modules::assets::ScreenGame::PlatformsSheet));
    auto image = vl::imageFromImageSheet(app, sheet, *sheetInfo, name);
    if (!image) throw vl::Error("ERROR : Platform : new - the platform sheet has no tile " + name);
    return image;
}

// Hidden in the display root, paused, offered to the pool; false (and destroyed) when full.
bool poolTile(engine::App& app, const engine::DisplayObjectPtr& tile, std::string_view type, std::string_view part) {
    // Used both for new tiles, when the pools are filled, and for tiles of a platform that is
    // going. Callers must not touch the tile after a false result, since it has been removed by
    // then.
    displayRoot(app).insert(tile);
    tile->setVisible(false);
    if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(tile)) sprite->pause();
    if (!app.get<PlatformModule>().pools().addObjectToCacheId(PlatformModule::poolKey(type, part),
                                                              vl::Value(tile))) {
        tile->removeSelf();
        return false;
    }
    // A crack moves and turns its sprites, so a tile coming back may lie anywhere. The reset means
    // that nothing of the old pose waits in the pool.
    tile->setPosition(0, 0);
    tile->setRotation(0);
    return true;
}

}  // namespace

// Tops every pool up to its size, so a second call adds only what is lacking. The break matters:
// if a pool refuses a tile its count does not grow, and without it the loop would make and destroy
// tiles forever.
void Platform::initCaches(engine::App& app) {
    auto& pools = app.get<PlatformModule>().pools();
    for (const PlatformTypeInfo& t : kTypes)
        for (std::string_view part : kParts) {
            auto pool = pools.getCacheForId(vl::Value(PlatformModule::poolId(t.type, part)));
            while (pool->count() < pool->size())
                if (!poolTile(app, newTile(app, t.type, part), t.type, part)) break;
        }
}

// Runs over the pooled values and removes the tiles from the display; a value that holds no
// display object is passed over.
void Platform::cleanCaches(engine::App& app) {
    app.get<PlatformModule>().pools().cleanupAllCaches([](const vl::Value& tile) {
        if (auto object = tile.asObjectOf<engine::DisplayObject>()) object->removeSelf();
    });
}

namespace {

// Lists emptied by platforms taken down, with their room kept, for the next platforms to fill:
// streaming platforms in then allocates no list storage once a run has made a few. At most
// kMaxSpares of each kind are kept. For the event thread only; made once and never destroyed,
// since a platform may go after any static.
struct SpareLists {
    // This limit is also the room reserved for the outer lists in spareLists. Because the
    // give-back checks stop at it, a push_back from the platform's destructor finds room and does
    // not allocate.
    static constexpr std::size_t kMaxSpares = 64;
    // The room of a new list of pickups or obstacles: the most things the generator puts on one
    // platform (pickups and obstacles together).
    static constexpr std::size_t kCarried = 3;
    // From here down to blocks, an entry is an empty vector that still owns storage: giveBackList
    // clears a list before keeping it and refuses one without capacity. The entries hold no tiles,
    // items or blocks alive.
    std::vector<std::vector<engine::DisplayObjectPtr>> tiles;
    std::vector<std::vector<std::shared_ptr<PlatformSection>>> sections;
    std::vector<std::vector<std::shared_ptr<engine::Sprite>>> sprites;
    std::vector<std::vector<PlatformRect>> rects;
    std::vector<std::vector<engine::FixtureDef>> fixtures;
    std::vector<std::vector<std::shared_ptr<Item>>> items;
    std::vector<std::vector<std::shared_ptr<Block>>> blocks;
    // The parameters of platforms that went, their lists and type text keeping their room.
    std::vector<PlatformParams> params;
};

// Creates the lists on first use and reserves their outer storage at once, so that giving
// something back later does not make them grow.
SpareLists& spareLists() {
    static SpareLists* const lists = [] {
        auto* l = new SpareLists;
        l->tiles.reserve(SpareLists::kMaxSpares);
        l->sections.reserve(SpareLists::kMaxSpares);
        l->sprites.reserve(SpareLists::kMaxSpares);
        l->rects.reserve(SpareLists::kMaxSpares);
        l->fixtures.reserve(SpareLists::kMaxSpares);
        l->items.reserve(SpareLists::kMaxSpares);
        l->blocks.reserve(SpareLists::kMaxSpares);
        l->params.reserve(SpareLists::kMaxSpares);
        return l;
    }();
    return *lists;
}

// Empties `list` and keeps its storage among the spares.
template <class T>
void giveBackList(std::vector<std::vector<T>>& spares, std::vector<T>& list) {
    // Clearing first lets go of the elements, so a spare holds storage only. The second clear is
    // needed because a moved-from vector is valid but its content is unspecified; after it the
    // list is surely empty. When the spares are full, the list simply keeps its own storage.
    list.clear();
    if (list.capacity() > 0 && spares.size() < SpareLists::kMaxSpares) spares.push_back(std::move(list));
    list.clear();
}

// Gives the empty `list` room for `room` elements, from a spare that has it when there is one;
// a new list gets room for `fresh` when that is more: what any platform of its kind needs, so
// that the spares fit whatever platform comes next.
template <class T>
void takeSpareList(std::vector<std::vector<T>>& spares, std::vector<T>& list, std::size_t room, std::size_t fresh = 0) {
    // Nothing happens for a room of 0, even when `fresh` is larger, or when the list is already
    // big enough. The list must be empty on entry, as a spare replaces its content.
    if (room == 0 || list.capacity() >= room) return;
    // The newest spare that fits wins, not the tightest: for a room of 5 and spares with
    // capacities 8, 3 and 6, the one with 6 is taken.
    for (auto it = spares.rbegin(); it != spares.rend(); ++it)
        if (it->capacity() >= room) {
            list = std::move(*it);
            // A reverse iterator's base points one past its element, so it is advanced first. With
            // `it` at rbegin, std::next(it).base() is end() - 1, the very element just moved from.
            spares.erase(std::next(it).base());
            return;
        }
    // With a room of 1 and a `fresh` of 3 the new list gets room for 3, and can later serve a
    // platform that needs 2 or 3.
    list.reserve(std::max(room, fresh));
}

// The parameters a platform that went left, else new ones.
PlatformParams takeSpareParams() {
    // A spare still holds the values of the platform that left it. The caller must overwrite all
    // of them, as create does by assigning the whole structure.
    auto& spares = spareLists().params;
    if (spares.empty()) {
        PlatformParams p;
        p.makeRoom();
        return p;
    }
    PlatformParams p = std::move(spares.back());
    spares.pop_back();
    return p;
}

}  // namespace

// ---- construction ----

std::shared_ptr<Platform> Platform::create(engine::App& app, const PlatformParams& params) {
    // Platforms, their sections and sensors stream through a run: their storage is pooled, and
    // the parameters are copied into those of a platform that went.
    PlatformParams copy = takeSpareParams();
    // Assignment, not construction: the spare's string and vectors reuse the capacity they have,
    // and the old platform's values are replaced. Moving the copy into the constructor then
    // carries that storage along.
    copy = params;
    auto platform = std::allocate_shared<Platform>(engine::PoolAllocator<Platform>{}, app, std::move(copy));
    // build runs once allocate_shared has returned, so the platform already has its shared owner
    // when children, body and state machine are attached to it.
    platform->build();
    return platform;
}

// The platforms made by the lambda are constructed but not built, so they have no tiles, body or
// machine. Their default parameters still go through the constructor's checks.
void Platform::reserve(engine::App& app, std::size_t platforms) {
    vl::VLTransitionImproved::reserveIds(kMoveTransitionId, platforms);
    engine::reserveBlocks(platforms, [&app] {
        return std::allocate_shared<Platform>(engine::PoolAllocator<Platform>{}, app, PlatformParams{});
    });
}

// Adds only the lists that are lacking, up to the limit: a request for 100 platforms stops at 64,
// and repeating it adds nothing.
void Platform::reserveSpareLists(std::size_t platforms, int tiles) {
    SpareLists& spares = spareLists();
    const std::size_t count = std::min(platforms, SpareLists::kMaxSpares);
    auto fill = [count](auto& kind, std::size_t room) {
        while (kind.size() < count) {
            kind.emplace_back();
            kind.back().reserve(room);
        }
    };
    fill(spares.items, SpareLists::kCarried);
    fill(spares.blocks, SpareLists::kCarried);
    // At least 1, since a negative tile count would turn into a huge size once cast.
    fill(spares.sprites, static_cast<std::size_t>(std::max(tiles, 1)));
}

// Returns what outlives the display tree: parameters, rects, shapes, pickups and obstacles. The
// section, sprite and tile lists go back earlier, in addPlatformImagesToCache, because their tiles
// have to reach the pools first.
Platform::~Platform() {
    SpareLists& spares = spareLists();
    if (spares.params.size() < SpareLists::kMaxSpares) spares.params.push_back(std::move(params_));
    giveBackList(spares.rects, platformRects_);
    giveBackList(spares.fixtures, rawShapes_);
    giveBackList(spares.items, items_);
    giveBackList(spares.blocks, blocks_);
}

Platform::Platform(engine::App& app, PlatformParams params) : app_(app), params_(std::move(params)) {
    // Written as !(x > 0) so that a NaN is refused along with zero and negative sizes.
    if (!(params_.tileWidth > 0) || !(params_.tileHeight > 0))
        throw vl::Error("ERROR : Platform : new - a platform needs its tileWidth and tileHeight");
    if ((!params_.items.empty() || !params_.blocks.empty()) && !params_.tileOffset)
        throw vl::Error("ERROR : Platform : new - a platform that carries items or blocks needs its tileOffset");
    // Throws for an unknown type, so typeInfo_ is never null in a platform that got through
    // construction.
    typeInfo_ = &platformTypeInfo(params_.type);
    // moveLoop dereferences the speed, and movingLeftX and movingRightX read the first and last
    // hole. Without this check they would act on an empty optional or an empty list.
    if (params_.type == kPlatformTypeMoving && (!params_.speed || params_.holes.empty() || params_.noHoles))
        throw vl::Error("ERROR : Platform : new - a moving platform needs its speed and a hole");
}

// Lists the rectangle's corners as x, y pairs: right top, right bottom, left bottom, left top.
// Coordinates are relative to the platform's centre with y growing downwards, so the top is the
// smaller value.
engine::FixtureDef Platform::fixtureOver(double left, double right, double top, double bottom) const {
    engine::FixtureDef f;
    f.density = typeInfo_->density;
    f.friction = typeInfo_->friction;
    f.bounce = typeInfo_->bounce;
    f.filter = collision::kPlatformFilter;
    f.shape = {right, top, right, bottom, left, bottom, left, top};
    return f;
}

// Tiles count from 1 and both ends are included. With 10 tiles of width 100 and no insets, tiles 1
// to 4 span -500 to -100. Insets are added with their sign, so a positive left and a negative
// right inset make the shape narrower.
Platform::SectionShape Platform::newPlatformSectionShape(int firstTile, int lastTile, bool largestSection) {
    const double w = params_.tiles * params_.tileWidth, tw = params_.tileWidth, th = params_.tileHeight;
    const Insets& g = params_.groundOffset;
    const double left = -w / 2 + (firstTile - 1) * tw + g.left, right = -w / 2 + lastTile * tw + g.right;
    const double top = -th / 2 + g.top, bottom = th / 2 + g.bottom;
    // The recorded edges are shifted by 160 against the shape's own coordinates, so a left edge at
    // -500 is stored as -340. Do not compare them with the rect directly.
    if (largestSection) {
        leftOfLargest_ = left + 160;
        rightOfLargest_ = right + 160;
    }
    return {fixtureOver(left, right, top, bottom), {left, top, right - left, bottom - top}};
}

// The hole covers `size` tiles starting at `position`. With 10 tiles of width 100 and no insets,
// position 4 and size 2 span -200 to 0, exactly the gap between the sections on either side.
Platform::SectionShape Platform::newPlatformHoleShape(int position, int size) {
    const double w = params_.tiles * params_.tileWidth, tw = params_.tileWidth, th = params_.tileHeight;
    const Insets& g = params_.groundOffset;
    const double left = -w / 2 + (position - 1) * tw + g.left, right = -w / 2 + (position + size - 1) * tw + g.right;
    const double top = -th / 2 + g.top, bottom = th / 2 + g.bottom;
    return {fixtureOver(left, right, top, bottom), {left, top, right - left, bottom - top}};
}

// Spans the full width, holes included, and uses the sensor insets in place of the ground insets.
// As a sensor it reports contacts without pushing anything back.
engine::FixtureDef Platform::newPlatformSensorShape() const {
    const double w = params_.tiles * params_.tileWidth, th = params_.tileHeight;
    const Insets& s = params_.sensorOffset;
    engine::FixtureDef f = fixtureOver(-w / 2 + s.left, w / 2 + s.right, -th / 2 + s.top, th / 2 + s.bottom);
    f.isSensor = true;
    return f;
}

// A pooled sprite was paused by poolTile and may have stopped in a break sequence, so it is set to
// idle and started again. New or pooled, a sprite is also listed in sprites_, which is what
// breakApart cracks.
engine::DisplayObjectPtr Platform::takeTile(std::string_view type, std::string_view part, bool& isSprite) {
    vl::Value pooled = app_.get<PlatformModule>().pools().getObjectFromCacheId(PlatformModule::poolKey(type, part));
    engine::DisplayObjectPtr tile = pooled.asObjectOf<engine::DisplayObject>();
    if (tile) {
        tile->setVisible(true);
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(tile)) {
            sprite->setSequence(kSequencePlatformIdle);
            sprite->play();
        }
    } else {
        tile = newTile(app_, type, part);
    }
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(tile);
    isSprite = static_cast<bool>(sprite);
    if (sprite) sprites_.push_back(sprite);
    return tile;
}

namespace {

// The section's tiles in a row from x 0, each tileWidth wide, anchored left and centred. New
// lists get room for `room` tiles (the platform's): a section never holds more, so lists that
// sections leave fit any later section of such a platform.
std::shared_ptr<PlatformSection> layTiles(int count, bool noBorders, double tileWidth, int room,
                                          const std::function<engine::DisplayObjectPtr(std::string_view)>& take) {
    // `take` decides where a tile comes from, so sections and hole floors share this layout. x
    // advances by tileWidth whatever the tile's own size.
    auto section = std::allocate_shared<PlatformSection>(engine::PoolAllocator<PlatformSection>{});
    double x = 0;
    auto place = [&](std::string_view part, std::vector<engine::DisplayObjectPtr>& list) {
        engine::DisplayObjectPtr tile = take(part);
        tile->setAnchor(0, 0.5);
        // A pooled tile may still carry the scale of an earlier platform, which has to go before
        // the width is set or measured. If the width cannot be set directly the tile is scaled: a
        // tile 80 wide in a slot of 100 gets 1.25. The check for a positive width avoids dividing
        // by zero.
        tile->setXScale(1);
        if (!tile->setWidth(tileWidth) && tile->width() > 0) tile->setXScale(tileWidth / tile->width());
        tile->setPosition(x, 0);
        tile->setRotation(0);
        section->insert(tile);
        list.push_back(tile);
        x += tileWidth;
    };
    // Each part's list made once at its size.
    const int middles = std::max(0, noBorders ? count : count - 2);
    const auto tiles = static_cast<std::size_t>(std::max(room, 0));
    auto& spares = spareLists().tiles;
    takeSpareList(spares, section->middle, static_cast<std::size_t>(middles), tiles);
    if (!noBorders && count > 0) takeSpareList(spares, section->left, 1);
    if (!noBorders && count > 1) takeSpareList(spares, section->right, 1);
    section->reserveChildren(std::max(static_cast<std::size_t>(std::max(count, 0)), tiles));
    int filled = 0;
    // With borders a count of 5 gives one left tile, three middles (the loop stops when one tile
    // is owed) and one right tile. Without borders all 5 are middles.
    if (!noBorders) {
        place("left", section->left);
        filled = 1;
    }
    while (noBorders ? count - filled >= 1 : count - filled > 1) {
        place("middle", section->middle);
        ++filled;
    }
    if (!noBorders) place("right", section->right);
    return section;
}

}  // namespace

std::shared_ptr<PlatformSection> Platform::newPlatformSectionImage(int firstTile, int lastTile, bool noBorders) {
    bool isSprite = false;
    return layTiles(lastTile - firstTile + 1, noBorders, params_.tileWidth, params_.tiles,
                    [&](std::string_view part) { return takeTile(params_.type, part, isSprite); });
}

// Floors are drawn with full-break tiles whatever the platform's type, since those are sprites
// with a break sequence. They have no borders, so all their tiles land in the middle list, the
// only one breakFloors looks at.
std::shared_ptr<PlatformSection> Platform::newPlatformHoleImage(int /*position*/, int size) {
    bool isSprite = false;
    return layTiles(size, true, params_.tileWidth, params_.tiles,
                    [&](std::string_view part) { return takeTile(kPlatformTypeFullBreak, part, isSprite); });
}

namespace {
// A platform's strip group, a plain group made in a pooled block.
class PlatformStripGroup : public engine::Group {
public:
    PlatformStripGroup() = default;
};
}  // namespace

void Platform::build() {
    imageGroup_ = std::allocate_shared<PlatformStripGroup>(engine::PoolAllocator<PlatformStripGroup>{});
    insert(0, imageGroup_);
    // The walk below needs the holes from left to right, as `first` moves past each in turn.
    // movingLeftX and movingRightX also rely on this order when they take the front and back as
    // the outermost holes.
    std::sort(params_.holes.begin(), params_.holes.end(),
              [](const Hole& a, const Hole& b) { return a.position < b.position; });
    // A section and a shape per run of tiles between holes (and a floor per hole).
    const std::size_t runs = params_.holes.size() + 1;
    // n holes leave at most n + 1 runs, and a hole-break platform adds at most one floor per hole:
    // 2 holes give up to 3 sections and 2 floors, within the 6 reserved.
    imageGroup_->reserveChildren(params_.type == kPlatformTypeHoleBreak ? 2 * runs : runs);
    takeSpareList(spareLists().sections, images_, runs);
    takeSpareList(spareLists().rects, platformRects_, runs);
    takeSpareList(spareLists().fixtures, rawShapes_, params_.type == kPlatformTypeHoleBreak ? 2 * runs : runs);
    // What it will carry: the pickups given (a full-break platform's watermelon) and obstacles.
    const std::size_t pickups = params_.type == kPlatformTypeFullBreak ? 1 : params_.items.size();
    takeSpareList(spareLists().items, items_, pickups, SpareLists::kCarried);
    takeSpareList(spareLists().blocks, blocks_, params_.blocks.size(), SpareLists::kCarried);
    if (typeInfo_->wood || params_.type == kPlatformTypeHoleBreak)
        takeSpareList(spareLists().sprites, sprites_, static_cast<std::size_t>(std::max(0, params_.tiles)));

    // The infinities make the first section set both ends. If nothing is laid, right stays below
    // left and the centring further down is skipped.
    double stripLeft = std::numeric_limits<double>::infinity(), stripRight = -stripLeft;
    auto addToStrip = [&](const std::shared_ptr<PlatformSection>& section, int firstTile) {
        const double x = (firstTile - 1) * params_.tileWidth;
        section->setPosition(x, 0);
        imageGroup_->insert(section);
        // Counted from the tiles really laid in the three lists, not from the numbers asked for,
        // so the strip's measured width matches the picture.
        const double count = static_cast<double>(section->left.size() + section->middle.size() + section->right.size());
        stripLeft = std::min(stripLeft, x);
        stripRight = std::max(stripRight, x + count * params_.tileWidth);
    };
    // Adds one rect and one shape. platformRects_ holds sections only, whereas rawShapes_ also
    // takes floors, so on a hole-break platform the same index can mean different things in the
    // two lists.
    auto addSection = [&](int first, int last, bool largest) {
        SectionShape shape = newPlatformSectionShape(first, last, largest);
        platformRects_.push_back(shape.rect);
        rawShapes_.push_back(std::move(shape.fixture));
    };

    // `first` is the next tile not yet covered. With 10 tiles and a hole at 4 of size 2, the loop
    // adds tiles 1 to 3 and sets `first` to 6, and the tail after it adds 6 to 10. A hole that
    // starts at `first` leaves no run before it, so no section is made.
    int first = 1;
    bool largestFound = false;
    if (!params_.noHoles) {
        for (const Hole& hole : params_.holes) {
            if (first < hole.position) {
                if (hole.position >= params_.tiles / 2.0) largestFound = true;
                addSection(first, hole.position - 1, largestFound);
                if (params_.type == kPlatformTypeHoleBreak) {
                    rawShapes_.push_back(newPlatformHoleShape(hole.position, hole.size).fixture);
                    // Remembers the place of the floor's shape in rawShapes_, so that removeFloors
                    // can find it. Code that erases from rawShapes_ must correct these indices, as
                    // removeRawShape does.
                    floorFixtures_.push_back(rawShapes_.size() - 1);
                    auto floor = newPlatformHoleImage(hole.position, hole.size);
                    addToStrip(floor, hole.position);
                    floors_.push_back(floor);
                }
                auto image = newPlatformSectionImage(first, hole.position - 1, params_.noBorders);
                addToStrip(image, first);
                images_.push_back(image);
            }
            first = hole.position + hole.size;
        }
    }
    // The tiles after the last hole, or the whole platform when there are no holes, in which case
    // it counts as the largest section. A hole that reaches the last tile leaves nothing to add:
    // with 10 tiles, position 9 and size 2 set `first` to 11.
    if (first <= params_.tiles) {
        addSection(first, params_.tiles, !largestFound);
        auto image = newPlatformSectionImage(first, params_.tiles, params_.noBorders);
        addToStrip(image, first);
        images_.push_back(image);
    }
    if (stripRight > stripLeft) {
        // Sections were laid from x 0 to the right, while the shapes are measured from the centre.
        // For 10 full tiles of 100 the strip runs from 0 to 1000 and moves to -500, where the
        // shapes begin.
        imageGroup_->setX(-(stripLeft + stripRight) / 2);
        drawnWidth_ = stripRight - stripLeft;
    }

    setPosition(params_.x, params_.y);
    engine::BodyDef def;
    def.type = engine::BodyType::Static;
    // The shapes lent to the body's definition (they are kept for a rebuild of the body).
    def.fixtures = std::move(rawShapes_);
    // With no shapes no body is made, which is one reason why users of body() check for null.
    if (!def.fixtures.empty()) app_.get<engine::PhysicsWorld>().addBody(*this, def);
    rawShapes_ = std::move(def.fixtures);
    // Last on purpose: a moving platform's default state reads drawnWidth_ and picks its own x, so
    // both the strip's width and the position from the parameters must be set before.
    installMachine();
}

double Platform::drawnWidth() const { return drawnWidth_; }

std::shared_ptr<engine::Body> Platform::body() const { return engine::PhysicsWorld::bodyOf(*this); }

// ---- the state machines ----

void Platform::installMachine() {
    // The state tables are static and shared by all platforms of a kind, so their actions capture
    // nothing and find their platform through the machine passed in. The callback and the ball
    // flag travel in pending_ for the same reason.
    static const auto plain = defaultStates([](vl::StateMachine& m, const vl::Args&) { platformOf(m).disappear(); });
    static const auto fullBreak = defaultStates([](vl::StateMachine& m, const vl::Args&) {
        Platform& p = platformOf(m);
        p.breakApart(p.pending_.isBall, std::move(p.pending_.callback));
    });
    static const auto holeBreak = defaultStates([](vl::StateMachine& m, const vl::Args&) {
        Platform& p = platformOf(m);
        p.breakFloors(std::move(p.pending_.callback));
    });
    // A moving platform answers only the start input; its table has no vanish transition. On
    // entering the default state it takes a random x between its two turning points: for -200 and
    // 300 a draw of 0.25 gives -75.
    static const auto moving = [] {
        States s;
        s[std::string(kPlatformStateDefault)].onEnter = [](vl::StateMachine& m, const vl::Args&) {
            Platform& p = platformOf(m);
            const double a = p.movingLeftX(), b = p.movingRightX();
            p.setX(a + p.app_.random().real() * (b - a));
        };
        s[std::string(kPlatformStateDefault)].transitionTable = {
            {std::string(kPlatformInputStart), std::string(kMovingPlatformStateMoving)}};
        s[std::string(kMovingPlatformStateMoving)].onEnter = [](vl::StateMachine& m, const vl::Args&) {
            Platform& p = platformOf(m);
            p.moveLoop(p.app_.random().real() > 0.5 ? -1 : 1);
        };
        return std::make_shared<const States>(std::move(s));
    }();
    // The definitions are kept, so that installing one copies no name.
    using Definition = vl::StateMachine::Definition;
    static const Definition plainDefinition{std::string(kPlatformStateDefault), std::nullopt, plain},
        movingDefinition{std::string(kPlatformStateDefault), std::nullopt, moving},
        fullBreakDefinition{std::string(kPlatformStateDefault), std::nullopt, fullBreak},
        holeBreakDefinition{std::string(kPlatformStateDefault), std::nullopt, holeBreak};
    // Normal and ice platforms keep the plain definition, as no test below matches them.
    const Definition* definition = &plainDefinition;
    if (params_.type == kPlatformTypeMoving) definition = &movingDefinition;
    if (params_.type == kPlatformTypeFullBreak) definition = &fullBreakDefinition;
    if (params_.type == kPlatformTypeHoleBreak) definition = &holeBreakDefinition;
    addStateMachine(*definition);
}

// pending_ must be filled before the input is sent, because the enter action of the vanish state
// reads the callback and the flag from it.
void Platform::vanish(Callback callback, bool isBall) {
    static const std::string input(kPlatformInputVanish);
    pending_ = {std::move(callback), isBall};
    transitionWithInput(input);
}

void Platform::start() {
    static const std::string input(kPlatformInputStart);
    transitionWithInput(input);
}

// Picture, body and sensor go first, so the callback sees a platform that is already gone from
// play. The callback is moved into a local, so the call does not depend on the member staying
// alive.
void Platform::disappear() {
    imageGroup_->setVisible(false);
    app_.get<engine::PhysicsWorld>().removeBody(*this);
    removeSensor();
    if (auto callback = std::move(pending_.callback)) callback();
}

void Platform::crack(const std::vector<std::shared_ptr<engine::Sprite>>& sprites, const Crack& how, CrackEnd then) {
    auto& random = app_.random();
    const double t = how.time;
    for (const auto& sprite : sprites) {
        sprite->setSequence(how.sequence);
        sprite->play();
        vl::TweenParams p;
        // The targets are speeds multiplied by the duration. With a fall of 0.1, a spread of 0.02
        // and a time of 200, a tile drops between 20 and 24; with a turn of 0.1 it ends between
        // -20 and 20 degrees.
        p.x = sprite->x() + random.real() * how.drift * t;
        p.y = sprite->y() + (how.fall + random.real() * how.fallSpread) * t;
        p.rotation = (-how.turn + random.real() * 2 * how.turn) * t;
        p.time = t;
        p.delay = how.delay;
        p.transition = std::string(how.easing);
        startTransition(vl::VLTransitionImproved::to(app_, vl::TweenObject(sprite), p));
    }
    // Stored before the test for no sprites, since finishCrack reads it from there. With nothing
    // to animate the crack ends at once and the caller's callback still runs.
    crackEnd_ = std::move(then);
    // The sprites start together: the first one's first loop is everyone's. The listener's
    // connection is the platform's own, so it never outlives the platform it points to.
    if (sprites.empty()) return finishCrack();
    breakListener_ = sprites.front()->on<engine::SpriteEvent>([this](const engine::SpriteEvent& e) {
        if (e.phase == engine::SpritePhase::Loop) finishCrack();
    });
}

void Platform::finishCrack() {
    const std::shared_ptr<Platform> keep = std::static_pointer_cast<Platform>(self());  // the callback may let it go
    // Only the first loop counts, so the listener is cut before anything else. The ending is also
    // moved out and the member emptied, so a callback that starts something new on this platform
    // does not meet old state.
    breakListener_ = {};
    CrackEnd then = std::move(crackEnd_);
    crackEnd_ = {};
    // For floors the callback comes first, while their shapes are still in the body, and only then
    // are they removed. The platform itself stays.
    if (then.kind == CrackEnd::Kind::Floors) {
        if (then.callback) then.callback();
        removeFloors();
        return;
    }
    if (!then.isBall) app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXPlatformCrack);
    if (then.callback) then.callback();
    imageGroup_->setVisible(false);
    // For a ball breakApart has already set a timer that switches the body off, so only the slow
    // form does it here.
    if (!then.isBall)
        if (auto b = body()) b->setBodyActive(false);
}

void Platform::breakApart(bool isBall, Callback callback) {
    app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXPlatformCrack, 1.4);
    // Delay and duration add up to 600 in both forms: 0 and 600 for a ball, 500 and 100 otherwise.
    const double delay = isBall ? 0 : 500;
    if (isBall) {
        // The timer is not tied to the platform, so it holds a weak pointer and does nothing if
        // the platform has gone by the time it fires.
        std::weak_ptr<Platform> weak = std::static_pointer_cast<Platform>(self());
        (void)app_.runtime().startTimer(1, [weak](const auto&) {
            if (auto p = weak.lock())
                if (auto b = p->body()) b->setBodyActive(false);
        });
    }
    const Crack how{isBall ? kSequencePlatformBreakFast : kSequencePlatformBreak, delay, 600 - delay, 0.05, 0.096, 0.015,
                    0.15, "linear"};
    crack(sprites_, how, {CrackEnd::Kind::Apart, isBall, std::move(callback)});
}

void Platform::breakFloors(Callback callback) {
    // Only the floors' sprites crack, in the slow form; then the floors go from the picture and
    // from the body.
    std::vector<std::shared_ptr<engine::Sprite>> floorSprites;
    for (const auto& floor : floors_)
        for (const auto& tile : floor->middle)
            if (auto s = std::dynamic_pointer_cast<engine::Sprite>(tile)) floorSprites.push_back(s);
    crack(floorSprites, {kSequencePlatformBreak, 400, 200, 0.1, 0.12, 0.03, 0.3, "inQuad"},
          {CrackEnd::Kind::Floors, false, std::move(callback)});
}

// The floors' sections are hidden but stay in the strip. If no floor shapes are left, the body is
// not touched, so a repeated call costs no rebuild.
void Platform::removeFloors() {
    for (const auto& floor : floors_) floor->setVisible(false);
    if (floorFixtures_.empty()) return;
    std::vector<engine::FixtureDef> kept;
    // The indices refer to the list as it is now, so the kept shapes are copied out before
    // anything is replaced. Shapes section, floor, section with floor index 1 leave the two
    // sections; the indices are then void and are cleared.
    for (std::size_t i = 0; i < rawShapes_.size(); ++i)
        if (std::find(floorFixtures_.begin(), floorFixtures_.end(), i) == floorFixtures_.end()) kept.push_back(rawShapes_[i]);
    rawShapes_ = std::move(kept);
    floorFixtures_.clear();
    rebuildBody();
}

// An index past the end is ignored. Erasing moves the later shapes down by one, so the floor
// indices follow: with floors at 1 and 3, removing shape 1 leaves a single floor at 2.
void Platform::removeRawShape(std::size_t index) {
    if (index >= rawShapes_.size()) return;
    rawShapes_.erase(rawShapes_.begin() + static_cast<std::ptrdiff_t>(index));
    std::erase(floorFixtures_, index);
    for (std::size_t& f : floorFixtures_)
        if (f > index) --f;
    rebuildBody();
}

// The new body is made from the type and the shapes alone; what was switched on the old one, such
// as being inactive, is not carried over here. With no shapes left the platform ends up without a
// body.
void Platform::rebuildBody() {
    auto& world = app_.get<engine::PhysicsWorld>();
    world.removeBody(*this);
    engine::BodyDef def;
    def.type = engine::BodyType::Static;
    def.fixtures = rawShapes_;
    if (!def.fixtures.empty()) world.addBody(*this, def);
}

// ---- moving ----

double Platform::movingLeftX() const {
    const auto g = vl::screenGeometry(app_);
    return g.screenLeft + drawnWidth() / 2 - params_.tileWidth * (params_.holes.front().position - 2);
}

// The mirror case: one tile shows right of the last hole. With the same strip, a screen ending at
// 1000 and a hole at 10 of size 3, this gives 700, and the hole ends at 900.
double Platform::movingRightX() const {
    const auto g = vl::screenGeometry(app_);
    const Hole& last = params_.holes.back();
    return g.screenRight + drawnWidth() / 2 - params_.tileWidth * (last.position + last.size);
}

void Platform::move(double time, double x, double y, Callback onComplete) {
    vl::TweenCallback done;
    // An empty callback is left empty instead of being wrapped, since the wrapper would call it.
    if (onComplete) done = [onComplete = std::move(onComplete)](const vl::Value&) { onComplete(); };
    moveTween(time, x, y, std::move(done));
}

void Platform::moveTween(double time, double x, double y, vl::TweenCallback onComplete) {
    vl::TweenParams p;
    p.x = x;
    p.y = y;
    p.time = time;
    p.onComplete = std::move(onComplete);
    startTransition(kMoveTransitionId, vl::VLTransitionImproved::to(app_, vl::TweenObject(self()), std::move(p)));
}

// A positive orientation heads for movingLeftX, any other for movingRightX, and each finished leg
// starts the opposite one.
void Platform::moveLoop(int orientation) {
    const double target = orientation > 0 ? movingLeftX() : movingRightX();
    std::weak_ptr<Platform> weak = std::static_pointer_cast<Platform>(self());
    // Dividing the distance by the speed keeps the pace even, although the first leg from a random
    // x is shorter: 500 units at a speed of 0.1 take 5000. The weak pointer keeps the callback
    // from holding its own platform alive.
    moveTween(std::abs(target - x()) / *params_.speed, target, y(), [weak, orientation](const vl::Value&) {
        if (auto p = weak.lock()) p->moveLoop(-orientation);
    });
}

// ---- sensor and body switches ----

void Platform::addSensor() {
    // At most one sensor exists at a time, so an earlier one goes first, even if the call then
    // throws for want of a parent.
    removeSensor();
    if (!parent()) throw vl::Error("ERROR : Platform : addSensor - the platform is on no stage");
    sensor_ = std::allocate_shared<PlatformSensor>(engine::PoolAllocator<PlatformSensor>{});
    // Both links are weak in effect but differ in life: removeSensor clears platform_, while
    // madeFor_ stays and still answers the bound platform property.
    sensor_->platform_ = sensor_->madeFor_ = std::static_pointer_cast<Platform>(self());
    parent()->insert(sensor_);
    // The sensor is a sibling of the platform, not its child, and its position is set only here,
    // so it does not follow a platform that moves afterwards.
    sensor_->setPosition(x(), y() + 3);
    // One definition for every sensor, its fixture list keeping its room (event thread only).
    static engine::BodyDef def = [] {
        engine::BodyDef d;
        d.type = engine::BodyType::Static;
        d.fixtures.reserve(1);
        return d;
    }();
    def.fixtures.clear();
    def.fixtures.push_back(newPlatformSensorShape());
    app_.get<engine::PhysicsWorld>().addBody(*sensor_, def);
    def.fixtures.clear();
}

// The link to the platform is cut before the sensor is removed, so code still holding the sensor
// no longer reaches the platform through platform_. Without a sensor the call does nothing.
void Platform::removeSensor() {
    if (!sensor_) return;
    sensor_->platform_.reset();
    sensor_->removeSelf();
    sensor_ = nullptr;
}

namespace {
void switchBody(const std::shared_ptr<engine::Body>& body, bool on) {
    if (!body) return;
    body->setAwake(on);
    body->setBodyActive(on);
}
}  // namespace

void Platform::activate() {
    switchBody(body(), true);
    if (sensor_) switchBody(engine::PhysicsWorld::bodyOf(*sensor_), true);
}

void Platform::deactivate() {
    switchBody(body(), false);
    if (sensor_) switchBody(engine::PhysicsWorld::bodyOf(*sensor_), false);
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) deactivateBlock(*it);
}

// ---- pause ----

void Platform::pause() {
    pauseAllTransitions();
    pauseCarried();
}

void Platform::resume() {
    resumeAllTransitions();
    resumeCarried();
}

void Platform::stop() { cancelAllTransitions(); }

// ---- tiles back to the pools ----

void Platform::addPlatformImagesToCache() {
    // Cancelled first, so that no crack or move tween goes on shifting a tile that lies in a pool
    // or already belongs to another platform.
    cancelAllTransitions();
    for (const auto& section : images_) {
        const std::pair<std::string_view, std::vector<engine::DisplayObjectPtr>*> parts[] = {
            {"left", &section->left}, {"middle", &section->middle}, {"right", &section->right}};
        for (auto& [part, tiles] : parts) {
            for (const auto& tile : *tiles) poolTile(app_, tile, params_.type, part);
            // Emptying the part lists and then images_ also makes a second call harmless, as there
            // are no sections left to walk.
            giveBackList(spareLists().tiles, *tiles);
        }
    }
    giveBackList(spareLists().sections, images_);
    giveBackList(spareLists().sprites, sprites_);
}

// The order matters: the listener is cut while its sprite is still ours, and the tiles leave for
// the pools before the group finalizes what is left in its tree.
void Platform::finalizeTree() {
    breakListener_ = {};
    removeSensor();
    addPlatformImagesToCache();
    engine::Group::finalizeTree();
}

// ---- the dynamic face ----

void Hole::schema(vl::Schema<Hole>& s) { s.field("position", &Hole::position).field("size", &Hole::size); }

void Insets::schema(vl::Schema<Insets>& s) {
    s.field("left", &Insets::left).field("right", &Insets::right).field("top", &Insets::top).field("bottom", &Insets::bottom);
}

void PlatformParams::reset() {
    // Member by member copy assignment from the defaults: the lists are emptied and the type
    // text rewritten in the room they have.
    static const PlatformParams defaults;
    *this = defaults;
}

void PlatformParams::makeRoom() {
    // A generated platform's type text is under 32 bytes, and it has a few holes, pickups and
    // obstacles at most.
    type.reserve(31);
    holes.reserve(4);
    items.reserve(4);
    blocks.reserve(4);
}

void PlatformParams::schema(vl::Schema<PlatformParams>& s) {
    // items and blocks are not listed, so this schema does not fill them.
    s.field("type", &PlatformParams::type)
        .field("tiles", &PlatformParams::tiles)
        .field("tileWidth", &PlatformParams::tileWidth)
        .field("tileHeight", &PlatformParams::tileHeight)
        .field("holes", &PlatformParams::holes)
        .field("noHoles", &PlatformParams::noHoles)
        .field("noBorders", &PlatformParams::noBorders)
        .field("centralHole", &PlatformParams::centralHole)
        .field("tileOffset", &PlatformParams::tileOffset)
        .field("groundOffset", &PlatformParams::groundOffset)
        .field("sensorOffset", &PlatformParams::sensorOffset)
        .field("speed", &PlatformParams::speed)
        .field("decelerationFactor", &PlatformParams::decelerationFactor)
        .field("x", &PlatformParams::x)
        .field("y", &PlatformParams::y);
}

namespace {
// {callback, isBall}: what travels with a vanish input.
struct VanishParams {
    // May stay empty: both the plain disappearance and the end of a crack test the callback before
    // calling it.
    Platform::Callback callback{};
    bool isBall = false;
    static void schema(vl::Schema<VanishParams>& s) { s.field("callback", &VanishParams::callback).field("isBall", &VanishParams::isBall); }
};
}  // namespace

void PlatformSensor::bind(vl::Binder<PlatformSensor>& b) {
    b.name("PlatformSensor")
        .include<engine::Group>()
        .property("bodyId", [](const PlatformSensor&) { return std::string(kBodyPlatformSensor); })
        .property("platform", [](const PlatformSensor& s) { return s.madeFor_.lock(); });
}

void Platform::bind(vl::Binder<Platform>& b) {
    b.name("Platform")
        .include<engine::Group>()
        .property("state", [](const Platform& p) { return p.state(); })
        .property("type", [](const Platform& p) { return p.type(); })
        .property("bodyId", [](const Platform&) { return std::string(kBodyPlatform); })
        .property("tileWidth", &Platform::tileWidth)
        .property("tileHeight", &Platform::tileHeight)
        .property("noBorders", &Platform::noBorders)
        .property("imageGroup", [](const Platform& p) { return p.imageGroup(); })
        .property("sensor", [](const Platform& p) { return p.sensor(); })
        .property("leftOfLargestSection", &Platform::leftOfLargestSection)
        .property("rightOfLargestSection", &Platform::rightOfLargestSection)
        .method("addSensor", &Platform::addSensor)
        .method("removeSensor", &Platform::removeSensor)
        .method("activate", &Platform::activate)
        .method("deactivate", &Platform::deactivate)
        .method("pause", &Platform::pause)
        .method("resume", &Platform::resume)
        .method("stop", &Platform::stop)
        .method("moveLoop", &Platform::moveLoop)
        .method("resetState", [](Platform& p) { p.resetState(); })
        .method("transitionWithInput", [](Platform& p, const std::string& input, const VanishParams& params) {
            // A vanish input has to go through vanish, which stores the callback and the flag
            // first. Sent straight to the machine, it would run the enter action with whatever
            // pending_ held before.
            if (input == kPlatformInputVanish)
                p.vanish(params.callback, params.isBall);
            else
                p.transitionWithInput(input);
        });
}

void PlatformModule::bind(vl::Binder<PlatformModule>& b) {
    b.name("Platform")
        .function("new", [](engine::App& app, const PlatformParams& p) { return Platform::create(app, p); })
        .function("initCaches", [](engine::App& app) { Platform::initCaches(app); })
        .function("cleanCaches", [](engine::App& app) { Platform::cleanCaches(app); });
}

VL_REGISTER_MODULE(modules::Screens::Platform, vl::moduleValue<PlatformModule>);

}  // namespace game
