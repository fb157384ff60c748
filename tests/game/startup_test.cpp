// The game's start-up: its configuration items and their checks, and the
// refusal of a caller without ANSI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/dos.h"
#include "services/failure.h"
#include "services/files/text_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

// Checks how the game takes its start values from the configuration file, the settings and its
// defaults, and that a caller without ANSI is turned away. The file is read in two steps on one
// reader, ReadConfigStart and then ReadConfigRest, and the second carries on where the first
// stopped, so their order matters. A null reader stands for having no configuration file. The
// allowance read also becomes the caller's current games and cash.
TEST(GameConfig, ItemsAndTheirChecks) {
  struct Case {
    const char* name;
    std::string items;  // items 1 to 6, one a line
    std::string reset;
    // From 1 to 50, both ends included; 0 and 51 fall back to 10.
    int16_t games;
    // From 100 to 5000, both ends included; 99 and 5001 fall back to 1000.
    int32_t cash;
    // The exit file counts only if the item before it is Y, otherwise the name becomes NONE
    // whatever the file says. The flag is raised to upper case, but the file name keeps its case.
    std::string show_exit, exit_file;
  } cases[] = {
      {"ordinary", "0\r\nY\r\n20\r\n2500\r\nY\r\nBYE.ANS\r\n", "Y", 20, 2500, "Y", "BYE.ANS"},
      {"games 0", "x\r\nN\r\n0\r\n1000\r\nN\r\nNONE\r\n", "N", 10, 1000, "N", "NONE"},
      {"games 51", "x\r\nN\r\n51\r\n1000\r\nN\r\nNONE\r\n", "N", 10, 1000, "N", "NONE"},
      {"games 1", "x\r\nN\r\n1\r\n1000\r\nN\r\nNONE\r\n", "N", 1, 1000, "N", "NONE"},
      {"games 50", "x\r\nN\r\n50\r\n1000\r\nN\r\nNONE\r\n", "N", 50, 1000, "N", "NONE"},
      {"cash 99", "x\r\nN\r\n10\r\n99\r\nN\r\nNONE\r\n", "N", 10, 1000, "N", "NONE"},
      {"cash 5001", "x\r\nN\r\n10\r\n5001\r\nN\r\nNONE\r\n", "N", 10, 1000, "N", "NONE"},
      {"cash 100", "x\r\nN\r\n10\r\n100\r\nN\r\nNONE\r\n", "N", 10, 100, "N", "NONE"},
      {"cash 5000", "x\r\nN\r\n10\r\n5000\r\nN\r\nNONE\r\n", "N", 10, 5000, "N", "NONE"},
      {"lower case and blanks", "unused item\r\ny\r\n  12  \r\n 300\r\ny\r\nc:\\bbs\\bye.ans\r\n", "Y", 12, 300, "Y",
       "c:\\bbs\\bye.ans"},
      {"exit file not shown", "0\r\nN\r\n10\r\n1000\r\nN\r\nBYE.ANS\r\n", "N", 10, 1000, "N", "NONE"},
  };
  for (const Case& c : cases) {
    GameFixture f;
    TextReader config = TextReader::FromBytes(c.items);
    f.game.ReadConfigStart(&config);
    // Checked between the two calls, because the jackpot reset is already settled by the first
    // one.
    EXPECT_EQ(f.game.state.MonthlyJackpotReset, c.reset) << "case " << c.name;
    f.game.ReadConfigRest(&config);
    EXPECT_EQ(f.game.state.GamesPerDay, c.games) << "case " << c.name;
    EXPECT_EQ(f.game.state.GamesLeft, c.games) << "case " << c.name;
    EXPECT_EQ(f.game.state.StartingCash, c.cash) << "case " << c.name;
    EXPECT_EQ(f.game.state.Cash, c.cash) << "case " << c.name;
    EXPECT_EQ(f.game.state.ShowExitFile, c.show_exit) << "case " << c.name;
    EXPECT_EQ(f.game.state.ExitFile, c.exit_file) << "case " << c.name;
  }
}

// A number out of range is used as the checks say, and the sysop is told
// once: the file, the line, what it held and what is used instead.
TEST(GameConfig, ANumberOutOfRangeIsToldWithItsLine) {
  GameFixture f;
  f.door.state.ConfigPath = "door.cfg";
  f.door.caller.NodeNumber = 2;
  TextReader config = TextReader::FromBytes("0\r\nN\r\n0\r\n99,Y\r\nNONE\r\n");
  f.game.ReadConfigStart(&config);
  f.game.ReadConfigRest(&config);
  EXPECT_EQ(f.game.state.GamesPerDay, 10);
  EXPECT_EQ(f.game.state.StartingCash, 1000);
  const std::string log = TempDir::Read("KNBOX.LOG");
  // The configuration path was given as a bare name, but the message shows it with its directory.
  const std::string file = f.dir.Path() + "/door.cfg";
  // The search starts at the node, so whatever precedes it on the log line is left unchecked.
  EXPECT_NE(log.find(" node 2: configuration file " + file +
                     " line 3: games_per_day '0' is out of range (1 to 50): 10 is used\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" node 2: configuration file " + file +
                     " line 4: starting_cash '99' is out of range (100 to 5000): 1000 is used\n"),
            std::string::npos)
      << log;
  // One line for each of the two bad numbers; the valid items add none.
  EXPECT_EQ(f.door.SysopLines().size(), 2u);
}

