// Start-up with the door-kit options: a drop file named without any
// configuration file, names and node from the command line, and the line
// on a descriptor the BBS left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/drop_files.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

using testing::TempDir;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// An eleven-line DOOR32.SYS. Only the first two lines vary: the connection type (0 local, 1
// serial, 2 telnet) and the descriptor left open, -1 for none. The fourth line is taken as the BBS
// name; no line names a sysop.
std::string Door32Sys(const std::string& comm_type, const std::string& handle) {
  return Lines({comm_type, handle, "38400", "Mystic BBS 1.12", "7", "Jane Roe", "Jr", "30", "55", "1", "2"});
}

class KitStartupTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override { door.state.Title = "KNUCKLEBOX"; }

  // The options go into the door's state first, since DoorStartup is handed only the tail and must
  // find the rest there. RunTrapped turns a start-up failure into a report and an exit code; -1
  // means start-up came back without ending the program.
  int Start(const std::vector<std::string>& args) {
    door.state.Options = ParseCommandOptions(args);
    return ExitCodeOf([&] { door.RunTrapped([&] { door.DoorStartup(door.state.Options.Tail); }); });
  }
};

TEST_F(KitStartupTest, ADropFileNeedsNoConfiguration) {
  TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
  EXPECT_EQ(Start({"-D", "DOOR.SYS"}), -1);
  const CallerRecord& c = door.caller;
  EXPECT_EQ(c.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(c.DropFileType, kDoorSys);
  EXPECT_EQ(c.FullName, "John Doe");
  EXPECT_EQ(c.BbsName, "the BBS");
  EXPECT_EQ(c.SysopName, "Sam Sysop") << "DOOR.SYS names its sysop";
  EXPECT_EQ(c.SysopFirstName, "Sam");
  EXPECT_EQ(c.SysopLastName, "Sysop");
  EXPECT_EQ(door.ConfigStream(), nullptr) << "the game's items take their defaults";
  EXPECT_EQ(line.calls, std::vector<std::string>{"open 2"});
  EXPECT_FALSE(door.LocalTestCall());
}

TEST(KitStartup, NamesComeFromTheDropFileWhereItHasThem) {
  // The sysop is the second and third line of DORINFO1.DEF joined by a blank, and the last line of
  // TRIBBS.SYS, just below the BBS name. DOOR32.SYS has no sysop, and a DOOR.SYS of ten lines has
  // neither name, so "Sysop" and "the BBS" fill the gaps.
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    const char* bbs;
    const char* sysop;
  } cases[] = {
      {"DORINFO1.DEF", "DORINFO1.DEF",
       Lines({"THE DICE PIT", "JOE", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "TOWN",
              "1", "50", "45"}),
       "THE DICE PIT", "JOE SYSOP"},
      {"TRIBBS.SYS", "TRIBBS.SYS",
       Lines({"42", "JOHN DOE", "SECRET", "100", "Y", "Y", "60", "555-1212", "TOWN", "05/12/61", "3",
              "2", "9600", "19200", "L15", "Y", "TRI PIT", "JOE TRI"}),
       "TRI PIT", "JOE TRI"},
      {"DOOR32.SYS", "DOOR32.SYS", Door32Sys("2", "7"), "Mystic BBS 1.12", "Sysop"},
      {"DOOR.SYS without a sysop", "DOOR.SYS",
       Lines({"COM2:", "9600", "8", "1", "19200", "Y", "N", "Y", "Y", "JOHN DOE"}), "the BBS", "Sysop"},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write(c.file, c.bytes);
    f.door.state.Options = ParseCommandOptions({"-D", c.file});
    f.door.DoorStartup(f.door.state.Options.Tail);
    EXPECT_EQ(f.door.caller.BbsName, c.bbs) << c.name;
    EXPECT_EQ(f.door.caller.SysopName, c.sysop) << c.name;
  }
}

TEST_F(KitStartupTest, OptionsNameTheBbsTheSysopAndTheNode) {
  TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
  // Blanks around the -B name are trimmed. The -S name splits at its first blank: Pat, then Q
  // Admin.
  Start({"-D", "DOOR.SYS", "-B", " The Dice Pit ", "-S", "Pat Q Admin", "-N", "7"});
  EXPECT_EQ(door.caller.BbsName, "The Dice Pit");
  EXPECT_EQ(door.caller.SysopName, "Pat Q Admin");
  EXPECT_EQ(door.caller.SysopFirstName, "Pat");
  EXPECT_EQ(door.caller.SysopLastName, "Q Admin");
  EXPECT_EQ(door.caller.NodeNumber, 7) << "the drop file said 1";
}

