// Building a screen with the style factories: 200 elements (texts of three styles, shadowed
// titles, counting texts, images and tiled strips) made from a small style sheet and inserted
// into one group, in µs per screen.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using vl::Value;

constexpr const char* kImage = "vllibrary/VLAssets/VLContentLoading/VLContentLoading-sheet.png";

// Keys mix numbers and a name, matching the kinds of reference the benchmark passes. Only style 2
// carries a shadow, which is what makes its texts the shadowed titles.
Value sheet() {
    auto color = [](double r, double g, double b) { return Value::array({r, g, b, 1}); };
    Value text = Value::table();
    text.set(1, Value::record({{"font", "cartwheel"}, {"size", 22}, {"color", color(1, 1, 1)}}));
    text.set(5, Value::record({{"size", 16}, {"color", color(1, 0.8, 0.3)}}));
    text.set("Default", Value::record({{"font", "VLkomikatitle"}, {"size", 18}, {"color", color(0.5, 1, 0.6)}}));
    text.set(2, Value::record({{"font", "cartwheel"}, {"size", 30}, {"color", color(1, 1, 0)}, {"shadowStyle", 1},
                               {"shadowOffset", Value::record({{"x", 2}, {"y", 2}})}}));
    return Value::record({{"text", text}});
}

void BM_StyleScreen200(benchmark::State& state) {
    engine::App app;
    // Set once before the loop, so building the sheet is not part of the measured time.
    vl::setGlobal(app, "configVLStyle", sheet());
    auto& stage = *app.get<engine::Display>().stage();
    // Picked by i % 3: over 40 rounds style 1 is used 14 times, style 5 and "Default" 13 times
    // each.
    const vl::StyleRef styles[] = {1, 5, "Default"};
    for (auto _ : state) {
        auto screen = engine::Group::create();
        // Five elements a round, 40 rounds: 200. A change to either number must also change the
        // label below.
        for (int i = 0; i < 40; ++i) {
            using namespace vl::VLStyle;
            screen->insert(newText(app, {.style = styles[i % 3], .label = "Option", .y = 10.0 * i}));
            screen->insert(newText(app, {.style = 2, .label = "TITLE", .y = 10.0 * i}));
            screen->insert(newUpdatableText(app, {.value = static_cast<double>(i)}));
            screen->insert(newImage(app, {.name = kImage, .width = 40, .height = 40}));
            screen->insert(newTiledImage(app, {.image = {.name = kImage, .width = 20, .height = 20}, .width = 100}));
        }
        // The group joins the stage only once filled. It is removed again within the timed part,
        // so the stage does not grow from one iteration to the next.
        stage.insert(screen);
        screen->removeSelf();
    }
    state.SetLabel("200 elements");
}
BENCHMARK(BM_StyleScreen200)->Unit(benchmark::kMicrosecond);

}  // namespace
