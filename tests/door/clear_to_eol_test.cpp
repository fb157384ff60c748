/*
 * Checks clearing from a given place to the end of its row, on the caller's terminal and on the
 * local screen model together. Rows 1 to 23 start filled with x, so a cleared cell shows as a
 * space and damage elsewhere shows as a missing x.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/dos.h"
#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;

class ClearToEolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.RemoteAnsiCaller();
    for (int row = 1; row <= 23; ++row) {
      f.door.Display(std::string(80, 'x'), 7, 0, {.row = row, .column = 1});
    }
    // Discards the bytes sent while filling, so that each test sees only what its own clear sends.
    f.TakeSent();
  }
  DoorFixture f;
};

TEST_F(ClearToEolTest, ClearsBothScreensFromThePlace) {
  f.door.ClearToEol(5, 10, 4);
  EXPECT_EQ(f.TakeSent(),
            "\x1b[5;10f\x1b[0;30;40m\x1b[0m"   // the caller's cursor to the place
            "\x1b[1;37;41m\x1b[0K"             // the clear
            "\x1b[5;10f\x1b[1;37;40m\x1b[0m");  // both cursors at the place
  ScreenModel& screen = f.door.Screen();
  // Columns 1 to 9 stay and column 10 itself is cleared: 9 + 71 = 80.
  EXPECT_EQ(screen.RowText(5), std::string(9, 'x') + std::string(71, ' '));
  // The blank cells carry the requested background 4, under bright white.
  EXPECT_EQ(screen.Cell(5, 10).attr, MakeAttr(15, 4));
  EXPECT_EQ(screen.RowText(6), std::string(80, 'x'));
  EXPECT_EQ(f.door.state.Row, 5);
  EXPECT_EQ(f.door.state.Column, 10);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 10);
}

// Clearing a full row at the bottom of the window must not push the text up, which rows 22 and 1
// would show.
TEST_F(ClearToEolTest, BottomRowDoesNotScrollTheLocalWindow) {
  f.door.ClearToEol(23, 1, 0);
  EXPECT_EQ(f.door.Screen().RowText(23), std::string(80, ' '));
  EXPECT_EQ(f.door.Screen().RowText(22), std::string(80, 'x'));
  EXPECT_EQ(f.door.Screen().RowText(1), std::string(80, 'x'));
}

TEST_F(ClearToEolTest, LocalCallClearsOnlyTheLocalScreen) {
  f.door.caller.LocalMode = 1;
  f.door.ClearToEol(7, 1, 0);
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(f.door.Screen().RowText(7), std::string(80, ' '));
}

TEST_F(ClearToEolTest, PlacesOutsideTheTextWindowAreLeftAlone) {
  // Valid places are rows 1 to 23 and columns 1 to 80; the list steps just outside each limit, and
  // row 25 lies further out.
  const int places[][2] = {{24, 1}, {0, 1}, {25, 5}, {5, 0}, {5, 81}};
  for (const auto& place : places) {
    // Starting from 3, 3 makes a cursor moved by a refused call visible.
    f.door.state.Row = 3;
    f.door.state.Column = 3;
    f.door.ClearToEol(place[0], place[1], 0);
    EXPECT_EQ(f.TakeSent(), "") << "row " << place[0] << " column " << place[1];
    EXPECT_EQ(f.door.state.Row, 3) << "row " << place[0] << " column " << place[1];
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(f.door.Screen().RowText(row), std::string(80, 'x')) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace knbox
