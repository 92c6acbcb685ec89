// The dynamic face of the run's object modules: loading them sets their globals, `new` takes
// the parameter records, the objects answer their fields and operations, and the heroes' info
// records are shared.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "tests/game/RunObjectsRig.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using namespace game;
using vl::Value;

// Works as a caller without the C++ types would: each module is a Value whose functions are looked
// up by name, and asObjectOf reaches the C++ object behind a Value where a typed field is to be
// checked. The modules are loaded first because the globals and the constructors are both read
// after that.
TEST(RunObjectModules, LoadSetGlobalsAndMakeObjectsFromRecords) {
    run_objects::Rig rig;
    engine::App& app = *rig.t;
    Value block = vl::require(app, std::string(modules::Screens::Block.full()));
    Value item = vl::require(app, std::string(modules::Screens::Item.full()));
    Value hero = vl::require(app, std::string(modules::Screens::Hero.full()));
    Value magnet = vl::require(app, std::string(modules::Screens::MagneticEffect.full()));
    Value smasher = vl::require(app, std::string(modules::Screens::SmasherEffect.full()));
    // A global's value need not be its own name: the item globals hold names without "Item", while
    // the obstacle ones hold their own names.
    EXPECT_EQ(vl::global(app, "kItemStateInitial"), Value("kStateInitial"));
    EXPECT_EQ(vl::global(app, "kItemInputCollect"), Value("kInputCollect"));
    EXPECT_EQ(vl::global(app, "kObstacleStateRetracting"), Value("kObstacleStateRetracting"));
    EXPECT_EQ(vl::global(app, "kObstacleSpikesTimer"), Value("kObstacleSpikesTimer"));

    // Only timeToStab is given, so timeToMenace must stay unset rather than become zero.
    Value spikes = block.get("new")(Value::record({{"type", kObstacleTypeSpikes}, {"timeToStab", 200}}));
    auto typed = spikes.asObjectOf<Block>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->timeToStab, 200);
    EXPECT_FALSE(typed->timeToMenace);
    EXPECT_EQ(spikes.get("type"), Value(kObstacleTypeSpikes));
    EXPECT_EQ(spikes.get("bodyId"), Value(kBodyBlock));
    // get only returns the function, so the object has to be passed again as its first argument.
    spikes.get("resetState")(spikes);
    EXPECT_EQ(spikes.get("cyclesCount"), Value(1));
    EXPECT_EQ(block.get("addBlockToCache")(spikes), Value(true));
    // The lookup goes by type and must hand back the very block cached on the line before.
    EXPECT_EQ(block.get("getBlockFromCache")(Value::record({{"type", kObstacleTypeSpikes}})), spikes);

    // A nil parameter record is accepted and gives the defaults, a coin of type 1 worth 1.
    Value coin = item.get("new")(Value());
    EXPECT_EQ(coin.get("type"), Value(kCoinType1));
    EXPECT_EQ(coin.get("value"), Value(1));
    int completed = 0;
    // The callback counts into a local by reference, so it has to run before this test returns.
    coin.get("transitionWithInput")(coin, "kInputCollect", Value::record({{"onComplete", vl::Function([&](const vl::Args&) {
                                                                             ++completed;
                                                                             return Value();
                                                                         })}}));
    // The state changes at once, before any frame has run; onComplete is checked only after the
    // frames below, and must have come exactly once.
    EXPECT_EQ(coin.get("state"), Value("kStateCollected"));
    rig.frames(20);
    EXPECT_EQ(completed, 1);

    Value h = hero.get("new")(Value::record({{"type", kHeroTypeNimbo}}));
    // The layers are set through the Value and read back through the typed object: the hit takes
    // one of the two, leaving 1, and still puts the hero in a hit state.
    h.set("shieldLayers", 2);
    h.get("transitionWithInput")(h, kHeroInputHit, Value::record({{"hitTime", 50}}));
    EXPECT_EQ(h.get("state"), Value(kHeroStateHitLeft));
    EXPECT_EQ(h.asObjectOf<Hero>()->shieldLayers, 1);
    // Three frames are enough for a hitTime of 50 to run out and bring the hero back to idle.
    rig.frames(3);
    EXPECT_EQ(h.get("state"), Value(kHeroStateIdle));

    Value info = hero.get("newInfo")(kHeroTypePixie);
    EXPECT_EQ(info.get("name"), Value("Roruv"));
    EXPECT_EQ(info.get("product"), Value(kProductHero2));
    EXPECT_EQ(info.get("icon").get("name"), Value("icon_char_pixie"));
    EXPECT_EQ(hero.get("newInfo")(kHeroTypePixie), info);  // one shared record
    EXPECT_TRUE(hero.get("newInfo")(kHeroTypeNimbo).get("product").isNil());
    // An unknown type answers nil instead of failing.
    EXPECT_TRUE(hero.get("newInfo")("kHeroTypeGone").isNil());

    // Here new is called with no argument at all, not even a nil record.
    Value m = magnet.get("new")();
    m.get("activate")(m);
    EXPECT_EQ(m.get("isActive"), Value(true));
    Value s = smasher.get("new")();
    s.get("activate")(s);
    EXPECT_EQ(s.get("isActive"), Value(true));
}

}  // namespace
