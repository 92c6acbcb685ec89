#pragma once
// VLDebug: the developer strip at the top-left corner of the visible area: the build name (and
// its parse environment), the texture memory in use, the heap memory in use and the frame
// figures (current/slowest/mean, as text or as three coloured squares), refreshed every
// `updateInterval` frames. Three taps on the strip, each within a second of the one before,
// hide or show it; the mapped keys switch the draw mode (wireframe, physics hybrid).
//
// It acts only when configVL.debug is on (the program's --debug); otherwise enabling does
// nothing and installs no listener. The strip is built on the first setEnabled call, with the
// display configuration of that moment.
//
// Figures: the frame time is the window driver's measured loop (engine::FrameReport) when a
// driver measured one, else the engine clock's step; the texture figure is the renderer's
// texture pixels after its last draw, ⌈bytes × 0.0001⌉ × 0.01 MB; the memory figure is the
// heap in use in KiB (this system frees at once, so there is nothing to collect first).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"

namespace engine {
class App;
class Text;
}  // namespace engine

namespace vl {

struct DebugDisplayConfig {
    bool showMemoryUsage = true;
    bool showFrameTimeAsFPS = true;
    int maxSavedTimes = 60;
    int updateInterval = 10;
    double fontSize = 8;
    bool textualDisplay = true;
};

struct DebugKeyMapping {
    std::string wireframe = "v";
    std::string physicsHybrid = "n";
    std::string fakeNavigationBar = "m";
};

enum class DebugDrawMode { None, Default, Wireframe, Hybrid };

// The text of the frame figures: "%.02d/%.02d/%.02d %s" of ⌊1000 ÷ ms⌋ ("fps") or of the ms.
std::string debugFrameText(double current, double slowest, double mean, bool asFps);
// The texture figure in MB for a byte count: ⌈bytes × 0.0001⌉ × 0.01.
double debugTextureMegabytes(std::size_t bytes);
// The colour of a frame square: hue (1/3) × ⌊1000 ÷ ms⌋ ÷ fps, saturation and value 0.9.
engine::Color debugSquareColor(double ms, double fps);

class DebugModule : public ModuleObject {
public:
    explicit DebugModule(engine::App& app);
    VL_BOUND(DebugModule);

    void setDisplayConfig(const Value& params);
    void setKeyMapping(const Value& params);
    void setEnabled(bool enabled);
    void showFPS(const Value& params);
    void addDebugToggles(const Value& params);
    // Activates the fake bar of on-screen navigation buttons, or reverts it: a grey bar of
    // kFakeButtonsBarDimension across the bottom (the right side when the visible area is wider
    // than high) and the content size shortened by as much, then a "resize" event, so that
    // the screen geometry recomputes.
    void toggleFakeNavigationBar();
    static constexpr double kFakeButtonsBarDimension = 30;
    bool fakeNavigationBarActive() const { return static_cast<bool>(fakeBar_); }

    bool isEnabled() const { return enabled_; }
    const DebugDisplayConfig& displayConfig() const { return config_; }
    const DebugKeyMapping& keyMapping() const { return keys_; }
    DebugDrawMode drawMode() const { return drawMode_; }
    // The strip (nullptr before the first setEnabled with debug on).
    const std::shared_ptr<engine::Group>& currentDisplayLine() const { return strip_; }
    const std::shared_ptr<engine::Text>& frameText() const { return fpsText_; }
    const std::shared_ptr<engine::Text>& textureText() const { return textureText_; }
    const std::shared_ptr<engine::Text>& memoryText() const { return memoryText_; }
    const std::vector<engine::DisplayObjectPtr>& squares() const { return squares_; }

private:
    // The settings a record gives, its wrong-kind fields warned of as `fn`'s.
    void readDisplayConfig(const Value& params, std::string_view fn);
    void readKeyMapping(const Value& params, std::string_view fn);
    void build();
    void layout();
    void frame();
    bool key(const Value& event);

    DebugDisplayConfig config_;
    DebugKeyMapping keys_;
    bool enabled_ = false;
    DebugDrawMode drawMode_ = DebugDrawMode::None;
    std::shared_ptr<engine::Group> strip_;
    engine::DisplayObjectPtr background_;
    std::shared_ptr<engine::Text> buildText_, envText_, textureText_, memoryText_, fpsText_;
    std::shared_ptr<engine::Group> frameGroup_, squareGroup_;
    std::vector<engine::DisplayObjectPtr> squares_;
    std::uint64_t frameCounter_ = 0;
    std::vector<double> times_;
    std::size_t writePos_ = 0;
    double previous_ = 0;
    double shownTexture_ = -1;
    int touches_ = 0;
    double lastTouchTime_ = 0;
    engine::DisplayObjectPtr fakeBar_;
    bool fakeBarAlongWidth_ = false;
    engine::ScopedConnection frames_, keysListening_, touchListening_;
};

}  // namespace vl
