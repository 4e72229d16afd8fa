// Speed of the colour text conversions: the everyday short texts, and megabyte texts
// (pasted junk or a runaway digit string), which must be judged in linear time.
#include <benchmark/benchmark.h>

#include <string>

#include "color/colortext.h"
#include "forms/failure.h"

namespace {

void BM_TextToLongShort(benchmark::State& state) {
    const std::u16string texts[] = {u"255", u" 2.5 ", u"&H000080FF", u"-2147483648"};
    for (auto _ : state) {
        for (const auto& t : texts) benchmark::DoNotOptimize(TextToLong(t));
    }
}
BENCHMARK(BM_TextToLongShort);

void BM_ColourForms(benchmark::State& state) {
    int v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RgbForm(v, 255 - v, v ^ 0x5A));
        benchmark::DoNotOptimize(HexForm(v, 255 - v, v ^ 0x5A));
        benchmark::DoNotOptimize(HtmlForm(v, 255 - v, v ^ 0x5A));
        v = (v + 1) & 0xFF;
    }
}
BENCHMARK(BM_ColourForms);

double asLong(std::u16string_view s) { return TextToLong(s); }

// A megabyte text made of `fill`; each conversion must fail (or succeed) in one pass.
void megabyte(benchmark::State& state, double (*convert)(std::u16string_view), char16_t fill) {
    const std::u16string text(1 << 20, fill);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(convert(text));
        } catch (const forms::Failure&) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}

BENCHMARK_CAPTURE(megabyte, long_digits, asLong, u'9')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, long_junk, asLong, u'x')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, long_zeros, asLong, u'0')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, real_digits, TextToReal, u'9')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(megabyte, real_zeros, TextToReal, u'0')->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
