// The scene manager: hook order for scene changes, overlays and purging, cross-fades on the
// virtual clock, touch locks and modal overlays.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/scene/SceneManager.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

using Log = std::vector<std::string>;

// Logs every hook as "scene.hook[.phase][(detail)]".
class RecordingScene : public Scene {
public:
    // The log is shared with the fixture and the other scenes, so one list holds the hooks of all
    // scenes in the order they ran.
    RecordingScene(std::string tag, std::shared_ptr<Log> log) : tag_(std::move(tag)), log_(std::move(log)) {}
    void create(const SceneEvent& e) override {
        note("create", e);
        // The view exists when create runs; give it something touchable.
        auto r = Rect::create(320, 480);
        // A shape is placed by its centre: 320 x 480 at (160, 240) spans x 0 to 320 and y 0 to
        // 480, so a touch near a corner such as (10, 10) still hits it.
        r->setPosition(160, 240);
        (void)r->addEventListener("touch", [this](const vl::Value& ev) {
            log_->push_back(tag_ + ".touch." + ev.get("phase").asString());
            return true;
        });
        // This is the view's first child; the modal test reaches it as child(0) to shrink it.
        view()->insert(r);
    }
    void show(const SceneEvent& e) override { note("show", e); }
    void hide(const SceneEvent& e) override { note("hide", e); }
    void destroy(const SceneEvent& e) override { note("destroy", e); }
    void overlayBegan(const SceneEvent& e) override { note("overlayBegan", e); }
    void overlayEnded(const SceneEvent& e) override { note("overlayEnded", e); }

private:
    // Builds the entry in a fixed order: hook, phase, scene name, then the number "n" from the
    // params. An overlayBegan event naming Pause with n = 3 is logged by A as
    // "A.overlayBegan(Pause)[3]"; parts the event lacks are left out, as in "A.create".
    void note(const std::string& hook, const SceneEvent& e) {
        std::string s = tag_ + "." + hook;
        if (!e.phase.empty()) s += "." + e.phase;
        if (!e.sceneName.empty()) s += "(" + e.sceneName + ")";
        // The table check comes first because events of changes requested without params may carry
        // a value that is not a table.
        if (e.params.isTable() && e.params.get("n").isNumber()) s += "[" + e.params.get("n").toString() + "]";
        log_->push_back(s);
    }
    std::string tag_;
    std::shared_ptr<Log> log_;
};

// Member order matters: t comes first because the scenes reference is initialised from it, and is
// destroyed last. Scenes it still holds then keep the log alive through their own shared pointers.
struct SceneFixture : ::testing::Test {
    TestApp t;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::map<std::string, int> loads;
    SceneManager& scenes = t->get<SceneManager>();

    void SetUp() override {
        for (const char* name : {"A", "B", "Pause"}) {
            // Counts each run of the factory, which lets a test tell a module loaded again from a
            // scene that is only created again. The name is captured as a pointer, which is fine
            // because it points to a string literal.
            t->modules().installFactory(name, [this, name](App&) {
                ++loads[name];
                return vl::Value(std::make_shared<RecordingScene>(name, log));
            });
        }
        // A module that can be found but whose value is no scene, for the failure that shows only
        // when the change is applied.
        t->modules().installFactory("NotAScene", [](App&) { return vl::Value(true); });
    }
    // Swaps the log empty while returning it, so each expectation sees just the hooks since the
    // previous call. A test that skips it carries old entries into its next comparison.
    Log take() {
        Log out;
        out.swap(*log);
        return out;
    }
    void frames(int n) { t->runtime().advanceFrames(n); }
    static SceneOptions fade(double ms, vl::Value params = {}) {
        SceneOptions o;
        o.effect = "crossFade";
        o.time = ms;
        o.params = params;
        return o;
    }
};

