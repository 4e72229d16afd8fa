// One bar move through the whole update cycle, model only, on the headless platform.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/frmColor.h"
#include "forms/headless.h"

namespace {

void BM_BarMove(benchmark::State& state) {
    forms::HeadlessPlatform plat;
    forms::setPlatform(&plat);
    auto f = std::make_unique<frmColor>();
    f->load();
    float x = 15;
    for (auto _ : state) {
        // Alternate between two positions so every move changes the value.
        x = x == 15 ? 3000 : 15;
        f->lblCol[0].userMouseMove(1, 0, x, 100);
    }
    benchmark::DoNotOptimize(f->Col[0]);
    f->unload();
    f.reset();
    forms::setPlatform(nullptr);
}
BENCHMARK(BM_BarMove);

void BM_SystemColourChoice(benchmark::State& state) {
    forms::HeadlessPlatform plat;
    forms::setPlatform(&plat);
    auto f = std::make_unique<frmColor>();
    f->load();
    int entry = 1;
    for (auto _ : state) {
        entry = entry == 16 ? 1 : 16;
        f->cmbSys.userSelect(entry);
    }
    f->unload();
    f.reset();
    forms::setPlatform(nullptr);
}
BENCHMARK(BM_SystemColourChoice);

}  // namespace

BENCHMARK_MAIN();
