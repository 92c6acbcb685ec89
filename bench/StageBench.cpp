// The item stage streaming a shaft of 1,000 items past the screen: the cost of one update as
// the camera moves 5 units.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "vllibrary/VLStage.hpp"

namespace {

// The closure keeps its own copy of y, so a rect made long after this call still lands at its
// record's trigger height.
vl::Value tileRecord(double y) {
    vl::Value r = vl::Value::record({{"triggerX", 160}, {"triggerY", y}, {"triggerWidth", 320}, {"triggerHeight", 10}});
    r.set("newItem", vl::Function([y](const vl::Args&) {
              auto rect = engine::Rect::create(320, 10);
              rect->setX(160);
              rect->setY(y);
              return vl::Value(std::static_pointer_cast<vl::Object>(rect));
          }));
    return r;
}

void fill(vl::VLStage& stage) {
    // Items lie 20 apart and are 10 high, so the last one, i = 999, sits at y = 19,980.
    for (int i = 0; i < 1000; ++i) stage.addParamsToBuffer(tileRecord(20.0 * i));
}

void BM_StageUpdateStreamingThousandItems(benchmark::State& state) {
    engine::App app;
    auto group = engine::Group::create();
    app.get<engine::Display>().stage()->insert(group);
    auto stage = vl::VLStage::create(app, group);
    fill(*stage);
    for (auto _ : state) {
        group->setY(group->y() - 5);
        stage->update();
        // At 5 units an update, the group first passes -20,000 on update 4,001, at -20,005, beyond
        // the last item. The shaft is then emptied and refilled with the clock paused, so the
        // iteration count may exceed one pass.
        if (group->y() < -20000) {
            state.PauseTiming();
            stage->finish();
            group->setY(0);
            fill(*stage);
            state.ResumeTiming();
        }
    }
    state.counters["alive"] = static_cast<double>(stage->items().size());
}
BENCHMARK(BM_StageUpdateStreamingThousandItems);

}  // namespace
