/*
 * Measures frame times and memory use and shows them in a strip on the stage, with keys that
 * switch drawing modes. Settings arrive as records, are merged into config_ and keys_, and are
 * used by the listeners that setEnabled connects. While enabled, frame() runs on each engine
 * frame: it stores one sample in a ring, and at intervals turns the ring into text or square
 * colours. build() must have created the strip before frame() or layout() runs, which setEnabled
 * ensures.
 */
#include "vllibrary/VLDebug.hpp"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/RenderStats.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

// Figures are cut to whole numbers and padded to two digits: 20, 40 and 25 ms give "50/25/40 fps",
// or "20/40/25 ms".
std::string debugFrameText(double current, double slowest, double mean, bool asFps) {
    auto figure = [asFps](double ms) {
        // A frame of the engine's clock is 1000/60 ms in a double: 1000 over it is 60 less a
        // rounding error, which must not show as 59.
        const double v = asFps ? std::floor(1000 / ms + 1e-9) : ms;
        // A frame time of 0 ms makes the rate infinite, which no integer can hold, so it shows as
        // 0.
        return std::isfinite(v) ? static_cast<long long>(v) : 0LL;
    };
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.02lld/%.02lld/%.02lld %s", figure(current), figure(slowest), figure(mean),
                  asFps ? "fps" : "ms");
    return buf;
}

// Rounds up to the next hundredth: 4,194,304 bytes become 419.4304, then 420, then 4.20, so a
// small texture does not show as zero.
double debugTextureMegabytes(std::size_t bytes) { return std::ceil(static_cast<double>(bytes) * 0.0001) * 0.01; }

