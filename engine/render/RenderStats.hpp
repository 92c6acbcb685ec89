#pragma once
// What the renderer did in its last frame (for tests and benchmarks).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// What the drivers and the renderer last measured, for overlays that show it (an App slot,
// app.get<FrameReport>()). Headless runs leave `realFrameMs` unset: their frames take no time.
struct FrameReport {
    std::optional<double> realFrameMs;  // the window driver's last loop, real milliseconds
    std::size_t textureBytes = 0;       // the renderer's textures after its last draw
};

struct RenderStats {
    std::uint64_t objects = 0;    // display objects drawn
    std::uint64_t drawCalls = 0;  // geometry submissions
    std::uint64_t masked = 0;     // masked objects composed
    std::uint64_t direct = 0;     // turned images drawn straight into an offscreen picture
    std::size_t textures = 0;     // SDL textures held (images and text lines)
    std::size_t textureBytes = 0; // their pixels, 4 bytes each
};

}  // namespace engine
