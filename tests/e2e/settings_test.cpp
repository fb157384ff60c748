// The game's settings in every way a BBS starts the door: a configuration
// file beside -D gives what it holds, the settings file KNBOX.INI gives
// them to a -D call, options win over both; what cannot be used is told
// to the sysop on standard error and in KNBOX.LOG, naming file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/fault_support.h"
#include "tests/support/text_search.h"

namespace knbox::e2e {
namespace {

using fault::kFast;
using testing::Contains;

// One way of starting the door. Whatever the way, the stored player must come out the same: 25
// games and 3000 in cash, so a new case has to lead to those two numbers.
struct SettingsCase {
  const char* name;
  std::vector<std::string> args;          // "@" stands for the play directory's DOOR.SYS
  std::vector<std::string> config_items;  // door.cfg's game items; none: no door.cfg
  std::string settings_file;              // KNBOX.INI; empty: none
};

TEST(SettingsCall, EveryWayOfStartingGivesTheCallerTheSettings) {
  const std::vector<std::string> items = {"0", "N", "25", "3000", "N", "NONE"};
  // In the last case each source holds another number of games: 10 in the configuration, 40 in
  // KNBOX.INI, 25 in the options. Only a player with 25 shows that the options won.
  const SettingsCase cases[] = {
      {"configuration beside -D", {"door.cfg", "-D", "@", "/FD"}, items, ""},
      {"configuration after -D", {"-D", "@", "door.cfg", "/FD"}, items, ""},
      {"settings file with -D", {"-D", "@", "/FD"}, {}, "# the game\ngames_per_day = 25\nstarting_cash = 3000\n"},
      {"options with -D", {"-D", "@", "/FD", "--games", "25", "--cash=3000"}, {}, ""},
      {"options over the configuration",
       {"door.cfg", "/FD", "--games", "25", "--cash", "3000"},
       {"0", "N", "10", "1000", "N", "NONE"},
       "games_per_day = 40\n"},
  };
  for (const SettingsCase& c : cases) {
    PlayDir dir;
    dir.AddBundledScreens();
    dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM1:")));
    // The configuration's own drop file is not there: -D names the call's.
    if (!c.config_items.empty()) {
      // Without -D, as in the last case, the configuration is the only way to the drop file and
      // has to name the real one.
      const bool with_drop_option = std::find(c.args.begin(), c.args.end(), "-D") != c.args.end();
      dir.WriteConfig("door.cfg", with_drop_option ? "NOWHERE/DOOR.SYS" : "DOOR.SYS", c.config_items);
    }
    if (!c.settings_file.empty()) dir.Write("KNBOX.INI", c.settings_file);
    CallOptions options;
    // The "@" can only be replaced here, because each case plays in a new directory whose path the
    // table cannot know.
    for (const std::string& arg : c.args) options.args.push_back(arg == "@" ? dir.File("DOOR.SYS") : arg);
    options.line = CallOptions::Line::kStdioSocket;
    options.faketime = kFast;
    options.stderr_to = CallOptions::Stderr::kFile;
    Call call(dir, options);
    ASSERT_TRUE(call.EnterGame()) << c.name << ": " << call.Received();
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << c.name;
    // The player file is read after the door has ended. The size check must stop the test, since
    // players[0] does not exist when nothing was stored.
    const std::vector<fault::StoredPlayer> players = fault::Players(dir);
    ASSERT_EQ(players.size(), 1u) << c.name;
    EXPECT_EQ(players[0].games, 25) << c.name;
    EXPECT_EQ(players[0].cash, 3000) << c.name;
    // Settings that can all be used leave the sysop nothing to read, so a stray warning fails the
    // case too.
    EXPECT_EQ(call.Stderr(), "") << c.name;
  }
}

// The configuration's names go with it beside -D; -B still wins.
TEST(SettingsCall, AConfigurationBesideDropFileNamesTheBoard) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM1:")));
  dir.WriteConfig("door.cfg", "NOWHERE/DOOR.SYS");
  CallOptions options;
  options.args = {"door.cfg", "-D", dir.File("DOOR.SYS"), "/FD"};
  options.line = CallOptions::Line::kStdioSocket;
  options.faketime = kFast;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  // E leaves the game, and Enter then answers whatever pauses follow. Each of the 40 tries waits
  // up to 500 ms for the door to end, so the loop gives up after about 20 seconds; it stops early
  // once the door is gone.
  call.Send("E");
  for (int k = 0; k < 40 && call.Running(); ++k) {
    call.Send("\r");
    call.WaitUntil([&] { return !call.Running(); }, Call::Ms(500));
  }
  // Leaving with E ends the door with 62 here, where the calls that hang up end with 0.
  EXPECT_EQ(call.Wait(), 62);
  EXPECT_TRUE(Contains(call.Received(), "Test BBS")) << call.Received();
}

TEST(SettingsCall, WhatCannotBeUsedIsToldWithItsFileAndLine) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  // Both numbers lie outside their ranges, 0 below 1 to 50 and 9999 above 100 to 5000. Neither
  // keeps the caller out: the call goes on with the defaults.
  dir.WriteConfig("door.cfg", "DOOR.SYS", {"0", "N", "0", "9999", "N", "NONE"});
  dir.Write("KNBOX.INI", "games_per_dya = 20\n");
  CallOptions options;
  options.args = {"door.cfg"};
  options.faketime = kFast;
  options.stderr_to = CallOptions::Stderr::kFile;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  const std::string log = dir.Read("KNBOX.LOG");
  const std::vector<std::string> lines = {
      "node 1: settings file " + dir.File("KNBOX.INI") + " line 1: unknown setting 'games_per_dya'",
      "node 1: configuration file " + dir.File("door.cfg") +
          " line 7: games_per_day '0' is out of range (1 to 50): 10 is used",
      "node 1: configuration file " + dir.File("door.cfg") +
          " line 8: starting_cash '9999' is out of range (100 to 5000): 1000 is used",
  };
  // The log holds the bare message and standard error the same one after "knbox: ". The newline in
  // the search makes sure that nothing follows the message on its line.
  for (const std::string& line : lines) {
    EXPECT_TRUE(Contains(log, line + "\n")) << line << "\n" << log;
    EXPECT_TRUE(Contains(call.Stderr(), "knbox: " + line + "\n")) << line << "\n" << call.Stderr();
  }
  const std::vector<fault::StoredPlayer> players = fault::Players(dir);
  ASSERT_EQ(players.size(), 1u);
  // The player has to hold the values the messages say are used, 10 and 1000, not merely see the
  // bad ones reported.
  EXPECT_EQ(players[0].games, 10);
  EXPECT_EQ(players[0].cash, 1000);
}

