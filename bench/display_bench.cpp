// The caller's side of the door: composing a Display (markup, colours,
// position) into the one write it makes, and LineInput's passes, both over
// the scripted line, so the figures are the door's own work without the
// kernel's.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/bench_caller.h"

namespace {

using knbox::DisplayOptions;
using knbox::InputRequest;
using knbox::bench::ReadyCaller;
using knbox::bench::RewindClock;
using knbox::testing::DoorFixture;

struct DisplayCase {
  const char* label;
  const char* text;
  int fg;
  DisplayOptions options;
};

const std::array<DisplayCase, 4> kDisplayCases = {{
    {"plain", "COMPUTER ROLLS...", 12, {.row = 4, .column = 10}},
    {"one span", "<{B{>et", 2, {.row = 3, .column = 56, .codes = true}},
    {"blinking span, centred",
     " Press (%}ENTER}) to Continue ",
     12,
     {.row = 23, .column = 1, .centre = true, .codes = true}},
    {"six spans", "<{B{>et <{D{>raw <{E{>xit *@dim@ %^blink^ |magenta|", 2, {.row = 21, .column = 3, .codes = true}},
}};

void BM_Display(benchmark::State& state) {
  const DisplayCase& c = kDisplayCases[static_cast<size_t>(state.range(0))];
  DoorFixture f;
  ReadyCaller(f);
  for (auto _ : state) {
    f.line.sent.clear();
    f.door.Display(c.text, c.fg, 0, c.options);
  }
  state.SetLabel(c.label);
  state.counters["bytes"] = static_cast<double>(f.line.sent.size());
  state.counters["sends_per_display"] = static_cast<double>(f.line.writes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Display)->DenseRange(0, kDisplayCases.size() - 1);

// A bet typed and sent with Enter: every key is one pass, one echo.
void BM_LineInputTyping(benchmark::State& state) {
  const std::string typed = "5000\r";
  DoorFixture f;
  ReadyCaller(f);
  const InputRequest request{.max_length = 0,
                             .timeout = 300,
                             .fg = 15,
                             .bg = 8,
                             .prompt = "Bet How Much? $(1 - 10000) ",
                             .row = 21,
                             .column = 20};
  for (auto _ : state) {
    f.line.sent.clear();
    RewindClock(f);
    f.line.Feed(typed);
    f.door.LineInput(request);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(typed.size()));
  state.counters["bytes_per_input"] = static_cast<double>(f.line.sent.size());
}
BENCHMARK(BM_LineInputTyping);

// The passes of a silent caller: each runs the time checks, the carrier
// test and both keyboards, then waits (the fake clock moves on by the wait).
void BM_LineInputIdlePass(benchmark::State& state) {
  DoorFixture f;
  ReadyCaller(f);
  const InputRequest request{.max_length = 1, .timeout = 2, .auto_return = true, .prompt = ""};
  int64_t waits_before = f.clock.waits;
  for (auto _ : state) {
    RewindClock(f);
    f.door.LineInput(request);
  }
  const double passes = static_cast<double>(f.clock.waits - waits_before);
  state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
  state.counters["passes_per_input"] = passes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineInputIdlePass);

}  // namespace
