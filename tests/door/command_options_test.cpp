#include "door/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/failure.h"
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
      {"drop file and node", {"-D", "/bbs/node3/door.sys", "-N", "3"}, "", "/bbs/node3/door.sys", 3, {}, false, false},
      {"values in the same word", {"-D/bbs/door32.sys", "-N12", "-H7"}, "", "/bbs/door32.sys", 12, 7, false, false},
      {"socket descriptor", {"-D", "door32.sys", "-H", "5"}, "", "door32.sys", {}, 5, false, false},
      {"no descriptor", {"-H", "-1"}, "", "", {}, -1, false, false},
      {"local test call", {"-L"}, "", "", {}, {}, true, false},
      {"UTF-8", {"-U"}, "", "", {}, {}, false, true},
      {"UTF-8 long form", {"--utf8"}, "", "", {}, {}, false, true},
      {"UTF-8 beside the original line", {"door.cfg", "-U", "/FD"}, "door.cfg /FD", "", {}, {}, false, true},
      {"a path with spaces", {"-D", "/bbs/my node/door.sys"}, "", "/bbs/my node/door.sys", {}, {}, false, false},
      {"lower-case options", {"-d", "door32.sys", "-n", "4", "-h5", "-u"}, "", "door32.sys", 4, 5, false, true},
      {"lower-case local", {"-l"}, "", "", {}, {}, true, false},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, Action::kRun) << c.name << ": " << o.Problem;
    EXPECT_EQ(o.Tail, c.tail) << c.name;
    EXPECT_EQ(o.DropFile, c.drop_file) << c.name;
    EXPECT_EQ(o.Node, c.node) << c.name;
    EXPECT_EQ(o.Handle, c.handle) << c.name;
    EXPECT_EQ(o.Local, c.local) << c.name;
    EXPECT_EQ(o.CallerCharset == Charset::kUtf8, c.utf8) << c.name;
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

TEST(ParseCommandOptions, BoardsAndTheWebFolder) {
  const CommandOptions o = ParseCommandOptions({"-D", "door.sys", "--boards", "--web-dir", "/var/www/knbox", "/FD"});
  EXPECT_EQ(o.Wanted, Action::kRun) << o.Problem;
  EXPECT_TRUE(o.Boards);
  EXPECT_EQ(o.WebDir, "/var/www/knbox");
  EXPECT_EQ(o.Tail, "/FD");
  const CommandOptions none = ParseCommandOptions({"door.cfg"});
  EXPECT_FALSE(none.Boards);
  EXPECT_EQ(none.WebDir, "");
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

TEST(ParseCommandOptions, SysopCommandsBesideARunningDoor) {
  const struct {
    Args args;
    Action wanted;
    int16_t node;
    const char* dir;
  } cases[] = {
      {{"--attach", "3"}, Action::kAttach, 3, ""},
      {{"--attach", "32767", "--dir", "/srv/bbs/knbox"}, Action::kAttach, 32767, "/srv/bbs/knbox"},
      {{"--dir", "play", "--attach", "12"}, Action::kAttach, 12, "play"},
      {{"--who"}, Action::kWho, 0, ""},
      {{"--who", "--dir", "play"}, Action::kWho, 0, "play"},
      {{"--who", "--who"}, Action::kWho, 0, ""},
      {{"--attach", "2", "--help"}, Action::kHelp, 2, ""},
      {{"--help", "--who"}, Action::kHelp, 0, ""},
      {{"--version", "--attach", "1"}, Action::kVersion, 1, ""},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, c.wanted) << c.args.front() << " ... " << c.args.back() << ": " << o.Problem;
    EXPECT_EQ(o.AttachNode, c.node) << c.args.front() << " ... " << c.args.back();
    EXPECT_EQ(o.PlayDirectory, c.dir) << c.args.front() << " ... " << c.args.back();
  }
}

