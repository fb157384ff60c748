#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/dos.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;

class LineIoTest : public ::testing::Test {
 protected:
  void SetUp() override { f.RemoteAnsiCaller(); }
  DoorFixture f;
};

TEST_F(LineIoTest, SendGoesOutOnlyOnAnOpenLine) {
  f.door.Send("abc");
  EXPECT_EQ(f.TakeSent(), "abc");
  f.line.CommClose();
  f.door.Send("def");
  EXPECT_EQ(f.TakeSent(), "");
}

TEST_F(LineIoTest, LostCarrierIsDeliveredOnlyWhileEnabled) {
  f.line.DropCarrier();
  f.door.state.CarrierEventEnabled = false;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.Send("abc"); }), -1);
  f.door.state.CarrierEventEnabled = true;
  // No second loss is set up: the first one stayed pending while the event was off and is
  // delivered here.
  EXPECT_NE(f.ExitCodeOf([&] { f.door.RunTrapped([&] { f.door.DeliverEvents(); }); }), -1);
}

TEST_F(LineIoTest, DelaySleepsEighteenTicksAUnit) {
  f.door.Delay(3);
  EXPECT_EQ(f.clock.slept_ms, DelayMs(3));
  f.door.Delay(0);
  // slept_ms is a running total, so an unchanged value means that Delay(0) did not sleep.
  EXPECT_EQ(f.clock.slept_ms, DelayMs(3));
}

struct KeyWaitCase {
  const char* name;
  unsigned units;
  int64_t key_at_ms;  // -1: no key
  int64_t min_ms, max_ms;
};

TEST_F(LineIoTest, DelayOrKeyEndsAtTheFirstKey) {
  const KeyWaitCase cases[] = {
      {"no key", 4, -1, DelayMs(4), DelayMs(4)},
      {"key waiting", 4, 0, 0, 0},
      {"key during the wait", 4, 1000, 1000, 1100},
      {"nothing to wait", 0, -1, 0, 0},
  };
  for (const KeyWaitCase& c : cases) {
    DoorFixture g;
    bool pressed = false;
    g.clock.on_advance = [&](int64_t) {
      if (!pressed && c.key_at_ms > 0 && g.clock.MonotonicMs() >= c.key_at_ms) {
        g.console.Press("k");
        pressed = true;
      }
    };
    // The hook runs when the clock moves, so a key due at 0 has to be pressed before the wait
    // begins.
    if (c.key_at_ms == 0) g.console.Press("k");
    g.door.DelayOrKey(c.units);
    EXPECT_GE(g.clock.MonotonicMs(), c.min_ms) << "case " << c.name;
    EXPECT_LE(g.clock.MonotonicMs(), c.max_ms) << "case " << c.name;
    // The key is left for whoever reads the keyboard next.
    EXPECT_EQ(g.console.keys.size(), c.key_at_ms >= 0 ? 1u : 0u) << "case " << c.name;
  }
}

TEST_F(LineIoTest, WaitForInputWaitsAtMostTheTimeGiven) {
  f.door.WaitForInput(50);
  EXPECT_EQ(f.clock.waits, 1);
  EXPECT_EQ(f.clock.MonotonicMs(), 50);
}

// Output collects in the kit and goes out, once, when the door next waits.
TEST(LineOutput, WhatWasSentGoesOutAtTheNextWait) {
  const struct {
    const char* name;
    std::function<void(Door&)> wait;
  } cases[] = {
      {"Delay", [](Door& door) { door.Delay(1); }},
      {"DelayOrKey", [](Door& door) { door.DelayOrKey(1); }},
      {"WaitForInput", [](Door& door) { door.WaitForInput(10); }},
  };
  for (const auto& c : cases) {
    DoorFixture g;
    g.RemoteAnsiCaller();
    g.door.Display("one screen", kWhite, 0);
    g.door.NewLines(1);
    EXPECT_EQ(g.line.flushes, 0) << "case " << c.name;
    c.wait(g.door);
    EXPECT_EQ(g.line.flushes, 1) << "case " << c.name;
    EXPECT_EQ(g.line.unflushed, 0u) << "case " << c.name;
    c.wait(g.door);
    EXPECT_EQ(g.line.flushes, 1) << "case " << c.name << ": nothing more to send";
  }
}

// Work the caller need not wait for runs at his next wait for input, once
// what he was sent has gone out, and only once.
TEST(LineOutput, WorkForWhenTheCallerWaitsRunsAfterHisScreenWentOut) {
  DoorFixture g;
  g.RemoteAnsiCaller();
  std::vector<int> flushed_when_run;
  g.door.WhenCallerWaits([&] { flushed_when_run.push_back(g.line.flushes); });
  g.door.Display("the prompt", kWhite, 0);
  g.door.Delay(1);
  EXPECT_TRUE(flushed_when_run.empty()) << "a pause is no wait for input";
  g.door.Display("the prompt again", kWhite, 0);
  g.door.WaitForInput(10);
  g.door.WaitForInput(10);
  EXPECT_EQ(flushed_when_run, std::vector<int>{2});
}

// A lock another node holds is waited for outside the door's own waits;
// what the caller was being sent goes out before that wait.
TEST(LineOutput, GoesOutBeforeALockHeldByAnotherNodeIsWaitedFor) {
  DoorFixture g;
  g.RemoteAnsiCaller();
  const RecordFile other("SHARED.DAT", 10);
  std::optional<FileLock> held = other.TryLock({0, 10});
  ASSERT_TRUE(held);
  size_t unsent_at_the_wait = SIZE_MAX;
  // Runs inside OpenLocked's first wait: it notes what is still unsent, then lets go of the lock
  // so that OpenLocked can finish. The starting SIZE_MAX would remain if no wait had happened.
  g.clock.on_advance = [&](int64_t) {
    if (!held) return;
    unsent_at_the_wait = g.line.unflushed;
    held.reset();
  };
  g.door.Display("half a screen", kWhite, 0);
  const LockedFile mine = OpenLocked("SHARED.DAT", 10, g.door.GetClock(), {0, 10});
  EXPECT_EQ(unsent_at_the_wait, 0u);
  EXPECT_EQ(g.line.flushes, 1);
}

// A dead line found when the collected output goes is delivered at once.
TEST_F(LineIoTest, ALossFoundAtTheFlushEndsTheCall) {
  f.door.state.CarrierEventEnabled = true;
  f.door.Display("last words", kWhite, 0);
  // Raised after Display, so the loss is first there to be noticed when WaitForInput flushes.
  f.line.event = true;
  EXPECT_NE(f.ExitCodeOf([&] { f.door.RunTrapped([&] { f.door.WaitForInput(10); }); }), -1);
}

TEST_F(LineIoTest, SetExitCodeOutlastsTheProgramSOwnCode) {
  // RefuseShortPcboardSys ends the program with a code of its own, which the 7 set beforehand
  // replaces.
  f.door.SetExitCode(7);
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.RefuseShortPcboardSys(); }), 7);
}

}  // namespace
}  // namespace knbox
