// Every way out of a call as the BBS sees it: the drop file written back,
// what is left on the line, the exit code, and the caller's line and the
// sysop's terminal as they were before the door started.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "tests/e2e/call.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kFast = "@2026-12-22 10:00:00 x10";

void SetUpNode(const PlayDir& dir, const std::vector<std::string>& door_sys) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(door_sys));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
}

CallOptions Fast() {
  CallOptions o;
  o.args = {"door.cfg"};
  o.faketime = kFast;
  return o;
}

// DOOR.SYS as the door writes it back: line 17's date in its dashed form,
// the minutes left now on line 19, and lines 33 to 52 by the rule for
// empty directory lines.
std::string DoorSysBack(std::vector<std::string> lines, int minutes_left) {
  lines[16] = "01-15-95";
  lines[18] = std::to_string(minutes_left);
  size_t count = lines[32].empty() ? 32 : lines[33].empty() ? 33 : 52;
  lines.resize(count);
  return PlayDir::Lines(lines);
}

// Answers the three pauses of the way out: after the scores are updated,
// after the bulletin and after the hall of fame.
bool AnswerLeavingPauses(Call& call) {
  for (int pause = 0; pause < 3; ++pause) {
    if (!call.WaitFor(") to Continue")) return false;
    call.Send("\r");
  }
  return true;
}

// The settings as a pseudo-terminal holds them (the kernel keeps some bits its own way).
termios AsHeld(const termios& wanted) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  tcsetattr(slave, TCSANOW, &wanted);
  termios held{};
  tcgetattr(slave, &held);
  close(slave);
  close(master);
  return held;
}

// A line as a BBS leaves it: cooked, echo on, 2400 bit/s.
termios BbsLineSettings() {
  termios t = FreshTerminalSettings();
  cfsetispeed(&t, B2400);
  cfsetospeed(&t, B2400);
  return AsHeld(t);
}

void ExpectSameSettings(const termios& want, const termios& got, const std::string& what) {
  EXPECT_EQ(want.c_iflag, got.c_iflag) << what;
  EXPECT_EQ(want.c_oflag, got.c_oflag) << what;
  EXPECT_EQ(want.c_cflag, got.c_cflag) << what;
  EXPECT_EQ(want.c_lflag, got.c_lflag) << what;
  EXPECT_EQ(cfgetospeed(&want), cfgetospeed(&got)) << what;
  EXPECT_EQ(0, std::memcmp(want.c_cc, got.c_cc, sizeof want.c_cc)) << what;
}

// The typical call: a round played, twelve minutes on the clock, "Q", the
// bulletin and the hall of fame, the farewell, DOOR.SYS with the 48 minutes
// left and exit code 0.
TEST(TypicalCall, QuitWritesTheMinutesLeftBackAndReturnsZero) {
  PlayDir dir;
  const std::vector<std::string> door_sys = DoorSysLines("COM2:", "9600", 60);
  SetUpNode(dir, door_sys);
  SteppedClock clock(dir, "2026-12-22 10:00:00");
  CallOptions options;
  options.args = {"door.cfg"};
  options.clock = &clock;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();

  call.Send("B");
  ASSERT_TRUE(call.WaitFor("Bet How Much? $(1 - 10000) "));
  call.Send("100\r");
  ASSERT_TRUE(call.WaitFor("How many rolls to match? (1-5) "));
  call.Send("1\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  call.Send("R");
  ASSERT_TRUE(call.WaitFor(CommandPrompt())) << "the one roll ends the round";

  // Four minutes at a time: the keyboard time-out never comes near.
  for (const char* now : {"2026-12-22 10:04:00", "2026-12-22 10:08:00"}) {
    clock.Set(now);
    call.Send("X");
    ASSERT_TRUE(call.WaitFor(CommandPrompt())) << now;
  }
  EXPECT_NE(CallerScreen(call.Received()).RowText(21).find("Mins. Left: 52"), std::string::npos)
      << CallerScreen(call.Received()).RowText(21);
  clock.Set("2026-12-22 10:12:00");
  call.Send("Q");
  ASSERT_TRUE(AnswerLeavingPauses(call)) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor("Thank you for using "));
  EXPECT_TRUE(call.WaitFor(" reloads."));
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_EQ(dir.Read("DOOR.SYS"), DoorSysBack(door_sys, 48));
}

// Lines 33 and 34 decide how much of DOOR.SYS goes back: 32 lines without a
// main directory, 33 without a gen directory, all 52 with both.
TEST(TypicalCall, DirectoryLinesDecideTheLengthWrittenBack) {
  struct Case {
    const char* name;
    std::string main_dir, gen_dir;
    long lines_back;
  } cases[] = {
      {"both directories", "C:\\BBS\\", "C:\\BBS\\GEN\\", 52},
      {"no gen directory", "C:\\BBS\\", "", 33},
      {"no main directory", "", "C:\\BBS\\GEN\\", 32},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    std::vector<std::string> door_sys = DoorSysLines();
    door_sys[32] = c.main_dir;
    door_sys[33] = c.gen_dir;
    SetUpNode(dir, door_sys);
    Call call(dir, Fast());
    ASSERT_TRUE(call.EnterGame()) << "case " << c.name;
    call.Send("Q");
    ASSERT_TRUE(AnswerLeavingPauses(call)) << "case " << c.name;
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    const std::string back = dir.Read("DOOR.SYS");
    EXPECT_EQ(back,
              ExpectedForElapsed(back, call.FakeMinutesAtMost(), [&](int e) { return DoorSysBack(door_sys, 60 - e); }))
        << "case " << c.name;
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), c.lines_back) << "case " << c.name;
  }
}

