/*
 * Checks how a call's arguments become a decision and a set of settings. ParseCommandOptions sorts
 * the words into an action, door options, chosen settings and a tail of the remaining words;
 * TakeChosenSettings then lays the settings over the defaults. ParseCommandLine reads such a tail,
 * once upper-cased, by the older switch rules, and DropPathFromConfig turns a configuration line
 * into a drop file path. StdioMayBeLine and DirectDropFile draw on the parsed options together
 * with the environment, which the tests supply as a lookup function instead of changing the real
 * one.
 */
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

// The settings a command line gives.
Settings SettingsOf(const CommandOptions& options) {
  // Starts from defaults, so a setting the command line does not mention keeps its default text
  // and source.
  Settings settings;
  TakeChosenSettings(options, settings);
  return settings;
}

// Words that are no options are joined with single blanks into the tail, in their order, even when
// an option stands between them: "door.cfg -U /FD" leaves "door.cfg /FD". A value may follow its
// option as the next word or in the same word, and the letters work in either case. Node and
// handle stay unset when not given, which differs from the handle -1 that a caller may state
// outright.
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
    // The problem text is printed on failure, as it says which word was refused.
    EXPECT_EQ(o.wanted, Action::kRun) << c.name << ": " << o.problem;
    EXPECT_EQ(o.tail, c.tail) << c.name;
    EXPECT_EQ(o.drop_file, c.drop_file) << c.name;
    EXPECT_EQ(o.node, c.node) << c.name;
    EXPECT_EQ(o.handle, c.handle) << c.name;
    EXPECT_EQ(o.local, c.local) << c.name;
    // UTF-8 has no field of its own in this table's options; it arrives as the character set
    // setting.
    EXPECT_EQ(SettingsOf(o).Text(Setting::kCharset) == "utf-8", c.utf8) << c.name;
  }
}

// A name is one element of the argument list, blanks included. The setting also records the option
// it came from, and one that was not given reports the default as its source.
TEST(ParseCommandOptions, NamesKeepTheirSpaces) {
  const Settings named = SettingsOf(ParseCommandOptions({"-B", "The Dice Pit", "-S", "Sam Q Sysop", "-D", "x.sys"}));
  EXPECT_EQ(named.Text(Setting::kBbsName), "The Dice Pit");
  EXPECT_EQ(named.Text(Setting::kSysopName), "Sam Q Sysop");
  EXPECT_EQ(named.Value(Setting::kBbsName).where, "-B");
  const Settings none = SettingsOf(ParseCommandOptions({"-D", "x.sys"}));
  EXPECT_EQ(none.Value(Setting::kBbsName).source, SettingSource::kDefault);
  EXPECT_EQ(none.Value(Setting::kSysopName).source, SettingSource::kDefault);
}

// Every setting has its option, the long one in any mode and the door
// kits' letter where it has one; the last of two wins.
TEST(ParseCommandOptions, TakesEverySettingAsAnOption) {
  // The expected where is the option as it was typed, without its value: "--games=25" gives
  // "--games" and "-bPit" gives "-b". A yes-or-no setting given alone means yes. The text is the
  // stored form and not always the typed one, as IBM437 is kept as cp437.
  const struct {
    const char* name;
    Args args;
    Setting id;
    const char* text;
    const char* where;
  } cases[] = {
      {"games, value in the next word", {"--games", "25"}, Setting::kGamesPerDay, "25", "--games"},
      {"games, value after =", {"--games=25"}, Setting::kGamesPerDay, "25", "--games"},
      {"games at the edges", {"--games", "1", "--games", "50"}, Setting::kGamesPerDay, "50", "--games"},
      {"cash", {"door.cfg", "--cash", "3000", "/FD"}, Setting::kStartingCash, "3000", "--cash"},
      {"jackpot reset alone", {"--jackpot-reset"}, Setting::kJackpotReset, "yes", "--jackpot-reset"},
      {"jackpot reset said no", {"--jackpot-reset=no"}, Setting::kJackpotReset, "no", "--jackpot-reset"},
      {"exit file", {"--exit-file", "GOODBYE.ANS"}, Setting::kExitFile, "GOODBYE.ANS", "--exit-file"},
      {"BBS name, long", {"--bbs-name", "The Pit"}, Setting::kBbsName, "The Pit", "--bbs-name"},
      {"BBS name in one word", {"-bPit"}, Setting::kBbsName, "Pit", "-b"},
      {"UTF-8 by its letter", {"-u"}, Setting::kCharset, "utf-8", "-u"},
      {"a character set by another name", {"--charset", "IBM437"}, Setting::kCharset, "cp437", "--charset"},
      {"boards", {"--boards"}, Setting::kBoards, "yes", "--boards"},
      {"the web folder", {"--web-dir", "/var/www/knbox"}, Setting::kWebDir, "/var/www/knbox", "--web-dir"},
      {"the bulletins' folder", {"--bulletin-dir=/bbs/blt"}, Setting::kBulletinDir, "/bbs/blt", "--bulletin-dir"},
      {"system log", {"--syslog"}, Setting::kSyslog, "yes", "--syslog"},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    // Stops the test here, since the settings of a refused command line would say nothing about
    // the case.
    ASSERT_EQ(o.wanted, Action::kRun) << c.name << ": " << o.problem;
    const Settings settings = SettingsOf(o);
    EXPECT_EQ(settings.Text(c.id), c.text) << c.name;
    EXPECT_EQ(settings.Value(c.id).where, c.where) << c.name;
    EXPECT_EQ(settings.Value(c.id).source, SettingSource::kCommandLine) << c.name;
  }
}

