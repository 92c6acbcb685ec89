#pragma once
// Platform (module "Screens.ScreenGame.Platform"): one horizontal strip of tiles across the
// shaft, wider than the screen, with holes through which the hero falls.
//
// A platform is a group holding its tile strip (`imageGroup`), with one static body that has a
// solid fixture per run of solid tiles (and, on the hole-break type, a wooden floor fixture over
// each hole, right after the section before it), a separate pass-through sensor body attached
// by the run (`addSensor`), and the state machine of its type:
//   normal, ice   Default --kPlatformInputVanish--> Vanish (hides, loses body and sensor)
//   moving        Default (entry: picks the start x) --kPlatformInputStart--> Moving (shuttles)
//   full break    Default --kPlatformInputVanish--> Vanish (cracks, falls apart, goes through)
//   hole break    Default --kPlatformInputVanish--> Vanish (the floor cracks and goes); a run
//                 never sends it: it breaks the floor it lands on itself (Game::breakHoleFloor)
// The initial state is loaded without its entry action; the platform stage's resetState runs it.
//
// Geometry (W = tiles x tileWidth, the origin at the centre, tiles numbered from 1): tile t
// spans -W/2 + (t - 1) tileWidth .. -W/2 + t tileWidth; a solid fixture of tiles a..b spans
// that range inset by groundOffset, vertically -tileHeight/2 + top .. tileHeight/2 + bottom.
//
// Tiles come from fifteen pools (part + type: "leftNormalCacheId", "middleIceCacheId", ...;
// 4 left, 30 middle and 4 right tiles each) owned by the module and filled up front
// (`initCaches`); a removed platform hands its section tiles back (a full pool destroys them).
//
// Pickups and obstacles placed on a platform (addItems, addBlocks) are not its children: they
// go into the groups the run gives, and the platform keeps them in `items` and `blocks`.
//
// Built from PlatformParams, holes sorted: the body's fixtures per solid run are boxes
// right-top, right-bottom, left-bottom, left-top (filter 4/91, density 2, friction 1, ice
// 0.002); `platformRects`, the largest section (+160) and the strip of section images
// (PlatformSection: left, middle and right tiles, each `tileWidth` wide) centred on the origin by
// its drawn width. Any removal of a platform (its finalizeTree) hands its section tiles back
// hidden in the display root; floors are not pooled. `addSensor` puts a PlatformSensor (bodyId
// kBodyPlatformSensor, field `platform`) in the parent at (x, y + 3). The machines: the default
// vanish (hide, body and sensor gone, callback); moving (Default's entry picks x in [xA, xB];
// Start shuttles at `speed` on the tween "platformMoveTransitionId"); full break (cracks and
// tweens the wood sprites; solid for the 600 ms first loop, or inactive at the next frame as a
// ball and done in 400 ms); hole break (its floors crack in the slow form, then are hidden and
// left out of a rebuilt body).
//
// Placement (PlatformPlacement.cpp): sortPosition keeps to usable rectangles inside the screen's
// 20-unit margins and 22.5 units inside each section, 30 units from everything placed, snakes in
// the largest section, spikes at whole-tile steps from 46 and 45 and within the 68-unit margins;
// a spike step that leaves its usable rectangle is rejected, so spikes never stand off screen or
// over a hole. addItems: a watermelon alone on full-break platforms, power-ups only from level
// 2, coins on a random frame, power-ups hovering on the item's "randomTransitionTimer" in
// 3000 ms in-out-sine legs of ±3. addBlocks takes from the pool first (snakes roll right,
// spikes drop 18 more and float); deactivateBlock, removeBlock (back to the pool), destroyBlock,
// removeItem(s).
//
// The module (PlatformModule, a module object) sets the state and input names as globals and
// binds `new` (the record through PlatformParams' schema; pickups and obstacles typed only),
// `initCaches`, `cleanCaches`; a platform's face has its fields, the sensor and body switches,
// pause and resume, and `transitionWithInput` (a vanish takes {callback, isBall}).
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "vllibrary/VLCache.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace game {

