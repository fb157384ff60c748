/*
 * Checks how the door keeps the sysop's two status rows, 24 and 25, on a model of the local
 * screen. The fixture fixes the call's times, then each test runs StatusLine or one of the toggles
 * and reads back cells, cursor and window. StatusLine refreshes the minutes and the console's
 * status in either case, but draws only while ScreenDisplay is on. HelpLineShown tells which form
 * of the rows is up, so the tests watch it together with the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/status_rows.h"
#include "tests/support/sysop_fixture.h"

namespace knbox {
namespace {

// The key legend's row with the printer, the page bell and the alarm off.
std::string LegendAllOff() {
  std::string row = "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat";
  row.resize(80, ' ');
  return row;
}

// The sysop's call, logged on ten minutes before the game started.
class StatusLineTest : public testing::SysopConsoleTest {
 protected:
  // The base SetUp runs first so that its own values cannot overwrite these. At 10:07, minute 607,
  // a caller logged on at minute 590 has used 17 minutes; the game, started at 10:00, has taken 7
  // of the caller's 60, which leaves 53.
  void SetUp() override {
    SysopConsoleTest::SetUp();
    door.caller.LogonMinute = 590;
    door.caller.LogonTime = "09:50";
    WaitingAt(5, 12);
    clock.Set(2026, 12, 22, 10, 7, 0);
  }
  std::string Row24() { return console.Screen().RowText(24); }
};

TEST_F(StatusLineTest, DrawsBothRowsOnTheLocalScreenOnly) {
  // Starts at 1 so that the 0 expected below can only come from drawing the status rows.
  door.state.HelpLineShown = 1;
  door.StatusLine();

  EXPECT_EQ(door.caller.MinutesLeftNow, 53);
  EXPECT_EQ(door.caller.MinutesUsed, 17);
  ScreenModel& screen = console.Screen();
  EXPECT_EQ(Row24().substr(0, 17), "1 (9600) JOHN DOE");
  // Offsets count from 0, so 70 is column 71: three cells of minutes, the mark's cell in column
  // 74, then the clock from column 75.
  EXPECT_EQ(Row24().substr(70, 3), " 17");
  EXPECT_EQ(screen.RowText(25).substr(70, 9), " 53 10:07");
  EXPECT_EQ(screen.Cell(24, 1).attr, kNodeAttr);
  EXPECT_EQ(screen.Cell(25, 80).attr, kStatusAttr);
  EXPECT_EQ(door.state.HelpLineShown, 0);
  EXPECT_EQ(line.sent, "") << "the status rows are never sent to the caller";
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_TRUE(screen.CursorShown());
  EXPECT_EQ(screen.Attr(), 0x0F);
}

TEST_F(StatusLineTest, DisplayOffKeepsAccountingButDrawsNothing) {
  door.caller.ScreenDisplay = 0;
  door.state.HelpLineShown = 1;
  ScreenImage before = console.Screen().CopyScreen();
  door.StatusLine();
  EXPECT_EQ(door.caller.MinutesLeftNow, 53);
  EXPECT_EQ(console.Screen().CopyScreen(), before);
  EXPECT_EQ(door.state.HelpLineShown, 1);
}

// What --who shows of the call comes from every status refresh, drawn or not.
TEST_F(StatusLineTest, TellsTheConsoleNodeCallerAndMinutesLeft) {
  for (int16_t display : {-1, 0}) {
    door.caller.ScreenDisplay = display;
    door.caller.NodeNumber = 7;
    // A negative adjustment adds time, so -5 turns 53 into 58. The second pass thus proves that
    // the minutes are computed afresh with the display off.
    door.state.TimeAdjust = static_cast<int16_t>(display == -1 ? 0 : -5);
    door.StatusLine();
    EXPECT_EQ(console.status.node, 7) << "display " << display;
    EXPECT_EQ(console.status.name, "JOHN DOE") << "display " << display;
    EXPECT_EQ(console.status.minutes_left, display == -1 ? 53 : 58) << "display " << display;
  }
}

TEST_F(StatusLineTest, HomeSwitchesBetweenLegendAndStatus) {
  door.StatusLine();
  door.ToggleHelpLine();
  EXPECT_EQ(door.state.HelpLineShown, 1);
  EXPECT_EQ(console.Screen().RowText(25), LegendAllOff());
  EXPECT_EQ(console.Screen().CursorRow(), 5);
  EXPECT_EQ(console.Screen().CursorColumn(), 12);
  EXPECT_EQ(console.Screen().WindowBottom(), 23);

  door.ToggleHelpLine();
  EXPECT_EQ(door.state.HelpLineShown, 0);
  EXPECT_EQ(console.Screen().RowText(25).substr(59, 9), "HOME=Help");
}

TEST_F(StatusLineTest, LocalDisplayOffBlanksTheScreenAndOnRedrawsTheStatus) {
  console.Screen().WriteDevice("Some game text");
  door.StatusLine();

  door.ToggleLocalDisplay();
  ScreenModel& screen = console.Screen();
  EXPECT_EQ(door.caller.ScreenDisplay, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(screen.Cell(25, 1).attr, 0x07);
  EXPECT_FALSE(screen.CursorShown());

  door.ToggleLocalDisplay();
  EXPECT_EQ(door.caller.ScreenDisplay, -1);
  EXPECT_EQ(screen.RowText(1), std::string(80, ' ')) << "the text window is not redrawn";
  EXPECT_EQ(screen.RowText(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(screen.Cell(25, 50).attr, kStatusAttr);
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_TRUE(screen.CursorShown());
}

TEST_F(StatusLineTest, HomeWithDisplayOffOnlyFlips) {
  door.ToggleLocalDisplay();
  // Copied after the display went off, so any cell drawn by the two toggles below would show as a
  // difference.
  ScreenImage blank = console.Screen().CopyScreen();

  door.ToggleHelpLine();
  EXPECT_EQ(door.state.HelpLineShown, 1);
  door.ToggleHelpLine();
  EXPECT_EQ(door.state.HelpLineShown, 0);
  EXPECT_EQ(console.Screen().CopyScreen(), blank);
}

}  // namespace
}  // namespace knbox
