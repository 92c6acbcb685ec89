// The skin registry over the generated hero sheets: every hero skin loads, is got and unloads;
// a loaded skin comes back as it is; the exact lines for bad ids; and the hero type from saved
// data that names no hero.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/SkinsManager.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using game::kSkinTypeHero;
using game::LoadedSkinPtr;
using game::SkinsManager;
using testing_support::errorOf;
using testing_support::TestApp;

// Gives each test below a fresh app with the skins manager and the hero factory taken from it, so
// skins loaded, replaced or unconfigured in one test don't reach the next. Tests drive the manager
// through configure, load, get and unload, then compare pointers to see whether a skin was reused
// or built anew, and compare the console text exactly. The app has to be declared first because
// both references are initialised from it, and the hero factory comes next because the manager has
// no hero skins until it exists.
struct Skins : ::testing::Test {
    TestApp t;
    game::SpriteHero& hero = t->get<game::SpriteHero>();  // configures the six hero skins
    SkinsManager& skins = t->get<SkinsManager>();
    // Taking the lines also empties the console, so each call returns just what was printed since
    // the previous one. An extra call in a test would swallow lines that a later check expects.
    std::vector<std::string> lines() { return t->console().take(); }
};

std::vector<std::string> sequenceNames(const game::LoadedSkin& skin) {
    std::vector<std::string> names;
    for (const auto& s : skin.sequenceData) names.push_back(s.name);
    return names;
}

// Each skin goes through the same cycle of load, check, get and unload, so every hero starts with
// nothing loaded for the type.
TEST_F(Skins, EveryHeroSkinLoadsIsGotAndUnloads) {
    for (const game::HeroSkin& h : game::SpriteHero::heroSkins()) {
        // The result is dereferenced unchecked: a hero added to heroSkins() needs an id in
        // skinIdForHero() too.
        const std::string id(*game::skinIdForHero(h.heroType));
        LoadedSkinPtr skin = skins.loadSkin(kSkinTypeHero, id);
        // This has to be an ASSERT, since the lines below dereference the skin, its sheet and its
        // sheet info.
        ASSERT_TRUE(skin && skin->imageSheet && skin->sheetInfo) << id;
        EXPECT_EQ(skin->skinType, kSkinTypeHero);
        EXPECT_EQ(skin->skinId, id);
        // Just the end of the path is compared, which leaves the directory in front of assets
        // free.
        EXPECT_TRUE(skin->imageSheet->texture()->path().ends_with("assets/ScreenGame/" + std::string(h.sheet) +
                                                                   "-sheet.png"))
            << skin->imageSheet->texture()->path();
        // These are pointers, so the check is that the skin holds the very object
        // scaledImageSheet() hands out, not an equal copy.
        EXPECT_EQ(skin->sheetInfo, vl::scaledImageSheet(*t, "assets.ScreenGame." + std::string(h.sheet) + "-sheet"));
        // The five sequences, in order, with the frames of the hero's names.
        ASSERT_EQ(sequenceNames(*skin), (std::vector<std::string>{"kHeroIdleSequence", "kHeroRunSequence",
                                                                   "kHeroFallSequence", "kHeroHitSequence",
                                                                   "kHeroBallSequence"}));
        const vl::SheetInfo& info = *skin->sheetInfo;
        const auto& seq = skin->sequenceData;
        // The positions 0 to 4 rely on the name check above, which stops the test if the order or
        // the number of sequences differs. A frame name missing from the sheet would make this
        // dereference invalid.
        EXPECT_EQ(seq[0].frames, (std::vector<std::size_t>{*info.getFrameIndex(h.standing)})) << id;
        EXPECT_EQ(seq[1].frames, vl::frameIndexesFromImageSheetByFormat(info, h.runFormat, 1, 6)) << id;
        // The check above builds its expected value with a lookup over the same sheet, so a lookup
        // that came back short could match on both sides. The fixed count of 6 rules that out.
        EXPECT_EQ(seq[1].frames.size(), 6u) << id;
        EXPECT_EQ(seq[2].frames, (std::vector<std::size_t>{*info.getFrameIndex(h.falling)})) << id;
        EXPECT_EQ(seq[3].frames, (std::vector<std::size_t>{*info.getFrameIndex(h.hit)})) << id;
        EXPECT_EQ(seq[4].frames, (std::vector<std::size_t>{*info.getFrameIndex(h.ball)})) << id;
        // Pairs of time in milliseconds and loop count, in sequence order. Just the run is timed,
        // at 400 ms with a loop count of 0, which means endless; the four single-frame sequences
        // have time 0 and play once.
        const std::pair<double, int> timing[] = {{0, 1}, {400, 0}, {0, 1}, {0, 1}, {0, 1}};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(seq[i].time, timing[i].first) << id << " " << seq[i].name;
            EXPECT_EQ(seq[i].loopCount, timing[i].second) << id << " " << seq[i].name;
        }
        EXPECT_EQ(skins.getSkin(kSkinTypeHero), skin);
        skins.unloadSkin(kSkinTypeHero);
        // loadedSkin() answers null without printing, unlike getSkin(), which reports an error
        // when nothing is loaded. The check for an empty console after the loop depends on that
        // difference.
        EXPECT_EQ(skins.loadedSkin(kSkinTypeHero), nullptr);
    }
    EXPECT_TRUE(lines().empty());
    // Twice unloaded: only the warning.
    skins.unloadSkin(kSkinTypeHero);
    EXPECT_EQ(lines(), (std::vector<std::string>{"WARNING : SkinsManager : unloadSkin : skin type\tkSkinTypeHero\tis "
                                                 "not loaded"}));
}

