/*
 * Runs the door's start-up from a command line to an open line, a local call or an orderly end,
 * against a fake line, console and clock in a temporary directory. Start-up finds a drop file
 * through a configuration file, an option or the environment, fills the caller record from it,
 * lets options override what the files say, and then chooses how to reach the caller. The tests
 * read the outcome from the caller record, the recorded line calls, the screen and the logs.
 * Terminal detection is tested separately, since it runs on an already opened line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dropfiles/drop_files.h"
#include "game/game.h"
#include "services/dos.h"
#include "tests/support/door_fixture.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/text_search.h"

namespace knbox {
namespace {

using testing::Contains;
using testing::FileOfLines;
using testing::TempDir;

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The last argument makes setenv replace a value that is already there, so the test does not
  // depend on the shell it was started from.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name has to outlive this object; the destructor still needs
  // it.
  const char* name_;
};

class StartupTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override { door.state.Title = kGameTitle; }

  // A DOOR.SYS for a caller on COM2 and a configuration naming it.
  void DoorSysCall(const std::string& config_end = "\r\n") {
    TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
    // The configuration is deliberately untidy: the drop file's name is in the wrong case and the
    // names have blanks around them, which start-up has to cope with. GAME1 is the first line that
    // belongs to the game and not to start-up.
    TempDir::Write("door.cfg", FileOfLines({"door.sys", " Test BBS ", " Sam ", " Sysop ", "GAME1"}, config_end));
  }

  int Start(const std::string& tail) {
    // ExitCodeOf gives -1 when start-up returns normally and the exit code when the call was
    // ended. An ended call gives 0 even after a trapped error, so tests tell failures apart by the
    // screen or the log.
    return ExitCodeOf([&] { door.RunTrapped([&] { door.DoorStartup(tail); }); });
  }
};

TEST_F(StartupTest, ALocalTestCallNeedsNoFiles) {
  // The fixed time feeds several checks below. 09:41:07 gives minute 581 of the day, second 34867,
  // and the date as month, day and two-digit year.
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
  // Flags such as this one use -1 for yes, while LocalMode uses 1, so the two must not be compared
  // with each other.
  EXPECT_EQ(c.ScreenDisplay, -1);
  EXPECT_EQ(c.LogonTime, "09:41");
  EXPECT_EQ(c.LogonMinute, 9 * 60 + 41);
  EXPECT_EQ(c.LastCallDate, "122226");
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.LockedRate, "LOCAL");
  EXPECT_EQ(c.AnsiDetected, -1);
  EXPECT_EQ(c.AnsiGraphics, -1);
  // The command line is kept in capitals, so the word local works in either case.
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
    // A fresh fixture for each case brings its own directory, door and line. It has to exist
    // before the first Write, which puts the files in that directory.
    testing::DoorFixture f;
    f.door.state.Title = kGameTitle;
    TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
    TempDir::Write("door.cfg", FileOfLines({"door.sys", " Test BBS ", " Sam ", " Sysop ", "GAME1"}, c.line_end));
    f.door.DoorStartup("door.cfg");
    const CallerRecord& r = f.door.caller;
    // The path kept has the case of the file on disk, not that of the configuration, which says
    // door.sys.
    EXPECT_EQ(r.DropFilePath, "DOOR.SYS") << "case " << c.name;
    EXPECT_EQ(r.DropFileType, 3) << "case " << c.name;
    EXPECT_EQ(r.BbsName, "Test BBS") << "case " << c.name;
    // The configuration gives the sysop's first and last name on separate lines, and the full name
    // is the two joined by one blank.
    EXPECT_EQ(r.SysopFirstName, "Sam") << "case " << c.name;
    EXPECT_EQ(r.SysopLastName, "Sysop") << "case " << c.name;
    EXPECT_EQ(r.SysopName, "Sam Sysop") << "case " << c.name;
    EXPECT_EQ(r.FullName, "John Doe") << "case " << c.name;
    EXPECT_EQ(r.FirstName, "John") << "case " << c.name;
    EXPECT_EQ(r.LocalMode, 0) << "case " << c.name;
    EXPECT_EQ(f.line.calls, std::vector<std::string>{"open 2"}) << "case " << c.name;
    EXPECT_TRUE(f.door.state.CarrierEventEnabled) << "case " << c.name;
    ASSERT_NE(f.door.ConfigStream(), nullptr) << "case " << c.name;
    // Start-up takes four lines and leaves the stream open at the fifth, where the game goes on
    // reading its own items. Reading one line more or less here would shift them all.
    EXPECT_EQ(f.door.ConfigStream()->ReadLine(), "GAME1") << "case " << c.name;
  }
}

TEST_F(StartupTest, TheDropFilePathTakesTheBbsEnvironment) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  TempDir::Write("door.cfg", FileOfLines({"%PCBDIR%door.sys", "Test BBS", "Sam", "Sysop"}));
  // The value ends in a slash because it replaces %PCBDIR% as it stands, with the file name
  // directly behind it.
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
  // The driver changes how the port is opened, not which one: 2 still comes from COM2 in the drop
  // file.
  EXPECT_EQ(line.calls, std::vector<std::string>{"open 2 fossil"});
}

TEST_F(StartupTest, AMissingFossilDriverEndsTheCall) {
  DoorSysCall();
  // Any status other than kFossilSignature would do for this test; 0 is what the fake line reports
  // in place of a driver that answered.
  line.fossil_status = 0;
  EXPECT_EQ(Start("door.cfg /FD"), 0);
  EXPECT_TRUE(Contains(console.Screen().RowText(10), "Fossil driver not initialized!"));
  // The probe has not run yet: the caller gets plain text.
  EXPECT_TRUE(Contains(line.sent, "Fossil driver not initialized!\r\n")) << line.sent;
  // A lower bound, because the farewell that follows the message may wait on the same clock.
  EXPECT_GE(clock.slept_ms, DelayMs(5));
  EXPECT_TRUE(Contains(line.sent, "Thank you for using ")) << "the call ends with the farewell";
}

TEST(Startup, ConfigurationFailuresGoToTheErrorTrap) {
  const struct {
    const char* name;
    std::string config;  // none written when empty
    const char* log_start;
  } cases[] = {
      {"missing file", "", "Portico: ERROR #  53  in Line 0  ON 12-22-2026 AT "},
      {"two lines", "DOOR.SYS\r\nTest BBS\r\n", "Portico: ERROR #  62  in Line 0  ON 12-22-2026 AT "},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    // An empty text stands for a file that does not exist, so nothing is written and opening it
    // fails with error 53. The two-line file opens, but ends before the four lines start-up needs,
    // which is error 62.
    if (!c.config.empty()) TempDir::Write("door.cfg", c.config);
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.RunTrapped([&] { f.door.DoorStartup("door.cfg"); }); }), 0)
        << "case " << c.name;
    const std::string log = TempDir::Read("PORTICO.ERR");
    // Only the start is compared, because the time of day follows it.
    EXPECT_EQ(log.substr(0, std::string(c.log_start).size()), c.log_start) << "case " << c.name;
  }
}

TEST_F(StartupTest, AnUnknownDropFileShowsTheChoicesAndEnds) {
  // The file named here is not created. The refusal therefore rests on its name, and a missing
  // file does not get as far as error 53.
  TempDir::Write("door.cfg", FileOfLines({"C:\\BBS\\EXITINFO.BBS", "Test BBS", "Sam", "Sysop"}));
  // The message begins on the line below the cursor, so row 3 puts it on rows 4 to 6.
  console.Screen().SetCursor(3, 1);
  EXPECT_EQ(Start("door.cfg"), 0);
  const ScreenModel& screen = console.Screen();
  EXPECT_EQ(screen.RowText(4).substr(0, 72),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(screen.RowText(5).substr(0, 61), "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(screen.RowText(6).substr(0, 51), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS");
  EXPECT_EQ(console.bells, 1);
  EXPECT_EQ(clock.slept_ms, DelayMs(3));
  // A configuration error is explained on the screen and ends the call without passing through the
  // error trap, so no error log appears.
  EXPECT_FALSE(TempDir::Exists("PORTICO.ERR"));
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(StartupTest, NoConfigurationNamedShowsTheBanner) {
  // A tail of blanks counts as no name at all, not as a file whose name is blank.
  EXPECT_EQ(Start("   "), 0);
  EXPECT_EQ(console.Screen().RowText(20).substr(19, 41), "No Configuration file has been specified!");
  EXPECT_TRUE(Contains(console.Screen().RowText(8), "#")) << "the banner";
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
  // For this drop file the port and node are the fifth and sixth lines of the configuration. A
  // line that is present but holds no number above zero gives 1, so COM2 gives port 1 and not 2,
  // while an absent line leaves 0. ComPortText keeps the line as written in either case.
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write("GTUSER.BBS", "A JOHN DOE X 9600 Y Z 60 60 09:30\r\n");
    std::vector<std::string> config = {"GTUSER.BBS", "Test BBS", "Sam", "Sysop"};
    config.insert(config.end(), c.extra.begin(), c.extra.end());
    TempDir::Write("door.cfg", FileOfLines(config));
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
    // Cleared so that a -1 seen afterwards was put there by the detection and not by the fixture's
    // caller.
    door.caller.AnsiDetected = 0;
    // Setting up the caller may have used the line, and the first test compares the whole list of
    // calls.
    line.calls.clear();
  }
};

TEST_F(DetectTerminalTest, AnAnswerWithinTheFirstAttemptIsEnough) {
  clock.on_advance = [this](int64_t) {
    // Fake time moves only while the door waits, so this hook plays the terminal. It answers once,
    // 300 ms into the first attempt, and only when the input is empty and a single query has gone
    // out; the noise below must therefore be purged before any answer can come.
    if (clock.MonotonicMs() >= 300 && line.input.empty() && line.sent == "\x1b[6n") line.Feed("\x1b[24;80R");
  };
  // Typed before the query, so it must not be taken for the reply.
  line.Feed("noise");
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, -1);
  EXPECT_EQ(line.sent, "\x1b[6n");
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(line.calls, (std::vector<std::string>{"purge", "purge"}));
  // A silent attempt lasts DelayMs(2), so a total this short shows that the wait was cut off by
  // the answer.
  EXPECT_LT(clock.MonotonicMs(), 1000) << "the wait ends when the answer comes";
}

TEST_F(DetectTerminalTest, ASilentTerminalCostsTwoAttempts) {
  door.DetectTerminal();
  EXPECT_EQ(door.caller.AnsiDetected, 0);
  EXPECT_EQ(line.sent, "\x1b[6n\x1b[6n");
  // Both attempts run to their full length, and nothing else in the detection may take time.
  EXPECT_EQ(clock.MonotonicMs(), 2 * DelayMs(2));
}

TEST_F(DetectTerminalTest, AnAnswerWithoutABracketIsNoAnswer) {
  clock.on_advance = [this](int64_t) {
    // Refills the input whenever the door has emptied it, so both attempts see the reply's last
    // letter without the bracket and both have to turn it down.
    if (line.input.empty()) line.Feed("R");
  };
  // Set to yes beforehand. A failed detection leaves the value alone and does not write a no,
  // which would take away what the drop file said.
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

// Start-up with the door-kit options: a drop file named without any
// configuration file, names and node from the command line, and the line
// on a descriptor the BBS left open.
std::string Door32Sys(const std::string& comm_type, const std::string& handle) {
  // Only the first two lines vary between tests. The first is the kind of line, where the cases
  // below show 0 for local, 1 for serial and 2 for telnet, and the second is the descriptor. The
  // file has no line for a sysop's name, so start-up falls back to a plain "Sysop".
  return FileOfLines({comm_type, handle, "38400", "Mystic BBS 1.12", "7", "Jane Roe", "Jr", "30", "55", "1", "2"});
}

class KitStartupTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override { door.state.Title = kGameTitle; }

  int Start(const std::vector<std::string>& args) {
    // Follows the order start-up relies on: the options are parsed, the settings they chose are
    // handed over, and DoorStartup then gets the tail, which carries a configuration file's name
    // such as door.cfg. DoorStartup also reads the options from the door's state, so they have to
    // be stored there first.
    door.state.Options = ParseCommandOptions(args);
    TakeChosenSettings(door.state.Options, door.settings);
    return ExitCodeOf([&] { door.RunTrapped([&] { door.DoorStartup(door.state.Options.tail); }); });
  }
};

TEST_F(KitStartupTest, ADropFileNeedsNoConfiguration) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  EXPECT_EQ(Start({"-D", "DOOR.SYS"}), -1);
  const CallerRecord& c = door.caller;
  EXPECT_EQ(c.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(c.DropFileType, kDoorSys);
  EXPECT_EQ(c.FullName, "John Doe");
  // Neither this drop file nor the command line names the BBS, so a neutral phrase takes its
  // place.
  EXPECT_EQ(c.BbsName, "the BBS");
  EXPECT_EQ(c.SysopName, "Sam Sysop") << "DOOR.SYS names its sysop";
  EXPECT_EQ(c.SysopFirstName, "Sam");
  EXPECT_EQ(c.SysopLastName, "Sysop");
  EXPECT_EQ(door.ConfigStream(), nullptr) << "the game's items take their defaults";
  EXPECT_EQ(line.calls, std::vector<std::string>{"open 2"});
  EXPECT_FALSE(door.LocalTestCall());
}

TEST(KitStartup, NamesComeFromTheDropFileWhereItHasThem) {
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    const char* bbs;
    const char* sysop;
  } cases[] = {
      {"DORINFO1.DEF", "DORINFO1.DEF",
       FileOfLines(
           {"THE DICE PIT", "JOE", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "TOWN", "1", "50", "45"}),
       "THE DICE PIT", "JOE SYSOP"},
      {"TRIBBS.SYS", "TRIBBS.SYS",
       FileOfLines({"42", "JOHN DOE", "SECRET", "100", "Y", "Y", "60", "555-1212", "TOWN", "05/12/61", "3", "2", "9600",
                    "19200", "L15", "Y", "TRI PIT", "JOE TRI"}),
       "TRI PIT", "JOE TRI"},
      {"DOOR32.SYS", "DOOR32.SYS", Door32Sys("2", "7"), "Mystic BBS 1.12", "Sysop"},
      {"DOOR.SYS without a sysop", "DOOR.SYS",
       FileOfLines({"COM2:", "9600", "8", "1", "19200", "Y", "N", "Y", "Y", "JOHN DOE"}), "the BBS", "Sysop"},
  };
  // The first three files show names taken as the file has them, whether they stand in its first
  // lines or its last. The DOOR.SYS of ten lines stops before any sysop's name, which must not be
  // an error: both names get their fallbacks.
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write(c.file, c.bytes);
    f.door.state.Options = ParseCommandOptions({"-D", c.file});
    f.door.DoorStartup(f.door.state.Options.tail);
    EXPECT_EQ(f.door.caller.BbsName, c.bbs) << c.name;
    EXPECT_EQ(f.door.caller.SysopName, c.sysop) << c.name;
  }
}

TEST_F(KitStartupTest, OptionsNameTheBbsTheSysopAndTheNode) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  Start({"-D", "DOOR.SYS", "-B", " The Dice Pit ", "-S", "Pat Q Admin", "-N", "7"});
  EXPECT_EQ(door.caller.BbsName, "The Dice Pit");
  EXPECT_EQ(door.caller.SysopName, "Pat Q Admin");
  // The name is split at its first blank, so everything after Pat, middle initial included,
  // becomes the last name.
  EXPECT_EQ(door.caller.SysopFirstName, "Pat");
  EXPECT_EQ(door.caller.SysopLastName, "Q Admin");
  EXPECT_EQ(door.caller.NodeNumber, 7) << "the drop file said 1";
}

// The node is served once start-up has it final, and only then; why the
// call cannot be attached is the sysop's line.
TEST_F(KitStartupTest, TheFinalNodeIsServed) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  // The short name decides both the log's file name, KNBOX.LOG, and the lower-case prefix of the
  // sysop's lines.
  door.state.ShortName = "KNBOX";
  // The fake console hands this text back when asked to serve the node. The call goes on, and the
  // text has to reach both the log and the sysop's lines.
  console.serve_refusal = "node 7 has another door running (.knbox-node7.sock): this call cannot be attached";
  Start({"-D", "DOOR.SYS", "-N", "7"});
  // The list has a single entry, so the drop file's node 1 was not served first and then replaced.
  EXPECT_EQ(console.served_nodes, std::vector<int>{7}) << "the drop file said 1";
  EXPECT_EQ(console.status.node, 7);
  const std::string log = TempDir::Read("KNBOX.LOG");
  const size_t start = log.find("node 7: call from John Doe");
  ASSERT_NE(start, std::string::npos) << log;
  // The search begins at the call's opening line, so a refusal logged before it would not be
  // found.
  EXPECT_NE(log.find(" " + console.serve_refusal + "\n", start), std::string::npos)
      << "after the call's start: " << log;
  EXPECT_NE(std::find(door.SysopLines().begin(), door.SysopLines().end(), "knbox: " + console.serve_refusal),
            door.SysopLines().end());

  testing::DoorFixture refused;
  // The file's name is of no known kind, so start-up ends before the node is final even though -N
  // gave one.
  refused.door.state.Options = ParseCommandOptions({"-D", "NOTES.TXT", "-N", "7"});
  EXPECT_EQ(refused.ExitCodeOf([&] { refused.door.DoorStartup(refused.door.state.Options.tail); }), 0);
  EXPECT_TRUE(refused.console.served_nodes.empty()) << "a start-up that ends serves nothing";
}

TEST_F(KitStartupTest, OptionsWinOverTheConfigurationFile) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  TempDir::Write("door.cfg", FileOfLines({"DOOR.SYS", "Test BBS", "Sam", "Sysop", "GAME1"}));
  // No -S is given, so the sysop's name still comes from the configuration. An option replaces the
  // value but not the reading of its line, which is why GAME1 is still the next one below.
  Start({"door.cfg", "-B", "Other BBS", "-N", "4"});
  EXPECT_EQ(door.caller.BbsName, "Other BBS");
  EXPECT_EQ(door.caller.SysopName, "Sam Sysop");
  EXPECT_EQ(door.caller.NodeNumber, 4);
  ASSERT_NE(door.ConfigStream(), nullptr);
  EXPECT_EQ(door.ConfigStream()->ReadLine(), "GAME1");
}

// Another user who may write the play directory or a game file in it is
// told to the sysop once, with the fix; the call goes on.
TEST_F(KitStartupTest, APlayDirectoryOthersMayWriteIsToldWithTheFix) {
  TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
  TempDir::Write("USER.DAT", "");
  TempDir::Write("JACKPOT.DAT", "");
  door.state.ShortName = "KNBOX";
  // The game's own list tells the check which files to look at besides the directory itself.
  door.state.GameFiles = {{.name = "USER.DAT", .record_length = 50}, {.name = "JACKPOT.DAT"}};
  // The modes are set after the files are written, and by chmod, because the umask would trim a
  // mode given at creation. JACKPOT.DAT at 0644 is the counterexample that must bring no line.
  chmod(dir.Path().c_str(), 0777);
  chmod("USER.DAT", 0666);
  chmod("JACKPOT.DAT", 0644);
  EXPECT_EQ(Start({"-D", "DOOR.SYS"}), -1) << "the call goes on";
  const std::vector<std::string> expected = {
      "knbox: node 1: play directory " + dir.Path() + " is writable by every user: chmod o-w " + dir.Path(),
      "knbox: node 1: file " + dir.Path() + "/USER.DAT is writable by every user: chmod o-w " + dir.Path() +
          "/USER.DAT",
  };
  // The whole list is compared, so the order is fixed too: the directory first, then its files.
  EXPECT_EQ(door.SysopLines(), expected);
  const std::string log = TempDir::Read("KNBOX.LOG");
  // Cuts off "knbox: ", which is seven characters long; the log has the rest of the text without
  // that prefix.
  EXPECT_NE(log.find(expected[1].substr(7) + "\n"), std::string::npos) << log;
}

TEST_F(KitStartupTest, DashLIsALocalTestCall) {
  // The node option applies to a local call as well, where the node would otherwise be 1.
  EXPECT_EQ(Start({"-L", "-N", "3"}), -1);
  EXPECT_TRUE(door.LocalTestCall());
  EXPECT_EQ(door.caller.FullName, "SysOp");
  EXPECT_EQ(door.caller.NodeNumber, 3);
  EXPECT_EQ(door.caller.LocalMode, 1);
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(KitStartupTest, AMissingDropFileIsReportedAsAlways) {
  EXPECT_EQ(Start({"-D", "/nowhere/door32.sys"}), 0);
  EXPECT_NE(TempDir::Read("PORTICO.ERR").find("ERROR #  53  in Line 32 "), std::string::npos)
      << TempDir::Read("PORTICO.ERR");
}

TEST_F(KitStartupTest, AnUnknownDropFileIsAConfigurationError) {
  // The file is not created, so it is turned down by its name alone. The cursor has not been
  // moved, and the message therefore starts on row 2.
  EXPECT_EQ(Start({"-D", "CHAIN.TXT"}), 0);
  EXPECT_EQ(console.Screen().RowText(2).substr(0, 20), "Configuration error!");
}

// Which line the call gets, from what the BBS said and what it left open.
TEST(KitStartup, TheLineIsTheDescriptorTheBbsNamed) {
  // The cases fix an order of precedence: -H comes first, then /FD, then what the drop file says.
  // A descriptor from -H is treated as telnet even when the file says serial. If the file's
  // descriptor cannot be inherited, start-up falls back to port 1 through the fossil driver and
  // sets FossilMode to 1.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string file, bytes;
    bool inheritable;
    std::vector<std::string> calls;
    int16_t fossil_mode;
  } cases[] = {
      {"DOOR32.SYS telnet socket",
       {"-D", "DOOR32.SYS"},
       "DOOR32.SYS",
       Door32Sys("2", "7"),
       true,
       {"inherit 7 telnet"},
       0},
      {"DOOR32.SYS serial descriptor",
       {"-D", "DOOR32.SYS"},
       "DOOR32.SYS",
       Door32Sys("1", "4"),
       true,
       {"inherit 4 serial"},
       0},
      {"DOOR32.SYS with no descriptor",
       {"-D", "DOOR32.SYS"},
       "DOOR32.SYS",
       Door32Sys("2", "-1"),
       false,
       {"inherit -1 telnet", "open 1 fossil"},
       1},
      {"DOOR32.SYS naming a closed descriptor",
       {"-D", "DOOR32.SYS"},
       "DOOR32.SYS",
       Door32Sys("2", "9"),
       false,
       {"inherit 9 telnet", "open 1 fossil"},
       1},
      {"/FD keeps to standard input and output",
       {"-D", "DOOR32.SYS", "/FD"},
       "DOOR32.SYS",
       Door32Sys("2", "7"),
       true,
       {"open 1 fossil"},
       1},
      {"-H wins over /FD",
       {"-D", "DOOR32.SYS", "-H", "6", "/FD"},
       "DOOR32.SYS",
       Door32Sys("2", "7"),
       true,
       {"inherit 6 telnet"},
       1},
      {"DOOR32.SYS local logon", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("0", "0"), true, {}, 0},
      // WWIV on Linux writes comm type 0 for every caller: the command line wins.
      {"DOOR32.SYS local logon with /FD",
       {"-D", "DOOR32.SYS", "/FD"},
       "DOOR32.SYS",
       Door32Sys("0", "0"),
       true,
       {"open 1 fossil"},
       1},
      {"DOOR32.SYS local logon with -H",
       {"-D", "DOOR32.SYS", "-H", "5"},
       "DOOR32.SYS",
       Door32Sys("0", "0"),
       true,
       {"inherit 5 telnet"},
       0},
      {"-H wins over DOOR32.SYS",
       {"-D", "DOOR32.SYS", "-H", "5"},
       "DOOR32.SYS",
       Door32Sys("1", "4"),
       true,
       {"inherit 5 telnet"},
       0},
      {"-H beside DOOR.SYS",
       {"-D", "DOOR.SYS", "-H", "5"},
       "DOOR.SYS",
       FileOfLines(testing::DoorSysLines("COM2:")),
       true,
       {"inherit 5 telnet"},
       0},
      {"DOOR.SYS alone",
       {"-D", "DOOR.SYS"},
       "DOOR.SYS",
       FileOfLines(testing::DoorSysLines("COM2:")),
       true,
       {"open 2"},
       0},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write(c.file, c.bytes);
    // Decides whether the fake line accepts a descriptor. Cases that never try to inherit do not
    // depend on it.
    f.line.inheritable = c.inheritable;
    f.door.state.Options = ParseCommandOptions(c.args);
    f.door.DoorStartup(f.door.state.Options.tail);
    // Failed attempts are recorded too, so the fallback cases list the refused inherit before the
    // open.
    EXPECT_EQ(f.line.calls, c.calls) << c.name;
    // The mode follows the switch and not the line in use: with both -H and /FD the descriptor is
    // inherited, yet the mode is 1.
    EXPECT_EQ(f.door.state.FossilMode, c.fossil_mode) << c.name;
    // Carrier is watched whenever a line was opened. The one case without calls is the plain local
    // logon, which has no carrier to lose.
    EXPECT_EQ(f.door.state.CarrierEventEnabled, !c.calls.empty()) << c.name;
  }
}

// BBSDEV.DRP: found through BBSDEV_DRP when nothing else names a drop
// file, and its comm type deciding the line.
TEST(BbsDevStartup, FoundThroughTheEnvironmentWhenNothingElseNamesADropFile) {
  // An open descriptor makes the number in the drop file a real one. It need not be a socket,
  // since the fake line only records the request.
  const int socket_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(socket_fd, 0);
  std::vector<std::string> socket_lines = testing::BbsDevLines();
  // Index 1 is the kind of line and index 2 its descriptor; the other lines stay as the helper
  // gives them.
  socket_lines[1] = "socket";
  socket_lines[2] = std::to_string(socket_fd);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    int16_t type;
    std::vector<std::string> calls;
    int16_t fossil_mode;
  } cases[] = {
      {"stdio", {}, testing::BbsDevLines(), kBbsDevDrp, {"open 1 fossil"}, 1},
      {"socket", {}, socket_lines, kBbsDevDrp, {"inherit " + std::to_string(socket_fd) + " telnet"}, 0},
      {"-H wins over the file's socket", {"-H", "6"}, socket_lines, kBbsDevDrp, {"inherit 6 telnet"}, 0},
      {"local",
       {},
       [] {
         auto lines = testing::BbsDevLines();
         lines[1] = "local";
         return lines;
       }(),
       kBbsDevDrp,
       {},
       0},
      {"-D goes first", {"-D", "DOOR.SYS"}, testing::BbsDevLines(), kDoorSys, {"open 2"}, 0},
      {"a configuration file goes first", {"door.cfg"}, testing::BbsDevLines(), kDoorSys, {"open 2"}, 0},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    // All three files exist in every case, so which one is used is decided by precedence and not
    // by what happens to be missing. The environment comes last, after -D and after a
    // configuration file.
    TempDir::Write("BBSDEV.DRP", FileOfLines(c.lines));
    TempDir::Write("DOOR.SYS", FileOfLines(testing::DoorSysLines("COM2:")));
    TempDir::Write("door.cfg", FileOfLines({"DOOR.SYS", "Test BBS", "Sam", "Sysop"}));
    // Declared inside the loop so that the variable is removed before the next case's directory
    // replaces the one it points into.
    ScopedEnv named(kBbsDevVariable, f.dir.Path() + "/BBSDEV.DRP");
    f.door.state.Options = ParseCommandOptions(c.args);
    f.door.DoorStartup(f.door.state.Options.tail);
    EXPECT_EQ(f.door.caller.DropFileType, c.type) << c.name;
    EXPECT_EQ(f.line.calls, c.calls) << c.name;
    EXPECT_EQ(f.door.state.FossilMode, c.fossil_mode) << c.name;
  }
  // Closed only after the loop, because the socket case needs the descriptor open while start-up
  // runs.
  close(socket_fd);
}

TEST_F(KitStartupTest, ABbsDevCallIsNamedByItsFile) {
  TempDir::Write("BBSDEV.DRP", FileOfLines(testing::BbsDevLines()));
  Start({"-D", "BBSDEV.DRP"});
  EXPECT_EQ(door.caller.FullName, "John Doe");
  EXPECT_EQ(door.caller.FirstName, "John");
  EXPECT_EQ(door.caller.NodeNumber, 3);
  EXPECT_EQ(door.caller.BbsName, "The Knuckle Board");
  EXPECT_EQ(door.caller.SysopName, "Sam Sysop");
  EXPECT_EQ(door.caller.SysopFirstName, "Sam");
  // The caller comes in over standard input and output but is still a remote one, unlike a file
  // whose second line says local.
  EXPECT_EQ(door.caller.LocalMode, 0);
  EXPECT_EQ(door.caller.MinutesLeft, 999);
}

// The character set told before the line opens: the option first, then
// the drop file; one the door does not speak is logged and played as CP437.
TEST(TerminalCharsetStartup, TheOptionThenTheDropFile) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* named;
    std::optional<Charset> charset;
    bool logged;
  } cases[] = {
      {"CP437", {}, "IBM437", Charset::kCp437, false},
      {"CP437 by another name", {}, "cp437", Charset::kCp437, false},
      {"UTF-8", {}, "UTF-8", Charset::kUtf8, false},
      {"none named", {}, "", std::nullopt, false},
      {"a set the door does not speak", {}, "windows-1252", Charset::kCp437, true},
      {"-U over the file", {"-U"}, "IBM437", Charset::kUtf8, false},
      {"--charset cp437 over the file", {"--charset", "CP437"}, "UTF-8", Charset::kCp437, false},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.door.state.ShortName = "KNBOX";
    std::vector<std::string> lines = testing::BbsDevLines();
    // Index 11 is the line that names the character set; an empty one means the BBS did not say.
    lines[11] = c.named;
    TempDir::Write("BBSDEV.DRP", FileOfLines(lines));
    std::vector<std::string> args = {"-D", "BBSDEV.DRP"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    f.door.state.Options = ParseCommandOptions(args);
    TakeChosenSettings(f.door.state.Options, f.door.settings);
    f.door.DoorStartup(f.door.state.Options.tail);
    // With no name the charset stays unset instead of becoming CP437, so "not told" can still be
    // distinguished, although the byte below goes out unchanged in both cases.
    EXPECT_EQ(f.door.state.CallerCharset, c.charset) << c.name;
    f.door.Send("\xCD");
    // The byte CD is the double horizontal line in CP437. A UTF-8 caller must get the character
    // U+2550, which is three bytes, while the others get the single byte as it is.
    EXPECT_EQ(f.line.sent, c.charset == Charset::kUtf8 ? "\u2550" : "\xCD") << c.name;
    const std::string log = TempDir::Read("KNBOX.LOG");
    // Comparing with the flag checks both directions: the note must be there for windows-1252 and
    // absent for the rest, including those where an option overrode the file.
    EXPECT_EQ(Contains(log,
                       "node 3: BBSDEV.DRP names the character set windows-1252, which the door does not send: "
                       "the caller is sent CP437"),
              c.logged)
        << c.name << ": " << log;
  }
}

}  // namespace
}  // namespace knbox
