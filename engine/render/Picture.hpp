#pragma once
// Pictures of the stage: the offscreen (software) renderer, PNG files and the screenshot of
// the `--screenshot` option. SDL stays in the .cpp.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderStats.hpp"

namespace engine {

class App;

// 8-bit RGBA pixels, row by row from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // 4 bytes per pixel: red, green, blue, alpha
    std::array<std::uint8_t, 4> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// The colour behind the stage's content, as the window shows it (0..255).
inline constexpr std::array<std::uint8_t, 3> kStageBackground{18, 22, 40};

// Writes a PNG file; false (and `error`) when it cannot.
bool writePng(const Picture& picture, const std::string& path, std::string* error = nullptr);
// Reads any image file SDL2_image reads; nothing (and `error`) when it cannot.
std::optional<Picture> readPicture(const std::string& path, std::string* error = nullptr);

// Draws an App's stage offscreen with SDL's software renderer, at `pixelScale` pixels per
// content unit (320 x 480 pixels at 1). Keeps its textures between pictures.
class PictureRenderer {
public:
    explicit PictureRenderer(App& app, double pixelScale = 1);
    ~PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;

    // False when the offscreen surface or renderer could not be made (see error()).
    bool ok() const;
    const std::string& error() const;
    int width() const;
    int height() const;
    // Draws the stage as it is now over the background colour.
    void draw();
    // The pixels of the last draw.
    Picture read() const;
    Picture render() {
        draw();
        return read();
    }
    // What the last draw did.
    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Renders the stage now and writes it as a PNG (the screenshot of the program's option).
bool writeStagePicture(App& app, const std::string& path, std::string* error = nullptr, double pixelScale = 1);

}  // namespace engine