// Help wins over version in either order, and both win over an ordinary call.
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
    EXPECT_EQ(ParseCommandOptions(c.args).wanted, c.wanted) << c.args.front() << " ... " << c.args.back();
  }
}

// The two commands carry their node and directory in fields of their own. --dir may stand before
// or after the command it belongs to, and repeating --who does no harm. Help and version take over
// the action, but a node already given is still stored: "--attach 2 --help" asks for help and
// leaves 2 in attach_node. The largest node is 32767, the top of a signed 16-bit field.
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
    EXPECT_EQ(o.wanted, c.wanted) << c.args.front() << " ... " << c.args.back() << ": " << o.problem;
    EXPECT_EQ(o.attach_node, c.node) << c.args.front() << " ... " << c.args.back();
    EXPECT_EQ(o.play_directory, c.dir) << c.args.front() << " ... " << c.args.back();
  }
}

// --check takes the call's own arguments and tests them instead of playing.
TEST(ParseCommandOptions, CheckTakesTheArgumentsOfACall) {
  // The arguments are parsed exactly as for a real call, so the drop file, node and tail must all
  // come through beside --check. Help and version still take precedence over it.
  const CommandOptions o = ParseCommandOptions({"--check", "-D", "/bbs/door32.sys", "-N", "2", "knbox.cfg", "/FD"});
  EXPECT_EQ(o.wanted, Action::kCheck) << o.problem;
  EXPECT_EQ(o.drop_file, "/bbs/door32.sys");
  EXPECT_EQ(o.node, 2);
  EXPECT_EQ(o.tail, "knbox.cfg /FD");
  EXPECT_EQ(ParseCommandOptions({"door.cfg", "--check"}).wanted, Action::kCheck);
  EXPECT_EQ(ParseCommandOptions({"--check", "--help"}).wanted, Action::kHelp);
  EXPECT_EQ(ParseCommandOptions({"--version", "--check"}).wanted, Action::kVersion);
}

