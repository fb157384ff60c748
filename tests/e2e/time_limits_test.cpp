// The door's clock at work on a real call, under a stopped clock that the
// test moves in exact steps: the keyboard time-out, the end of the
// caller's time, and the serial line reset during a caller's silence.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/call.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

// The clock text for seconds after 10:00:00 on the test day.
std::string At10(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-12-22 %02d:%02d:%02d", 10 + seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

struct Node {
  explicit Node(const std::vector<std::string>& door_sys) : clock(dir, At10(0)) {
    dir.AddBundledScreens();
    dir.Write("DOOR.SYS", PlayDir::Lines(door_sys));
    dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
  }
  CallOptions Options() const {
    CallOptions o;
    o.args = {"door.cfg"};
    o.clock = &clock;
    return o;
  }
  PlayDir dir;
  SteppedClock clock;
};

// Line 19 of what the door writes back.
std::string MinutesWrittenBack(const PlayDir& dir) {
  std::string text = dir.Read("DOOR.SYS");
  size_t at = 0;
  for (int line = 1; line < 19 && at != std::string::npos; ++line) at = text.find("\r\n", at) + 2;
  return text.substr(at, text.find("\r\n", at) - at);
}

// An unknown command: the prompt comes back and the caller counts as
// active from the time the door reads the key. A key sent while the door has
// its line closed waits on the line for the reopened device.
bool Nudge(Call& call) {
  call.Send("X");
  // The prompt's own empty text comes after the input has started and taken
  // its start time; before it, a clock moved by the test would be that time.
  return call.WaitFor(CommandPrompt()) && call.WaitFor(At(21, 34) + "\x1b[1;36;40m\x1b[0m");
}

// 300 seconds of silence are allowed; the 301st ends the call with the
// notice, the farewell and the drop file written back.
TEST(KeyboardTimeout, CutsOffAfter300SecondsNotAt300) {
  Node node(DoorSysLines());
  Call call(node.dir, node.Options());
  ASSERT_TRUE(call.EnterGame());

  // The key read at 300 seconds is served: the door looked at the clock first.
  node.clock.Set(At10(300));
  ASSERT_TRUE(Nudge(call)) << call.SinceMark();
  EXPECT_EQ(call.Received().find("Keyboard timeout"), std::string::npos);

  node.clock.Set(At10(300 + 301));
  EXPECT_TRUE(call.WaitFor("Keyboard timeout after 5.0 minutes . . .")) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor("Thank you for using "));
  EXPECT_EQ(call.Wait(), 0);
  // The time left as last worked out, by the status refresh at 10:05:00.
  EXPECT_EQ(MinutesWrittenBack(node.dir), "55");
}

// With two minutes left the caller plays on; when one is left the call ends
// and the BBS is told that one minute remains.
TEST(TimeExpiry, CallerWithTwoMinutesIsCutOffAtOne) {
  Node node(DoorSysLines("COM2:", "9600", 2));
  Call call(node.dir, node.Options());
  ASSERT_TRUE(call.EnterGame());

  node.clock.Set(At10(30));
  ASSERT_TRUE(Nudge(call));
  EXPECT_TRUE(call.Received().find("Less than 5 minutes left, (Q)uit soon to save your score.") != std::string::npos);
  EXPECT_EQ(call.Received().find("time has expired"), std::string::npos);

  node.clock.Set(At10(60));
  EXPECT_TRUE(call.WaitFor("Sorry, but your time has expired!")) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor("Thank you for using "));
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_EQ(MinutesWrittenBack(node.dir), "1");
}

