// Placement of pickups and obstacles on a platform's solid sections: random x positions inside
// the screen, away from the holes and from what the platform already carries, snakes inside the
// largest section and spikes at whole-tile steps from fixed offsets.
#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

namespace {

constexpr double kMinDistance = 30;
constexpr double kPlacementMargin = 20;
constexpr double kSpikesRightOffset = 46, kSpikesLeftOffset = 45;
constexpr double kSpikesMargin = 68;
constexpr int kAttempts = 10;
constexpr double kItemHeight = 30, kWatermelonHeight = 60, kBlockHeight = 39;
constexpr double kSpikesScale = 0.97, kSpikesDrop = 18;
constexpr double kHoverTime = 3000, kHoverReach = 3, kHoverWait = 1500;

// Drops each entry that holds the same pointer and leaves the list as it was when there is none.
template <class T>
void eraseFrom(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

}  // namespace

// Narrows each solid section to the span an object's centre may take, then draws candidates until
// one passes every test. The result is only a proposal: later calls avoid it only once the caller
// has put the object in `items_` or `blocks_`.
std::optional<double> Platform::sortPosition(double reference, std::optional<std::string_view> blockType,
                                             double minUsableWidth) {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    const TileOffset ends = params_.tileOffset.value_or(TileOffset{});
    const double h = minUsableWidth / 2, w = drawnWidth(), tw = params_.tileWidth;
    const double limitLeft = reference - w / 2 + ends.left * tw;
    const double limitRight = reference + w / 2 - h - ends.right * tw;

    struct Usable {
        double left, width;
    };
    // Kept from call to call (event thread only; nothing here calls back).
    static std::vector<Usable> usable;
    usable.clear();
    for (const PlatformRect& r : platformRects_) {
        // The rectangle's x is its left edge relative to the platform's centre. With reference
        // 160, x -100, width 200 and h 22.5, a section allows 82.5 to 237.5 unless the screen or
        // the platform's limits cut it further.
        const double left = std::max({g.screenLeft + kPlacementMargin, limitLeft, reference + r.x + h});
        const double right = std::min({g.screenRight - kPlacementMargin, limitRight, reference + r.x + r.width - h});
        // A section narrower than minUsableWidth ends up with right below left and is dropped; one
        // of exactly that width stays, with a single possible x.
        if (right >= left) usable.push_back({left, right - left});
    }
    // Leaving here also keeps the draw below from being asked for an index between 1 and 0.
    if (usable.empty()) return std::nullopt;

    const bool spikes = blockType == kObstacleTypeSpikes, snake = blockType == kObstacleTypeSnake;
    auto& random = app_.random();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The index counts the usable sections, not `platformRects_`: when the first rectangle was
        // dropped, index 1 is a later one.
        const auto index = static_cast<std::size_t>(random.integer(1, static_cast<std::int64_t>(usable.size())));
        const Usable& u = usable[index - 1];
        // Drawn on each attempt, even for objects that ignore it, so making it conditional would
        // shift the later draws of the shared generator.
        const auto k = static_cast<double>(random.integer(0, static_cast<std::int64_t>(std::floor(u.width / tw))));
        double x;
        // Spikes step left from the right end of the first usable section and right from the left
        // end of the second; in further sections they take a free x like everything else. With
        // left 80, width 155 and 32-unit tiles, k runs from 0 to 4: k 1 gives 157, while k 4 gives
        // 61, which the rectangle test below rejects.
        if (spikes && index == 1)
            x = u.left + u.width - kSpikesRightOffset - tw * k;
        else if (spikes && index == 2)
            x = u.left + kSpikesLeftOffset + tw * k;
        else
            x = u.left + static_cast<double>(random.integer(0, static_cast<std::int64_t>(std::trunc(u.width))));
        // Only x counts, and exactly 30 apart is accepted: an object at 150 rules out 121 but not
        // 120.
        auto tooClose = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(), [&](const auto& o) { return std::abs(o->x() - x) < kMinDistance; });
        };
        if (tooClose(items_) || tooClose(blocks_)) continue;
        // The largest section's ends are stored for a platform standing at x 160 and are not
        // shifted by `reference`, so a snake's caller has to pass that same centre.
        if (snake && (x < leftOfLargest_ || x > rightOfLargest_)) continue;
        if (spikes && (x < limitLeft + kSpikesMargin || x > limitRight - kSpikesMargin)) continue;
        // Spikes stepped a whole number of tiles from their offset may leave their rectangle, and
        // with it the screen or the section: such a step is no place for them.
        if (spikes && (x < u.left || x > u.left + u.width)) continue;
        return x;
    }
    // Ten rejected draws do not prove the platform is full, so callers treat this as an ordinary
    // outcome and drop the object.
    return std::nullopt;
}

// ---- pickups ----

bool Platform::addItem(engine::Group& group, const std::shared_ptr<Item>& item) {
    // Tested before the search, so a refused power-up uses up no random draws.
    if (isPowerUp(item->type) && app_.get<RunEconomy>().upgradeLevel(item->type) <= 1) return false;
    // The search assumes a platform centred on the screen, whatever its current x.
    const auto x = sortPosition(vl::screenGeometry(app_).centerX);
    if (!x) return false;
    // The height comes from the platform's y at this moment, so the platform must already stand at
    // its final height.
    item->setPosition(*x, this->y() - kItemHeight);
    group.insert(item);
    items_.push_back(item);
    item->platform = std::static_pointer_cast<vl::Object>(self());
    return true;
}

void Platform::addItems(engine::Group& group) {
    if (params_.type == kPlatformTypeFullBreak) {
        auto watermelon = Item::create(app_, kCoinType2);
        // addItem writes the usual 30-unit height, so the watermelon's 60 can only be set after it
        // succeeds.
        if (addItem(group, watermelon))
            watermelon->setY(this->y() - kWatermelonHeight);
        else
            watermelon->removeSelf();
        return;
    }
    for (const ItemRef& record : params_.items) {
        auto item = Item::create(app_, record->type);
        if (!addItem(group, item)) {
            // A refused pickup never entered `items_`, so removing it from the display is enough.
            item->removeSelf();
            continue;
        }
        if (item->type == kCoinType1) {
            if (item->sprite) item->sprite->setFrame(static_cast<std::size_t>(app_.random().integer(1, 6)));
        } else {
            // Has to follow addItem, because the hover takes the pickup's current y as its rest
            // height.
            hover(item);
        }
    }
}

namespace {
// One hover leg of a pickup resting at `restY`, toward `up ? rest - reach : rest + reach`; its
// end starts the other way, for as long as the pickup is on the stage. The legs hold only what
// they need (in place in the tween's and the timer's callbacks).
void platformHoverLeg(const std::weak_ptr<Item>& weak, double restY, bool up) {
    auto it = weak.lock();
    if (!it || it->isRemoved()) {
        if (it) it->app().console().print("Warning: item.y is nil. Cancelling transition. item.type ==" + std::string(it->type));
        return;
    }
    vl::TweenParams p;
    // Targets are measured from the rest height, not the current y, so the legs do not drift. A
    // pickup resting at 100 that starts upward goes to 97, then 103, then 97: the first leg covers
    // 3 units, the later ones 6 in the same time.
    p.y = restY + (up ? -kHoverReach : kHoverReach);
    p.time = kHoverTime;
    p.transition = "inOutSine";
    p.onComplete = [weak, restY, up](const vl::Value&) { platformHoverLeg(weak, restY, !up); };
    it->startTransition(vl::VLTransitionImproved::to(it->app(), vl::TweenObject(std::static_pointer_cast<engine::DisplayObject>(it)), p));
}
}  // namespace

