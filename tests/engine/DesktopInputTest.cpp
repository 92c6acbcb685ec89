// The desktop's input, converted once: the mouse as one finger through the inverse letterbox
// (three spaces, bars dropped), the tilt keys as accelerometer samples on the virtual clock,
// Escape and Backspace as the back key, the arrows as direction keys, and the device
// orientation. Synthetic SDL events are fed to the conversion headless.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/Drivers.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/input/DeviceOrientation.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/input/WheelInput.hpp"
#include "engine/sdl/DesktopInput.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

SDL_Event mouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, bool held = true) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    return e;
}

SDL_Event key(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event wheel(int pointX, int pointY, float x, float y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = pointX;
    e.wheel.mouseY = pointY;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event focusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

struct Touch {
    std::string phase;
    double id, x, y;
};

struct InputFixture : ::testing::Test {
    TestApp t;
    DesktopInput input{*t};
    // A 600 x 720 point window at two framebuffer pixels per point that shows the content
    // alone: 1200 x 1440 pixels, 3 pixels per content unit, bars of 120 pixels (60 points) left
    // and right.
    WindowView view = WindowView::fit(600, 720, 1200, 1440, 320, 480);
    std::vector<Touch> touches;  // what reached the runtime's "touch" listeners

    InputFixture() {
        (void)t->runtime().addEventListener("touch", [this](const vl::Value& e) {
            touches.push_back({e.get("phase").asString(), e.get("id").asNumber(), e.get("x").asNumber(),
                               e.get("y").asNumber()});
            return false;
        });
    }
    void feed(const SDL_Event& e) { input.handle(e, view); }
    void frame() { t->runtime().advanceFrames(1); }
};

TEST_F(InputFixture, AClickMapsThroughTheThreeSpacesAndClicksInTheBarsAreDropped) {
    struct Case {
        double pointX, pointY;  // window points
        double pixelX, pixelY;  // framebuffer pixels
        std::optional<Point> content;
    };
    const Case cases[] = {
        {300, 360, 600, 720, Point{160, 240}},      // the centre
        {60, 0, 120, 0, Point{0, 0}},               // the content's top-left corner
        {76, 36, 152, 72, Point{32.0 / 3, 24}},     // inside, near the left bar
        {539.5, 719.5, 1079, 1439, Point{959.0 / 3, 1439.0 / 3}},
        {30, 100, 60, 200, std::nullopt},           // the left bar
        {570, 100, 1140, 200, std::nullopt},        // the right bar
        {540, 100, 1080, 200, std::nullopt},        // the right bar's first point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointX << "," << c.pointY);
        const Point px = view.pointToPixel(c.pointX, c.pointY);
        EXPECT_DOUBLE_EQ(px.x, c.pixelX);
        EXPECT_DOUBLE_EQ(px.y, c.pixelY);
        const auto content = view.pointToContent(c.pointX, c.pointY);
        ASSERT_EQ(content.has_value(), c.content.has_value());
        if (!content) continue;
        EXPECT_NEAR(content->x, c.content->x, 1e-9);
        EXPECT_NEAR(content->y, c.content->y, 1e-9);
        // And back: content units to framebuffer pixels.
        const Point back = view.letterbox.toWindow(content->x, content->y);
        EXPECT_NEAR(back.x, c.pixelX, 1e-9);
        EXPECT_NEAR(back.y, c.pixelY, 1e-9);
    }

    // As events: a click in a bar delivers nothing, one in the content a touch at its point.
    feed(mouseButton(true, 30, 100));
    feed(mouseButton(false, 30, 100));
    frame();
    EXPECT_TRUE(touches.empty());
    feed(mouseButton(true, 76, 36));
    feed(mouseButton(false, 76, 36));
    frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, "began");
    EXPECT_NEAR(touches[0].x, 32.0 / 3, 1e-9);
    EXPECT_NEAR(touches[0].y, 24, 1e-9);
    EXPECT_EQ(touches[1].phase, "ended");
}

TEST_F(InputFixture, TheMouseIsOneFingerWhoseDragsIntoABarEndAtTheEdge) {
    feed(mouseButton(true, 300, 360));   // (160, 240)
    feed(mouseMotion(330, 360));         // (180, 240)
    feed(mouseMotion(330, 360));         // no movement: nothing
    feed(mouseMotion(580, 360));         // into the right bar: nothing
    feed(mouseMotion(510, 180));         // back in: (300, 120)
    feed(mouseButton(false, 590, 180));  // released in the bar: ends at the right edge
    feed(mouseMotion(300, 300, false));  // moving without the button: nothing
    feed(mouseButton(true, 300, 360));   // a new press is a new touch
    frame();
    ASSERT_EQ(touches.size(), 5u);
    const char* phases[] = {"began", "moved", "moved", "ended", "began"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(touches[i].phase, phases[i]) << i;
    EXPECT_DOUBLE_EQ(touches[1].x, 180);
    EXPECT_DOUBLE_EQ(touches[2].x, 300);
    EXPECT_DOUBLE_EQ(touches[2].y, 120);
    EXPECT_LT(touches[3].x, 320);
    EXPECT_GT(touches[3].x, 319.99);
    EXPECT_DOUBLE_EQ(touches[3].y, 120);
    EXPECT_EQ(touches[0].id, touches[3].id);
    EXPECT_NE(touches[4].id, touches[0].id);
}

// A window that shows the plane around the content, up to 384 units wide, as the game's does:
// a click beside the content is a touch there; the bars begin beyond the shown width.
TEST_F(InputFixture, AWindowThatShowsMoreThanTheContentTakesTouchesThere) {
    view = WindowView::fit(600, 720, 1200, 1440, 384, 512);  // 3 pixels a unit: 400 units across
    EXPECT_DOUBLE_EQ(view.letterbox.visibleWidth, 384);
    EXPECT_DOUBLE_EQ(view.letterbox.visibleHeight, 480);
    struct Case {
        double pointX;
        std::optional<double> contentX;
    };
    for (const Case& c : {Case{30, -20}, Case{570, 340}, Case{10, std::nullopt}, Case{592, std::nullopt}}) {
        SCOPED_TRACE(c.pointX);
        const auto p = view.pointToContent(c.pointX, 360);
        ASSERT_EQ(p.has_value(), c.contentX.has_value());
        if (p) {
            EXPECT_NEAR(p->x, *c.contentX, 1e-9);
        }
    }
    // A drag out past the shown width ends at its edge.
    feed(mouseButton(true, 300, 360));
    feed(mouseButton(false, 599, 360));
    frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_NEAR(touches[1].x, 352, 1e-6);
}

TEST_F(InputFixture, ATouchWhoseReleaseNeverArrivesIsCancelled) {
    // A modal alert took the release: the next move without the button cancels the touch,
    // so that the next press (multitouch off) is not dropped as a second finger.
    feed(mouseButton(true, 300, 360));
    feed(mouseMotion(310, 360, false));
    feed(mouseButton(true, 320, 360));
    // Losing the window's focus cancels the touch in progress too.
    feed(focusLost());
    frame();
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0].phase, "began");
    EXPECT_EQ(touches[1].phase, "cancelled");
    EXPECT_EQ(touches[2].phase, "began");
    EXPECT_EQ(touches[3].phase, "cancelled");
    EXPECT_FALSE(input.mouseTouch());
}

