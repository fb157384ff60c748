#include "door/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

using Action = CommandOptions::Action;
using Args = std::vector<std::string>;

TEST(ParseCommandOptions, TakesTheDoorKitOptions) {
  const struct {
    const char* name;
    Args args;
    std::string tail, drop_file;
    std::optional<int16_t> node;
    std::optional<int> handle;
    bool local, utf8;
  } cases[] = {
      {"nothing", {}, "", "", {}, {}, false, false},
      {"original command line", {"door.cfg", "/FD"}, "door.cfg /FD", "", {}, {}, false, false},
      {"original LOCAL", {"local"}, "local", "", {}, {}, false, false},
      {"drop file and node", {"-D", "/bbs/node3/door.sys", "-N", "3"}, "", "/bbs/node3/door.sys", 3, {},
       false, false},
      {"values in the same word", {"-D/bbs/door32.sys", "-N12", "-H7"}, "", "/bbs/door32.sys", 12, 7,
       false, false},
      {"socket descriptor", {"-D", "door32.sys", "-H", "5"}, "", "door32.sys", {}, 5, false, false},
      {"no descriptor", {"-H", "-1"}, "", "", {}, -1, false, false},
      {"local test call", {"-L"}, "", "", {}, {}, true, false},
      {"UTF-8", {"-U"}, "", "", {}, {}, false, true},
      {"UTF-8 long form", {"--utf8"}, "", "", {}, {}, false, true},
      {"UTF-8 beside the original line", {"door.cfg", "-U", "/FD"}, "door.cfg /FD", "", {}, {}, false,
       true},
      {"a path with spaces", {"-D", "/bbs/my node/door.sys"}, "", "/bbs/my node/door.sys", {}, {}, false,
       false},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, Action::kRun) << c.name << ": " << o.Problem;
    EXPECT_EQ(o.Tail, c.tail) << c.name;
    EXPECT_EQ(o.DropFile, c.drop_file) << c.name;
    EXPECT_EQ(o.Node, c.node) << c.name;
    EXPECT_EQ(o.Handle, c.handle) << c.name;
    EXPECT_EQ(o.Local, c.local) << c.name;
    EXPECT_EQ(o.Utf8, c.utf8) << c.name;
  }
}

TEST(ParseCommandOptions, NamesKeepTheirSpaces) {
  const CommandOptions o = ParseCommandOptions({"-B", "The Dice Pit", "-S", "Sam Q Sysop", "-D", "x.sys"});
  EXPECT_EQ(o.BbsName, "The Dice Pit");
  EXPECT_EQ(o.SysopName, "Sam Q Sysop");
  const CommandOptions none = ParseCommandOptions({"-D", "x.sys"});
  EXPECT_FALSE(none.BbsName.has_value());
  EXPECT_FALSE(none.SysopName.has_value());
}

TEST(ParseCommandOptions, HelpAndVersion) {
  const struct {
    Args args;
    Action wanted;
  } cases[] = {
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--version", "--help"}, Action::kHelp},
      {{"--help", "--version"}, Action::kHelp},
      {{"-D", "door.sys", "--version"}, Action::kVersion},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandOptions(c.args).Wanted, c.wanted) << c.args.front() << " ... " << c.args.back();
  }
}

TEST(ParseCommandOptions, RefusesWhatItCannotUse) {
  const struct {
    Args args;
    const char* problem;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"door.cfg", "--verbose"}, "unknown option '--verbose'"},
      {{"-h"}, "unknown option '-h'"},
      {{"-D"}, "-D needs the path of the drop file"},
      {{"-D", "  "}, "-D needs the path of the drop file, not '  '"},
      {{"-N"}, "-N needs a node number from 1 to 32767"},
      {{"-N", "0"}, "-N needs a node number from 1 to 32767, not '0'"},
      {{"-N", "40000"}, "-N needs a node number from 1 to 32767, not '40000'"},
      {{"-N", "3x"}, "-N needs a node number from 1 to 32767, not '3x'"},
      {{"-Nabc"}, "-N needs a node number from 1 to 32767, not 'abc'"},
      {{"-H", "five"}, "-H needs the number of the socket's descriptor, not 'five'"},
      {{"-H", "-2"}, "-H needs the number of the socket's descriptor, not '-2'"},
      {{"-B"}, "-B needs the BBS's name"},
      {{"-S"}, "-S needs the sysop's name"},
      {{"-L", "-Q", "-x"}, "unknown option '-Q'"},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, Action::kRefuse) << c.problem;
    EXPECT_EQ(o.Problem, c.problem);
  }
}

TEST(UsageText, NamesEveryOption) {
  const std::string usage = UsageText("knbox");
  for (const char* option : {"-D ", "-N ", "-H ", "-L", "-B ", "-S ", "-U", "--utf8", "--help",
                             "--version", "/FD", "LOCAL", "CONFIG-FILE"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.rfind("Usage: knboxrt ", 0), std::string::npos);
  EXPECT_EQ(UsageText("knboxrt").rfind("Usage: knboxrt ", 0), 0u);
}

TEST(StdioMayBeLine, WheneverTheCallerCanBeOnStandardInputAndOutput) {
  testing::TempDir dir;
  testing::TempDir::Write("door32.cfg", "DOOR32.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  testing::TempDir::Write("doorsys.cfg", "DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  testing::TempDir::Write("token.cfg", "%PCBDIR%\r\nBBS\r\nSam\r\nSysop\r\n");
  const struct {
    const char* name;
    Args args;
    bool may_be_line;
  } cases[] = {
      {"FOSSIL switch", {"doorsys.cfg", "/fd"}, true},
      {"serial line", {"doorsys.cfg"}, false},
      {"inherited socket", {"-D", "door.sys", "-H", "4"}, true},
      {"DOOR32.SYS by -D", {"-D", "/bbs/door32.sys"}, true},
      {"DOOR.SYS by -D", {"-D", "/bbs/door.sys"}, false},
      {"DOOR32.SYS by the configuration", {"door32.cfg"}, true},
      {"DOOR32.SYS by the configuration's token", {"token.cfg"}, true},
      {"missing configuration", {"nothing.cfg"}, false},
      {"no command line", {}, false},
      {"local test call", {"LOCAL"}, false},
      {"local test call by -L", {"-L", "-D", "door32.sys"}, false},
  };
  const auto env = [](const char* name) {
    return std::string(name) == "PCBDIR" ? std::string("/bbs/node1/door32.sys") : std::string();
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StdioMayBeLine(ParseCommandOptions(c.args), env), c.may_be_line) << c.name;
  }
}

}  // namespace
}  // namespace knbox
