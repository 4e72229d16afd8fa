// One bar move through the whole update cycle, model only, on the headless platform.
#include <benchmark/benchmark.h>

#include "support/headless_program.h"

namespace {

void BM_BarMove(benchmark::State& state) {
    testing_support::HeadlessProgram p;
    float x = 15;
    for (auto _ : state) {
        // Alternate between two positions so every move changes the value.
        x = x == 15 ? 3000 : 15;
        p.f->lblCol[0].userMouseMove(1, 0, x, 100);
    }
    benchmark::DoNotOptimize(p.f->Col[0]);
}
BENCHMARK(BM_BarMove);

void BM_SystemColourChoice(benchmark::State& state) {
    testing_support::HeadlessProgram p;
    int entry = 1;
    for (auto _ : state) {
        entry = entry == 16 ? 1 : 16;
        p.f->cmbSys.userSelect(entry);
    }
}
BENCHMARK(BM_SystemColourChoice);

}  // namespace

BENCHMARK_MAIN();