struct Sample {
    double time, x, z, xInstant, deltaTime;
};

struct TiltFixture : InputFixture {
    std::vector<Sample> samples;
    TiltFixture() {
        (void)t->runtime().addEventListener("accelerometer", [this](const vl::Value& e) {
            EXPECT_EQ(e.get("yGravity").asNumber(), 0);
            EXPECT_EQ(e.get("isShake").asBool(), false);
            samples.push_back({t->runtime().now(), e.get("xGravity").asNumber(), e.get("zGravity").asNumber(),
                               e.get("xInstant").asNumber(), e.get("deltaTime").asNumber()});
            return false;
        });
        t->get<Accelerometer>().start();
    }
    // Runs frames until `n` more samples have arrived; their x gravities.
    std::vector<double> next(std::size_t n) {
        const std::size_t from = samples.size();
        for (int guard = 0; samples.size() < from + n && guard < 1000; ++guard) frame();
        std::vector<double> xs;
        for (std::size_t i = from; i < samples.size(); ++i) xs.push_back(samples[i].x);
        return xs;
    }
};

void expectRamp(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "sample " << i;
}

TEST_F(TiltFixture, TheTiltKeysRampTheXGravityLikeAPhoneTiltedToSteer) {
    // Per step: the keys fed, then the x gravity of the samples that follow. A key tilts to 0.4
    // of g in a tenth of a second: 0.2 a sample at the game's 20 samples a second.
    struct Step {
        std::vector<SDL_Event> keys;
        std::vector<double> samples;
    };
    struct Case {
        const char* what;
        double hz;
        std::vector<Step> steps;
    };
    const double k = Accelerometer::kKeyTilt;
    const std::vector<Case> cases = {
        {"held and released",
         20,
         {{{}, {0, 0}},
          {{key(true, SDL_SCANCODE_RIGHT)}, {0.2, k, k}},
          {{key(false, SDL_SCANCODE_RIGHT)}, {0.2, 0, 0}}}},
        {"turned over from one side to the other",
         20,
         {{{key(true, SDL_SCANCODE_D)}, {0.2, k}},
          {{key(false, SDL_SCANCODE_D), key(true, SDL_SCANCODE_A)}, {0.2, 0, -0.2, -k, -k}}}},
        {"released half way",
         20,
         {{{key(true, SDL_SCANCODE_LEFT)}, {-0.2}}, {{key(false, SDL_SCANCODE_LEFT)}, {0, 0}}}},
        {"both sides held are level; a side stays while one of its keys is held",
         20,
         {{{key(true, SDL_SCANCODE_RIGHT), key(true, SDL_SCANCODE_D)}, {0.2, k}},
          {{key(true, SDL_SCANCODE_LEFT)}, {0.2, 0}},
          {{key(false, SDL_SCANCODE_RIGHT), key(false, SDL_SCANCODE_D)}, {-0.2, -k}},
          {{focusLost()}, {-0.2, 0}}}},
        {"at the default rate the tilt is there at the first sample", 10,
         {{{key(true, SDL_SCANCODE_A)}, {-k, -k}}, {{key(false, SDL_SCANCODE_A)}, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        DesktopInput keys(*app);
        std::vector<double> xs;
        (void)app->runtime().addEventListener("accelerometer", [&](const vl::Value& e) {
            xs.push_back(e.get("xGravity").asNumber());
            return false;
        });
        auto& acc = app->get<Accelerometer>();
        acc.setFrequency(c.hz);
        acc.start();
        for (const Step& step : c.steps) {
            for (const SDL_Event& e : step.keys) keys.handle(e, view);
            const std::size_t from = xs.size();
            for (int guard = 0; xs.size() < from + step.samples.size() && guard < 1000; ++guard)
                app->runtime().advanceFrames(1);
            expectRamp(std::vector<double>(xs.begin() + static_cast<long>(from), xs.end()), step.samples);
        }
    }
}

TEST_F(TiltFixture, EachSampleTellsItsChangeItsIntervalAndTheLevelThatIsLeft) {
    feed(key(true, SDL_SCANCODE_RIGHT));
    expectRamp(next(2), {Accelerometer::kKeyTilt, Accelerometer::kKeyTilt});
    feed(key(false, SDL_SCANCODE_RIGHT));
    feed(key(true, SDL_SCANCODE_A));
    t->get<Accelerometer>().setRampPerSecond(2);  // 0.2 a sample at 10 a second
    expectRamp(next(2), {0.2, 0});
    // Samples 100 ms apart on the virtual clock, each telling its change and its interval.
    const Sample& s = samples.back();
    EXPECT_NEAR(s.time - samples[samples.size() - 2].time, 100, 1e-6);
    EXPECT_NEAR(s.deltaTime, 0.1, 1e-6);
    EXPECT_NEAR(s.xInstant, -0.2, 1e-6);
    EXPECT_NEAR(samples[samples.size() - 2].z, -std::sqrt(1 - 0.04), 1e-6);
    EXPECT_NEAR(s.z, -1, 1e-6);
    // Beyond the key tilt, a set target is reached as well; the rate is settable.
    t->get<Accelerometer>().setTiltTarget(1);
    expectRamp(next(5), {0.2, 0.4, 0.6, 0.8, 1});
    EXPECT_NEAR(samples.back().z, 0, 1e-6);
    t->get<Accelerometer>().setRampPerSecond(-1);  // nonsense: back to the default
    EXPECT_DOUBLE_EQ(t->get<Accelerometer>().rampPerSecond(), Accelerometer::kDefaultRampPerSecond);
}

TEST_F(TiltFixture, TheSamplingRateIsSettable) {
    auto& acc = t->get<Accelerometer>();
    acc.setFrequency(20);
    EXPECT_DOUBLE_EQ(acc.intervalMs(), 50);
    feed(key(true, SDL_SCANCODE_RIGHT));
    expectRamp(next(3), {0.2, 0.4, 0.4});
    EXPECT_NEAR(samples[2].time - samples[1].time, 50, 1e-6);
    // Clamped to one sample a frame at most; nonsense is ignored.
    acc.setFrequency(1000);
    EXPECT_DOUBLE_EQ(acc.frequency(), 60);
    acc.setFrequency(-3);
    acc.setFrequency(std::nan(""));
    EXPECT_DOUBLE_EQ(acc.frequency(), 60);
    acc.stop();
    const std::size_t before = samples.size();
    t->runtime().advanceFrames(30);
    EXPECT_EQ(samples.size(), before);
}

TEST_F(InputFixture, EscapeAndBackspaceAreTheBackKeyAndAnUnhandledBackClosesTheApp) {
    std::vector<std::string> keys;
    bool handle = true;
    (void)t->runtime().addEventListener("key", [&](const vl::Value& e) {
        keys.push_back(e.get("keyName").asString() + " " + e.get("phase").asString());
        return handle;
    });
    feed(key(true, SDL_SCANCODE_ESCAPE));
    feed(key(true, SDL_SCANCODE_ESCAPE, true));  // a repeat: dropped
    feed(key(false, SDL_SCANCODE_ESCAPE));
    feed(key(true, SDL_SCANCODE_BACKSPACE));
    feed(key(true, SDL_SCANCODE_ESCAPE));  // both held: one back key
    feed(key(false, SDL_SCANCODE_BACKSPACE));
    feed(key(false, SDL_SCANCODE_ESCAPE));
    feed(key(true, SDL_SCANCODE_B));  // not a key of the phone
    EXPECT_TRUE(keys.empty());        // delivered in the next frame
    DriverOptions run;
    run.frames = 3;
    int ran = 0;
    run.afterFrame = [&](std::uint64_t) { ++ran; };
    runHeadless(*t, run);
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "back down", "back up"}));
    EXPECT_EQ(ran, 3);  // handled: the app goes on

    // Nobody handles the release: the app closes after that frame, as a phone leaves it.
    handle = false;
    feed(key(true, SDL_SCANCODE_ESCAPE));
    feed(key(false, SDL_SCANCODE_ESCAPE));
    ran = 0;
    run.frames = 10;
    runHeadless(*t, run);
    EXPECT_EQ(ran, 1);
}

