// Particle emitters from definition files: the "emitter" events on the virtual clock (emission
// time, lifespan, pauses, stops), the refusals of broken or unsafe definitions, the completion
// helper, and the golden picture tests/data/golden/particle-emitter.png of the build's sample
// sparks caught mid-life over a night sky. Regenerate it after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_vllibrary --gtest_filter='ParticlePicture.*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/render/Picture.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLParticleLoader.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using vl::Value;

constexpr const char* kSample = "assets/Particles/VLSampleSparks.json";

// One event as the listener heard it: the phase name and the reading of the virtual clock at that
// moment, in milliseconds, while the definitions give their times in seconds.
struct Phase {
    std::string phase;
    double time;
};

// Each test gets its own app and an empty list of phases. Emitters built by make() share that one
// list, so a test with two of them clears it in between.
struct Emitters : ::testing::Test {
    testing_support::TestApp t;
    std::vector<Phase> phases;
    // A definition of the sample's art with these timings, written to the documents.
    std::string definition(double duration, double lifespan, double variance) {
        Value d = Value::record({{"configName", "test"},
                                 {"textureFileName", "particle_spark.png"},
                                 {"maxParticles", 20},
                                 {"duration", duration},
                                 {"particleLifespan", lifespan},
                                 {"particleLifespanVariance", variance},
                                 {"speed", 50}});
        const std::string name = "timed.json";
        // EXPECT and not ASSERT, because a gtest ASSERT needs a function returning void. A failed
        // write is therefore reported here while the name still goes back to the caller.
        EXPECT_TRUE(t->files().writeAtomic(t->files().pathFor(name, engine::Directory::Documents), vl::encodeJson(d)));
        return name;
    }
    std::shared_ptr<vl::Emitter> make(const std::string& file) {
        // The definition is read from the documents, while its texture is looked up under
        // assetsPath, so a test can write its own timings and still use the sample's art.
        auto e = vl::newEmitter(*t, {.filePath = file, .baseDir = engine::Directory::Documents, .assetsPath = "assets/Particles/"});
        (void)e->addEventListener(std::string(vl::kEmitterEvent), [this](const Value& ev) {
            // The clock is read inside the listener, so the time kept is that of the delivery and
            // not that of the check made later by the test.
            phases.push_back({ev.get("phase").asString(), t->runtime().now()});
            return false;
        });
        // The emitter has to be on the stage for the later isRemoved() checks to mean that
        // something took it off.
        t->get<engine::Display>().stage()->insert(e);
        return e;
    }
};

TEST_F(Emitters, AFiniteEmitterStopsThenEndsOneLifespanLater) {
    auto e = make(definition(2, 1, 0.5));
    // Seconds become milliseconds: a duration of 2 gives 2000.
    EXPECT_EQ(*e->emissionTime(), 2000);
    // The lifespan time is the longest life a particle can have, lifespan plus variance: 1 + 0.5 s
    // gives 1500 ms.
    EXPECT_EQ(e->lifespanTime(), 1500);
    e->start();
    t->runtime().advanceTime(1000);
    EXPECT_GT(e->particleCount(), 0u);
    // The clock now stands at 5000, well past the stop at 2000 and the end at 2000 + 1500 = 3500,
    // so both events must be in the list.
    t->runtime().advanceTime(4000);
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0].phase, "stopped");
    // The margin of 17 ms is about one frame at 60 frames a second, since an event may come with
    // the first frame after its due time.
    EXPECT_NEAR(phases[0].time, 2000, 17);
    EXPECT_EQ(phases[1].phase, "ended");
    EXPECT_NEAR(phases[1].time - phases[0].time, 1500, 17);
    EXPECT_FALSE(e->started());
    EXPECT_EQ(e->particleCount(), 0u);  // all lived out
}

