// Speed of the palette: one field render through the program's drawing calls, next to a
// plain loop that writes the same 16,129 pixels into a buffer (the floor a render is
// judged against), and one drag event on the palette bar with sync on, which renders
// the field twice. Model only, on the headless platform.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/frmColor.h"
#include "forms/headless.h"
#include "palette/frmPal.h"
#include "support/program_ptr.h"

namespace {

// The whole program, started on the headless platform in a fresh folder.
struct Program {
    forms::HeadlessPlatform plat;
    testing_support::ProgramPtr f;
    std::filesystem::path folder;

    Program() {
        folder = std::filesystem::temp_directory_path() / "velmora-bench-palette";
        std::filesystem::create_directories(folder);
        plat.folder = folder.string();
        forms::setPlatform(&plat);
        f = testing_support::makeProgram();
        f->load();
    }
    ~Program() {
        f->unload();
        f.reset();
        forms::setPlatform(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_DrawHex(benchmark::State& state) {
    Program p;
    frmPal& pal = p.f->pal();
    pal.optChk[static_cast<size_t>(state.range(0))].setValue(true);
    pal.Kosa = 200;
    for (auto _ : state) {
        pal.DrawHex();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawHex)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same pixels, column by column, straight into a buffer.
void BM_PlainFieldLoop(benchmark::State& state) {
    std::vector<int32_t> buf(127 * 127);
    int32_t kosa = 200;
    for (auto _ : state) {
        for (int x = 0; x < 127; ++x)
            for (int y = 0; y < 127; ++y)
                buf[static_cast<size_t>(y) * 127 + static_cast<size_t>(x)] =
                    kosa + 256 * (2 * x) + 65536 * (2 * y);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
        kosa ^= 1;
    }
}
BENCHMARK(BM_PlainFieldLoop)->Unit(benchmark::kMicrosecond);

// One held-button move on the palette bar that changes the fixed channel's box, with
// the palette open and sync on: bar, box write, update cycle, two renders.
void BM_BarDragSyncOn(benchmark::State& state) {
    Program p;
    frmPal& pal = p.f->pal();
    p.f->mnuVisPal_Click();
    pal.chkRefresh.setValue(1);
    float x = 900;
    for (auto _ : state) {
        pal.lblBar.userMouseMove(1, 0, x, 100);
        x = x == 900 ? 1200 : 900;
    }
}
BENCHMARK(BM_BarDragSyncOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