TEST_F(KitStartupTest, OptionsWinOverTheConfigurationFile) {
  TempDir::Write("DOOR.SYS", Lines(testing::DoorSysLines("COM2:")));
  // Drop file, BBS name, sysop's first and last name, then the game's own items. With no -S given,
  // the sysop still comes from here.
  TempDir::Write("door.cfg", Lines({"DOOR.SYS", "Test BBS", "Sam", "Sysop", "GAME1"}));
  Start({"door.cfg", "-B", "Other BBS", "-N", "4"});
  EXPECT_EQ(door.caller.BbsName, "Other BBS");
  EXPECT_EQ(door.caller.SysopName, "Sam Sysop");
  EXPECT_EQ(door.caller.NodeNumber, 4);
  ASSERT_NE(door.ConfigStream(), nullptr);
  // -B replaces the BBS name, but its line is still read past: the stream must stand at the fifth
  // line, or the game's items would be shifted.
  EXPECT_EQ(door.ConfigStream()->ReadLine(), "GAME1");
}

TEST_F(KitStartupTest, DashLIsALocalTestCall) {
  EXPECT_EQ(Start({"-L", "-N", "3"}), -1);
  EXPECT_TRUE(door.LocalTestCall());
  EXPECT_EQ(door.caller.FullName, "SysOp");
  EXPECT_EQ(door.caller.NodeNumber, 3);
  EXPECT_EQ(door.caller.LocalMode, 1);
  // A local test call needs no drop file and neither opens a port nor takes a descriptor.
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(KitStartupTest, AMissingDropFileIsReportedAsAlways) {
  EXPECT_EQ(Start({"-D", "/nowhere/door32.sys"}), 0);
  // Code 53 is File not found. The blank after 32 keeps a longer number such as 320 from matching.
  EXPECT_NE(TempDir::Read("PORTICO.ERR").find("ERROR #  53  in Line 32 "), std::string::npos)
      << TempDir::Read("PORTICO.ERR");
}

TEST_F(KitStartupTest, AnUnknownDropFileIsAConfigurationError) {
  // The test writes no CHAIN.TXT, so the refusal comes from the name; a known type that is missing
  // is logged as code 53 instead.
  EXPECT_EQ(Start({"-D", "CHAIN.TXT"}), 0);
  EXPECT_EQ(console.Screen().RowText(2).substr(0, 20), "Configuration error!");
}

// Which line the call gets, from what the BBS said and what it left open.
TEST(KitStartup, TheLineIsTheDescriptorTheBbsNamed) {
  // Order of choice: -H, then /FD, then the drop file's descriptor, then a port. -H counts as
  // telnet even where DOOR32.SYS says serial. /FD skips the descriptor and sets FossilMode, which
  // stays 1 even when -H supplies the line. A descriptor that cannot be taken is tried first, and
  // then port 1 is opened in FOSSIL mode.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string file, bytes;
    bool inheritable;
    std::vector<std::string> calls;
    int16_t fossil_mode;
  } cases[] = {
      {"DOOR32.SYS telnet socket", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("2", "7"), true,
       {"inherit 7 telnet"}, 0},
      {"DOOR32.SYS serial descriptor", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("1", "4"), true,
       {"inherit 4 serial"}, 0},
      {"DOOR32.SYS with no descriptor", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("2", "-1"), false,
       {"inherit -1 telnet", "open 1 fossil"}, 1},
      {"DOOR32.SYS naming a closed descriptor", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("2", "9"),
       false, {"inherit 9 telnet", "open 1 fossil"}, 1},
      {"/FD keeps to standard input and output", {"-D", "DOOR32.SYS", "/FD"}, "DOOR32.SYS",
       Door32Sys("2", "7"), true, {"open 1 fossil"}, 1},
      {"-H wins over /FD", {"-D", "DOOR32.SYS", "-H", "6", "/FD"}, "DOOR32.SYS", Door32Sys("2", "7"), true,
       {"inherit 6 telnet"}, 1},
      {"DOOR32.SYS local logon", {"-D", "DOOR32.SYS"}, "DOOR32.SYS", Door32Sys("0", "0"), true, {}, 0},
      {"-H wins over DOOR32.SYS", {"-D", "DOOR32.SYS", "-H", "5"}, "DOOR32.SYS", Door32Sys("1", "4"), true,
       {"inherit 5 telnet"}, 0},
      {"-H beside DOOR.SYS", {"-D", "DOOR.SYS", "-H", "5"}, "DOOR.SYS", Lines(testing::DoorSysLines("COM2:")),
       true, {"inherit 5 telnet"}, 0},
      {"DOOR.SYS alone", {"-D", "DOOR.SYS"}, "DOOR.SYS", Lines(testing::DoorSysLines("COM2:")), true,
       {"open 2"}, 0},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    TempDir::Write(c.file, c.bytes);
    f.line.inheritable = c.inheritable;
    f.door.state.Options = ParseCommandOptions(c.args);
    f.door.DoorStartup(f.door.state.Options.Tail);
    EXPECT_EQ(f.line.calls, c.calls) << c.name;
    EXPECT_EQ(f.door.state.FossilMode, c.fossil_mode) << c.name;
    // The carrier event follows the line: a local logon makes no line call, so it has no carrier
    // to lose.
    EXPECT_EQ(f.door.state.CarrierEventEnabled, !c.calls.empty()) << c.name;
  }
}

}  // namespace
}  // namespace knbox
