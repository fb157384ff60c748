// The call the sysop's keys, shell and chat are tried on: a remote ANSI
// caller in the game, which started at 10:00, with an input waiting at a
// place each test names.
#pragma once

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/support/door_fixture.h"

namespace knbox::testing {

class SysopConsoleTest : public ::testing::Test, public DoorFixture {
 protected:
  void SetUp() override {
    RemoteAnsiCaller();
    door.state.Title = kGameTitle;
    door.state.Version = kGameVersion;
    door.state.DoorStartMinute = 600;
    door.caller.LogonMinute = 600;
  }

  void WaitingAt(int16_t row, int16_t column) {
    door.state.Row = row;
    door.state.Column = column;
  }
};

}  // namespace knbox::testing
