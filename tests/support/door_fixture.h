// A Door over fakes in a temporary current directory. A test sets the
// caller record or runs DoorStartup, feeds the line and the local keyboard,
// and reads back what was sent, the screen model and the files left.
#pragma once

#include <string>

#include "door/door.h"
#include "services/failure.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_console.h"
#include "tests/fakes/fake_line.h"
#include "tests/fakes/temp_dir.h"

namespace knbox::testing {

// Makes the door's caller a remote ANSI caller (DOOR.SYS, COM2, 60 minutes)
// on an open line, as after start-up.
inline void SetUpRemoteAnsiCaller(Door& door, FakeLine& line) {
  door.caller.FullName = "JOHN DOE";
  door.caller.FirstName = "JOHN";
  door.caller.BaudRate = "9600";
  door.caller.LocalMode = 0;
  door.caller.AnsiDetected = -1;
  door.caller.AnsiGraphics = -1;
  door.caller.ScreenDisplay = -1;
  door.caller.MinutesLeft = 60;
  door.caller.MinutesLeftNow = 60;
  door.caller.NodeNumber = 1;
  door.caller.ComPort = 2;
  door.caller.DropFileType = 3;
  door.shown = ShownCallerOf(door.caller);
  uint16_t status = 0;
  line.CommOpen(2, status, false);
  door.state.CarrierEventEnabled = true;
}

struct DoorFixture {
  TempDir dir;
  FakeLine line;
  FakeConsole console;
  FakeClock clock;
  Door door{line, console, clock};

  // A remote ANSI caller on an open line, as after start-up.
  void RemoteAnsiCaller() { SetUpRemoteAnsiCaller(door, line); }

  // Runs f, which is expected to end the program; gives the exit code, or
  // -1 when it returned.
  template <typename F>
  int ExitCodeOf(F&& f) {
    try {
      f();
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
    return -1;
  }

  std::string TakeSent() {
    std::string s = line.sent;
    line.sent.clear();
    return s;
  }
};

}  // namespace knbox::testing
