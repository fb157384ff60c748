// The full redraw of the play screen ("D", and after every screen file):
// what it costs the door and what it puts on the line, in how many writes.
#include <benchmark/benchmark.h>

#include "bench/bench_caller.h"
#include "game/game.h"
#include "services/number_text.h"

namespace {

using knbox::bench::ReadyCaller;
using knbox::testing::DoorFixture;

// All four dice on the table, as after a roll that did not match.
void BM_RedrawPlay(benchmark::State& state) {
  DoorFixture f;
  ReadyCaller(f);
  knbox::Game game(f.door, knbox::ClockDice(f.clock));
  game.state.ComputerDice = {5, 6};
  game.state.PlayerDice = {2, 3};
  game.state.DrawnDice = {5, 6, 2, 3};
  game.state.GamesLeftText = knbox::NumberText(9);
  game.state.CashText = knbox::NumberText(2500);
  game.state.JackpotText = knbox::NumberText(1250);
  for (auto _ : state) {
    f.line.sent.clear();
    f.line.writes = 0;
    f.line.flushes = 0;
    game.RedrawPlay();
    f.door.FlushLine();
  }
  state.counters["bytes"] = static_cast<double>(f.line.sent.size());
  // Sends to the kit, and the writes the line makes of them when the door next waits.
  state.counters["sends"] = static_cast<double>(f.line.writes);
  state.counters["writes"] = static_cast<double>(f.line.flushes);
}
BENCHMARK(BM_RedrawPlay)->Unit(benchmark::kMicrosecond);

}  // namespace
