// Number text form and text to number: every drop-file field, stats panel
// figure and top-ten score passes through them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "services/number_text.h"

namespace {

// The benchmark's argument is an index into this table. DenseRange includes its upper end, hence
// size() - 1, and a text added here gets its own figure without another change.
constexpr std::array<std::string_view, 6> kNumberTexts = {
    "12", " 1000 ", "-32768", " 12.5", "1.5E+07", "&HFF",
};

void BM_TextToNumber(benchmark::State& state) {
  const std::string_view text = kNumberTexts[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::string(text));
  // DoNotOptimize keeps the otherwise unused result alive, so the compiler cannot drop the call
  // being timed.
  for (auto _ : state) benchmark::DoNotOptimize(knbox::TextToNumber(text));
}
BENCHMARK(BM_TextToNumber)->DenseRange(0, kNumberTexts.size() - 1);

// Zero, one digit, a negative number and the largest 32-bit signed value.
constexpr std::array<int64_t, 4> kIntegers = {0, 7, -4500, 2147483647};

void BM_NumberText(benchmark::State& state) {
  const int64_t value = kIntegers[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::to_string(value));
  for (auto _ : state) benchmark::DoNotOptimize(knbox::NumberText(value));
}
BENCHMARK(BM_NumberText)->DenseRange(0, kIntegers.size() - 1);

constexpr std::array<float, 4> kSingles = {0.5F, 12.5F, 1000000.0F, 1.0E+07F};

void BM_SingleText(benchmark::State& state) {
  const float value = kSingles[static_cast<size_t>(state.range(0))];
  // The label is the function's own output, made before the timed loop.
  state.SetLabel(knbox::SingleText(value));
  for (auto _ : state) benchmark::DoNotOptimize(knbox::SingleText(value));
}
BENCHMARK(BM_SingleText)->DenseRange(0, kSingles.size() - 1);

}  // namespace