TEST_F(SceneFixture, ImmediateChangesApplyAtTheSceneStage) {
    // The number in the params comes back as "[1]" in the entries below, showing that the
    // request's params reach create and both show phases.
    scenes.gotoScene("A", {.params = vl::Value::record({{"n", 1}})});
    EXPECT_TRUE(log->empty());  // requested between frames: applied in the next one
    EXPECT_EQ(scenes.currentSceneName(), "");
    frames(1);
    EXPECT_EQ(take(), (Log{"A.create[1]", "A.show.will[1]", "A.show.did[1]"}));
    EXPECT_EQ(scenes.currentSceneName(), "A");
    EXPECT_EQ(scenes.previousSceneName(), "");

    // Requested inside a frame (an enterFrame listener): applied in that frame, after it.
    bool once = false;
    // Holds the current scene name as read straight after the request; "A" in it shows that
    // gotoScene did not switch inside the listener.
    std::vector<std::string> afterTick;
    (void)t->runtime().addEventListener("enterFrame", [&](const vl::Value&) {
        if (!once) {
            once = true;
            scenes.gotoScene("B");
            afterTick.push_back(scenes.currentSceneName());
        }
        return false;
    });
    // One frame runs the listener and then applies its request. The listener stays registered for
    // later frames, and the flag keeps it from asking for B again.
    frames(1);
    EXPECT_EQ(afterTick, (std::vector<std::string>{"A"}));
    EXPECT_EQ(take(), (Log{"B.create", "A.hide.will", "B.show.will", "A.hide.did", "B.show.did"}));
    EXPECT_EQ(scenes.previousSceneName(), "A");
    // Without purging, A keeps its hidden view and is not created again.
    ASSERT_TRUE(t->modules().loaded("A").asObjectOf<Scene>()->view());
    EXPECT_FALSE(t->modules().loaded("A").asObjectOf<Scene>()->view()->isVisible());
    scenes.gotoScene("A");
    frames(1);
    EXPECT_EQ(take(), (Log{"B.hide.will", "A.show.will", "B.hide.did", "A.show.did"}));
    // Going to the current scene does nothing.
    scenes.gotoScene("A");
    frames(1);
    EXPECT_TRUE(log->empty());
}

// Checks that a manager's work in the frame loop ends with the manager, both for a request still
// waiting and for an effect half done. After put() the fixture's scenes reference belongs to the
// replaced manager, so the test fetches the new one from the app.
TEST_F(SceneFixture, TheSceneStageGoesWithItsManager) {
    scenes.gotoScene("A");
    // Replaced before its request applied: the first manager is released at once, and no
    // frame calls into it again (nor applies its request).
    t->put(std::make_shared<SceneManager>(*t));
    frames(2);
    EXPECT_TRUE(log->empty());
    t->get<SceneManager>().gotoScene("B");
    frames(1);
    EXPECT_EQ(take(), (Log{"B.create", "B.show.will", "B.show.did"}));
    {
        SceneManager standalone(*t);  // takes the scene stage over
        standalone.gotoScene("A", fade(100));
        frames(1);
        // There is no hide hook for B: it is the current scene of the app's manager, and the
        // standalone one starts with none.
        EXPECT_EQ(take(), (Log{"A.create", "A.show.will"}));
    }
    // Ten frames are well past the 100 ms fade, so a surviving effect would have logged
    // "A.show.did" by now.
    frames(10);  // its effect would end now: nothing calls into the destroyed manager
    EXPECT_TRUE(log->empty());
}

// Follows one fade from its first frame to its last. Both "did" phases and the purge wait for the
// end, while create and the "will" phases run in the starting frame.
TEST_F(SceneFixture, CrossFadeRunsFrameByFrameWithTouchesLocked) {
    scenes.setPurgeOnSceneChange(true);
    scenes.gotoScene("A");
    frames(1);
    take();
    scenes.gotoScene("B", fade(100, vl::Value::record({{"n", 7}})));
    frames(1);  // frame 2: the change starts
    EXPECT_EQ(take(), (Log{"B.create[7]", "A.hide.will[7]", "B.show.will[7]"}));
    auto a = t->modules().loaded("A").asObjectOf<Scene>();
    auto b = t->modules().loaded("B").asObjectOf<Scene>();
    EXPECT_TRUE(scenes.isTransitioning());
    EXPECT_DOUBLE_EQ(b->view()->alpha(), 0);
    EXPECT_DOUBLE_EQ(a->view()->alpha(), 1);
    // Touches are dropped while it runs.
    auto& touch = t->get<TouchInput>();
    // These touches would log through a scene's rect if delivered; the empty log after the five
    // frames below proves they were dropped, not delayed.
    touch.touchBegan(1, 100, 100);
    touch.touchEnded(1, 100, 100);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        alphas.push_back(b->view()->alpha());
    }
    // The incoming alpha is elapsed time over duration. With 24 frames to 400 ms a frame is about
    // 16.67 ms, so five frames give about 0.83 and the sixth completes the 100 ms.
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(alphas[static_cast<std::size_t>(i)], (i + 1) * Runtime::kFrameMs / 100);
    EXPECT_DOUBLE_EQ(a->view()->alpha(), 1 - alphas.back());
    EXPECT_TRUE(log->empty());
    frames(1);  // 100 ms after the start
    EXPECT_EQ(take(), (Log{"A.hide.did[7]", "B.show.did[7]", "A.destroy"}));
    EXPECT_FALSE(scenes.isTransitioning());
    // The test's pointer keeps the scene object alive, but purging has taken its view away.
    EXPECT_FALSE(a->view());
    EXPECT_DOUBLE_EQ(b->view()->alpha(), 1);
    EXPECT_EQ(scenes.layer()->numChildren(), 1u);
    // Touches work again.
    touch.touchBegan(2, 100, 100);
    frames(1);
    EXPECT_EQ(take(), (Log{"B.touch.began"}));
}