TEST_F(Skins, TheLoadedSkinComesBackAsItIs) {
    int built = 0;
    // The sheet info is ignored, as the test needs only the count of calls and one valid sequence
    // to tell whether the manager ran the callback again.
    auto build = [&](const vl::SheetInfo&) {
        ++built;
        return std::vector<engine::SpriteSequence>{{.name = "all", .frames = {1, 2}}};
    };
    // A new type and id with an image, a data module and a callback: configured and loaded at once.
    LoadedSkinPtr first =
        skins.loadSkin("kSkinTypeTest", "a", "assets/ScreenGame/Items-sheet.png", "assets.ScreenGame.Items-sheet", build);
    ASSERT_TRUE(first);
    EXPECT_TRUE(skins.configuration("kSkinTypeTest", "a"));
    EXPECT_EQ(built, 1);
    LoadedSkinPtr again = skins.loadSkin("kSkinTypeTest", "a");
    // Pointer equality: the second call returns the stored skin, not a new one with the same
    // contents.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->imageSheet, first->imageSheet);
    EXPECT_EQ(built, 1) << "the callback is not called again";
    // Configured already: the extra arguments are ignored.
    EXPECT_EQ(skins.loadSkin("kSkinTypeTest", "a", "assets/ScreenGame/Nimbo-sheet.png", "assets.ScreenGame.Nimbo-sheet",
                             build),
              first);
    EXPECT_EQ(built, 1);
    // Another type keeps its own loaded skin.
    skins.loadSkin(kSkinTypeHero, "kSkinIdHeroNimbo");
    EXPECT_EQ(skins.getSkin("kSkinTypeTest"), first);
}

TEST_F(Skins, AnotherHerosSkinReplacesTheLoadedOne) {
    LoadedSkinPtr nimbo = skins.loadSkin(kSkinTypeHero, "kSkinIdHeroNimbo");
    // The marker has a different index on each sheet, 11 here and 1 on the next hero's, so the
    // number alone shows which sheet a skin came from.
    EXPECT_EQ(nimbo->sheetInfo->getFrameIndex("progressbar_you"), 11u);
    LoadedSkinPtr badger = skins.loadSkin(kSkinTypeHero, "kSkinIdHeroBadger");
    EXPECT_NE(badger->imageSheet, nimbo->imageSheet);
    // The HUD's marker now comes from the new hero's sheet.
    LoadedSkinPtr got = skins.getSkin(kSkinTypeHero);
    EXPECT_EQ(got, badger);
    EXPECT_EQ(got->sheetInfo->getFrameIndex("progressbar_you"), 1u);
    // getSkin with another id loads that skin.
    LoadedSkinPtr bat = skins.getSkin(kSkinTypeHero, std::string_view("kSkinIdHeroBat"));
    EXPECT_EQ(bat->skinId, "kSkinIdHeroBat");
    EXPECT_EQ(skins.getSkin(kSkinTypeHero), bat);
    EXPECT_EQ(skins.getSkin(kSkinTypeHero, std::string_view("kSkinIdHeroBat")), bat);
    // Sprites made from a replaced skin keep their sheet.
    EXPECT_TRUE(nimbo->imageSheet->texture());
}

