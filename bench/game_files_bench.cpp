// The game's files at the sizes a busy board reaches: a month's USER.DAT of
// 1,000,000 players searched for the caller at start-up and crowned at the
// month's end, the top-ten list rewritten when a caller leaves, and a
// HOF.DAT of 10,000 months listed page by page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_caller.h"
#include "bulletin/top_ten.h"
#include "game/fame_record.h"
#include "game/game.h"
#include "game/player_record.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"

namespace {

using knbox::bench::ReadyCaller;
using knbox::bench::RewindClock;
using knbox::testing::DoorFixture;

constexpr int kPlayers = 1'000'000;
constexpr int kFameMonths = 10'000;
constexpr const char* kCallerName = "JOHN DOE";
constexpr const char* kToday = "12-22-2026";

// The big files, written once per run in a directory of their own and
// linked into each benchmark's play directory.
class BigFiles {
 public:
  static BigFiles& Get() {
    static BigFiles files;
    return files;
  }
  ~BigFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Links the file into the current directory under name.
  void LinkInto(const std::string& master, const std::string& name) const {
    std::filesystem::remove(name);
    std::filesystem::create_hard_link(dir_ + "/" + master, name);
  }

 private:
  BigFiles() {
    char tmpl[] = "/tmp/knbox-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
    WritePlayers();
    WriteFame();
  }

  // Every player of the month, the caller last, with games and cash left
  // today so finding him changes nothing in the file.
  void WritePlayers() const {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(kPlayers) * knbox::kPlayerRecordLength);
    for (int i = 1; i < kPlayers; ++i) {
      char name[31];
      std::snprintf(name, sizeof name, "PLAYER NUMBER %07d", i);
      bytes += knbox::EncodePlayer({name, "12-21-2026", 3, 500 + i % 4000, 1000 + i % 9000});
    }
    bytes += knbox::EncodePlayer({kCallerName, kToday, 4, 2500, 3000});
    std::ofstream(dir_ + "/USER.DAT", std::ios::binary) << bytes;
  }

  void WriteFame() const {
    std::string bytes;
    for (int i = 0; i < kFameMonths; ++i) {
      knbox::FameMonth month{i % 12 + 1, i / 12 % 100};
      bytes += knbox::EncodeFame({knbox::PeriodText(month), "CHAMPION OF THE MONTH", 1000 + i});
    }
    std::ofstream(dir_ + "/HOF.DAT", std::ios::binary) << bytes;
  }

  std::string dir_;
};

struct GameBench : DoorFixture {
  knbox::Game game{door, knbox::ClockDice(clock)};
  GameBench() {
    ReadyCaller(*this);
    game.state.GamesPerDay = 10;
    game.state.StartingCash = 1000;
  }
};

void BM_FindPlayerLastOfMillion(benchmark::State& state) {
  GameBench b;
  BigFiles::Get().LinkInto("USER.DAT", knbox::kPlayerFile);
  for (auto _ : state) {
    RewindClock(b);
    b.game.FindPlayer();
  }
  if (b.game.state.PlayerRecordNo != kPlayers) state.SkipWithError("the caller was not found last");
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_FindPlayerLastOfMillion)->Unit(benchmark::kMillisecond);

// The first start-up of a month: last month's champion among 1,000,000
// players into HOF.DAT, and the month's files started again.
void BM_MonthlyMaintenanceOfMillion(benchmark::State& state) {
  GameBench b;
  for (auto _ : state) {
    state.PauseTiming();
    BigFiles::Get().LinkInto("USER.DAT", knbox::kPlayerFile);
    knbox::RecordFile check(knbox::kFameCheckFile, 128);
    std::string month(4, '\0');
    knbox::PutSingle(month, 0, 11.0F);
    check.Write(1, month);
    knbox::PutSingle(month, 0, 26.0F);
    check.Write(2, month);
    check.Close();
    RewindClock(b);
    state.ResumeTiming();
    b.game.CheckFameMonth();
  }
  if (b.game.state.NewMonth != 1) state.SkipWithError("no maintenance ran");
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_MonthlyMaintenanceOfMillion)->Unit(benchmark::kMillisecond);