class Item;

inline constexpr std::string_view kPlatformStateDefault = "kPlatformDefaultState";
inline constexpr std::string_view kPlatformStateVanish = "kPlatformStateVanish";
inline constexpr std::string_view kMovingPlatformStateMoving = "kMovingPlatformStateMoving";
inline constexpr std::string_view kPlatformInputStart = "kPlatformInputStart";
inline constexpr std::string_view kPlatformInputVanish = "kPlatformInputVanish";

// One hole: its first tile (from 1) and its number of tiles.
struct Hole {
    int position = 0, size = 0;
    bool operator==(const Hole&) const = default;
    static void schema(vl::Schema<Hole>& s);
};

struct Insets {
    double left = 0, right = 0, top = 0, bottom = 0;
    static void schema(vl::Schema<Insets>& s);
};

// The parameter set of one platform (what the generator makes and the stage buffers).
struct PlatformParams {
    std::string type{kPlatformTypeNormal};
    int tiles = 50;
    double tileWidth = 0, tileHeight = 0;  // required
    std::vector<Hole> holes;                // sorted by position when the platform is made
    bool noHoles = false, noBorders = false, centralHole = false;
    std::vector<ItemRef> items;
    std::vector<BlockRef> blocks;
    std::optional<TileOffset> tileOffset;   // required when items or blocks are given
    Insets groundOffset{0, 0, 2, 0};
    Insets sensorOffset{0, 0, 6, -2};
    std::optional<double> speed;               // moving type: units per ms (required there)
    std::optional<double> decelerationFactor;  // ice type
    double x = 0, y = 0;
    // Every field back to its default, the lists and the type text keeping their room.
    void reset();
    // Room in the lists and the type text for what a generated platform holds, so that filling
    // in a generated platform's parameters seldom grows them.
    void makeRoom();
    // The record of `Platform.new` (the pickups and obstacles a platform carries are given
    // typed only).
    static void schema(vl::Schema<PlatformParams>& s);
};

// A solid section in platform-local coordinates.
struct PlatformRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PlatformRect&) const = default;
};

// The type table row.
struct PlatformTypeInfo {
    std::string_view type;
    double density = 2, friction = 1, bounce = 0;
    bool wood = false;  // tiles are the breakable wooden sprites
};
const PlatformTypeInfo& platformTypeInfo(std::string_view type);

class Platform;

// The pass-through body a platform's run hangs below it: crossing it means the hero fell
// through (declared fields `platform`, the platform it was made for while that exists, and
// `bodyId` kBodyPlatformSensor).
class PlatformSensor : public engine::Group {
public:
    PlatformSensor() = default;
    VL_BOUND(PlatformSensor);
    // Nothing once the platform took the sensor off.
    std::shared_ptr<Platform> platform() const { return platform_.lock(); }

private:
    friend class Platform;
    std::weak_ptr<Platform> platform_, madeFor_;
};

// A section image: its tiles left to right, by part.
class PlatformSection : public engine::Group {
public:
    PlatformSection() = default;
    std::vector<engine::DisplayObjectPtr> left, middle, right;
};