TEST_F(InputFixture, TheArrowsAreDirectionKeysAndLeftAndRightStillTilt) {
    std::vector<std::string> keys;
    (void)t->runtime().addEventListener("key", [&](const vl::Value& e) {
        keys.push_back(e.get("keyName").asString() + " " + e.get("phase").asString());
        return false;
    });
    feed(key(true, SDL_SCANCODE_UP));
    feed(key(true, SDL_SCANCODE_UP, true));  // a repeat: dropped
    feed(key(false, SDL_SCANCODE_UP));
    feed(key(true, SDL_SCANCODE_LEFT));
    feed(key(false, SDL_SCANCODE_LEFT));
    feed(key(true, SDL_SCANCODE_DOWN));
    feed(key(true, SDL_SCANCODE_RIGHT));
    feed(key(true, SDL_SCANCODE_D));  // a tilt key only
    frame();
    EXPECT_EQ(keys, (std::vector<std::string>{"up down", "up up", "left down", "left up", "down down", "right down"}));
    EXPECT_DOUBLE_EQ(t->get<Accelerometer>().tiltTarget(), Accelerometer::kKeyTilt) << "right still tilts";
}

TEST(DeviceOrientationTest, PortraitUntilToldAndEachChangeIsAnEvent) {
    TestApp t;
    auto& o = t->get<DeviceOrientation>();
    EXPECT_EQ(o.current(), "portrait");
    std::vector<std::string> seen;
    (void)t->runtime().addEventListener("orientation", [&](const vl::Value& e) {
        seen.push_back(e.get("type").asString());
        return false;
    });
    EXPECT_TRUE(o.set("landscapeLeft"));
    EXPECT_TRUE(o.set("landscapeLeft"));  // no change, no event
    EXPECT_FALSE(o.set("sideways"));
    EXPECT_TRUE(o.set("portraitUpsideDown"));
    t->runtime().advanceFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"landscapeLeft", "portraitUpsideDown"}));
    EXPECT_EQ(o.current(), "portraitUpsideDown");
}

