/*
 * Checks how the door writes to two places at once, the caller's line and the local screen, and
 * how it keeps its own Row and Column in step with them. Each case sets the caller's abilities or
 * the starting place, calls Display, NewLines or ClearScreen, and compares the bytes sent, the
 * cells drawn and the place afterwards. TakeSent is called between steps so that one step's bytes
 * do not count towards the next. The door's state lasts through a test, so cases set what they
 * depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/dos.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { f.RemoteAnsiCaller(); }
  DoorFixture f;
};

// Two flags decide the form of the output, with -1 for yes and 0 for no. The first allows cursor
// positions and resets, the second colours; a caller with the first alone gets positioned text
// without colour.
struct CallerKind {
  int16_t ansi_detected, ansi_graphics;
};
constexpr CallerKind kColourCaller{-1, -1};
constexpr CallerKind kMonoAnsiCaller{-1, 0};
constexpr CallerKind kPlainCaller{0, 0};

struct SentCase {
  const char* name;
  CallerKind kind;
  std::string text;
  int fg, bg;
  DisplayOptions options;
  std::string sent;
};

// For an ANSI caller the order is position, colour prefix, text, reset and then the bell. A plain
// caller gets the bare text, without the position or the code characters, and the bell if asked
// for.
TEST_F(DisplayTest, SendsTheCallerOneTextInItsForm) {
  const std::string at = "\x1b[5;10f";
  const SentCase cases[] = {
      {"coloured span",
       kColourCaller,
       "{B{",
       7,
       0,
       {.row = 5, .column = 10, .codes = true},
       at + "\x1b[0;37;40m\x1b[0m\x1b[1;33;40mB\x1b[0m\x1b[0;37;40m\x1b[0m"},
      {"dim span",
       kColourCaller,
       "*{B{",
       7,
       0,
       {.row = 5, .column = 10, .codes = true},
       at + "\x1b[0;37;40m\x1b[0m\x1b[0;33;40mB\x1b[0m\x1b[0;37;40m\x1b[0m"},
      {"blinking span",
       kColourCaller,
       "%{B{",
       7,
       0,
       {.row = 5, .column = 10, .codes = true},
       at + "\x1b[0;37;40m\x1b[0m\x1b[1;33;40m\x1b[5;33;40mB\x1b[0m\x1b[0;37;40m\x1b[0m"},
      {"codes off", kColourCaller, "{B{", 7, 0, {.row = 5, .column = 10}, at + "\x1b[0;37;40m{B{\x1b[0m"},
      {"lone code character",
       kColourCaller,
       "a{b",
       14,
       1,
       {.row = 5, .column = 10, .codes = true},
       at + "\x1b[1;33;44ma{b\x1b[0m"},
      {"empty text", kColourCaller, "", 15, 0, {.row = 5, .column = 10}, at + "\x1b[1;37;40m\x1b[0m"},
      {"blinking white",
       kColourCaller,
       "X",
       15,
       0,
       {.blink = true, .row = 5, .column = 10},
       at + "\x1b[1;37;40m\x1b[5;37;40mX\x1b[0m"},
      {"blinking light grey",
       kColourCaller,
       "X",
       7,
       0,
       {.blink = true, .row = 5, .column = 10},
       at + "\x1b[5;37;40mX\x1b[0m"},
      {"bell after the reset",
       kColourCaller,
       "X",
       7,
       0,
       {.bell = true, .row = 5, .column = 10},
       at + "\x1b[0;37;40mX\x1b[0m\a"},
      {"upper case",
       kColourCaller,
       "abc",
       7,
       0,
       {.row = 5, .column = 10, .text_case = 1},
       at + "\x1b[0;37;40mABC\x1b[0m"},
      {"lower case",
       kColourCaller,
       "A{B{",
       7,
       0,
       {.row = 5, .column = 10, .text_case = -1, .codes = true},
       at + "\x1b[0;37;40ma\x1b[0m\x1b[1;33;40mb\x1b[0m\x1b[0;37;40m\x1b[0m"},
      {"ANSI without colour", kMonoAnsiCaller, "%{B{", 7, 0, {.row = 5, .column = 10, .codes = true}, at + "B\x1b[0m"},
      {"plain caller gets the letter", kPlainCaller, "{B{", 7, 0, {.row = 5, .column = 10, .codes = true}, "B"},
      {"plain caller gets no codes", kPlainCaller, "a%*{B{c", 7, 0, {.codes = true}, "aBc"},
      {"plain caller, empty text", kPlainCaller, "", 7, 0, {.row = 5, .column = 10}, ""},
      {"plain caller, bell only", kPlainCaller, "", 7, 0, {.bell = true}, "\a"},
  };
  for (const SentCase& c : cases) {
    f.door.caller.AnsiDetected = c.kind.ansi_detected;
    f.door.caller.AnsiGraphics = c.kind.ansi_graphics;
    f.line.writes = 0;
    f.door.Display(c.text, c.fg, c.bg, c.options);
    EXPECT_EQ(f.TakeSent(), c.sent) << "case " << c.name;
    // Everything goes out in one write, and no write happens when there is nothing to send.
    EXPECT_EQ(f.line.writes, c.sent.empty() ? 0 : 1) << "case " << c.name;
  }
}

// RawOutput overrides the codes option for a single Display, which sets it back to 0; the second
// call shows the colours at work again.
TEST_F(DisplayTest, RawOutputLeavesCodesForOneDisplay) {
  f.door.state.RawOutput = 1;
  f.door.Display("{B{", 7, 0, {.row = 1, .column = 1, .codes = true});
  EXPECT_EQ(f.TakeSent(), "\x1b[1;1f\x1b[0;37;40m{B{\x1b[0m");
  // The plain copy keeps them too.
  EXPECT_EQ(f.door.state.Column, 4);
  EXPECT_EQ(f.door.state.RawOutput, 0);
  f.door.Display("{B{", 7, 0, {.row = 1, .column = 1, .codes = true});
  EXPECT_EQ(f.TakeSent(), "\x1b[1;1f\x1b[0;37;40m\x1b[0m\x1b[1;33;40mB\x1b[0m\x1b[0;37;40m\x1b[0m");
}

struct PlaceCase {
  const char* name;
  int start_row, start_column;
  std::string text;
  DisplayOptions options;
  int row, column;  // where the text goes
  int column_after;
};

// A row or column that is not given means the current one. Rows are held to 23 and columns to 80,
// also for the place after the text: 75 plus 10 characters stays at 80. Centring starts at half
// the free width, so 20 characters begin at (80 - 20) / 2 = 30, and never left of column 1. Text
// longer than 80 is not centred and keeps its column.
TEST_F(DisplayTest, PlacesTheTextAndMovesTheColumn) {
  const PlaceCase cases[] = {
      {"current place", 4, 7, "abc", {}, 4, 7, 10},
      {"given place", 4, 7, "abc", {.row = 9, .column = 2}, 9, 2, 5},
      {"row clamped", 1, 1, "x", {.row = 24, .column = 3}, 23, 3, 4},
      {"column clamped", 1, 1, "x", {.row = 2, .column = 81}, 2, 80, 80},
      {"current row out of range", 30, 1, "x", {}, 23, 1, 2},
      {"column capped at 80", 1, 75, "0123456789", {}, 1, 75, 80},
      {"centred 20 characters", 3, 5, std::string(20, 'c'), {.centre = true}, 3, 30, 50},
      {"centred 78 characters", 3, 5, std::string(78, 'c'), {.centre = true}, 3, 1, 79},
      {"centred 79 characters", 3, 5, std::string(79, 'c'), {.centre = true}, 3, 1, 80},
      {"centred 80 characters", 3, 5, std::string(80, 'c'), {.centre = true}, 3, 1, 80},
      {"too long to centre", 3, 5, std::string(81, 'c'), {.centre = true}, 3, 5, 80},
      {"centred by the plain length", 3, 5, "{B{", {.centre = true, .codes = true}, 3, 39, 40},
  };
  for (const PlaceCase& c : cases) {
    f.door.state.Row = static_cast<int16_t>(c.start_row);
    f.door.state.Column = static_cast<int16_t>(c.start_column);
    f.door.Display(c.text, 7, 0, c.options);
    std::string position = "\x1b[" + std::to_string(c.row) + ";" + std::to_string(c.column) + "f";
    // Compares the leading position alone, as the colours have their own test.
    EXPECT_EQ(f.TakeSent().substr(0, position.size()), position) << "case " << c.name;
    EXPECT_EQ(f.door.state.Row, c.row) << "case " << c.name;
    EXPECT_EQ(f.door.state.Column, c.column_after) << "case " << c.name;
  }
}

TEST_F(DisplayTest, PlainCallerGetsNoPositionButTheLocalScreenDoes) {
  f.door.caller.AnsiDetected = 0;
  f.door.caller.AnsiGraphics = 0;
  f.door.Display("hello", 7, 0, {.row = 6, .column = 30, .centre = false});
  EXPECT_EQ(f.TakeSent(), "hello");
  EXPECT_EQ(f.door.Screen().RowText(6).substr(29, 5), "hello");
}

TEST_F(DisplayTest, DrawsLocallyInColourAndResetsTheLocalColour) {
  f.door.Display("a{B{c", 12, 1, {.row = 4, .column = 10, .codes = true});
  ScreenModel& screen = f.door.Screen();
  EXPECT_EQ(screen.RowText(4).substr(9, 3), "aBc");
  EXPECT_EQ(screen.Cell(4, 10).attr, MakeAttr(12, 1));
  // The span changes the foreground and keeps the text's background of 1.
  EXPECT_EQ(screen.Cell(4, 11).attr, MakeAttr(14, 1));
  EXPECT_EQ(screen.Cell(4, 12).attr, MakeAttr(12, 1));
  // Later writes to the screen start from bright white on black, not from this text's colours.
  EXPECT_EQ(screen.Attr(), MakeAttr(15, 0));
}

// ScreenDisplay at 0 silences the local screen and leaves the line alone. LocalMode does the
// reverse, and holds back the bell too.
TEST_F(DisplayTest, EachScreenCanBeLeftOut) {
  f.door.caller.ScreenDisplay = 0;
  f.door.Display("local?", 7, 0, {.row = 2, .column = 1});
  EXPECT_EQ(f.door.Screen().RowText(2).substr(0, 6), "      ");
  EXPECT_FALSE(f.TakeSent().empty());

  f.door.caller.ScreenDisplay = -1;
  f.door.caller.LocalMode = 1;
  f.door.Display("remote?", 7, 0, {.bell = true, .row = 3, .column = 1});
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(f.door.Screen().RowText(3).substr(0, 7), "remote?");
}

TEST_F(DisplayTest, NewLineAfterTheText) {
  f.door.Display("x", 7, 0, {.row = 5, .column = 10, .new_line = true});
  EXPECT_EQ(f.TakeSent(), "\x1b[5;10f\x1b[0;37;40mx\x1b[0m\r\n");
  EXPECT_EQ(f.door.state.Row, 6);
  EXPECT_EQ(f.door.state.Column, 1);
}

// The carrier is gone before the text is sent, and Display has to end the call by way of
// RunTrapped. The test sees that as an exit code other than -1.
TEST_F(DisplayTest, LostCarrierEndsTheCallAtTheSend) {
  f.line.DropCarrier();
  int code = f.ExitCodeOf([&] { f.door.RunTrapped([&] { f.door.Display("x", 7, 0); }); });
  EXPECT_NE(code, -1);
}

struct NewLinesCase {
  const char* name;
  int start_row, count;
  std::string input_result;
  int row_after;
  std::string sent;
};

// Above row 23 a line end is sent once. On row 23 it is sent twice, unless the last input was
// exactly one Enter. From row 22 a count of 3 gives 1 + 2 + 2 = 5 line ends, while "\r\r" does not
// count as a single Enter and gives 2 for a count of 1.
TEST_F(DisplayTest, NewLinesEndLinesAndHoldTheBottomRow) {
  const NewLinesCase cases[] = {
      {"one", 5, 1, "", 6, "\r\n"},
      {"three", 5, 3, "", 8, "\r\n\r\n\r\n"},
      {"into the bottom row", 22, 1, "", 23, "\r\n"},
      {"past the bottom row", 22, 3, "", 23, "\r\n\r\n\r\n\r\n\r\n"},
      {"past the bottom after Enter", 23, 2, "\r", 23, "\r\n\r\n"},
      {"past the bottom after other input", 23, 1, "\r\r", 23, "\r\n\r\n"},
  };
  for (const NewLinesCase& c : cases) {
    f.door.state.Row = static_cast<int16_t>(c.start_row);
    f.door.state.Column = 40;
    f.door.state.InputResult = c.input_result;
    f.door.NewLines(c.count);
    EXPECT_EQ(f.TakeSent(), c.sent) << "case " << c.name;
    EXPECT_EQ(f.door.state.Row, c.row_after) << "case " << c.name;
    EXPECT_EQ(f.door.state.Column, 1) << "case " << c.name;
  }
}

// Not even the column goes back to 1, as it would after a real line end.
TEST_F(DisplayTest, NewLinesBelowOneDoNothing) {
  for (int count : {0, -3}) {
    f.door.state.Row = 5;
    f.door.state.Column = 40;
    f.door.NewLines(count);
    EXPECT_EQ(f.TakeSent(), "") << "count " << count;
    EXPECT_EQ(f.door.state.Row, 5) << "count " << count;
    EXPECT_EQ(f.door.state.Column, 40) << "count " << count;
  }
}

// Rows 1 to 23 scroll as a window: the text on row 23 moves up to 22 and row 1 is lost.
TEST_F(DisplayTest, NewLinesScrollTheLocalWindowAtItsBottom) {
  f.door.Display("top", 7, 0, {.row = 1, .column = 1});
  f.door.Display("bottom", 7, 0, {.row = 23, .column = 1});
  f.door.NewLines(1);
  EXPECT_EQ(f.door.Screen().RowText(22).substr(0, 6), "bottom");
  EXPECT_EQ(f.door.Screen().RowText(1).substr(0, 3), "   ");
}

struct ClearCase {
  const char* name;
  CallerKind kind;
  int bg;
  std::string sent;
  uint8_t local_attr;
};

// The background is brought into 0 to 7 by taking off 8, 16 or 24: 12 becomes 4, 18 becomes 2 and
// 30 becomes 6, while 33 becomes black. The local attribute is that number times 16 plus 15, so 4
// gives 0x4F. A caller with ANSI but no colour makes the local screen black too, but a plain
// caller leaves it in the colour asked for.
TEST_F(DisplayTest, ClearScreenClearsBothScreens) {
  const ClearCase cases[] = {
      {"black", kColourCaller, 0, "\x1b[1;37;40m\x1b[2J\x1b[H", 0x0F},
      {"blue", kColourCaller, 1, "\x1b[1;37;44m\x1b[2J\x1b[H", 0x1F},
      {"bright background loses 8", kColourCaller, 12, "\x1b[1;37;41m\x1b[2J\x1b[H", 0x4F},
      {"blinking background loses 16", kColourCaller, 18, "\x1b[1;37;42m\x1b[2J\x1b[H", 0x2F},
      {"24 and up lose 24", kColourCaller, 30, "\x1b[1;37;43m\x1b[2J\x1b[H", 0x6F},
      {"32 and up are black", kColourCaller, 33, "\x1b[1;37;40m\x1b[2J\x1b[H", 0x0F},
      {"ANSI without colour", kMonoAnsiCaller, 1, "\x1b[1;37;40m\x1b[2J\x1b[H", 0x0F},
      {"plain caller gets a form feed", kPlainCaller, 1, "\f", 0x1F},
  };
  for (const ClearCase& c : cases) {
    f.door.caller.AnsiDetected = c.kind.ansi_detected;
    f.door.caller.AnsiGraphics = c.kind.ansi_graphics;
    // Puts a letter at row 10, column 10, so that the blank found there later proves the screen
    // was cleared.
    f.door.Display("old text", 7, 0, {.row = 10, .column = 10});
    f.TakeSent();
    f.door.ClearScreen(c.bg);
    EXPECT_EQ(f.TakeSent(), c.sent) << "case " << c.name;
    EXPECT_EQ(f.door.state.Row, 1) << "case " << c.name;
    EXPECT_EQ(f.door.state.Column, 1) << "case " << c.name;
    ScreenCell cell = f.door.Screen().Cell(10, 10);
    EXPECT_EQ(cell.ch, ' ') << "case " << c.name;
    EXPECT_EQ(cell.attr, c.local_attr) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox
