// Pickups and the power-up sensors on the virtual clock with real bodies: collecting a coin,
// the golden watermelon's flight and its "10", pausing, removal ending the tweens, the magnet pulling coins (and never a
// power-up) towards its centre, and the smasher's flag.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/Text.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "game/Screens/ScreenGame/SmasherEffect.hpp"
#include "game/Sprites/SpriteItem.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using namespace game;
using run_objects::Rig;

// Also the base of the magnet's fixture, which adds a sensor to the same rig.
struct Items : ::testing::Test {
    Rig rig;
    // The item has its body as soon as it is made, with no separate call for it as the hero needs.
    std::shared_ptr<Item> make(std::string_view type, double x = 0, double y = 0) {
        auto item = Item::create(*rig.t, {.type = std::string(type)});
        item->setPosition(x, y);
        rig.camera->insert(item);
        return item;
    }
    const VLAudioConfig& sounds() { return rig.t->get<VLAudioConfig>(); }
};

TEST_F(Items, EachTypeHasItsBodySoundAndValue) {
    struct Case {
        std::string_view type;
        std::string_view firstSequence;
        vl::SoundInfoPtr sound;
        // Null for a type that is collected without a sound of its own.
        double volume;
        // What a coin is worth. Power-ups have no value, and that absence is what sets them apart
        // in the checks below.
        std::optional<int> value;
    };
    const Case cases[] = {
        {kCoinType1, kItemRotateSequence, sounds().kSFXCollectCoin, 0.2, 1},
        {kCoinType2, kItemRotateSequence, sounds().kSFXCollectWatermelon, 1, 10},
        {kPowerUpMagnetic, kItemIdleSequence, nullptr, 1, std::nullopt},
        {kPowerUpSmasher, kItemIdleSequence, sounds().kSFXCollectSmasher, 1, std::nullopt},
        {kPowerUpFreeze, kItemIdleSequence, sounds().kSFXCollectHourglass, 1, std::nullopt},
        {kPowerUpCoinsRain, kItemIdleSequence, sounds().kSFXCollectCornucopia, 1, std::nullopt},
        {kPowerUpShield, kItemIdleSequence, sounds().kSFXCollectShield, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto item = make(c.type);
        EXPECT_EQ(item->getField(vl::Value("bodyId")).asString(), kBodyItem);
        EXPECT_EQ(item->sprite->sequence(), c.firstSequence);
        EXPECT_TRUE(item->sprite->isPlaying());
        EXPECT_TRUE(item->overlaySprite->isPlaying());
        EXPECT_EQ(item->overlaySprite->sequence(), kSparkleOverlaySequence);
        EXPECT_EQ(item->configuration->value, c.value);
        // The two sources must agree: a type is a power-up exactly when its configuration has no
        // value.
        EXPECT_EQ(isPowerUp(c.type), !c.value);
        ASSERT_TRUE(item->body());
        EXPECT_TRUE(item->body()->isSensor());
        // Damping this strong holds an item where it was put, although its body is a moving one
        // under gravity.
        EXPECT_EQ(item->body()->linearDamping(), 10000);
        EXPECT_EQ(item->collectedSound.has_value(), c.sound != nullptr);
        if (c.sound) {
            EXPECT_EQ(item->collectedSound->title, c.sound);
            EXPECT_EQ(item->collectedSound->volume, c.volume);
        }
        item->removeSelf();
    }
    // An unknown type is an error that names it, unlike an unknown hero, who is replaced by the
    // default one.
    EXPECT_EQ(testing_support::errorOf([&] { Item::create(*rig.t, {.type = "kPowerUpGone"}); }),
              "ERROR : Item : new - no item type kPowerUpGone");
}

TEST_F(Items, ACollectedCoinPlaysItsAnimationAndSoundThenCompletes) {
    auto coin = make(kCoinType1, 100, 100);
    // Unlocked first, so that the damping found after the collection shows that collecting locks
    // the coin in place again.
    coin->lockInPlace(false);
    EXPECT_EQ(coin->body()->linearDamping(), 0);
    int completed = 0;
    coin->collect([&] { ++completed; });
    EXPECT_TRUE(coin->isCollected());
    EXPECT_EQ(coin->sprite->sequence(), kItemCollectSequence);
    EXPECT_EQ(coin->body()->linearDamping(), 10000);
    ASSERT_TRUE(rig.playing(sounds().kSFXCollectCoin));
    EXPECT_NEAR(*rig.playing(sounds().kSFXCollectCoin), 0.2, 1e-9);
    // 17 frames are 283 ms and 19 are 317 ms, on either side of the sequence's 300 ms.
    rig.frames(17);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(coin->sprite->isVisible());
    rig.frames(2);  // the three frames' 300 ms have run once
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(coin->sprite->isVisible());
    // With the listener gone, later sprite events can't complete the collection again, which the
    // extra second below confirms.
    EXPECT_FALSE(coin->spriteEventListener);
    rig.frames(60);
    EXPECT_EQ(completed, 1);
}

// However the collection is asked for, the completion called is the one of the last request,
// once, when the collect sequence ends.
TEST_F(Items, ACollectionCompletesWithTheCompletionOfItsLastRequest) {
    // Each case gets an item and a log, asks for the collection in its own way, and lists the
    // completions that are expected to run, in order.
    struct Case {
        std::string name;
        std::function<void(Item&, std::vector<std::string>&)> collect;
        std::vector<std::string> called;
    };
    // The returned function keeps a reference to the log, so it must have run or been dropped
    // before the log goes out of scope.
    const auto record = [](std::vector<std::string>& log, std::string what) {
        return [&log, what] { log.push_back(what); };
    };
    const Case cases[] = {
        {"collect()", [&](Item& i, auto& log) { i.collect(record(log, "first")); }, {"first"}},
        {"the input with its parameters",
         [&](Item& i, auto& log) { i.transitionWithInput(kItemInputCollect, {record(log, "given")}); },
         {"given"}},
        {"collect() again before the end",
         [&](Item& i, auto& log) {
             // The second request arrives while the first is still playing. It replaces the
             // completion, so "first" is never logged.
             i.collect(record(log, "first"));
             i.collect(record(log, "second"));
         },
         {"second"}},
        {"collect(), then the input without a completion",
         [&](Item& i, auto& log) {
             i.collect(record(log, "first"));
             // A request without a completion replaces the earlier one as well, so here nothing is
             // called.
             i.transitionWithInput(kItemInputCollect);
         },
         {}},
        {"the input, then collect()",
         [&](Item& i, auto& log) {
             i.transitionWithInput(kItemInputCollect, {record(log, "given")});
             i.collect(record(log, "second"));
         },
         {"second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto coin = make(kCoinType1, 100, 100);
        std::vector<std::string> log;
        c.collect(*coin, log);
        EXPECT_TRUE(coin->isCollected());
        // About 417 ms, enough for the 300 ms sequence to end even when a second request came in.
        rig.frames(25);
        EXPECT_EQ(log, c.called);
        EXPECT_FALSE(coin->sprite->isVisible());
        // The completion is let go once the collection ends, and with it whatever it captured.
        EXPECT_FALSE(coin->collectCompletion);
        coin->removeSelf();
    }
}

TEST_F(Items, TheWatermelonFliesFromSideToSideUntilCollected) {
    // Collecting the watermelon puts up a text label, so a text style is set up before that
    // happens.
    vl::VLStyle::of(*rig.t).configureDefaultStyleSheet(vl::Value::record(
        {{"text", vl::Value::record({{21, vl::Value::record({{"size", 18}, {"color", vl::Value::array({1, 1, 1, 1})}})}})}}));
    auto melon = make(kCoinType2, 0, 300);
    EXPECT_EQ(melon->state(), kItemStateFlyRight);
    melon->setX(120);  // the platform's placement lasts one frame
    rig.frames(1);
    // The flight sets x itself, starting from the left edge, so the 120 given from outside is gone
    // after one frame.
    EXPECT_LT(melon->x(), 1);
    // With the frame before this makes 240 frames, 4000 ms, the length of one leg from 0 to 280.
    rig.frames(239);  // 4000 ms
    EXPECT_NEAR(melon->x(), 280, 1e-9);
    rig.frames(1);
    EXPECT_EQ(melon->state(), kItemStateFlyLeft);
    rig.frames(240);
    // A leg begun in the last one's completion steps from the next frame.
    EXPECT_NEAR(melon->x(), 40, 0.1);
    EXPECT_NEAR(melon->y(), 300, 0.5);  // locked in place, whatever the gravity
    rig.frames(1);
    EXPECT_EQ(melon->state(), kItemStateFlyRight);
    // About half of the 240 frames that a leg takes, so the collection happens in full flight.
    rig.frames(119);  // half way to the right
    const double before = melon->x();
    int completed = 0;
    // Counted before the collection, so the label shows up as exactly one more child of the stage.
    const std::size_t onStage = rig.t->get<engine::Display>().stage()->numChildren();
    melon->collect([&] { ++completed; });
    EXPECT_TRUE(rig.playing(sounds().kSFXCollectWatermelon));
    auto stage = rig.t->get<engine::Display>().stage();
    ASSERT_EQ(stage->numChildren(), onStage + 1);
    auto label = std::dynamic_pointer_cast<engine::Text>(stage->children().back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "10");
    // The label is on the stage and not in the camera's group, so the melon's position has to be
    // converted to content coordinates before the two can be compared.
    const engine::Point at = melon->localToContent(0, 0);
    EXPECT_NEAR(label->x(), at.x, 1e-9);
    EXPECT_NEAR(label->y(), at.y - 16, 1e-9);
    rig.frames(30);
    EXPECT_GT(melon->x(), before);  // the flight goes on while the animation plays
    EXPECT_LT(label->y(), at.y - 16);
    // After 500 ms the 300 ms collect sequence has completed, though the leg is still under way.
    EXPECT_EQ(completed, 1);
    rig.frames(30);  // 1000 ms: the label has risen, faded and gone
    EXPECT_TRUE(label->isRemoved());
    // The leg had 119 frames behind it, and 60 and 200 more take it past its 240. It runs out at
    // 280, and its end must not send a collected melon into another leg.
    rig.frames(200);  // past the end of the leg: the fly input is ignored
    EXPECT_EQ(melon->state(), kItemStateCollected);
    EXPECT_NEAR(melon->x(), 280, 0.1);
}

TEST_F(Items, PausingFreezesTheFlightTheHoverAndTheSprites) {
    auto melon = make(kCoinType2);
    rig.frames(60);
    const double x = melon->x();
    (void)melon->startTimer(std::string(kItemHoverTimer), 500, [](const vl::TimerEvent&) {});
    melon->pause();
    EXPECT_FALSE(melon->sprite->isPlaying());
    EXPECT_FALSE(melon->overlaySprite->isPlaying());
    // A paused timer is looked up separately from the running ones; after the resume it is found
    // among those again.
    EXPECT_TRUE(melon->pausedTimer(vl::Value(kItemHoverTimer)));
    // Two seconds, longer than the 500 ms timer, which must still be there to go on after the
    // resume.
    rig.frames(120);
    EXPECT_EQ(melon->x(), x);
    melon->resume();
    EXPECT_TRUE(melon->sprite->isPlaying());
    EXPECT_TRUE(melon->timer(vl::Value(kItemHoverTimer)));
    rig.frames(10);
    EXPECT_GT(melon->x(), x);
}

// Leaving the stage ends an item's tweens there and then: the watermelon's leg under way and a
// hover, whether the item goes by itself (collected) or with the group that holds it (carried off
// with its platform). Nothing warns of a missing object a frame later, and no tween keeps the
// item alive.
TEST_F(Items, RemovalEndsTheItemsTweensAtOnce) {
    struct Case {
        const char* name;
        std::string_view type;
        bool hover;           // a hover tween started on it, as a platform does for a power-up
        bool withItsGroup;    // removed with its holder, else by itself
    };
    const Case cases[] = {
        {"melon by itself", kCoinType2, false, false},
        {"melon with its group", kCoinType2, false, true},
        {"hovering power-up by itself", kPowerUpSmasher, true, false},
        {"hovering melon with its group", kCoinType2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = engine::Group::create();
        rig.camera->insert(holder);
        auto item = Item::create(*rig.t, {.type = std::string(c.type)});
        item->setPosition(100, 300);
        holder->insert(item);
        // Taken after the item is made, so a melon's own leg may already be counted. The check at
        // the end is therefore an upper bound and not an equality.
        const std::size_t tweensBefore = vl::VLTransitionImproved::transitionStack(*rig.t).size();
        // The hover lasts 1000 ms and removal comes 500 ms in, so the tween is cut off half way.
        if (c.hover)
            (void)item->startTransition(vl::VLTransitionImproved::to(*rig.t, std::static_pointer_cast<engine::DisplayObject>(item),
                                                                     {.y = 290, .transition = "inOutSine", .time = 1000}));
        rig.frames(30);
        // Makes sure that there is a tween to end; without one the checks below would pass for
        // nothing.
        ASSERT_FALSE(item->transitionIds().empty());
        if (c.withItsGroup)
            holder->removeSelf();
        else
            item->removeSelf();
        EXPECT_TRUE(item->transitionIds().empty());
        // The test gives up its own reference while the holder is still in scope, so expiry shows
        // that neither a tween nor the removed group keeps the item.
        std::weak_ptr<Item> weak = item;
        item.reset();
        EXPECT_TRUE(weak.expired()) << "a tween still holds the removed item";
        // Empties what was printed so far, so that the search below sees only the frames after the
        // removal.
        rig.t->console().take();
        rig.frames(2);
        for (const std::string& line : rig.t->console().lines()) EXPECT_EQ(line.find("Transition Warning"), std::string::npos) << line;
        EXPECT_LE(vl::VLTransitionImproved::transitionStack(*rig.t).size(), tweensBefore);
        holder->removeSelf();
    }
}

struct Magnet : Items {
    // Built with the app of the base fixture, which is complete before this member is initialized.
    // The contact connection is declared after the magnet and so is released before it.
    std::shared_ptr<MagneticEffect> magnet = MagneticEffect::create(*rig.t);
    engine::ScopedConnection contacts;
    void SetUp() override {
        magnet->setPosition(160, 240);
        rig.camera->insert(magnet);
        // Without this the sensor would fall, and the distances that the tests rely on would
        // change.
        magnet->body()->setGravityScale(0);
        magnet->deactivate();  // as the run keeps it until a magnet is picked up
        // What the run's contact listener on the sensor does.
        contacts = magnet->on<engine::CollisionEvent>([this](const engine::CollisionEvent& e) {
            // Only the start of a contact matters. Leaving the circle does not release an item
            // that is already held.
            if (e.phase == engine::CollisionPhase::Began)
                magnet->startAttractingItem(std::dynamic_pointer_cast<Item>(e.other));
            return false;
        });
    }
};

TEST_F(Magnet, PullsTheCoinsInItsCircleAndNoPowerUp) {
    EXPECT_FALSE(magnet->isActive);
    EXPECT_FALSE(magnet->body()->isBodyActive());
    EXPECT_TRUE(magnet->body()->isFixedRotation());
    // The shield stands as far from the centre as this coin, on the other side, so it is left
    // alone for its type and not for its distance.
    auto coin = make(kCoinType1, 260, 240);     // 100 from the centre
    auto far = make(kCoinType1, 160, 400);      // 160 away: outside the circle
    auto shield = make(kPowerUpShield, 60, 240);
    magnet->activate();
    EXPECT_TRUE(magnet->sprite->isVisible());
    EXPECT_TRUE(magnet->sprite->isPlaying());
    ASSERT_TRUE(rig.playing(sounds().kSFXPowerupMagnetLoop));
    EXPECT_NEAR(*rig.playing(sounds().kSFXPowerupMagnetLoop), 0.8, 1e-9);
    // Two frames give the activated sensor time to report the contact with the coin.
    rig.frames(2);
    ASSERT_EQ(magnet->attractedItems().size(), 1u);
    EXPECT_EQ(magnet->attractedItems().front(), coin);
    rig.frames(5);  // the next pull (every 100 ms)
    // Negative x points from 260 towards the centre at 160.
    EXPECT_NEAR(coin->body()->linearVelocity().x, -600, 1e-3);
    EXPECT_LT(std::abs(coin->body()->linearVelocity().y), 50);  // a step or two of gravity since
    // The pull has to take away the damping that locks an item in place, or the coin would stop
    // again at once.
    EXPECT_EQ(coin->body()->linearDamping(), 0);
    EXPECT_EQ(shield->body()->linearVelocity().x, 0);
    EXPECT_EQ(far->body()->linearVelocity().x, 0);
    rig.frames(6);
    // At 600 a second, 100 ms is up to 60 units, so below 240 is a cautious bound for a coin that
    // started at 260.
    EXPECT_LT(coin->x(), 240);
    // Deactivated, the magnet keeps pulling what it holds.
    magnet->deactivate();
    EXPECT_FALSE(rig.playing(sounds().kSFXPowerupMagnetLoop));
    EXPECT_FALSE(magnet->sprite->isVisible());
    const double x = coin->x();
    // Another pull's interval with the magnet off: activity decides what is newly caught, not
    // whether held coins keep moving.
    rig.frames(6);
    EXPECT_LT(coin->x(), x);
    EXPECT_EQ(magnet->attractedItems().size(), 1u);
    // A coin that is gone leaves the list at the next pull.
    coin->removeSelf();
    rig.frames(6);
    EXPECT_TRUE(magnet->attractedItems().empty());
}

TEST_F(Magnet, ACoinAtTheVeryCentreStaysPut) {
    auto coin = make(kCoinType1, 160, 240);
    // Asked for twice with the same coin, which must be listed once.
    magnet->startAttractingItem(coin);
    magnet->startAttractingItem(coin);
    EXPECT_EQ(magnet->attractedItems().size(), 1u);
    // Called directly, without waiting for the timer. The coin is at the centre, so its direction
    // has no length, and dividing by that would give values that are not numbers and spread into
    // the position.
    magnet->updateAttractedItems();
    const engine::PhysicsVec v = coin->body()->linearVelocity();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    rig.frames(2);
    EXPECT_FALSE(std::isnan(coin->x()) || std::isnan(coin->y()));
}

TEST_F(Magnet, StopAndRemovalEndThePull) {
    auto coin = make(kCoinType1, 200, 240);
    magnet->startAttractingItem(coin);
    magnet->stopAttractingItem(coin.get());
    EXPECT_TRUE(magnet->attractedItems().empty());
    magnet->startAttractingItem(coin);
    // The index is given its type because a plain 0 could also be taken for a null item pointer.
    magnet->stopAttractingItem(std::size_t{0});
    EXPECT_TRUE(magnet->attractedItems().empty());
    // An empty list does not end the pull's timer; removing the magnet does.
    EXPECT_FALSE(magnet->timerIds().empty());
    magnet->removeSelf();
    EXPECT_TRUE(magnet->timerIds().empty());
    // This one is never put on the stage, so here it is stop alone, and no removal, that clears
    // the flag, the list and the timer.
    auto other = MagneticEffect::create(*rig.t);
    other->startAttractingItem(coin);
    other->activate();
    other->stop();
    EXPECT_FALSE(other->isActive);
    EXPECT_TRUE(other->attractedItems().empty());
    EXPECT_TRUE(other->timerIds().empty());
}

// Activating and deactivating only change the flag; stopping has to clear it as well, even when
// the effect is still active.
TEST_F(Items, TheSmasherIsAFlagOnABodyThatTouchesNothing) {
    auto smasher = SmasherEffect::create(*rig.t);
    ASSERT_TRUE(smasher->body());
    EXPECT_TRUE(smasher->body()->isSensor());
    EXPECT_FALSE(smasher->isActive);
    smasher->activate();
    EXPECT_TRUE(smasher->isActive);
    smasher->deactivate();
    EXPECT_FALSE(smasher->isActive);
    smasher->activate();
    smasher->stop();
    EXPECT_FALSE(smasher->isActive);
}

}  // namespace
