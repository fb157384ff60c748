/*
 * Checks the two steps that lead from the program's start to the drop file: splitting the command
 * line into a configuration path and switches, and turning a configuration line into a drop file
 * path. Environment values are passed in as arguments, so no test depends on the real environment.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>

#include "door/drop_path.h"
#include "services/failure.h"

namespace knbox {
namespace {

TEST(ParseCommandLine, ReadsEachElement) {
  const struct {
    const char* name;
    const char* tail;  // already upper-cased
    // The value of the IRQ variable, empty when it is not set.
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
      {"LOCAL inside the path", "C:\\LOCALBBS\\DOOR.CFG", "", "C:\\LOCALBBS\\DOOR.CFG", true, false,
       0},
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
  // The path ends at the first space, but LOCAL counts anywhere, even inside a folder name. The
  // number is read from two characters after the first slash, so "/153" gives 15 and "/FD /5"
  // gives 0. With %IRQ% on the line the variable replaces that number, even when it is empty, but
  // a slash or star must be present too. A star alone reads the first two characters of the line:
  // "12DOOR.CFG *" gives 12.
  for (const auto& c : cases) {
    const CommandLineOptions o = ParseCommandLine(c.tail, c.irq_env);
    EXPECT_EQ(o.ConfigPath, c.config) << "case " << c.name;
    EXPECT_EQ(o.Local, c.local) << "case " << c.name;
    EXPECT_EQ(o.Fossil, c.fossil) << "case " << c.name;
    EXPECT_EQ(o.IrqNumber, c.irq) << "case " << c.name;
  }
}

// 70000 must be refused with an exception and not be cut down to some smaller number.
TEST(ParseCommandLine, AnIrqTooLargeForItsFieldIsAnOverflow) {
  try {
    ParseCommandLine("DOOR.CFG %IRQ% /", "70000");
    // Reached only if nothing was thrown, which would otherwise let the test pass.
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kOverflow);
  }
}

// The line is trimmed and upper-cased before the tokens are looked up, which is why lower-case
// tokens match. Each token is replaced once, so a second %WCNODEID% stays in the path, and so does
// the unknown %UNSET%.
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
    // An empty string means that the variable is not set.
    return "";
  };
  for (const auto& c : cases)
    EXPECT_EQ(DropPathFromConfig(c.line, env), c.expected) << "case " << c.name;
}

// Values go in after the upper-casing, so "/bbs/" keeps its case, which matters where file names
// are case-sensitive. The drive token is replaced before the directory token: "%PCBDRIVE%" first
// becomes "%PCBDIR%", which then becomes "/bbs/".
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
