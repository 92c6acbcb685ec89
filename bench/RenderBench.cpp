// The software renderer: one picture of 300 sprites of one sheet at 320 x 480 (the offscreen
// path of screenshots and golden tests), upright and turned.
#include <filesystem>
#include <memory>
#include <string>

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

void renderSprites(benchmark::State& state, bool turned) {
    App app;
    ImageSheetOptions options;
    options.frames.push_back(SheetFrame{.x = 0, .y = 0, .width = 32, .height = 32});
    options.frames.push_back(SheetFrame{.x = 32, .y = 0, .width = 32, .height = 32});
    auto sheet = ImageSheet::create(app, sheetFile(), options);
    if (!sheet) {
        state.SkipWithError("no sheet");
        return;
    }
    Random random(7);
    auto& stage = *app.get<Display>().stage();
    for (int i = 0; i < 300; ++i) {
        auto s = Sprite::create(app, sheet, {SpriteSequence{.name = "spin", .frames = {1, 2}, .time = 300}});
        s->setPosition(random.real() * 320, random.real() * 480);
        if (turned) {
            s->setRotation(random.real() * 360);
            s->setScale(1.5, 1.5);
        }
        s->play();
        stage.insert(s);
    }
    app.runtime().advanceFrames(10);
    PictureRenderer renderer(app);
    if (!renderer.ok()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    for (auto _ : state) {
        renderer.draw();
        benchmark::ClobberMemory();
    }
    state.counters["drawCalls"] = static_cast<double>(renderer.stats().drawCalls);
}

void BM_SoftwareRender300Sprites(benchmark::State& state) { renderSprites(state, false); }
void BM_SoftwareRender300SpritesTurned(benchmark::State& state) { renderSprites(state, true); }

BENCHMARK(BM_SoftwareRender300Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareRender300SpritesTurned)->Unit(benchmark::kMicrosecond);

}  // namespace