// The message names the option as typed, so -d and -D differ. A missing value gives the bare
// requirement, while an unusable one is quoted after "not". A number has to fill its whole word,
// which is why "3x" is refused, and the first word that cannot be used decides the message: "-L -Q
// -x" complains about -Q.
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
      {{"--games"}, "--games needs a number from 1 to 50"},
      {{"--games", "0"}, "--games needs a number from 1 to 50, not '0'"},
      {{"--games=51"}, "--games needs a number from 1 to 50, not '51'"},
      {{"--cash", "lots"}, "--cash needs a number from 100 to 5000, not 'lots'"},
      {{"--syslog=maybe"}, "--syslog needs yes or no, not 'maybe'"},
      {{"-Uno"}, "unknown option '-Uno'"},
      {{"--Games", "5"}, "unknown option '--Games'"},
      {{"-L", "-Q", "-x"}, "unknown option '-Q'"},
      {{"--attach"}, "--attach needs a node number from 1 to 32767"},
      {{"--attach", "0"}, "--attach needs a node number from 1 to 32767, not '0'"},
      {{"--attach", "two"}, "--attach needs a node number from 1 to 32767, not 'two'"},
      {{"--attach", "1", "--who"}, "--attach and --who do not go together"},
      {{"--who", "--attach", "1"}, "--attach and --who do not go together"},
      {{"--who", "--dir"}, "--dir needs the play directory"},
      {{"--who", "--dir", ""}, "--dir needs the play directory"},
      {{"door.cfg", "--dir", "play"}, "--dir goes with --attach or --who"},
      {{"--check", "--who"}, "--check goes with a call's own arguments, not with --attach or --who"},
      {{"--attach", "1", "--check"}, "--check goes with a call's own arguments, not with --attach or --who"},
      {{"door.cfg", "--web-dir"}, "--web-dir needs the folder to write the web files into"},
      {{"--web-dir", "", "door.cfg"}, "--web-dir needs the folder to write the web files into"},
      {{"--BOARDS"}, "unknown option '--BOARDS'"},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.wanted, Action::kRefuse) << c.problem;
    EXPECT_EQ(o.problem, c.problem);
  }
}

// The first list holds fixed pieces of the help text. The second loop walks the settings table, so
// a setting added there without its option, range and default in the help text fails here.
TEST(UsageText, NamesEveryOptionAndSetting) {
  const std::string usage = UsageText("knbox", "KNBOX.INI");
  for (const char* option : {"-D ",
                             "-N ",
                             "-H ",
                             "-L",
                             "-B, --bbs-name NAME",
                             "-S, --sysop-name NAME",
                             "-U, --utf8",
                             "--boards",
                             "--web-dir DIR",
                             "--charset SET",
                             "--bulletin-dir DIR",
                             "--help",
                             "--version",
                             "/FD",
                             "LOCAL",
                             "CONFIG-FILE",
                             "--attach NODE",
                             "--who",
                             "--dir DIR",
                             "Ctrl-]",
                             "KNBOX.INI"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (const SettingRow& row : SettingRows()) {
    EXPECT_NE(usage.find(std::string(row.option)), std::string::npos) << row.key;
    EXPECT_NE(usage.find(std::string(row.key) + " = " + RangeText(row) + "; default " + std::string(row.fallback)),
              std::string::npos)
        << row.key;
  }
  // Searching backwards from position 0 can match nowhere but at the start, so these two lines
  // test whether the text begins with the program name it was given.
  EXPECT_EQ(usage.rfind("Usage: knboxrt ", 0), std::string::npos);
  EXPECT_EQ(UsageText("knboxrt", "KNBOX.INI").rfind("Usage: knboxrt ", 0), 0u);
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
  // Gives the token in token.cfg a path ending in door32.sys, so the drop file's type is known
  // only after the token has been replaced.
  const auto env = [](const char* name) {
    return std::string(name) == "PCBDIR" ? std::string("/bbs/node1/door32.sys") : std::string();
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StdioMayBeLine(ParseCommandOptions(c.args), env), c.may_be_line) << c.name;
  }
}

// -U and --charset write the same setting, so the later one wins in either order. Other spellings
// are stored under one name, as UTF8 becomes utf-8.
TEST(ParseCommandOptions, TheCallersCharacterSet) {
  const struct {
    Args args;
    const char* charset;  // the setting's text; "": none given
  } cases[] = {
      {{}, ""},
      {{"--charset", "cp437"}, "cp437"},
      {{"--charset", "IBM437"}, "cp437"},
      {{"--charset", "utf-8"}, "utf-8"},
      {{"--charset", "UTF8"}, "utf-8"},
      {{"-U"}, "utf-8"},
      {{"-U", "--charset", "cp437"}, "cp437"},
      {{"--charset", "cp437", "--utf8"}, "utf-8"},
  };
  for (const auto& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    EXPECT_EQ(o.wanted, Action::kRun) << o.problem;
    // back() on an empty list is undefined, hence the separate word for the case without
    // arguments.
    EXPECT_EQ(SettingsOf(o).Text(Setting::kCharset), c.charset) << (c.args.empty() ? "none" : c.args.back());
  }
  EXPECT_EQ(ParseCommandOptions({"--charset"}).problem, "--charset needs cp437 or utf-8");
  EXPECT_EQ(ParseCommandOptions({"--charset", "koi8-r"}).problem, "--charset needs cp437 or utf-8, not 'koi8-r'");
  EXPECT_EQ(ParseCommandOptions({"--utf8=no"}).problem, "unknown option '--utf8=no'");
  EXPECT_NE(UsageText("knbox", "KNBOX.INI").find("--charset SET"), std::string::npos);
}

// BBSDEV_DRP names the drop file only when neither -D nor a configuration
// file does; a BBSDEV.DRP call keeps standard input and output off the
// console, as a DOOR32.SYS call does.
TEST(DirectDropFile, BbsDevDrpWhenNothingElseNamesOne) {
  const auto env = [](const char* name) {
    return std::string(name) == kBbsDevVariable ? std::string("/bbs/node1/BBSDEV.DRP") : std::string();
  };
  const auto none = [](const char*) { return std::string(); };
  // The second argument is the configuration path; a path there leaves the result empty even
  // though the variable is set. The lower-case bbsdev.drp below counts too, and -L keeps its
  // answer of false despite the variable.
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({}), "", env), "/bbs/node1/BBSDEV.DRP");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({"-D", "door.sys"}), "", env), "door.sys");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({"door.cfg"}), "DOOR.CFG", env), "");
  EXPECT_EQ(DirectDropFile(ParseCommandOptions({}), "", none), "");
  EXPECT_TRUE(StdioMayBeLine(ParseCommandOptions({}), env));
  EXPECT_TRUE(StdioMayBeLine(ParseCommandOptions({"-D", "/bbs/bbsdev.drp"}), none));
  EXPECT_FALSE(StdioMayBeLine(ParseCommandOptions({"-L"}), env));
}