// The environment variable KNBOX_SOURCE wins over the directory compiled in. A file that cannot be
// opened gives an empty string, so a wrong directory shows up later, as every key and option
// reported missing.
std::string SourceFile(const std::string& name) {
  const char* source = std::getenv("KNBOX_SOURCE");
  std::ifstream in(std::string(source ? source : KNBOX_SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// --help lists every setting from its row ("  key = range; default ...",
// after the line of its options): the README and the manual name each key and option.
TEST(SettingsCall, TheReadmeAndTheManualNameEverySettingHelpLists) {
  PlayDir dir;
  CallOptions options;
  options.args = {"--help"};
  // Help needs neither drop file nor configuration, and ends by itself. Over this line its text
  // arrives as what the caller received.
  options.line = CallOptions::Line::kStdioSocket;
  options.console = false;
  Call call(dir, options);
  ASSERT_EQ(call.Wait(), 0);
  const std::string help = call.Received();
  const std::string readme = SourceFile("README.md");
  const std::string manual = SourceFile("man/knbox.6.in");
  int settings = 0;
  std::istringstream lines(help);
  std::string previous, line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find(" = ");
    // A setting's row is known by three marks together: the indent, " = " and "; default ". From "
    // games_per_day = 1 to 50; default 10" the key is cut from position 2 up to position 15,
    // giving "games_per_day".
    if (line.rfind("  ", 0) == 0 && equals != std::string::npos && line.find("; default ") != std::string::npos) {
      ++settings;
      const std::string key = line.substr(line.find_first_not_of(' '), equals - line.find_first_not_of(' '));
      const size_t dashes = previous.find("--");
      ASSERT_NE(dashes, std::string::npos) << previous;
      // The option ends at the first space: "  --games N" gives "--games". When no space follows,
      // the count is huge and substr takes the rest of the line.
      const std::string option = previous.substr(dashes, previous.find_first_of(" \n", dashes) - dashes);
      EXPECT_TRUE(Contains(readme, "`" + key + "`")) << key;
      EXPECT_TRUE(Contains(readme, option)) << option;
      std::string man_option = option;
      // The manual's source writes each hyphen as "\-", so "--bulletin-dir" becomes
      // "\-\-bulletin\-dir". The step of 2 passes the new backslash and its hyphen; a step of 1
      // would find the same hyphen again and never end.
      for (size_t at = man_option.find('-'); at != std::string::npos; at = man_option.find('-', at + 2)) {
        man_option.insert(at, "\\");
      }
      // The spaces on both sides make the key match as a whole word, not as part of a longer one.
      EXPECT_TRUE(Contains(manual, "(\" " + key + " )")) << key;
      EXPECT_TRUE(Contains(manual, man_option)) << man_option;
    }
    // Options come on the line before their setting, so this line is remembered only after the row
    // above has used the earlier one.
    if (line.rfind("  -", 0) == 0) previous = line;
  }
  // Without this floor the test would pass with nothing checked if the rows of --help changed
  // their form and none was recognised.
  EXPECT_GE(settings, 8) << help;
}

}  // namespace
}  // namespace knbox::e2e
