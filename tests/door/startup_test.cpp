#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/dos.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

using testing::TempDir;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

class StartupTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override { door.state.Title = "KNUCKLEBOX"; }

  // A DOOR.SYS for a caller on COM2 and a configuration naming it.
  void DoorSysCall(const std::string& config_end = "\r\n") {
    TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
    TempDir::Write("door.cfg",
                   Lines({"door.sys", " Test BBS ", " Sam ", " Sysop ", "GAME1"}, config_end));
  }

  int Start(const std::string& tail) {
    return ExitCodeOf([&] { door.RunTrapped([&] { door.DoorStartup(tail); }); });
  }
};

TEST_F(StartupTest, ALocalTestCallNeedsNoFiles) {
  clock.Set(2026, 12, 22, 9, 41, 7);
  EXPECT_EQ(Start("local"), -1);
  const CallerRecord& c = door.caller;
  EXPECT_EQ(c.FullName, "SysOp");
  EXPECT_EQ(c.FirstName, "SysOp");
  EXPECT_EQ(c.MinutesLeft, 999);
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.BbsName, "Local");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.LocalMode, 1);
  EXPECT_EQ(c.ScreenDisplay, -1);
  EXPECT_EQ(c.LogonTime, "09:41");
  EXPECT_EQ(c.LogonMinute, 9 * 60 + 41);
  EXPECT_EQ(c.LastCallDate, "122226");
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.LockedRate, "LOCAL");
  EXPECT_EQ(c.AnsiDetected, -1);
  EXPECT_EQ(c.AnsiGraphics, -1);
  EXPECT_EQ(door.state.CommandLine, "LOCAL");
  EXPECT_EQ(door.state.DoorStartMinute, 9 * 60 + 41);
  EXPECT_EQ(door.state.LastActivity, 9 * 3600 + 41 * 60 + 7);
  EXPECT_EQ(door.ConfigStream(), nullptr);
  EXPECT_TRUE(line.calls.empty()) << "no line is opened";
  EXPECT_FALSE(door.state.CarrierEventEnabled);
  EXPECT_TRUE(door.LocalTestCall());
}

TEST(Startup, ARemoteCallReadsTheConfigurationAndOpensTheLine) {
  const struct {
    const char* name;
    const char* line_end;
  } cases[] = {{"CR LF", "\r\n"}, {"LF alone", "\n"}, {"CR alone", "\r"}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.door.state.Title = "KNUCKLEBOX";
    TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
    TempDir::Write("door.cfg",
                   Lines({"door.sys", " Test BBS ", " Sam ", " Sysop ", "GAME1"}, c.line_end));
    f.door.DoorStartup("door.cfg");
    const CallerRecord& r = f.door.caller;
    EXPECT_EQ(r.DropFilePath, "DOOR.SYS") << "case " << c.name;
    EXPECT_EQ(r.DropFileType, 3) << "case " << c.name;
    EXPECT_EQ(r.BbsName, "Test BBS") << "case " << c.name;
    EXPECT_EQ(r.SysopFirstName, "Sam") << "case " << c.name;
    EXPECT_EQ(r.SysopLastName, "Sysop") << "case " << c.name;
    EXPECT_EQ(r.SysopName, "Sam Sysop") << "case " << c.name;
    EXPECT_EQ(r.FullName, "John Doe") << "case " << c.name;
    EXPECT_EQ(r.FirstName, "John") << "case " << c.name;
    EXPECT_EQ(r.LocalMode, 0) << "case " << c.name;
    EXPECT_EQ(f.line.calls, std::vector<std::string>{"open 2"}) << "case " << c.name;
    EXPECT_TRUE(f.door.state.CarrierEventEnabled) << "case " << c.name;
    ASSERT_NE(f.door.ConfigStream(), nullptr) << "case " << c.name;
    EXPECT_EQ(f.door.ConfigStream()->ReadLine(), "GAME1") << "case " << c.name;
  }
}

TEST_F(StartupTest, TheDropFilePathTakesTheBbsEnvironment) {
  TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
  TempDir::Write("door.cfg", Lines({"%PCBDIR%door.sys", "Test BBS", "Sam", "Sysop"}));
  ScopedEnv pcbdir("PCBDIR", dir.Path() + "/");
  door.DoorStartup("door.cfg");
  EXPECT_EQ(door.caller.DropFilePath, dir.Path() + "/DOOR.SYS");
  EXPECT_EQ(door.caller.DropFileType, 3);
}

TEST_F(StartupTest, TheFossilSwitchOpensThroughTheDriver) {
  DoorSysCall();
  door.DoorStartup("door.cfg /fd");
  EXPECT_EQ(door.state.FossilMode, 1);
  EXPECT_EQ(door.state.FossilStatus, kFossilSignature);
  EXPECT_EQ(line.calls, std::vector<std::string>{"open 2 fossil"});
}

TEST_F(StartupTest, AMissingFossilDriverEndsTheCall) {
  DoorSysCall();
  line.fossil_status = 0;
  EXPECT_EQ(Start("door.cfg /FD"), 0);
  EXPECT_TRUE(Has(console.Screen().RowText(10), "Fossil driver not initialized!"));
  // The probe has not run yet: the caller gets plain text.
  EXPECT_TRUE(Has(line.sent, "Fossil driver not initialized!\r\n")) << line.sent;
  EXPECT_GE(clock.slept_ms, DelayMs(5));
  EXPECT_TRUE(Has(line.sent, "Thank you for using ")) << "the call ends with the farewell";
}