// The refresh that brings the minutes left to their end cuts the caller off
// in the same wake-up: the sysop's screen shows the refreshed rows and the
// caller reads the notice at once, not after the input's next sleep (two
// seconds when the door last slept its longest).
TEST(TimeExpiry, ComesWithTheRefreshThatUsesTheTimeUp) {
  using SteadyClock = std::chrono::steady_clock;
  Node node(DoorSysLines("COM2:", "9600", 2));
  Call call(node.dir, node.Options());
  ASSERT_TRUE(call.EnterGame());
  node.clock.Set(At10(30));
  ASSERT_TRUE(Nudge(call));

  // The door now sleeps its longest; the first look at the clock after it
  // finds the refresh at 10:01:00. What the console was sent for the nudge
  // arrives at once, the refreshed rows only when the door wakes.
  const auto set_at = SteadyClock::now();
  node.clock.Set(At10(60));
  size_t seen = call.ConsoleOutput().size();
  SteadyClock::time_point refreshed{};
  ASSERT_TRUE(call.WaitUntil([&] {
    if (call.ConsoleOutput().size() == seen) return false;
    seen = call.ConsoleOutput().size();
    refreshed = SteadyClock::now();
    return refreshed - set_at > std::chrono::milliseconds(700);
  }));
  ASSERT_TRUE(call.WaitFor("Sorry, but your time has expired!")) << call.SinceMark();
  EXPECT_LT(SteadyClock::now() - refreshed, std::chrono::milliseconds(750));
  EXPECT_TRUE(call.WaitFor("Thank you for using "));
  EXPECT_EQ(call.Wait(), 0);
}

// Between 50 and 55 and between 110 and 115 seconds of silence the door
// closes its serial line and opens it again; just outside those windows it
// leaves the line alone, and the call goes on after each reset.
TEST(LineReset, ClosesAndReopensTheLineOnlyInsideTheSilenceWindows) {
  struct Case {
    int idle;
    bool reset;
  } cases[] = {{49, false}, {50, true}, {55, true}, {56, false}, {109, false}, {110, true}, {115, true}, {116, false}};
  Node node(DoorSysLines());
  Call call(node.dir, node.Options());
  ASSERT_TRUE(call.EnterGame());
  int now = 0;  // the last prompt started at this many seconds after 10:00
  for (const auto& c : cases) {
    const int closings = call.LineClosings(), openings = call.LineOpenings();
    node.clock.Set(At10(now + c.idle));
    if (c.reset) {
      EXPECT_TRUE(call.WaitUntil([&] { return call.LineClosings() > closings && call.LineOpenings() > openings; }))
          << "idle " << c.idle;
      // Out of the window, without crossing another, and the caller is served.
      now += c.idle < 100 ? 57 : 117;
      node.clock.Set(At10(now));
      ASSERT_TRUE(Nudge(call)) << "idle " << c.idle;
    } else {
      now += c.idle;
      ASSERT_TRUE(Nudge(call)) << "idle " << c.idle;
      EXPECT_EQ(call.LineClosings(), closings) << "idle " << c.idle;
    }
    ASSERT_TRUE(call.Running()) << "idle " << c.idle;
  }
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// A local call never touches a serial line, even when one would be there to
// open: the sysop's test call (port 1) and a drop file that names the rate
// LOCAL (port 2).
TEST(LineReset, NeverInALocalCall) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int com_port;
  } cases[] = {
      {"sysop's test call", {"LOCAL"}, 1},
      {"drop file with rate LOCAL", {"door.cfg"}, 2},
  };
  for (const auto& c : cases) {
    Node node(DoorSysLines("COM2:", "LOCAL"));
    CallOptions options = node.Options();
    options.args = c.args;
    options.com_port = c.com_port;
    Call call(node.dir, options);
    ASSERT_TRUE(call.WaitConsole(") to Continue")) << "case " << c.name;
    call.SendConsole("\r");
    ASSERT_TRUE(call.WaitConsole("Enter Command")) << "case " << c.name;
    node.clock.Set(At10(52));
    // The key is read in a pass that has looked at the clock first.
    call.SendConsole("\x1b[19~");
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    EXPECT_EQ(call.LineOpenings(), 0) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox::e2e
