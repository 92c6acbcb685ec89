#pragma once
// The game booted headless with a fixed seed, as the program boots it, and driven by touches:
// the fixture of the tests that walk the real scenes (the road of a run, screens in windows
// of other shapes).
#include <gtest/gtest.h>

#include <memory>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "tests/support/TestApp.hpp"

namespace game_testing {

struct BootedGame : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<engine::App> app;

    void SetUp() override {
        engine::AppOptions options;
        options.headless = true;
        options.seed = 20261227;
        options.dataDir = dir.file("data");
        app = std::make_unique<engine::App>(options);
        app->console().capture();
        game::boot(*app);
        app->get<engine::Accelerometer>().start();
        settle();
    }
    engine::SceneManager& scenes() { return app->get<engine::SceneManager>(); }
    void frames(int n) { app->runtime().advanceFrames(n); }
    // A frame, then frames until no scene change is under way or waiting.
    void settle() {
        frames(1);
        for (int i = 0; i < 240 && (scenes().isTransitioning() || scenes().pendingCount() > 0); ++i) frames(1);
    }
    // A finger down and up again at a content point, a frame each.
    void tapAt(double x, double y) {
        app->get<engine::TouchInput>().touchBegan(3, x, y);
        frames(1);
        app->get<engine::TouchInput>().touchEnded(3, x, y);
        frames(1);
    }
    // A tap in the middle of the object's box, and the scene change it makes.
    void tap(const engine::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        const engine::Bounds b = o->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        settle();
    }
    template <class S>
    std::shared_ptr<S> current() {
        return std::dynamic_pointer_cast<S>(scenes().currentScene());
    }
};

}  // namespace game_testing
