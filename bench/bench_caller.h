// The caller every benchmark plays with: a remote ANSI caller who logged on
// when the door started, so the time checks of a waiting input see a call
// in its first minute, however long a benchmark runs.
#pragma once

#include "game/game.h"
#include "tests/support/door_fixture.h"

namespace knbox::bench {

inline constexpr int kStartHour = 10;

inline void ReadyCaller(testing::DoorFixture& f) {
  f.RemoteAnsiCaller();
  f.door.state.Title = kGameTitle;
  f.door.state.Version = kGameVersion;
  f.door.state.ShortName = kGameShortName;
  f.door.caller.BbsName = "Bench BBS";
  f.door.caller.LogonMinute = kStartHour * 60;
  f.door.state.DoorStartMinute = kStartHour * 60;
}

// Back to the call's first second, so the clock that waits move on never
// reaches the caller's time limit.
inline void RewindClock(testing::DoorFixture& f) { f.clock.Set(2026, 12, 22, kStartHour, 0, 1); }

}  // namespace knbox::bench
