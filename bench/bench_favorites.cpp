// Speed of the favourites with a large settings file, model only (headless platform):
// start-up to the shown window with both sub-menus filled, and the save at shut-down.
// Both must grow linearly with the number of favourites.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/frmColor.h"
#include "forms/headless.h"
#include "support/headless_program.h"
#include "support/program_ptr.h"

namespace fs = std::filesystem;

namespace {

// A program folder holding a settings file with `count` favourites.
struct Folder {
    explicit Folder(int count) {
        std::ofstream out(path / "velmora.ini", std::ios::binary);
        out << "[Favorites]\n";
        for (int n = 1; n <= count; ++n)
            out << "No." << n << "=RGB(" << n % 256 << "," << (n / 256) % 256 << "," << 255 - n % 256
                << ")\n";
    }
    testing_support::TempFolder folder;
    const fs::path& path = folder.path();
};

void BM_StartUp(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Folder folder(count);
    forms::HeadlessPlatform plat;
    plat.folder = folder.path.string();
    forms::setPlatform(&plat);
    for (auto _ : state) {
        auto f = testing_support::makeProgram();
        f->load();
        if (f->Kaz != count || !f->isVisible()) state.SkipWithError("the favourites were not loaded");
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    forms::setPlatform(nullptr);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Folder folder(count);
    forms::HeadlessPlatform plat;
    plat.folder = folder.path.string();
    forms::setPlatform(&plat);
    auto f = testing_support::makeProgram();
    f->load();
    f->oKini = 1;
    for (auto _ : state) f->SaveFavorites();
    if (!plat.messages.empty() || fs::file_size(folder.path / "velmora.ini") == 0)
        state.SkipWithError("the save failed");
    f->oKini = 0;
    f.reset();
    forms::setPlatform(nullptr);
}
// Up to the full 32,767 (the save's loop counter no longer stops one short of it).
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