TEST_F(Emitters, PausingShiftsTheEventsAndAnEndlessOneWaitsForStop) {
    auto e = make(definition(1, 0.5, 0));
    e->start();
    t->runtime().advanceTime(500);
    e->pause();
    // Half of the 1000 ms of emission is used up before the pause. The pause lasts from 500 to
    // 3500, so the remaining 500 ms put the stop at 4000 instead of 1000.
    t->runtime().advanceTime(3000);
    EXPECT_TRUE(phases.empty());
    e->resume();
    t->runtime().advanceTime(2000);
    ASSERT_EQ(phases.size(), 2u);
    // Twice the one-frame margin, as both the pause and the resume can shift the count by a part
    // of a frame.
    EXPECT_NEAR(phases[0].time, 4000, 34);

    phases.clear();
    auto endless = make(definition(-1, 0.5, 0));
    // A duration of -1 means no end, which shows as an empty emission time and not as a negative
    // number.
    EXPECT_FALSE(endless->emissionTime());
    endless->stop();  // never started: no event
    endless->start();
    t->runtime().advanceTime(5000);
    EXPECT_TRUE(phases.empty());
    const double stopAt = t->runtime().now();
    endless->stop();
    t->runtime().advanceTime(1000);
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0].phase, "stopped");
    // Compared exactly: stop() on a running emitter is heard at the very clock reading at which it
    // was called, with no frame in between.
    EXPECT_EQ(phases[0].time, stopAt);
    // Only the end waits for the particles: a lifespan of 0.5 s without variance gives 500 ms
    // after the stop.
    EXPECT_NEAR(phases[1].time - stopAt, 500, 17);
}

TEST_F(Emitters, OnCompleteCallsBackAndRemovesTheEmitter) {
    auto e = make(definition(0.5, 0.5, 0));
    int calls = 0;
    e->addOnCompleteToEmmiter([&] { ++calls; });
    e->start();
    // Emission of 500 ms and a lifespan of 500 ms end at 1000, so the remaining second would show
    // a callback that came twice.
    t->runtime().advanceTime(2000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e->isRemoved());
    // Through the module: without arguments the emitter leaves the display at "ended".
    Value m = t->modules().load(vl::modules::VLParticleLoader).value;
    Value params = Value::record({{"filePath", kSample}});
    Value dyn = m.get("newEmitter")(params);
    // The constructor writes the defaults it used into the caller's own record, so assetsPath can
    // be read there though it was never passed.
    EXPECT_EQ(params.get("assetsPath").asString(), "assets/Particles/");
    // Methods taken from a dynamic value get their object as the first argument, hence dyn is
    // passed to its own functions.
    dyn.get("addOnCompleteToEmmiter")(dyn);
    dyn.get("start")(dyn);
    t->runtime().advanceTime(5000);
    EXPECT_TRUE(dyn.asObjectOf<vl::Emitter>()->isRemoved());
}