TEST(Startup, ConfigurationFailuresGoToTheErrorTrap) {
  const struct {
    const char* name;
    std::string config;  // none written when empty
    const char* log_start;
  } cases[] = {
      {"missing file", "", "Portico: ERROR #  53  in Line 0  ON 12-22-2026 AT "},
      {"two lines", "DOOR.SYS\r\nTest BBS\r\n",
       "Portico: ERROR #  62  in Line 0  ON 12-22-2026 AT "},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    if (!c.config.empty()) TempDir::Write("door.cfg", c.config);
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.RunTrapped([&] { f.door.DoorStartup("door.cfg"); }); }), 0)
        << "case " << c.name;
    const std::string log = TempDir::Read("PORTICO.ERR");
    EXPECT_EQ(log.substr(0, std::string(c.log_start).size()), c.log_start) << "case " << c.name;
  }
}

TEST_F(StartupTest, AnUnknownDropFileShowsTheChoicesAndEnds) {
  TempDir::Write("door.cfg", Lines({"C:\\BBS\\EXITINFO.BBS", "Test BBS", "Sam", "Sysop"}));
  console.Screen().SetCursor(3, 1);
  EXPECT_EQ(Start("door.cfg"), 0);
  const ScreenModel& screen = console.Screen();
  EXPECT_EQ(screen.RowText(4).substr(0, 72),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(screen.RowText(5).substr(0, 61),
            "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(screen.RowText(6).substr(0, 51), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS");
  EXPECT_EQ(console.bells, 1);
  EXPECT_EQ(clock.slept_ms, DelayMs(3));
  EXPECT_FALSE(TempDir::Exists("PORTICO.ERR"));
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(StartupTest, NoConfigurationNamedShowsTheBanner) {
  EXPECT_EQ(Start("   "), 0);
  EXPECT_EQ(console.Screen().RowText(20).substr(19, 41),
            "No Configuration file has been specified!");
  EXPECT_TRUE(Has(console.Screen().RowText(8), "#")) << "the banner";
  EXPECT_EQ(clock.slept_ms, DelayMs(3));
  EXPECT_FALSE(TempDir::Exists("PORTICO.ERR"));
}

TEST(Startup, GtUserTakesPortAndNodeFromTheConfiguration) {
  const struct {
    const char* name;
    std::vector<std::string> extra;
    std::string port_text;
    int16_t port, node;
  } cases[] = {
      {"port and node", {"3", "4"}, "3", 3, 4},
      {"zero and negative become 1", {"0", "-2"}, "0", 1, 1},
      {"text becomes 1", {"COM2", "x"}, "COM2", 1, 1},
      {"port only", {"2"}, "2", 2, 0},
      {"neither", {}, "", 0, 0},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write("GTUSER.BBS", "A JOHN DOE X 9600 Y Z 60 60 09:30\r\n");
    std::vector<std::string> config = {"GTUSER.BBS", "Test BBS", "Sam", "Sysop"};
    config.insert(config.end(), c.extra.begin(), c.extra.end());
    TempDir::Write("door.cfg", Lines(config));
    f.door.DoorStartup("door.cfg");
    EXPECT_EQ(f.door.caller.DropFileType, 9) << "case " << c.name;
    EXPECT_EQ(f.door.caller.ComPortText, c.port_text) << "case " << c.name;
    EXPECT_EQ(f.door.caller.ComPort, c.port) << "case " << c.name;
    EXPECT_EQ(f.door.caller.NodeNumber, c.node) << "case " << c.name;
  }
}

class DetectTerminalTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override {
    RemoteAnsiCaller();
    door.caller.AnsiDetected = 0;
    line.calls.clear();
  }
};

TEST_F(DetectTerminalTest, AnAnswerWithinTheFirstAttemptIsEnough) {
  clock.on_advance = [this](int64_t) {
    if (clock.MonotonicMs() >= 300 && line.input.empty() && line.sent == "\x1b[6n")
      line.Feed("\x1b[24;80R");
  };
  line.Feed("noise");
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, -1);
  EXPECT_EQ(line.sent, "\x1b[6n");
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(line.calls, (std::vector<std::string>{"purge", "purge"}));
  EXPECT_LT(clock.MonotonicMs(), 1000) << "the wait ends when the answer comes";
}

TEST_F(DetectTerminalTest, ASilentTerminalCostsTwoAttempts) {
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, 0);
  EXPECT_EQ(line.sent, "\x1b[6n\x1b[6n");
  EXPECT_EQ(clock.MonotonicMs(), 2 * DelayMs(2));
}

TEST_F(DetectTerminalTest, AnAnswerWithoutABracketIsNoAnswer) {
  clock.on_advance = [this](int64_t) {
    if (line.input.empty()) line.Feed("R");
  };
  door.caller.AnsiDetected = -1;
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, -1) << "the reader's value stays";
  EXPECT_EQ(line.sent, "\x1b[6n\x1b[6n");
}

TEST_F(DetectTerminalTest, ALocalCallerHasAnsi) {
  door.caller.LocalMode = 1;
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, -1);
  EXPECT_EQ(line.sent, "");
}

}  // namespace
}  // namespace knbox
