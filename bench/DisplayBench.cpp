// The display tree without drawing: transforms and bounds of a 1,000-node tree of rotated,
// scaled and anchored groups, and a touch hit-tested and delivered through it.
#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/DrawOrder.hpp"
#include "engine/display/Shapes.hpp"

namespace {

using namespace engine;

// 10 groups of 9 groups of 10 rectangles: 1,000 nodes under the stage. Each rectangle hears
// touches through a typed listener, or a dynamic one (a record listener).
void buildTree(Group& root, bool dynamic) {
    for (int i = 0; i < 10; ++i) {
        auto g = Group::create();
        g->setPosition(32.0 * i, 48.0 * i);
        g->setRotation(3.0 * i);
        g->setScale(1.0 + 0.01 * i, 1.0 - 0.01 * i);
        root.insert(g);
        for (int j = 0; j < 9; ++j) {
            auto h = Group::create();
            h->setPosition(10.0 * j, 5.0 * j);
            h->setRotation(-2.0 * j);
            if (j % 3 == 0) h->setAnchorChildren(true);
            g->insert(h);
            for (int k = 0; k < 10; ++k) {
                auto r = Rect::create(20, 20);
                r->setPosition(4.0 * k, 3.0 * k);
                r->setAnchor(0.1 * k, 0.5);
                r->setRotation(9.0 * k);
                if (dynamic)
                    (void)r->addEventListener("touch", [](const vl::Value&) { return false; });
                else
                    (void)r->on<TouchEvent>([](const TouchEvent&) { return false; });
                h->insert(r);
            }
        }
    }
}

struct Tree {
    App app;
    StagePtr stage = app.get<Display>().stage();
    explicit Tree(bool dynamic = false) { buildTree(*stage, dynamic); }
};

// Every node's local-to-content matrix, as the renderer's walk computes them.
void BM_DisplayTreeTransforms1000(benchmark::State& state) {
    Tree t;
    for (auto _ : state) {
        double sum = 0;
        visitDrawOrder(*t.stage, [&](const DisplayObject&, const Matrix& m, double a) {
            sum += m.tx + a;
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DisplayTreeTransforms1000);

// The stage's content bounds: the union over all 1,000 nodes.
void BM_DisplayTreeBounds1000(benchmark::State& state) {
    Tree t;
    for (auto _ : state) benchmark::DoNotOptimize(t.stage->contentBounds());
}
BENCHMARK(BM_DisplayTreeBounds1000);

// One touch (began and ended, with a tap) hit-tested through the tree and delivered to every
// listener under it, none consuming: typed listeners (argument 0) or dynamic ones (1).
// "tables" counts the records made per touch (none without a dynamic listener).
void BM_DisplayTreeTouch1000(benchmark::State& state) {
    Tree t(state.range(0) == 1);
    TouchId id = 1;
    const auto hits = t.stage->hitTest(120, 160).size();
    const auto tables = vl::Table::createdCount();
    for (auto _ : state) {
        t.stage->deliverTouch(TouchPhase::Began, id, 120, 160);
        t.stage->deliverTouch(TouchPhase::Ended, id, 120, 160);
        ++id;
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["tables"] =
        static_cast<double>(vl::Table::createdCount() - tables) / static_cast<double>(std::max<TouchId>(1, id - 1));
}
BENCHMARK(BM_DisplayTreeTouch1000)->Arg(0)->Arg(1);

}  // namespace