// Converts hue, saturation and value to RGB, with 6 * h choosing one of six sectors and f the
// place inside it. With fps 60, a frame at 60 per second has h = 1/3, sector 2 and f = 0, giving
// green (0.09, 0.9, 0.09); one at 30 has h = 1/6 and gives yellow (0.9, 0.9, 0.09). Slower frames
// move on towards red.
engine::Color debugSquareColor(double ms, double fps) {
    const double h = (1.0 / 3.0) * std::floor(1000 / ms + 1e-9) / fps, s = 0.9, v = 0.9;
    const int i = static_cast<int>(std::floor(6 * h)) % 6;
    const double f = 6 * h - std::floor(6 * h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i < 0 ? i + 6 : i) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

DebugModule::DebugModule(engine::App& app) : ModuleObject(app), previous_(app.runtime().now()) {
    // Windows Phone shows the frame figures as squares.
    config_.textualDisplay = !global(app, "platform").get("winphone").truthy();
}

namespace {

// The settings a record gives; those it leaves out keep their current values.
struct DisplayConfigRecord {
    std::optional<bool> showMemoryUsage{}, showFrameTimeAsFPS{}, textualDisplay{};
    std::optional<double> maxSavedTimes{}, updateInterval{}, fontSize{};
    static void schema(Schema<DisplayConfigRecord>& s) {
        using R = DisplayConfigRecord;
        s.field("showMemoryUsage", &R::showMemoryUsage).field("showFrameTimeAsFPS", &R::showFrameTimeAsFPS);
        s.field("maxSavedTimes", &R::maxSavedTimes).field("updateInterval", &R::updateInterval);
        s.field("fontSize", &R::fontSize).field("textualDisplay", &R::textualDisplay);
    }
};
struct KeyMappingRecord {
    std::optional<std::string> wireframe{}, physicsHybrid{}, fakeNavigationBar{};
    static void schema(Schema<KeyMappingRecord>& s) {
        s.field("wireframe", &KeyMappingRecord::wireframe)
            .field("physicsHybrid", &KeyMappingRecord::physicsHybrid)
            .field("fakeNavigationBar", &KeyMappingRecord::fakeNavigationBar);
    }
};

// Cuts the fraction, then lifts the result to 1: 2.9 gives 2, while 0.4 and -3 give 1.
int atLeastOne(double n) { return std::max(1, static_cast<int>(n)); }

}  // namespace

void DebugModule::readDisplayConfig(const Value& params, std::string_view fn) {
    const auto r = schemaOf<DisplayConfigRecord>().read(params, Where{&app().console(), "VLDebug", fn});
    config_.showMemoryUsage = r.showMemoryUsage.value_or(config_.showMemoryUsage);
    config_.showFrameTimeAsFPS = r.showFrameTimeAsFPS.value_or(config_.showFrameTimeAsFPS);
    // frame() divides by both of these counts when it takes remainders, so neither may be 0.
    if (r.maxSavedTimes) config_.maxSavedTimes = atLeastOne(*r.maxSavedTimes);
    if (r.updateInterval) config_.updateInterval = atLeastOne(*r.updateInterval);
    config_.fontSize = r.fontSize.value_or(config_.fontSize);
    config_.textualDisplay = r.textualDisplay.value_or(config_.textualDisplay);
}

void DebugModule::readKeyMapping(const Value& params, std::string_view fn) {
    const auto r = schemaOf<KeyMappingRecord>().read(params, Where{&app().console(), "VLDebug", fn});
    keys_.wireframe = r.wireframe.value_or(keys_.wireframe);
    keys_.physicsHybrid = r.physicsHybrid.value_or(keys_.physicsHybrid);
    keys_.fakeNavigationBar = r.fakeNavigationBar.value_or(keys_.fakeNavigationBar);
}

void DebugModule::setDisplayConfig(const Value& params) { readDisplayConfig(params, "setDisplayConfig"); }

void DebugModule::setKeyMapping(const Value& params) { readKeyMapping(params, "setKeyMapping"); }

void DebugModule::showFPS(const Value& params) {
    readDisplayConfig(params, "showFPS");
    setEnabled(true);
}

void DebugModule::addDebugToggles(const Value& params) {
    readKeyMapping(params, "addDebugToggles");
    setEnabled(true);
}

// Connects the listeners only on a change of state, so repeated calls do not connect them twice.
// With debug off it returns before touching enabled_, and isEnabled stays false.
void DebugModule::setEnabled(bool enabled) {
    if (!configVL(app()).debug) return;
    if (!strip_) build();
    std::weak_ptr<Object> self = weak_from_this();
    if (enabled && !enabled_) {
        frames_ = app().runtime().on<engine::EnterFrameEvent>(self, [this](const engine::EnterFrameEvent&) { frame(); });
        keysListening_ = app().runtime().addEventListener("key", self, [this](const Value& e) { return key(e); });
    } else if (!enabled && enabled_) {
        frames_.disconnect();
        keysListening_.disconnect();
    }
    enabled_ = enabled;
    // Also brings back a strip that three taps have hidden, when it is enabled again without a
    // change of state.
    strip_->setVisible(enabled_);
}

void DebugModule::build() {
    const ScreenGeometry g = screenGeometry(app());
    const double size = config_.fontSize;
    strip_ = engine::Group::create();
    strip_->setPosition(g.screenLeft, g.screenTop);
    followScreenEdges(app(), strip_, ScreenEdge::Start, ScreenEdge::Start);
    strip_->setHitTestable(true);  // taps reach it while it is hidden
    // Goes in first, behind the texts and at index 0, where layout() expects it.
    auto bg = engine::Rect::create(1, size * 1.5);
    bg->setAnchor(0, 0);
    bg->setFillColor(0, 0, 0, 0.75);
    background_ = bg;
    strip_->insert(bg);
    auto text = [this, size](const std::string& s) {
        auto t = engine::Text::create(app(), {.text = s, .fontSize = size});
        t->setAnchor(0, 0);
        strip_->insert(t);
        return t;
    };
    const auto& settings = app().get<VLBuildSettingsInfo>();
    buildText_ = text(settings.text("buildName").value_or("Simulator"));
    if (auto env = settings.text("parseEnvironment")) envText_ = text(*env);
    textureText_ = text("T: 150.50 MiB");
    memoryText_ = text("L: 0 KiB");
    frameGroup_ = engine::Group::create();
    strip_->insert(frameGroup_);
    fpsText_ = engine::Text::create(app(), {.text = "fps", .fontSize = size});
    fpsText_->setAnchor(0, 0);
    fpsText_->setVisible(config_.textualDisplay);
    frameGroup_->insert(fpsText_);
    squareGroup_ = engine::Group::create();
    squareGroup_->setVisible(!config_.textualDisplay);
    frameGroup_->insert(squareGroup_);
    // With size 8 the squares stand at x = 5, 15 and 25, which leaves 2 units between them.
    for (double k : {0.5, 1.5, 2.5}) {
        auto sq = engine::Rect::create(size, size);
        sq->setPosition((size + 2) * k, size * 1.5 / 2);
        squareGroup_->insert(sq);
        squares_.push_back(sq);
    }
    app().get<engine::Display>().stage()->insert(strip_);
    std::weak_ptr<Object> self = weak_from_this();
    touchListening_ = strip_->on<engine::TouchEvent>(self, [this](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Began) return false;
        ++touches_;
        lastTouchTime_ = app().runtime().now();
        // The count is cleared in frame() a second after the last tap, so taps at 0, 900 and 1800
        // ms reach three, though the first and last are further apart.
        if (touches_ >= 3) {
            strip_->setVisible(!strip_->isVisible());
            touches_ = 0;
        }
        return false;
    });
    layout();
}

