// JACKPOT.DAT: created at once with 100, only its first 4 bytes written,
// reset at a new month when the sysop asks for it.
#include <gtest/gtest.h>

#include <string>

#include "services/record_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/game/game_fixture.h"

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
      {"only the first 4 bytes count", true, Int32Bytes(777) + std::string(124, 'x') + Int32Bytes(5), "N", 0,
       777, Int32Bytes(777) + std::string(124, 'x') + Int32Bytes(5)},
      {"new month without reset", true, Int32Bytes(5000), "N", 1, 5000, Int32Bytes(5000)},
      {"new month with reset", true, Int32Bytes(5000), "y", 1, 100, Int32Bytes(5000)},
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

TEST(Jackpot, SaveWritesFourBytesAndKeepsTheRest) {
  GameFixture f;
  TempDir::Write(kJackpotFile, Int32Bytes(100) + "tail");
  f.game.state.Jackpot = 1250;
  f.game.SaveJackpot();
  EXPECT_EQ(TempDir::Read(kJackpotFile), Int32Bytes(1250) + "tail");
}

}  // namespace
}  // namespace knbox::testing
