// Speed of one click on the paste button on the headless program: everyday texts,
// which run the update cycle for every channel, and megabyte clipboard texts, which
// must be judged in one pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/frmColor.h"
#include "forms/headless.h"
#include "support/headless_program.h"

namespace {

// The program started in a fresh folder; a paste as the "<<" button makes it.
struct Program : testing_support::HeadlessProgram {
    void paste(const std::u16string& text) {
        plat.clipText = text;
        f->cmdPaste_Click();
        plat.messages.clear();
    }
};

// Alternates between two texts whose colours differ in every channel, so that each
// paste writes all three boxes and runs three update cycles. Times are per paste.
void alternate(benchmark::State& state, const char16_t* a, const char16_t* b) {
    Program p;
    const std::u16string texts[2] = {a, b};
    size_t i = 0;
    for (auto _ : state) {
        p.paste(texts[i]);
        i ^= 1;
    }
    if (p.f->txtCol[0].text() != u"255" && p.f->txtCol[0].text() != u"0")
        state.SkipWithError("paste not taken");
}

BENCHMARK_CAPTURE(alternate, html, u"#FF8000", u"#00FF80")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(alternate, rgb, u"RGB(255,128,0)", u"RGB(0,255,128)")->Unit(benchmark::kMicrosecond);

std::u16string junk(size_t n) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    std::u16string s(n, u'\0');
    for (char16_t& c : s) c = static_cast<char16_t>(unit(rng));
    return s;
}

constexpr size_t kMegabyte = 1 << 20;  // a million UTF-16 units, 2 MB

// A megabyte of clipboard text: the clipboard read, the trim and the judgement.
void megabyte(benchmark::State& state, std::u16string text) {
    Program p;
    for (auto _ : state) p.paste(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}

BENCHMARK_CAPTURE(megabyte, digits, std::u16string(kMegabyte, u'9'))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, junk, junk(kMegabyte))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, hash_junk, u"#" + junk(kMegabyte))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, rgb_digits, u"RGB(" + std::u16string(kMegabyte, u'7') + u",0,0)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, spaces_around,
                  std::u16string(kMegabyte / 2, u' ') + u"#FF8000" + std::u16string(kMegabyte / 2, u' '))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, word, u"v" + junk(kMegabyte))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