// Lines up the visible children from left to right, 5 units apart, and sizes the background to
// them. Widths of 40 and 20 put them at 0 and 45 and end with x = 70; the background gets 68, 3
// more than the items need.
void DebugModule::layout() {
    double x = 0;
    const auto& children = strip_->children();
    for (std::size_t i = 1; i < children.size(); ++i) {
        auto& c = *children[i];
        if (!c.isVisible()) continue;
        c.setX(x);
        x += c.contentWidth() + 5;
    }
    background_->setWidth(std::max(0.0, x - 2));
}

void DebugModule::frame() {
    const double now = app().runtime().now();
    const auto& report = app().get<engine::FrameReport>();
    const double ms = report.realFrameMs.value_or(now - previous_);
    previous_ = now;
    const std::size_t cap = static_cast<std::size_t>(config_.maxSavedTimes);
    // Grows by one slot a frame from the start, so the early mean covers only measured frames:
    // with a cap of 60, the third frame averages three samples.
    if (times_.size() < cap) times_.resize(std::min(cap, times_.size() + 1), 0.0);
    if (times_.size() > cap) times_.resize(cap);
    // A cap lowered at run time can leave the write position past the end of the shortened list.
    if (writePos_ >= cap) writePos_ = 0;
    times_[writePos_] = ms;
    writePos_ = (writePos_ + 1) % cap;

    // The counter starts at 0, so the first frame refreshes, then with the default interval frames
    // 10, 20 and so on. Samples are stored on the other frames and under a hidden strip as well.
    if (frameCounter_ % static_cast<std::uint64_t>(config_.updateInterval) == 0) {
        strip_->toFront();
        if (strip_->isVisible()) {
            const double slowest = *std::max_element(times_.begin(), times_.end());
            double sum = 0;
            for (double t : times_) sum += t;
            const double mean = sum / static_cast<double>(times_.size());
            if (config_.textualDisplay) {
                fpsText_->setText(debugFrameText(ms, slowest, mean, config_.showFrameTimeAsFPS));
                layout();
            } else {
                const double fps = 60;
                // The squares run mean, slowest, current, the reverse of the text's order.
                squares_[0]->setFill(debugSquareColor(mean, fps));
                squares_[1]->setFill(debugSquareColor(slowest, fps));
                squares_[2]->setFill(debugSquareColor(ms, fps));
            }
            const double mb = debugTextureMegabytes(report.textureBytes);
            // shownTexture_ starts at -1, a figure no byte count gives, so the first refresh
            // replaces the placeholder; after that equal figures skip the layout.
            if (mb != shownTexture_) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "T: %.02f MiB", mb);
                textureText_->setText(buf);
                shownTexture_ = mb;
                layout();
            }
            if (config_.showMemoryUsage) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "L: %.02f KiB", static_cast<double>(mallinfo2().uordblks) / 1024);
                memoryText_->setText(buf);
                layout();
            }
        }
    }
    if (now - lastTouchTime_ > 1000) touches_ = 0;
    ++frameCounter_;
}