class Platform : public engine::Group,
                 public vl::StateMachine,
                 public vl::ImprovedTransitionControls,
                 public ObstaclePlatform {
public:
    using Callback = std::function<void()>;

    // `new`. Raises vl::Error for a platform without a tile size, a moving one without a speed
    // or a hole, or items or blocks without a tile offset.
    static std::shared_ptr<Platform> create(engine::App& app, const PlatformParams& params);
    // Spare pickup, obstacle and sprite lists for `platforms` platforms of up to `tiles` tiles,
    // made while a run loads: the first platforms of play take them instead of new room.
    static void reserveSpareLists(std::size_t platforms, int tiles);
    // Room in create's pool for `platforms` platforms, made while a run loads (blocks only: no
    // platform is made).
    static void reserve(engine::App& app, std::size_t platforms);
    Platform(engine::App& app, PlatformParams params);
    ~Platform() override;
    std::string typeName() const override { return "platform"; }
    VL_BOUND(Platform);

    // ---- the module's pools ----
    static void initCaches(engine::App& app);
    static void cleanCaches(engine::App& app);

    // ---- sensor and body ----
    void addSensor();
    void removeSensor();
    const std::shared_ptr<PlatformSensor>& sensor() const { return sensor_; }
    void activate();
    // Body and sensor asleep and inactive, then every obstacle deactivated, last first.
    void deactivate();
    std::shared_ptr<engine::Body> body() const;

    // ---- the own tweens, with its obstacles and pickups ----
    void pause();
    void resume();
    void stop();
    void move(double time, double x, double y, Callback onComplete = {});
    void moveLoop(int orientation);
    // The moving type's two ends for the current width.
    double movingLeftX() const;
    double movingRightX() const;

    // ---- inputs ----
    // kPlatformInputVanish parameters: `callback` once the platform is gone through; `isBall`
    // when the hero lands as a ball.
    void vanish(Callback callback = {}, bool isBall = false);
    void start();

    // ---- placement (see PlatformPlacement.cpp) ----
    // A free x in the parent's coordinates for a pickup (no blockType) or an obstacle, with the
    // platform taken to stand at `reference`; nothing when none was found in ten attempts.
    std::optional<double> sortPosition(double reference = 0, std::optional<std::string_view> blockType = std::nullopt,
                                       double minUsableWidth = 45);
    bool addItem(engine::Group& group, const std::shared_ptr<Item>& item);
    void addItems(engine::Group& group);
    void removeItem(const std::shared_ptr<Item>& item);
    void removeItems();
    bool addBlock(engine::Group& group, const std::shared_ptr<Block>& block);
    void addBlocks(engine::Group& group);
    void deactivateBlock(const std::shared_ptr<Block>& block);
    void removeBlock(const std::shared_ptr<Block>& block);
    void removeBlocks();
    void destroyBlock(const std::shared_ptr<Block>& block);
    // A power-up's hover around its rest y: after a random wait under 1.5 s, legs of 3 s to
    // 3 units above or below it, for as long as it exists.
    static void hover(const std::shared_ptr<Item>& item);
    const std::vector<std::shared_ptr<Item>>& items() const { return items_; }
    const std::vector<std::shared_ptr<Block>>& blocks() const { return blocks_; }

    // ---- fields ----
    const PlatformParams& configuration() const { return params_; }
    const PlatformTypeInfo& typeConfiguration() const { return *typeInfo_; }
    const std::string& type() const { return params_.type; }
    double tileWidth() const { return params_.tileWidth; }
    double tileHeight() const { return params_.tileHeight; }
    bool noBorders() const { return params_.noBorders; }
    const std::shared_ptr<engine::Group>& imageGroup() const { return imageGroup_; }
    const std::vector<std::shared_ptr<PlatformSection>>& images() const { return images_; }
    const std::vector<std::shared_ptr<engine::Sprite>>& sprites() const { return sprites_; }
    // The fixtures in body order (the run rebuilds the body from them after a floor breaks).
    const std::vector<engine::FixtureDef>& rawShapes() const { return rawShapes_; }
    // Takes the fixture at `index` (0-based, body order) out of rawShapes and gives the
    // platform a new static body made of the rest; nothing for an index beyond them.
    void removeRawShape(std::size_t index);
    const std::vector<PlatformRect>& platformRects() const { return platformRects_; }
    // The largest section's ends, in the parent's coordinates of a platform standing at x 160.
    double leftOfLargestSection() const override { return leftOfLargest_; }
    double rightOfLargestSection() const override { return rightOfLargest_; }
    // The drawn width of the strip.
    double drawnWidth() const;

    // ---- construction steps ----
    struct SectionShape {
        engine::FixtureDef fixture;
        PlatformRect rect;
    };
    SectionShape newPlatformSectionShape(int firstTile, int lastTile, bool largestSection);
    SectionShape newPlatformHoleShape(int position, int size);
    std::shared_ptr<PlatformSection> newPlatformSectionImage(int firstTile, int lastTile, bool noBorders);
    std::shared_ptr<PlatformSection> newPlatformHoleImage(int position, int size);
    engine::FixtureDef newPlatformSensorShape() const;
    // Every section tile back to its pool (or destroyed when the pool is full).
    void addPlatformImagesToCache();

protected:
    // A removed platform gives its tiles back before the tree goes.
    void finalizeTree() override;

private:
    void build();
    void installMachine();
    engine::FixtureDef fixtureOver(double left, double right, double top, double bottom) const;
    engine::DisplayObjectPtr takeTile(std::string_view type, std::string_view part, bool& isSprite);
    // How wooden tiles crack: their sequence, then after `delay` a tween of `time` ms drifting
    // sideways by up to drift x time, falling by (fall + up to fallSpread) x time and turning
    // within +-turn x time degrees.
    struct Crack {
        std::string_view sequence;
        double delay, time, drift, fall, fallSpread, turn;
        std::string_view easing;
    };
    // What a crack ends with once its sprites' first loop is over (after the vanish's callback):
    // the break-apart's end (the picture goes, and the body unless a ball broke it) or the hole
    // break's (the floors go). Kept in the platform, so that the sprite listener holds only it.
    struct CrackEnd {
        enum class Kind { Apart, Floors } kind = Kind::Apart;
        bool isBall = false;
        Callback callback;
    };
    void crack(const std::vector<std::shared_ptr<engine::Sprite>>& sprites, const Crack& how, CrackEnd then);
    void finishCrack();
    void breakApart(bool isBall, Callback callback);
    void breakFloors(Callback callback);
    // move with the tween's own completion callback.
    void moveTween(double time, double x, double y, vl::TweenCallback onComplete);
    void removeFloors();
    void rebuildBody();
    void disappear();
    // Each obstacle's and each pickup's pause or resume (PlatformPlacement.cpp).
    void pauseCarried();
    void resumeCarried();
    struct PendingVanish {
        Callback callback;
        bool isBall = false;
    };

    engine::App& app_;
    PlatformParams params_;
    const PlatformTypeInfo* typeInfo_ = nullptr;
    std::shared_ptr<engine::Group> imageGroup_;
    std::vector<std::shared_ptr<PlatformSection>> images_;
    std::vector<std::shared_ptr<engine::Sprite>> sprites_;
    std::vector<engine::FixtureDef> rawShapes_;
    std::vector<PlatformRect> platformRects_;
    double leftOfLargest_ = 0, rightOfLargest_ = 0;
    std::shared_ptr<PlatformSensor> sensor_;
    std::vector<std::shared_ptr<Item>> items_;
    std::vector<std::shared_ptr<Block>> blocks_;
    std::vector<std::shared_ptr<PlatformSection>> floors_;  // hole-break floors, not pooled
    std::vector<std::size_t> floorFixtures_;                // their places in rawShapes_
    double drawnWidth_ = 0;
    PendingVanish pending_;
    CrackEnd crackEnd_;
    engine::ScopedConnection breakListener_;
};

// The module: the fifteen tile pools shared by every platform; loading it sets the state and
// input names as globals. Its face: `new`, `initCaches`, `cleanCaches`.
class PlatformModule : public vl::ModuleObject {
public:
    static constexpr std::size_t kCornerPoolSize = 4, kMiddlePoolSize = 30;
    explicit PlatformModule(engine::App& app);
    std::string typeName() const override { return "Platform"; }
    VL_BOUND(PlatformModule);
    // "left" | "middle" | "right" + the type's name without "kPlatformType" + "CacheId".
    static std::string poolId(std::string_view type, std::string_view part);
    // The same as a key, made once.
    static const vl::Value& poolKey(std::string_view type, std::string_view part);
    vl::CachePools& pools() { return *pools_; }

private:
    std::shared_ptr<vl::CachePools> pools_;
};

}  // namespace game