TEST(DesktopInputDebug, UnderDebugLettersAreDeveloperKeys) {
    TestApp t(AppOptions{.debug = true});
    DesktopInput input(*t);
    const WindowView view = WindowView::fit(600, 720, 1200, 1440);
    std::vector<std::string> keys;
    (void)t->runtime().addEventListener("key", [&](const vl::Value& e) {
        keys.push_back(e.get("keyName").asString() + " " + e.get("phase").asString());
        return true;
    });
    input.handle(key(true, SDL_SCANCODE_V), view);
    input.handle(key(true, SDL_SCANCODE_V, true), view);  // a repeat: dropped
    input.handle(key(false, SDL_SCANCODE_V), view);
    input.handle(key(false, SDL_SCANCODE_A), view);  // still the tilt
    t->runtime().advanceFrames(1);
    EXPECT_EQ(keys, (std::vector<std::string>{"v down", "v up"}));
}

TEST_F(InputFixture, TheWheelPullsTheContentUnderThePointerAndOverABarDoesNothing) {
    struct Turn {
        double x, y, scrollX, scrollY;
        std::string target;
    };
    std::vector<Turn> turns;
    (void)t->runtime().on<WheelEvent>([&](const WheelEvent& e) {
        turns.push_back({e.x, e.y, e.scrollX, e.scrollY, e.target ? "object" : "runtime"});
        return true;
    });
    // An object under the pointer hears it first; handled, the runtime does not.
    auto area = Rect::create(40, 40);
    area->setPosition(160, 240);
    area->setVisible(false);
    area->setHitTestable(true);
    int heard = 0;
    (void)area->on<WheelEvent>([&](const WheelEvent& e) {
        heard += e.target == area ? 1 : 0;
        return true;
    });
    t->get<Display>().stage()->insert(area);
    feed(wheel(300, 360, 0, 1));     // away from the user at the centre: pulls the content down
    feed(wheel(76, 36, 0, -2));      // two notches towards the user, near the left bar
    feed(wheel(76, 36, 1.5f, 0));    // to the right: pulls it left
    feed(wheel(76, 36, 0, 1, true)); // a flipped wheel's "away" is the other way
    feed(wheel(30, 100, 0, 1));      // the bar
    frame();
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_NEAR(turns[0].x, 32.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(turns[0].scrollY, -2 * WheelInput::kNotch);
    EXPECT_DOUBLE_EQ(turns[1].scrollX, -1.5 * WheelInput::kNotch);
    EXPECT_DOUBLE_EQ(turns[2].scrollY, -WheelInput::kNotch);
    EXPECT_EQ(turns[0].target, "runtime");
    // The record view, for dynamic listeners.
    const vl::Value record = WheelEvent{1, 2, 3, 4, 5, nullptr}.toValue();
    EXPECT_EQ(record.get("name"), vl::Value("mouseWheel"));
    EXPECT_EQ(WheelEvent::fromValue(record).scrollY, 4);
}

}  // namespace