TEST(ParseCommandOptions, RefusesWhatItCannotUse) {
  const struct {
    Args args;
    const char* problem;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"door.cfg", "--verbose"}, "unknown option '--verbose'"},
      {{"-h"}, "-h needs the number of the socket's descriptor"},
      {{"-d"}, "-d needs the path of the drop file"},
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
      {{"--attach"}, "--attach needs a node number from 1 to 32767"},
      {{"--attach", "0"}, "--attach needs a node number from 1 to 32767, not '0'"},
      {{"--attach", "two"}, "--attach needs a node number from 1 to 32767, not 'two'"},
      {{"--attach", "1", "--who"}, "--attach and --who do not go together"},
      {{"--who", "--attach", "1"}, "--attach and --who do not go together"},
      {{"--who", "--dir"}, "--dir needs the play directory"},
      {{"--who", "--dir", ""}, "--dir needs the play directory"},
      {{"door.cfg", "--dir", "play"}, "--dir goes with --attach or --who"},
      {{"door.cfg", "--web-dir"}, "--web-dir needs the folder to write the web files into"},
      {{"--web-dir", "", "door.cfg"}, "--web-dir needs the folder to write the web files into"},
      {{"--BOARDS"}, "unknown option '--BOARDS'"},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, Action::kRefuse) << c.problem;
    EXPECT_EQ(o.Problem, c.problem);
  }
}

TEST(UsageText, NamesEveryOption) {
  const std::string usage = UsageText("knbox");
  for (const char* option :
       {"-D ", "-N ", "-H ", "-L", "-B ", "-S ", "-U", "--utf8", "--help", "--version", "/FD", "LOCAL", "CONFIG-FILE",
        "--attach NODE", "--who", "--dir DIR", "Ctrl-]", "--boards", "--web-dir DIR"}) {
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

TEST(ParseCommandOptions, TheCallersCharacterSet) {
  const struct {
    Args args;
    std::optional<Charset> charset;
  } cases[] = {
      {{}, std::nullopt},
      {{"--charset", "cp437"}, Charset::kCp437},
      {{"--charset", "IBM437"}, Charset::kCp437},
      {{"--charset", "utf-8"}, Charset::kUtf8},
      {{"--charset", "UTF8"}, Charset::kUtf8},
      {{"-U"}, Charset::kUtf8},
      {{"-U", "--charset", "cp437"}, Charset::kCp437},
      {{"--charset", "cp437", "--utf8"}, Charset::kUtf8},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.Wanted, Action::kRun) << o.Problem;
    EXPECT_EQ(o.CallerCharset, c.charset) << (c.args.empty() ? "none" : c.args.back());
  }
  EXPECT_EQ(ParseCommandOptions({"--charset"}).Problem, "--charset needs cp437 or utf-8");
  EXPECT_EQ(ParseCommandOptions({"--charset", "koi8-r"}).Problem, "--charset needs cp437 or utf-8, not 'koi8-r'");
  EXPECT_NE(UsageText("knbox").find("--charset SET"), std::string::npos);
}

// BBSDEV_DRP names the drop file only when neither -D nor a configuration
// file does; a BBSDEV.DRP call keeps standard input and output off the
// console, as a DOOR32.SYS call does.
TEST(DirectDropFile, BbsDevDrpWhenNothingElseNamesOne) {
  const auto env = [](const char* name) {
    return std::string(name) == kBbsDevVariable ? std::string("/bbs/node1/BBSDEV.DRP") : std::string();
  };
  const auto none = [](const char*) { return std::string(); };
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({}), "", env), "/bbs/node1/BBSDEV.DRP");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({"-D", "door.sys"}), "", env), "door.sys");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({"door.cfg"}), "DOOR.CFG", env), "");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({}), "", none), "");
  EXPECT_TRUE(StdioMayBeLine(ParseCommandOptions({}), env));
  EXPECT_TRUE(StdioMayBeLine(ParseCommandOptions({"-D", "/bbs/bbsdev.drp"}), none));
  EXPECT_FALSE(StdioMayBeLine(ParseCommandOptions({"-L"}), env));
}