void DebugModule::toggleFakeNavigationBar() {
    auto& dims = app().get<ScreenDimensions>();
    const auto& display = app().get<engine::Display>();
    if (!fakeBar_) {
        // Read before the override is set, so the bar spans the full visible area. At 480 by 320
        // it is 30 by 320 on the right, and the content width is shortened; at 320 by 480 it is
        // 320 by 30 at the bottom.
        const ScreenGeometry g = dims.geometry();
        fakeBarAlongWidth_ = g.screenWidth > g.screenHeight;
        auto bar = fakeBarAlongWidth_ ? engine::Rect::create(kFakeButtonsBarDimension, g.screenHeight)
                                      : engine::Rect::create(g.screenWidth, kFakeButtonsBarDimension);
        bar->setFillColor(0.5, 0.5, 0.5);
        bar->setAnchor(1, 1);
        bar->setPosition(g.screenRight, g.screenBottom);
        display.stage()->insert(bar);
        fakeBar_ = bar;
        if (fakeBarAlongWidth_)
            dims.setContentSizeOverride(display.contentWidth() - kFakeButtonsBarDimension, std::nullopt);
        else
            dims.setContentSizeOverride(std::nullopt, display.contentHeight() - kFakeButtonsBarDimension);
    } else {
        fakeBar_->removeSelf();
        fakeBar_.reset();
        dims.setContentSizeOverride(std::nullopt, std::nullopt);
    }
    // Sent after the override changes, in both directions, so that listeners find the new sizes.
    app().runtime().dispatchEvent(engine::makeEvent("resize"));
}

bool DebugModule::key(const Value& e) {
    // Acts on release alone, so one press toggles once however long the key is held.
    if (e.get("phase").stringOr("") != "up") return false;
    const std::string name = e.get("keyName").stringOr("");
    auto apply = [this] {
        auto& display = app().get<engine::Display>();
        switch (drawMode_) {
            case DebugDrawMode::Wireframe: display.setDrawMode(engine::DrawMode::Wireframe); break;
            case DebugDrawMode::Hybrid:
                (void)app().get<engine::PhysicsWorld>();  // the bodies to draw come from the world
                display.setDrawMode(engine::DrawMode::Hybrid);
                break;
            // Covers both None, the state before a mode key is used, and Default, the state after
            // switching a mode off.
            default: display.setDrawMode(engine::DrawMode::Normal); break;
        }
    };
    if (name == keys_.wireframe) {
        // Pressing the key again returns to Default; pressing it in hybrid mode goes straight to
        // wireframe.
        drawMode_ = drawMode_ == DebugDrawMode::Wireframe ? DebugDrawMode::Default : DebugDrawMode::Wireframe;
        apply();
        return true;
    }
    if (name == keys_.physicsHybrid) {
        drawMode_ = drawMode_ == DebugDrawMode::Hybrid ? DebugDrawMode::Default : DebugDrawMode::Hybrid;
        apply();
        return true;
    }
    if (name == keys_.fakeNavigationBar) {
        toggleFakeNavigationBar();
        return true;
    }
    return false;
}

void DebugModule::bind(Binder<DebugModule>& b) {
    b.name("VLDebug")
        .function("setDisplayConfig", &DebugModule::setDisplayConfig)
        .function("setKeyMapping", &DebugModule::setKeyMapping)
        .function("setEnabled", [](DebugModule& m, const Value& on) { m.setEnabled(on.truthy()); })
        .function("showFPS", &DebugModule::showFPS)
        .function("addDebugToggles", &DebugModule::addDebugToggles)
        .function("toggleFakeNavigationBar", &DebugModule::toggleFakeNavigationBar)
        .property("isEnabled", &DebugModule::isEnabled)
        .property("currentDisplayLine",
                  [](const DebugModule& m) { return m.currentDisplayLine() ? Value(m.currentDisplayLine()) : Value(); })
        .constant("kFakeButtonsBarDimension", kFakeButtonsBarDimension);
}

VL_REGISTER_MODULE(modules::VLDebug, moduleValue<DebugModule>);

}  // namespace vl