// Separates purging, which drops the view and keeps the loaded module, from removeScene, which
// drops the module too.
TEST_F(SceneFixture, PurgedScenesAreCreatedAgainFromTheSameModule) {
    scenes.setPurgeOnSceneChange(true);
    for (const char* name : {"A", "B", "A"}) {
        scenes.gotoScene(name);
        frames(1);
    }
    // The outgoing scene is destroyed only after the incoming one has had its "did" phase. A is
    // created twice here, yet its factory ran once.
    EXPECT_EQ(take(), (Log{"A.create", "A.show.will", "A.show.did", "B.create", "A.hide.will", "B.show.will",
                           "A.hide.did", "B.show.did", "A.destroy", "A.create", "B.hide.will", "A.show.will",
                           "B.hide.did", "A.show.did", "B.destroy"}));
    EXPECT_EQ(loads["A"], 1);  // the module loads once
    // removeScene also unloads: the next entry makes a new scene object.
    scenes.removeScene("B");
    scenes.gotoScene("B");
    frames(1);
    EXPECT_EQ(loads["B"], 2);
    // loadScene makes the view without showing it.
    take();
    // A was purged by the last change to B, so its view has to be made anew. The hook runs during
    // the call, with no frame needed.
    auto a = scenes.loadScene("A", false);
    ASSERT_TRUE(a);
    EXPECT_EQ(take(), (Log{"A.create"}));
    EXPECT_FALSE(a->view()->isVisible());
    scenes.gotoScene("A");
    frames(1);
    // No second "A.create": the change uses the view that loadScene made.
    EXPECT_EQ(take(), (Log{"B.hide.will", "A.show.will", "B.hide.did", "A.show.did", "B.destroy"}));
}

TEST_F(SceneFixture, ModalOverlayWithCrossFades) {
    scenes.gotoScene("A");
    frames(1);
    take();
    SceneOptions o = fade(400, vl::Value::record({{"n", 3}}));
    o.isModal = true;
    scenes.showOverlay("Pause", o);
    frames(1);
    EXPECT_EQ(take(), (Log{"Pause.create[3]", "Pause.show.will[3]"}));
    // The overlay already counts as shown while it is still fading in.
    EXPECT_EQ(scenes.overlayName(), "Pause");
    frames(24);  // 400 ms
    // The scene below hears of the overlay only once the fade is over, after the overlay's own
    // "did" phase.
    EXPECT_EQ(take(), (Log{"Pause.show.did[3]", "A.overlayBegan(Pause)[3]"}));
    // The overlay covers the scene; a touch outside the overlay's own objects is swallowed.
    auto pause = scenes.overlay();
    // A quarter of 320 is 80, so the rect now spans x 120 to 200: the touch at (160, 240) hits it
    // and the one at (10, 10) misses.
    pause->view()->child(0)->setXScale(0.25);  // the overlay's rect covers only the middle now
    auto& touch = t->get<TouchInput>();
    touch.touchBegan(1, 160, 240);
    touch.touchEnded(1, 160, 240);
    touch.touchBegan(2, 10, 10);
    touch.touchEnded(2, 10, 10);
    frames(1);
    EXPECT_EQ(take(), (Log{"Pause.touch.began", "Pause.touch.ended"}));

    scenes.hideOverlay("crossFade", 500);
    frames(1);
    EXPECT_EQ(take(), (Log{"Pause.hide.will"}));
    // 29 frames are about 483 ms, just short of the 500 ms fade.
    frames(29);
    EXPECT_TRUE(log->empty());
    frames(1);  // 500 ms
    // The hide entries carry no "[3]", so the params given to showOverlay are not reused. The
    // overlay is destroyed although purging on scene change was not switched on.
    EXPECT_EQ(take(), (Log{"Pause.hide.did", "A.overlayEnded(Pause)", "Pause.destroy"}));
    EXPECT_EQ(scenes.overlayName(), "");
    EXPECT_EQ(scenes.layer()->numChildren(), 1u);  // the blocker went with it
    // The same point that the modal overlay swallowed now reaches the scene.
    touch.touchBegan(3, 10, 10);
    frames(1);
    EXPECT_EQ(take(), (Log{"A.touch.began"}));
}