TEST(ParseCommandLine, ReadsEachElement) {
  const struct {
    const char* name;
    const char* tail;  // already upper-cased
    const char* irq_env;
    const char* config;
    bool local, fossil;
    int irq;
  } cases[] = {
      {"path alone", "DOOR.CFG", "", "DOOR.CFG", false, false, 0},
      {"nothing", "", "", "", false, false, 0},
      {"leading spaces", "   DOOR.CFG", "", "DOOR.CFG", false, false, 0},
      {"LOCAL alone", "LOCAL", "", "LOCAL", true, false, 0},
      {"LOCAL after the path", "C:\\BBS\\DOOR.CFG LOCAL", "", "C:\\BBS\\DOOR.CFG", true, false, 0},
      {"LOCAL inside the path", "C:\\LOCALBBS\\DOOR.CFG", "", "C:\\LOCALBBS\\DOOR.CFG", true, false, 0},
      {"FOSSIL switch", "DOOR.CFG /FD", "", "DOOR.CFG", false, true, 0},
      {"slash and IRQ", "DOOR.CFG /5", "", "DOOR.CFG", false, false, 5},
      {"two-digit IRQ", "DOOR.CFG /12", "", "DOOR.CFG", false, false, 12},
      {"IRQ with a leading zero", "DOOR.CFG /07", "", "DOOR.CFG", false, false, 7},
      {"only two characters count", "DOOR.CFG /153", "", "DOOR.CFG", false, false, 15},
      {"FOSSIL switch first", "DOOR.CFG /FD /5", "", "DOOR.CFG", false, true, 0},
      {"IRQ then FOSSIL switch", "DOOR.CFG /5 /FD", "", "DOOR.CFG", false, true, 5},
      {"environment IRQ wins", "DOOR.CFG %IRQ% /3", "7", "DOOR.CFG", false, false, 7},
      {"environment IRQ needs a slash or star", "DOOR.CFG %IRQ%", "7", "DOOR.CFG", false, false, 0},
      {"environment IRQ with a star", "DOOR.CFG %IRQ% *", "9", "DOOR.CFG", false, false, 9},
      {"environment IRQ absent", "DOOR.CFG %IRQ% /3", "", "DOOR.CFG", false, false, 0},
      {"star takes the first two characters", "12DOOR.CFG *", "", "12DOOR.CFG", false, false, 12},
      {"star after a plain path", "DOOR.CFG *", "", "DOOR.CFG", false, false, 0},
  };
  for (const auto& c : cases) {
    const CommandLineOptions o = ParseCommandLine(c.tail, c.irq_env);
    EXPECT_EQ(o.ConfigPath, c.config) << "case " << c.name;
    EXPECT_EQ(o.Local, c.local) << "case " << c.name;
    EXPECT_EQ(o.Fossil, c.fossil) << "case " << c.name;
    EXPECT_EQ(o.IrqNumber, c.irq) << "case " << c.name;
  }
}

TEST(ParseCommandLine, AnIrqTooLargeForItsFieldIsAnOverflow) {
  try {
    ParseCommandLine("DOOR.CFG %IRQ% /", "70000");
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kOverflow);
  }
}

TEST(DropPathFromConfig, UpperCasesTrimsAndPutsInTheTokens) {
  const struct {
    const char* name;
    const char* line;
    const char* expected;
  } cases[] = {
      {"plain path", "  c:\\bbs\\door.sys  ", "C:\\BBS\\DOOR.SYS"},
      {"drive and directory", "%PCBDRIVE%%PCBDIR%PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
      {"tokens in lower case", "%pcbdrive%%pcbdir%pcboard.sys", "C:\\PCB\\PCBOARD.SYS"},
      {"node number", "C:\\NODE%PCBNODE%\\DOOR.SYS", "C:\\NODE3\\DOOR.SYS"},
      {"only the first occurrence", "%WCNODEID%-%WCNODEID%", "2-%WCNODEID%"},
      {"absent variable", "%PCBNODE%%UNSET%DORINFO1.DEF", "3%UNSET%DORINFO1.DEF"},
  };
  const EnvLookup env = [](const char* name) -> std::string {
    const std::string n = name;
    if (n == "PCBDRIVE") return "C:";
    if (n == "PCBDIR") return "\\PCB\\";
    if (n == "PCBNODE") return "3";
    if (n == "WCNODEID") return "2";
    return "";
  };
  for (const auto& c : cases) EXPECT_EQ(DropPathFromConfig(c.line, env), c.expected) << "case " << c.name;
}

TEST(DropPathFromConfig, ValuesKeepTheirCaseAndMayHoldLaterTokens) {
  const EnvLookup env = [](const char* name) -> std::string {
    const std::string n = name;
    if (n == "PCBDRIVE") return "%PCBDIR%";
    if (n == "PCBDIR") return "/bbs/";
    return "";
  };
  EXPECT_EQ(DropPathFromConfig("%PCBDRIVE%door.sys", env), "/bbs/DOOR.SYS");
  const EnvLookup lower = [](const char*) -> std::string { return "/srv/bbs/"; };
  EXPECT_EQ(DropPathFromConfig("%PCBDIR%door.sys", lower), "/srv/bbs/DOOR.SYS");
}

}  // namespace
}  // namespace knbox
