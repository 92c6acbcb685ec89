#pragma once
// What the renderer did in its last frame (for tests and benchmarks).
#include <cstddef>
#include <cstdint>

namespace engine {

struct RenderStats {
    std::uint64_t objects = 0;    // display objects drawn
    std::uint64_t drawCalls = 0;  // geometry submissions
    std::uint64_t masked = 0;     // masked objects composed
    std::size_t textures = 0;     // SDL textures held (images and text lines)
};

}  // namespace engine