// The command line wins over the configuration file, which wins over the
// settings file; without a configuration file the settings give it all.
TEST(GameConfig, TheStrongestSettingGivesTheAllowance) {
  // The file gives 20 games, 2500 cash and N. With it present, the 30 from the settings file is
  // ignored, while 4000 from the command line replaces the 2500. Without it the settings file's 30
  // counts, unless the command line's 40 is there too, and the cash falls to the default of 1000.
  const struct {
    const char* name;
    bool config;
    std::vector<Setting> from_file, from_command_line;
    int16_t games;
    int32_t cash;
    const char* reset;
  } cases[] = {
      {"configuration alone", true, {}, {}, 20, 2500, "N"},
      {"the settings file gives way", true, {Setting::kGamesPerDay, Setting::kJackpotReset}, {}, 20, 2500, "N"},
      {"the command line wins", true, {}, {Setting::kStartingCash, Setting::kJackpotReset}, 20, 4000, "Y"},
      {"no configuration: the settings file", false, {Setting::kGamesPerDay}, {}, 30, 1000, "N"},
      {"no configuration: both", false, {Setting::kGamesPerDay}, {Setting::kGamesPerDay}, 40, 1000, "N"},
  };
  for (const auto& c : cases) {
    GameFixture f;
    // The settings are offered before the configuration is read, because the two read calls are
    // where the sources are weighed against each other.
    for (Setting id : c.from_file) {
      f.door.settings.Offer(id, id == Setting::kGamesPerDay ? "30" : "yes", SettingSource::kSettingsFile, "file");
    }
    for (Setting id : c.from_command_line) {
      const char* value = id == Setting::kGamesPerDay ? "40" : id == Setting::kStartingCash ? "4000" : "yes";
      f.door.settings.Offer(id, value, SettingSource::kCommandLine, "option");
    }
    TextReader config = TextReader::FromBytes("0\r\nN\r\n20\r\n2500\r\nN\r\nNONE\r\n");
    f.game.ReadConfigStart(c.config ? &config : nullptr);
    f.game.ReadConfigRest(c.config ? &config : nullptr);
    EXPECT_EQ(f.game.state.GamesLeft, c.games) << c.name;
    EXPECT_EQ(f.game.state.Cash, c.cash) << c.name;
    EXPECT_EQ(f.game.state.MonthlyJackpotReset, c.reset) << c.name;
  }
}

// Three items satisfy the first call and the number of games; the reader then runs out at the
// starting cash. That has to surface as a failure with its own code, not as a silent default.
TEST(GameConfig, ShortFileIsInputPastEnd) {
  GameFixture f;
  TextReader config = TextReader::FromBytes("0\r\nN\r\n10\r\n");
  f.game.ReadConfigStart(&config);
  try {
    f.game.ReadConfigRest(&config);
    // Reached only if nothing was thrown. Without it the test would pass on a short file that was
    // accepted.
    ADD_FAILURE() << "the missing items were not noticed";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
  }
}

// Without a reader or any settings offered, both calls still have to leave usable values: 10
// games, 1000 cash, no reset and no exit file.
TEST(GameConfig, LocalTestCallKeepsTheDefaults) {
  GameFixture f;
  f.game.ReadConfigStart(nullptr);
  f.game.ReadConfigRest(nullptr);
  EXPECT_EQ(f.game.state.GamesLeft, 10);
  EXPECT_EQ(f.game.state.Cash, 1000);
  EXPECT_EQ(f.game.state.MonthlyJackpotReset, "N");
  EXPECT_EQ(f.game.state.ExitFile, "NONE");
}

TEST(StartUp, CallerWithoutAnsiIsSentBack) {
  GameFixture f;
  // Both flags are cleared, so nothing about the caller suggests ANSI.
  f.door.caller.AnsiDetected = 0;
  f.door.caller.AnsiGraphics = 0;
  EXPECT_EQ(f.Run([&] { f.game.Play(); }), 0);
  // A caller without ANSI gets the plain text, then a two-second pause.
  EXPECT_NE(f.line.sent.find("Sorry, this game requires ANSI capability..."), std::string::npos);
  // A lower bound, so other waits on the way out do not break the test.
  EXPECT_GE(f.clock.slept_ms, DelayMs(2));
  // The refusal must come before the game creates its data files, so a caller who is turned away
  // leaves none of these behind.
  for (const char* name : {"USER.DAT", "JACKPOT.DAT", "HOF.CHK", "HOF.DAT", "KNBOX.BUL"}) {
    EXPECT_FALSE(TempDir::Exists(name)) << name;
  }
}

}  // namespace
}  // namespace knbox::testing