void BM_RecordScore(benchmark::State& state) {
  GameBench b;
  BigFiles::Get().LinkInto("HOF.DAT", knbox::kFameFile);
  const knbox::ScoreContext context{knbox::ShownText("John Doe"), knbox::kGameShortName, knbox::kGameTitle,
                                    b.clock.Now()};
  int32_t score = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(knbox::RecordScore(score++, context, b.clock));
}
BENCHMARK(BM_RecordScore)->Unit(benchmark::kMicrosecond);

// The same on a door server: a member board's caller, with the boards on
// and the web files written, among 500 players of 50 boards this month.
void BM_RecordScoreWithBoardsAndWeb(benchmark::State& state) {
  GameBench b;
  std::filesystem::create_directory("web");
  knbox::ScoreContext context{knbox::ShownText("[ABC] John Doe"), knbox::kGameShortName, knbox::kGameTitle,
                              b.clock.Now()};
  context.boards = true;
  context.games = 3;
  context.web = {"web", 1234, {{" 11/26", "BOB SMITH", 2500}}};
  for (int player = 0; player < 500; ++player) {
    knbox::ScoreContext other = context;
    other.full_name = knbox::ShownText("[B" + std::to_string(player % 50) + "] Player " + std::to_string(player));
    benchmark::DoNotOptimize(knbox::RecordScore(100 + player, other, b.clock));
  }
  int32_t score = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(knbox::RecordScore(score++, context, b.clock));
}
BENCHMARK(BM_RecordScoreWithBoardsAndWeb)->Unit(benchmark::kMicrosecond);

// What the locks add to a round. A round changes the jackpot once: the
// file opened, locked, its name checked again, read, written and closed.
// Beside it the same file work without the lock, and the lock alone.
void BM_JackpotChangeOfARound(benchmark::State& state) {
  GameBench b;
  for (auto _ : state) b.game.AddToJackpot(10);
}
BENCHMARK(BM_JackpotChangeOfARound)->Unit(benchmark::kMicrosecond);

void BM_JackpotChangeWithoutLock(benchmark::State& state) {
  GameBench b;
  std::string value(4, '\0');
  for (auto _ : state) {
    knbox::RecordFile file(knbox::kJackpotFile, knbox::kJackpotRecordLength);
    knbox::PutInt32(value, 0, knbox::GetInt32(file.Read(1), 0) + 10);
    file.Write(1, value);
  }
}
BENCHMARK(BM_JackpotChangeWithoutLock)->Unit(benchmark::kMicrosecond);

void BM_LockAndRelease(benchmark::State& state) {
  GameBench b;
  knbox::RecordFile file(knbox::kJackpotFile, knbox::kJackpotRecordLength);
  for (auto _ : state) {
    knbox::FileLock lock = file.Lock({}, b.clock);
    benchmark::DoNotOptimize(lock);
  }
}
BENCHMARK(BM_LockAndRelease)->Unit(benchmark::kMicrosecond);

// Every page of 10,000 months, the caller pressing Enter at each pause.
void BM_ShowHallOfFame(benchmark::State& state) {
  GameBench b;
  BigFiles::Get().LinkInto("HOF.DAT", knbox::kFameFile);
  // A pause after the first page's 19 months and after each further 21,
  // and the last one at the end.
  const std::string enters((kFameMonths - 19 + 20) / 21 + 1, '\r');
  for (auto _ : state) {
    b.line.sent.clear();
    b.line.writes = 0;
    RewindClock(b);
    b.line.Feed(enters);
    b.game.ShowHallOfFame();
  }
  if (!b.line.input.empty()) state.SkipWithError("some pages were never shown");
  state.counters["bytes"] = static_cast<double>(b.line.sent.size());
  state.counters["writes"] = static_cast<double>(b.line.writes);
  state.SetItemsProcessed(state.iterations() * kFameMonths);
}
BENCHMARK(BM_ShowHallOfFame)->Unit(benchmark::kMillisecond);

}  // namespace