TEST_F(SceneFixture, ChangesWaitForARunningEffectAndHideTheOverlayFirst) {
    scenes.gotoScene("A");
    scenes.showOverlay("Pause");
    // Without effects, both waiting requests are applied in order within a single frame.
    frames(1);
    EXPECT_EQ(take(), (Log{"A.create", "A.show.will", "A.show.did", "Pause.create", "Pause.show.will",
                           "Pause.show.did", "A.overlayBegan(Pause)"}));
    scenes.setPurgeOnSceneChange(true);
    scenes.gotoScene("B", fade(50));
    scenes.gotoScene("A");  // waits for the cross-fade
    frames(1);
    EXPECT_EQ(take(), (Log{"Pause.hide.will", "Pause.hide.did", "A.overlayEnded(Pause)", "Pause.destroy", "B.create",
                           "A.hide.will", "B.show.will"}));
    EXPECT_EQ(scenes.pendingCount(), 1u);
    // Three frames make the 50 ms. The third both ends the fade and applies the waiting change, so
    // A is purged and then created again in that frame.
    frames(3);
    EXPECT_EQ(take(), (Log{"A.hide.did", "B.show.did", "A.destroy", "A.create", "B.hide.will", "A.show.will",
                           "B.hide.did", "A.show.did", "B.destroy"}));
    EXPECT_EQ(scenes.previousSceneName(), "B");
}

TEST_F(SceneFixture, ViewsLieBelowLaterStageObjectsAndBadNamesAreRefused) {
    auto& stage = *t->get<Display>().stage();
    auto loading = Rect::create(10, 10);
    stage.insert(loading);
    scenes.gotoScene("A");
    frames(1);
    // The scene layer is the lowest child although the rect was inserted before any scene was
    // requested.
    EXPECT_EQ(stage.child(0), scenes.layer());
    EXPECT_EQ(stage.child(1), loading);
    // An unknown name throws at the call itself, whereas "NotAScene" is accepted and fails in the
    // next frame with a console error, leaving A current.
    EXPECT_THROW(scenes.gotoScene("Nowhere"), vl::Error);
    EXPECT_THROW(scenes.showOverlay("Nowhere"), vl::Error);
    scenes.gotoScene("NotAScene");
    frames(1);
    EXPECT_TRUE(t->console().contains("ERROR : SceneManager : the module \"NotAScene\" is not a scene"));
    EXPECT_EQ(scenes.currentSceneName(), "A");
    scenes.hideOverlay();  // none shown: nothing
    frames(1);
    EXPECT_EQ(scenes.currentSceneName(), "A");
}

TEST_F(SceneFixture, OptionsFromARecord) {
    auto o = vl::fromValue<SceneOptions>(vl::Value::record(
        {{"effect", "crossFade"}, {"time", 400}, {"isModal", true}, {"params", vl::Value::record({{"n", 1}})}}));
    EXPECT_EQ(o.effect, "crossFade");
    EXPECT_DOUBLE_EQ(o.time, 400);
    EXPECT_TRUE(o.isModal);
    EXPECT_EQ(o.params.get("n").asNumber(), 1);
    // An empty table keeps the defaults: no effect and a time of 500.
    auto d = vl::fromValue<SceneOptions>(vl::Value::table());
    EXPECT_EQ(d.effect, "");
    EXPECT_DOUBLE_EQ(d.time, 500);
    SceneEvent e{"show", "did", o.params, "", nullptr};
    vl::Value v = e.toValue();
    EXPECT_EQ(v.get("name").asString(), "show");
    EXPECT_EQ(v.get("phase").asString(), "did");
    EXPECT_EQ(v.get("params"), o.params);
}

}  // namespace