TEST_F(Emitters, BrokenOrUnsafeDefinitionsMakeNoEmitter) {
    auto& files = t->files();
    // The ASSERT leaves only this lambda. A failed write marks the test as failed, but the lines
    // after the call still run.
    auto write = [&](const std::string& name, const std::string& text) {
        ASSERT_TRUE(files.writeAtomic(files.pathFor(name, engine::Directory::Documents), text));
    };
    // Each file has a single defect, so the message expected for it shows which check refused it.
    write("notjson.json", "{ nope");
    write("noduration.json", R"({"configName": "x", "textureFileName": "particle_spark.png"})");
    write("noconfig.json", R"({"duration": 1, "textureFileName": "particle_spark.png"})");
    write("climbs.json", R"({"configName": "x", "duration": 1, "textureFileName": "../../secret.png"})");
    write("absolute.json", R"({"configName": "x", "duration": 1, "textureFileName": "/etc/passwd"})");
    // Here the two dots form whole path segments, which is what counts as climbing. The same dots
    // inside a name are accepted at the end of the test.
    write("config.json", R"({"configName": "a/../../b", "duration": 1, "textureFileName": "particle_spark.png"})");
    write("notexture.json", R"({"configName": "x", "duration": 1, "textureFileName": "missing.png"})");
    struct Case {
        const char* file;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"missing.json", "no particle definition in 'missing.json'"},
        {"notjson.json", "no particle definition in 'notjson.json'"},
        {"noduration.json", "the definition has no duration"},
        {"noconfig.json", "the definition has no configName"},
        {"climbs.json", "unsafe file name in 'textureFileName': ../../secret.png"},
        {"absolute.json", "unsafe file name in 'textureFileName': /etc/passwd"},
        {"config.json", "unsafe file name in 'configName': a/../../b"},
        {"notexture.json", "no texture 'assets/Particles/missing.png'"},
    };
    t->console().capture();
    // No assetsPath is given here, so the last case also fixes the default folder in its message.
    // The loop uses EXPECT, so one wrong message does not hide the others.
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::errorOf(
                      [&] { vl::newEmitter(*t, {.filePath = c.file, .baseDir = engine::Directory::Documents}); }),
                  std::string("ERROR : VLParticleLoader : newEmitter - ") + c.error)
            << c.file;
    // A name like "a..b" is no climb.
    write("dots.json", R"({"configName": "a..b", "duration": 1, "textureFileName": "particle_spark.png"})");
    EXPECT_NO_THROW(vl::newEmitter(*t, {.filePath = "dots.json", .baseDir = engine::Directory::Documents}));
}

TEST(ParticlePicture, TheSampleSparksMidLife) {
    // The seed fixes the random draws of the particles. Another seed gives other sparks, and the
    // golden picture would have to be regenerated.
    testing_support::TestApp t(engine::AppOptions{.seed = 7});
    // What is inserted later is drawn in front, so the order is sky, ground, text and then the two
    // emitters.
    auto& stage = *t->get<engine::Display>().stage();
    auto sky = engine::Rect::create(320, 480);
    sky->setPosition(160, 240);
    sky->setFill(engine::Gradient{{0.02, 0.03, 0.12, 1}, {0.16, 0.10, 0.34, 1}, "up"});
    stage.insert(sky);
    // Centred at 445 and 70 high, the ground covers 410 to 480, and the gold emitter sits on its
    // upper edge.
    auto ground = engine::Rect::create(320, 70);
    ground->setPosition(160, 445);
    ground->setFill(engine::Gradient{{0.05, 0.04, 0.10, 1}, {0.14, 0.10, 0.22, 1}, "down"});
    stage.insert(ground);
    Value text = Value::table();
    text.set(1, Value::record({{"font", "cartwheel"}, {"size", 34}, {"color", Value::array({1, 0.88, 0.45})}}));
    // The style table must be set before newText is called, which finds style 1 in it.
    vl::setGlobal(*t, "configVLStyle", Value::record({{"text", text}}));
    stage.insert(vl::VLStyle::newText(*t, {.style = 1, .label = "BONUS!", .x = 160, .y = 90}));

    auto gold = vl::newEmitter(*t, {.filePath = kSample});
    gold->setPosition(160, 410);
    stage.insert(gold);
    gold->start();
    // A cooler twin on the left: the same definition with its colours replaced.
    auto blue = vl::newEmitter(*t, {.filePath = kSample, .startColor = {0.45, 0.8, 1, 1}, .finishColor = {0.2, 0.3, 1}});
    blue->setPosition(70, 420);
    blue->setScale(0.6, 0.6);
    stage.insert(blue);
    blue->start();
    // Both emitters are started before the clock moves, so one step brings them to the same age.
    t->runtime().advanceTime(1200);
    // Checked before rendering, so that too few sparks fail with a count and not merely as a
    // picture that differs.
    ASSERT_GT(gold->particleCount(), 50u);

    engine::PictureRenderer renderer(*t);
    // Rendering cannot go on without a working renderer, so the test ends here with the renderer's
    // own reason.
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), "particle-emitter", 0.02, &message)) << message;
}

}  // namespace
