// JACKPOT.DAT: created at once with 100, only its first 4 bytes written,
// reset at a new month when the sysop asks for it; every change made to the
// value the file holds, which other nodes change too.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

std::string Int32Bytes(int32_t v) {
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, v);
  return bytes;
}

TEST(Jackpot, LoadsCreatesAndResets) {
  struct Case {
    const char* name;
    bool file_exists;
    std::string file;  // its bytes when it exists
    std::string reset_item;
    int16_t new_month;
    int32_t want_jackpot;
    std::string want_file;
  } cases[] = {
      {"missing file", false, "", "N", 0, 100, Int32Bytes(100)},
      {"empty file", true, "", "N", 0, 100, Int32Bytes(100)},
      {"saved value", true, Int32Bytes(1250), "N", 0, 1250, Int32Bytes(1250)},
      {"only the first 4 bytes count", true, Int32Bytes(777) + std::string(124, 'x') + Int32Bytes(5), "N", 0, 777,
       Int32Bytes(777) + std::string(124, 'x') + Int32Bytes(5)},
      {"new month without reset", true, Int32Bytes(5000), "N", 1, 5000, Int32Bytes(5000)},
      {"new month with reset", true, Int32Bytes(5000) + "tail", "y", 1, 100, Int32Bytes(100) + "tail"},
      {"reset asked but same month", true, Int32Bytes(5000), "Y", 0, 5000, Int32Bytes(5000)},
  };
  for (const Case& c : cases) {
    GameFixture f;
    if (c.file_exists) TempDir::Write(kJackpotFile, c.file);
    f.game.state.MonthlyJackpotReset = c.reset_item;
    f.game.state.NewMonth = c.new_month;
    f.game.LoadJackpot();
    EXPECT_EQ(f.game.state.Jackpot, c.want_jackpot) << "case " << c.name;
    EXPECT_EQ(f.game.state.JackpotText, NumberText(c.want_jackpot)) << "case " << c.name;
    EXPECT_EQ(TempDir::Read(kJackpotFile), c.want_file) << "case " << c.name << ": the file as loaded";
  }
}

// Another node changed the file since this one looked: a loss adds to the
// file's value, a win takes the file's value, and the panel's value is
// what the change left.
TEST(Jackpot, ChangesApplyToTheValueInTheFile) {
  struct Case {
    const char* name;
    std::string file;
    bool win;
    int32_t want_won;
    int32_t want_jackpot;
    std::string want_file;
  } cases[] = {
      {"lost bet", Int32Bytes(5000) + "tail", false, 0, 5250, Int32Bytes(5250) + "tail"},
      {"lost bet, file deleted meanwhile", "", false, 0, 350, Int32Bytes(350)},
      {"jackpot won", Int32Bytes(5000) + "tail", true, 5000, 100, Int32Bytes(100) + "tail"},
      {"jackpot won, file deleted meanwhile", "", true, 100, 100, Int32Bytes(100)},
  };
  for (const Case& c : cases) {
    GameFixture f;
    f.game.state.Jackpot = 1000;
    if (!c.file.empty()) TempDir::Write(kJackpotFile, c.file);
    int32_t won = 0;
    if (c.win) {
      won = f.game.TakeJackpot();
    } else {
      f.game.AddToJackpot(250);
    }
    EXPECT_EQ(won, c.want_won) << "case " << c.name;
    EXPECT_EQ(f.game.state.Jackpot, c.want_jackpot) << "case " << c.name;
    EXPECT_EQ(TempDir::Read(kJackpotFile), c.want_file) << "case " << c.name;
  }
}

TEST(Jackpot, AChangeWaitsForTheNodeHoldingTheFile) {
  GameFixture f;
  TempDir::Write(kJackpotFile, Int32Bytes(1000));
  RecordFile other_node(kJackpotFile, 128);
  std::optional<FileLock> held = other_node.TryLock({0, 0});
  ASSERT_TRUE(held);
  f.clock.on_advance = [&](int64_t) {
    if (!held) return;
    other_node.Write(1, Int32Bytes(1400));
    held.reset();
  };
  f.game.AddToJackpot(100);
  EXPECT_EQ(TempDir::Read(kJackpotFile), Int32Bytes(1500));
  EXPECT_EQ(f.game.state.Jackpot, 1500);
}

}  // namespace
}  // namespace knbox::testing