void Platform::hover(const std::shared_ptr<Item>& item) {
    // Read once; a vertical move made after this call is undone by the next leg.
    const double restY = item->y();
    std::weak_ptr<Item> weak = item;
    auto& app = item->app();
    const bool up = app.random().real() < 0.5;
    item->startTimer(kItemHoverTimer, app.random().real() * kHoverWait,
                     [weak, restY, up](const auto&) { platformHoverLeg(weak, restY, up); });
}

void Platform::removeItem(const std::shared_ptr<Item>& item) {
    if (!item) return;
    // `item` may refer to the list's own entry, as it does from removeItems, so it must be used
    // before the erase below ends that entry.
    item->removeSelf();
    eraseFrom(items_, item);
}

// Ends only because each call shortens the list; a null entry would be skipped by removeItem and
// keep the loop running.
void Platform::removeItems() {
    while (!items_.empty()) removeItem(items_.back());
}

// ---- obstacles ----

bool Platform::addBlock(engine::Group& group, const std::shared_ptr<Block>& block) {
    const auto x = sortPosition(vl::screenGeometry(app_).centerX, block->type);
    if (!x) return false;
    block->setPosition(*x, this->y() - kBlockHeight);
    group.insert(block);
    if (block->type == kObstacleTypeSpikes) {
        block->setYScale(kSpikesScale);
        // With the platform at y 400, spikes go from 361 to 362 here, and addBlocks then lowers
        // them to 380.
        block->setY(block->y() + 1);
    }
    blocks_.push_back(block);
    block->platform = std::static_pointer_cast<Platform>(self());
    return true;
}

void Platform::addBlocks(engine::Group& group) {
    auto& pool = app_.get<BlockModule>();
    for (const BlockRef& record : params_.blocks) {
        // The record's type is looked up in place: a pooled obstacle needs no parameters.
        auto block = pool.getBlockFromCache(record->type);
        if (!block) {
            block = Block::create(app_, {record->type, record->timeToMenace, record->timeToStab, record->timeToRetract});
            // Only a newly made obstacle is reset here; one from the pool skips this branch.
            block->resetState();
        }
        if (block->type == kObstacleTypeSnake)
            app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXEnemySnake);
        if (!addBlock(group, block)) {
            block->removeSelf();
            continue;
        }
        if (block->type == kObstacleTypeSnake) {
            block->transitionWithInput(kObstacleInputRollRight);
        } else if (block->type == kObstacleTypeSpikes) {
            block->setY(block->y() + kSpikesDrop);
            // Without gravity the spikes stay at the height just set instead of falling.
            if (auto body = block->body()) body->setGravityScale(0);
        }
    }
}

// Stops vertical motion but keeps the horizontal speed, and leaves the obstacle in `blocks_`. An
// exploding one is not touched.
void Platform::deactivateBlock(const std::shared_ptr<Block>& block) {
    if (!block || block->state() == kObstacleStateExplode) return;
    if (auto body = block->body()) {
        body->setGravityScale(0);
        body->setLinearVelocity(body->linearVelocity().x, 0);
    }
}

void Platform::removeBlock(const std::shared_ptr<Block>& block) {
    if (!block) return;
    // The obstacle leaves the display here only when the pool refuses it; either way the platform
    // forgets it.
    if (!app_.get<BlockModule>().addBlockToCache(block)) block->removeSelf();
    eraseFrom(blocks_, block);
}

void Platform::removeBlocks() {
    while (!blocks_.empty()) removeBlock(blocks_.back());
}

// Unlike removeBlock, never offers the obstacle to the pool.
void Platform::destroyBlock(const std::shared_ptr<Block>& block) {
    if (!block) return;
    block->removeSelf();
    eraseFrom(blocks_, block);
}

void Platform::pauseCarried() {
    for (const auto& b : blocks_) b->pause();
    for (const auto& i : items_) i->pause();
}

void Platform::resumeCarried() {
    for (const auto& b : blocks_) b->resume();
    for (const auto& i : items_) i->resume();
}

}  // namespace game
