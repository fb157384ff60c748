// The door started as a BBS starts it: the start-up failures with their
// texts, exit codes and log lines, and remote calls that reach the prompt.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/call.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

// The tests here start the door in a fresh play directory and judge it from outside, by what it
// prints, its exit code and the files it leaves. The failure cases run without a line and read the
// console. The remote cases hand over a drop file through door.cfg, answer or ignore the terminal
// probe, and follow the caller's screen. Every call gets its arguments, line and clock from one
// helper, so dates in the results are known beforehand.
const char* kFast = "@2026-12-22 10:00:00 x10";

CallOptions Options(std::vector<std::string> args, CallOptions::Line line = CallOptions::Line::kNone) {
  CallOptions o;
  o.args = std::move(args);
  o.line = line;
  o.faketime = kFast;
  return o;
}

TEST(StartupFailures, EachShowsItsTextsAndEndsWithItsExitCodeAndLog) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;  // written as door.cfg when not empty
    std::vector<std::string> console_texts;
    std::string log_prefix;  // expected start of PORTICO.ERR, empty: no log
  } cases[] = {
      {"no argument", {}, "", {"No Configuration file has been specified!"}, ""},
      {"missing configuration",
       {"missing.cfg"},
       "",
       {"File not found", "Aborting......."},
       "Portico: ERROR #  53  in Line 0  ON "},
      {"two-line configuration",
       {"door.cfg"},
       "DOOR.SYS\r\nTest BBS\r\n",
       {"Input Past End", "Aborting......."},
       "Portico: ERROR #  62  in Line 0  ON "},
      {"unknown drop file",
       {"door.cfg"},
       "C:\\BBS\\EXITINFO.BBS\r\nTest BBS\r\nSam\r\nSysop\r\n",
       {"Configuration error!  You must specify the path to one of the following:",
        "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
        "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS"},
       ""},
  };
  // A new directory for each case keeps one case's PORTICO.ERR from being taken for the next
  // one's.
  for (const auto& c : cases) {
    PlayDir dir;
    if (!c.config.empty()) dir.Write("door.cfg", c.config);
    Call call(dir, Options(c.args));
    for (const auto& text : c.console_texts) {
      EXPECT_TRUE(call.WaitConsole(text)) << "case " << c.name << ": " << text;
    }
    // Failed starts also exit with 0, so only the texts and the log tell the cases apart.
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    std::string log = dir.Read("PORTICO.ERR");
    if (c.log_prefix.empty()) {
      EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << "case " << c.name;
    } else {
      // The prefix stops after "ON " because the date and time follow it: 10 for the date, 4 for "
      // AT ", 8 for the time and 2 for CR LF, 24 characters in all.
      EXPECT_EQ(log.substr(0, c.log_prefix.size()), c.log_prefix) << "case " << c.name;
      // date "mm-dd-yyyy AT hh:mm:ss" and CR LF
      EXPECT_EQ(log.size(), c.log_prefix.size() + 10 + 4 + 8 + 2) << "case " << c.name << ": " << log;
      // Only the date is compared, since the faked clock keeps running while the door starts.
      EXPECT_EQ(log.substr(c.log_prefix.size(), 10), "12-22-2026") << "case " << c.name;
    }
  }
}

struct RemoteCase {
  const char* name;
  CallOptions::Line line;
  std::vector<std::string> extra_args;
  std::string port;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RemoteCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class RemoteCall : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteCall, PassesTheProbeAndReachesTheCommandPrompt) {
  const RemoteCase& c = GetParam();
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines(c.port)));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
  std::vector<std::string> args = {"door.cfg"};
  // The configuration name stays first and switches such as /FD follow it.
  args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
  Call call(dir, Options(args, c.line));
  ASSERT_TRUE(call.AnswerProbe()) << call.Received();
  call.Mark();
  // The intro screen, then Enter, then the play screen and its prompt.
  ASSERT_TRUE(call.WaitFor("Press ")) << call.SinceMark();
  call.Send("\r");
  // The colour codes are part of the match: green on black, then a reset.
  ASSERT_TRUE(call.WaitFor(At(21, 20) + "\x1b[0;32;40mEnter Command \x1b[0m")) << call.SinceMark();
  // The caller hangs up: the door writes the drop file back and exits 0.
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  std::string back = dir.Read("DOOR.SYS");
  EXPECT_NE(back.find("\r\nJohn Doe\r\n"), std::string::npos) << back;
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, RemoteCall,
                         ::testing::Values(RemoteCase{"SerialPty", CallOptions::Line::kSerialPty, {}, "COM2:"},
                                           RemoteCase{
                                               "FossilSocket", CallOptions::Line::kStdioSocket, {"/FD"}, "COM1:"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteCall, SilentTerminalIsRefused) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
  Call call(dir, Options({"door.cfg"}, CallOptions::Line::kSerialPty));
  // ESC[6n asks a terminal for its cursor position; this test never replies.
  ASSERT_TRUE(call.WaitFor("\x1b[6n"));
  ASSERT_TRUE(call.WaitFor("\x1b[6n")) << "a second attempt";
  // No ANSI: plain text only.
  ASSERT_TRUE(call.WaitFor("Sorry, this game requires ANSI capability...")) << call.Received();
  EXPECT_EQ(call.Wait(), 0);
  // A refused caller must leave no player, jackpot or month file behind.
  EXPECT_FALSE(dir.Exists("USER.DAT"));
  EXPECT_FALSE(dir.Exists("JACKPOT.DAT"));
  EXPECT_FALSE(dir.Exists("HOF.CHK"));
}

}  // namespace
}  // namespace knbox::e2e