// "E" logs the caller off: no farewell, the minutes used and the thanks,
// the modem hung up with "ATH1", DOOR.SYS written back and exit code 62.
TEST(LogOff, ExitHangsUpTheModemAndReturns62) {
  PlayDir dir;
  const std::vector<std::string> door_sys = DoorSysLines();
  SetUpNode(dir, door_sys);
  Call call(dir, Fast());
  ASSERT_TRUE(call.EnterGame());
  call.Send("E");
  ASSERT_TRUE(AnswerLeavingPauses(call));
  call.Mark();
  ASSERT_TRUE(call.WaitFor("Minutes Used:")) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor("Thanks for calling, John!")) << call.SinceMark();
  EXPECT_EQ(call.Wait(), 62);
  const std::string tail = call.SinceMark();
  EXPECT_EQ(tail.substr(tail.size() - 6), "ATH1\r\n") << "the hang-up is the last thing sent";
  EXPECT_EQ(call.Received().find("Thank you for using"), std::string::npos) << "no farewell";
  const std::string back = dir.Read("DOOR.SYS");
  EXPECT_EQ(back,
            ExpectedForElapsed(back, call.FakeMinutesAtMost(), [&](int e) { return DoorSysBack(door_sys, 60 - e); }));
}

// The caller gone in the middle of the bet dialogue (on a serial line or on
// the connection a BBS hands over with /FD), or the BBS signalling a
// hang-up or asking the door to end: the drop file still goes back, the
// exit code is 0 and the terminals are left as the door found them.
TEST(CarrierLoss, DropFileGoesBackAndTheTerminalsAreRestored) {
  struct Case {
    const char* name;
    CallOptions::Line line;
    int signal;  // 0: the line's far end is closed
  } cases[] = {
      {"serial line closed", CallOptions::Line::kSerialPty, 0},
      {"connection closed", CallOptions::Line::kStdioSocket, 0},
      {"SIGHUP", CallOptions::Line::kSerialPty, SIGHUP},
      {"SIGTERM", CallOptions::Line::kSerialPty, SIGTERM},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    const bool fossil = c.line == CallOptions::Line::kStdioSocket;
    const std::vector<std::string> door_sys = DoorSysLines(fossil ? "COM1:" : "COM2:");
    SetUpNode(dir, door_sys);
    CallOptions options = Fast();
    options.line = c.line;
    if (fossil) options.args.push_back("/FD");
    options.line_settings = BbsLineSettings();
    options.console_settings = AsHeld(FreshTerminalSettings());
    Call call(dir, options);
    ASSERT_TRUE(call.EnterGame()) << "case " << c.name;
    call.Send("B");
    ASSERT_TRUE(call.WaitFor("Bet How Much? $(1 - 10000) ")) << "case " << c.name;
    call.Send("25");
    ASSERT_TRUE(call.WaitUntil([&] {
      return CallerScreen(call.Received()).RowText(21).find("10000) 25") != std::string::npos;
    })) << "case "
        << c.name;
    if (c.signal == 0) {
      call.HangUp();
    } else {
      call.Signal(c.signal);
    }
    EXPECT_TRUE(call.WaitConsole("Carrier lost ...")) << "case " << c.name;
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    const std::string back = dir.Read("DOOR.SYS");
    EXPECT_EQ(back,
              ExpectedForElapsed(back, call.FakeMinutesAtMost(), [&](int e) { return DoorSysBack(door_sys, 60 - e); }))
        << "case " << c.name;
    // A closed serial line takes its pseudo-terminal with it; a signalled one stays.
    if (c.signal != 0) ExpectSameSettings(*options.line_settings, call.LineSettings(), c.name);
    ExpectSameSettings(*options.console_settings, call.ConsoleSettings(), std::string(c.name) + " console");
  }
}

// A sysop's test call (LOCAL on the command line) ends the same way in
// every mode: "Returning you to DOS", nothing written, exit code 0.
TEST(LocalTestCall, EndsWithReturningToDosAndWritesNothing) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"quit", "Q\r\r\r"},
      {"exit and log off", "E\r\r\r"},
      {"sysop's F8", "\x1b[19~"},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    const std::vector<std::string> door_sys = DoorSysLines();
    SetUpNode(dir, door_sys);
    CallOptions options = Fast();
    options.args = {"door.cfg", "LOCAL"};
    options.line = CallOptions::Line::kNone;
    Call call(dir, options);
    ASSERT_TRUE(call.WaitConsole(") to Continue")) << "case " << c.name;
    call.SendConsole("\r");
    ASSERT_TRUE(call.WaitConsole("Enter Command")) << "case " << c.name;
    call.SendConsole(c.keys);
    EXPECT_TRUE(call.WaitConsole("Returning you to DOS")) << "case " << c.name;
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    EXPECT_EQ(dir.Read("DOOR.SYS"), PlayDir::Lines(door_sys)) << "case " << c.name;
    EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox::e2e