TEST_F(Skins, ASheetHeldElsewhereIsTheSkinsSheet) {
    // The result must stay in a variable until the comparison, because the test is about a sheet
    // that someone still holds. The hero's id and the sheet's name differ here: this skin is cut
    // from a sheet named after another hero.
    auto held = vl::newImageSheet(*t, std::string("assets/ScreenGame/Zuvi-sheet.png"),
                                  std::string("assets.ScreenGame.Zuvi-sheet"));
    EXPECT_EQ(skins.loadSkin(kSkinTypeHero, "kSkinIdHeroBill")->imageSheet, held.imageSheet);
}

TEST_F(Skins, BadIdsAndArguments) {
    // In the error field, "no error" means that the call returned normally, while an empty string
    // means that it raised an error with no text, having already printed its message to the
    // console. Argument errors work the other way round: the text is in the error and the console
    // stays empty.
    struct Case {
        std::function<void()> call;
        std::string error;                // what it raised
        std::vector<std::string> console;  // what it printed
    };
    auto none = [](const vl::SheetInfo&) { return std::vector<engine::SpriteSequence>{}; };
    const std::string nimboSheet = "assets/ScreenGame/Nimbo-sheet.png", nimboData = "assets.ScreenGame.Nimbo-sheet";
    // The calls are stored as lambdas and run one by one in the loop below. Their order matters
    // for the hero sprite at the end, which needs that no earlier case has loaded a hero skin; all
    // of them fail or only warn, so none does.
    const std::vector<Case> cases = {
        {[&] { skins.loadSkin(kSkinTypeHero, "kSkinIdHeroNobody"); },
         "",
         {"ERROR : SkinsManager : loadSkin : skin\tkSkinTypeHero\tkSkinIdHeroNobody\tis not configured"}},
        {[&] { skins.getSkin(kSkinTypeHero, std::string_view("kSkinIdHeroNobody")); },
         "",
         {"ERROR : SkinsManager : loadSkin : skin\tkSkinTypeHero\tkSkinIdHeroNobody\tis not configured"}},
        // Extra arguments that cannot configure the skin do not.
        {[&] { skins.loadSkin("kSkinTypeOther", "x", nimboSheet, nimboData, nullptr); },
         "",
         {"ERROR : SkinsManager : loadSkin : skin\tkSkinTypeOther\tx\tis not configured"}},
        {[&] { skins.getSkin("kSkinTypeOther"); },
         "",
         {"ERROR : SkinsManager : getSkin : no loaded skin for skinType\tkSkinTypeOther"}},
        {[&] { skins.unconfigureSkin("kSkinTypeOther", "x"); },
         "no error",
         {"WARNING : SkinsManager : unconfigureSkin : inexistent skin type\tkSkinTypeOther"}},
        {[&] { skins.unconfigureSkin(kSkinTypeHero, "x"); },
         "no error",
         {"WARNING : SkinsManager : unconfigureSkin : inexistent skin id\tx\tfor skin type\tkSkinTypeHero"}},
        {[&] { skins.configureSkin("", "x", nimboSheet, nimboData, none); },
         "ERROR : SkinsManager : configureSkin : argument skinType is nil", {}},
        {[&] { skins.configureSkin("t", "", nimboSheet, nimboData, none); },
         "ERROR : SkinsManager : configureSkin : argument skinId is nil", {}},
        {[&] { skins.configureSkin("t", "x", "", nimboData, none); },
         "ERROR : SkinsManager : configureSkin : argument imageSheetFile is not a string", {}},
        {[&] { skins.configureSkin("t", "x", nimboSheet, "", none); },
         "ERROR : SkinsManager : configureSkin : argument sheetInfoPath is not a string", {}},
        {[&] { skins.configureSkin("t", "x", nimboSheet, nimboData, nullptr); },
         "ERROR : SkinsManager : configureSkin : argument sequenceData is not a function", {}},
        {[&] { skins.unconfigureSkin("", "x"); }, "ERROR : SkinsManager : unconfigureSkin : argument skinType is nil", {}},
        {[&] { skins.unconfigureSkin("t", ""); }, "ERROR : SkinsManager : unconfigureSkin : argument skinId is nil", {}},
        {[&] { skins.loadSkin("", "x"); }, "ERROR : SkinsManager : loadSkin : argument skinType is nil", {}},
        {[&] { skins.loadSkin("t", ""); }, "ERROR : SkinsManager : loadSkin : argument skinId is nil", {}},
        {[&] { skins.unloadSkin(""); }, "ERROR : SkinsManager : unloadSkin : argument skinType is nil", {}},
        {[&] { skins.getSkin(""); }, "ERROR : SkinsManager : getSkin : argument skinType is nil", {}},
        // A hero sprite before any hero skin is loaded.
        {[&] { hero.create(); },
         "",
         {"ERROR : SkinsManager : getSkin : no loaded skin for skinType\tkSkinTypeHero"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(errorOf(cases[i].call), cases[i].error) << "case " << i;
        // Reading the console here also clears it for the next case, so it must come after the
        // call and once per case.
        EXPECT_EQ(lines(), cases[i].console) << "case " << i;
    }
    // Each configureSkin() case with type "t" has one bad argument among good ones. No entry for
    // "t" may remain, so the arguments must be checked before anything is stored.
    EXPECT_TRUE(skins.skinsData().find("t") == skins.skinsData().end()) << "nothing was configured";
}

TEST_F(Skins, UnconfiguringLeavesTheLoadedSkin) {
    LoadedSkinPtr floater = skins.loadSkin(kSkinTypeHero, "kSkinIdHeroFloater");
    // Removes the configuration only; the skin already loaded stays in the type's slot and
    // getSkin() still finds it.
    skins.unconfigureSkin(kSkinTypeHero, "kSkinIdHeroFloater");
    EXPECT_FALSE(skins.configuration(kSkinTypeHero, "kSkinIdHeroFloater"));
    EXPECT_EQ(skins.getSkin(kSkinTypeHero), floater);
    // Loading another hero puts the floater out of the slot. Without this step the next load could
    // be answered by the loaded skin and would not show that its configuration is gone.
    EXPECT_EQ(errorOf([&] { skins.loadSkin(kSkinTypeHero, "kSkinIdHeroPixie"); }), "no error");
    EXPECT_EQ(errorOf([&] { skins.loadSkin(kSkinTypeHero, "kSkinIdHeroFloater"); }), "");
}

// A hero type read back from the settings that names no hero (an older or damaged save) plays
// as the first hero, with a warning, instead of stopping the game.
TEST_F(Skins, AHeroTypeFromSavedDataThatNamesNoHeroPlaysAsNimbo) {
    // loadHeroSkin() takes a hero type, not a skin id, and turns it into the id. This known type
    // comes first to show that the normal path prints no warning.
    EXPECT_EQ(hero.loadHeroSkin(game::kHeroTypeBat)->skinId, "kSkinIdHeroBat");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(hero.loadHeroSkin("kHeroTypeDragon")->skinId, "kSkinIdHeroNimbo");
    EXPECT_EQ(hero.loadHeroSkin("")->skinId, "kSkinIdHeroNimbo");
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "WARNING : SpriteHero : loadHeroSkin : unknown hero type\tkHeroTypeDragon\tplays as\t"
                           "kHeroTypeNimbo",
                           "WARNING : SpriteHero : loadHeroSkin : unknown hero type\t\tplays as\tkHeroTypeNimbo"}));
    // Now the type is a known hero but its skin is no longer configured. That is a separate path
    // with its own warning text, though it falls back to the same first hero.
    skins.unconfigureSkin(kSkinTypeHero, "kSkinIdHeroBadger");
    EXPECT_EQ(hero.loadHeroSkin(game::kHeroTypeBadger)->skinId, "kSkinIdHeroNimbo");
    EXPECT_EQ(lines(), (std::vector<std::string>{"WARNING : SpriteHero : loadHeroSkin : hero type without a skin\t"
                                                 "kHeroTypeBadger\tplays as\tkHeroTypeNimbo"}));
}

TEST_F(Skins, TheModulesAreTheAppsObjects) {
    // Addresses are compared, so a module that built a second manager would fail here even if it
    // behaved the same. Both ways of reaching a module must share one state.
    EXPECT_EQ(vl::require(*t, game::modules::SkinsManager).asObjectOf<SkinsManager>().get(), &skins);
    EXPECT_EQ(vl::require(*t, game::modules::Sprites::SpriteHero).asObjectOf<game::SpriteHero>().get(), &hero);
}

}  // namespace