// These rules look at characters as well as words. LOCAL and /FD count when they stand as words of
// their own, so folders that contain them stay part of the path. An IRQ is read from at most two
// characters: "/153" gives 15.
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
      {"LOCAL inside the path", "C:\\LOCALBBS\\DOOR.CFG", "", "C:\\LOCALBBS\\DOOR.CFG", false, false, 0},
      {"LOCAL as a folder", "/SRV/LOCAL/DOOR.CFG", "", "/SRV/LOCAL/DOOR.CFG", false, false, 0},
      {"LOCAL after several blanks", "DOOR.CFG   LOCAL", "", "DOOR.CFG", true, false, 0},
      {"/FD inside the path", "/SRV/FDOORS/DOOR.CFG /FDX", "", "/SRV/FDOORS/DOOR.CFG", false, false, 0},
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

// Beside -D, the first word names a configuration file unless it is one
// of the original switches.
TEST(IsSwitchWord, TellsTheSwitchesFromAConfigurationPath) {
  // The whole word has to match: /FD is a switch and /FDX is not. A slash with digits is one too,
  // while a slash that starts a path is not.
  const struct {
    const char* word;
    bool is_switch;
  } cases[] = {
      {"/FD", true}, {"LOCAL", true},      {"%IRQ%", true},           {"*", true},     {"/5", true},
      {"/12", true}, {"KNBOX.CFG", false}, {"/SRV/KNBOX.CFG", false}, {"/FDX", false}, {"LOCALGAMES", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSwitchWord(c.word), c.is_switch) << c.word;
}

TEST(ParseCommandLine, AnIrqTooLargeForItsFieldIsAnOverflow) {
  try {
    // The bare slash is what makes the environment's number count; without it the result would be
    // 0 and nothing would overflow.
    ParseCommandLine("DOOR.CFG %IRQ% /", "70000");
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kOverflow);
  }
}

// The line is trimmed and upper-cased before the tokens are looked for, so lower-case tokens work.
// A token is replaced once: "%WCNODEID%-%WCNODEID%" keeps its second half. The unknown %UNSET%
// stays in the path as written.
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

// Values go in after the upper-casing, which is why they keep their case. Tokens are replaced one
// after another, so PCBDRIVE's value "%PCBDIR%" is itself replaced afterwards and the path ends as
// "/bbs/DOOR.SYS".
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
