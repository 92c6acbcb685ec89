// The software renderer: one picture of 300 sprites of one sheet at 320 x 480 (the offscreen
// path of screenshots and golden tests), upright and turned, and what one sprite costs of it
// (turned ones 1.5 times larger, beside the upright cost and their ratio).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/App.hpp"
#include "engine/Random.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/render/Picture.hpp"

namespace {

using namespace engine;

// A 64 x 32 sheet of two 32 x 32 frames with soft alpha edges, written to the temp folder.
std::string sheetFile() {
    const std::string path = (std::filesystem::temp_directory_path() / "skyhopper-bench-sheet.png").string();
    Picture p;
    p.width = 64;
    p.height = 32;
    p.rgba.resize(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int fx = x % 32 - 16, fy = y - 16;
            const int d2 = fx * fx + fy * fy;
            auto* px = &p.rgba[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4];
            px[0] = x < 32 ? 255 : 90;
            px[1] = x < 32 ? 212 : 190;
            px[2] = x < 32 ? 71 : 240;
            px[3] = d2 < 225 ? 255 : d2 < 256 ? 128 : 0;
        }
    writePng(p, path);
    return path;
}

constexpr int kSprites = 300;

// 300 sprites of the sheet at random places, turned at random angles and 1.5 times larger
// when `turned`, and the software renderer of their picture.
struct SpriteScene {
    App app;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::unique_ptr<PictureRenderer> renderer;

    SpriteScene(const std::string& sheetPath, bool turned) {
        ImageSheetOptions options;
        options.frames.push_back(SheetFrame{.x = 0, .y = 0, .width = 32, .height = 32});
        options.frames.push_back(SheetFrame{.x = 32, .y = 0, .width = 32, .height = 32});
        auto sheet = ImageSheet::create(app, sheetPath, options);
        if (!sheet) return;
        Random random(7);
        auto& stage = *app.get<Display>().stage();
        for (int i = 0; i < kSprites; ++i) {
            auto s = Sprite::create(app, sheet, {SpriteSequence{.name = "spin", .frames = {1, 2}, .time = 300}});
            s->setPosition(random.real() * 320, random.real() * 480);
            if (turned) {
                s->setRotation(random.real() * 360);
                s->setScale(1.5, 1.5);
            }
            s->play();
            stage.insert(s);
            sprites.push_back(s);
        }
        app.runtime().advanceFrames(10);
        renderer = std::make_unique<PictureRenderer>(app);
    }
    bool ok() const { return renderer && renderer->ok() && !sprites.empty(); }

    // The least mean microseconds of one picture over `rounds` draws, of `trials` tries (the
    // least is the one the machine's other work disturbed least).
    double pictureUs(int rounds, int trials) {
        double best = 1e300;
        for (int t = 0; t < trials; ++t) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) renderer->draw();
            best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds);
        }
        return best;
    }
    // What one sprite adds to a picture: the picture with them, less the picture without.
    double perSpriteUs() {
        const double with = pictureUs(10, 8);
        for (auto& s : sprites) s->setVisible(false);
        const double without = pictureUs(10, 8);
        for (auto& s : sprites) s->setVisible(true);
        return (with - without) / kSprites;
    }
};

// The picture time, and what one sprite of it costs; turned, beside it the upright sprite's
// cost measured in the same run and the ratio of the two.
void renderSprites(benchmark::State& state, bool turned) {
    const std::string sheet = sheetFile();
    SpriteScene scene(sheet, turned);
    if (!scene.ok()) {
        state.SkipWithError("no sheet or no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        scene.renderer->draw();
        benchmark::ClobberMemory();
    }
    state.counters["drawCalls"] = static_cast<double>(scene.renderer->stats().drawCalls);
    const double cost = scene.perSpriteUs();
    state.counters["perSpriteUs"] = cost;
    if (turned) {
        SpriteScene upright(sheet, false);
        if (!upright.ok()) return;
        const double uprightCost = upright.perSpriteUs();
        state.counters["uprightPerSpriteUs"] = uprightCost;
        if (uprightCost > 0) state.counters["ratio"] = cost / uprightCost;
    }
}

void BM_SoftwareRender300Sprites(benchmark::State& state) { renderSprites(state, false); }
void BM_SoftwareRender300SpritesTurned(benchmark::State& state) { renderSprites(state, true); }

BENCHMARK(BM_SoftwareRender300Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareRender300SpritesTurned)->Unit(benchmark::kMicrosecond);

}  // namespace
