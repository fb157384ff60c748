/*
 * Feeds bytes, escape sequences and direct calls to a ScreenModel and checks the cells, cursor,
 * window and changed rows that result. A table of byte streams runs through one parameterized
 * test, with a new screen for each row. The FilledScreen fixture instead refills one screen, to
 * show what a clear or a scroll leaves alone outside the window. The remaining tests cover
 * oversized parameters, local backspace, the copied image, and positions or windows off the
 * screen. Rows and columns count from 1, while changed-row bits and image indexes count from 0.
 */
#include "services/console/screen_model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace knbox {
namespace {

struct CellCheck {
  int row;
  int column;
  uint8_t ch;
  uint8_t attr;
};

// One row of the table. The strings in writes go to the same screen in order, so a sequence cut
// between two of them has to survive from one call to the next.
struct AnsiCase {
  const char* name;
  std::vector<std::string> writes;
  std::vector<CellCheck> cells;
  // Where the cursor must stand after the last byte. A glyph in column 80 wraps at once, so a row
  // that ends with one expects column 1 of the next row, or of the same row if the window
  // scrolled.
  int cursor_row;
  int cursor_column;
  // These defaults match the window and cursor of a new ScreenModel, so most rows leave them out.
  // The fields are filled in order, so a row that sets a start position has to give window_bottom
  // too.
  int window_bottom = 23;
  int start_row = 1;
  int start_column = 1;
};

// Cell attributes are PC bytes, while the sequences number colours in ANSI order: red is 1 and
// blue 4 there, but 4 and 1 on the PC. So 1;33;44 gives yellow 6 plus 8 for bright, on blue 1,
// which is 0x1E, and a 5 adds 0x80 for blinking. Under reverse, 0;7;31 puts the red in the
// background and leaves the old black in front, 0x40.
const AnsiCase kAnsiCases[] = {
    {"position with H", {"\x1b[5;10HX"}, {{5, 10, 'X', 7}}, 5, 11},
    {"position with f", {"\x1b[3;4fY"}, {{3, 4, 'Y', 7}}, 3, 5},
    {"position without parameters is home", {"\x1b[9;9H\x1b[HA"}, {{1, 1, 'A', 7}}, 1, 2},
    {"position with the row left out", {"\x1b[;7HB"}, {{1, 7, 'B', 7}}, 1, 8},
    {"position with the column left out", {"\x1b[4HC"}, {{4, 1, 'C', 7}}, 4, 2},
    {"position zero counts as one", {"\x1b[0;0HD"}, {{1, 1, 'D', 7}}, 1, 2},
    {"position past the window is clamped", {"\x1b[30;99H"}, {}, 23, 80},
    {"position clamped to a wide window", {"\x1b[30;99H"}, {}, 25, 80, 25},
    {"up", {"\x1b[10;10H\x1b[3A"}, {}, 7, 10},
    {"down without a count moves one", {"\x1b[10;10H\x1b[B"}, {}, 11, 10},
    {"right", {"\x1b[10;10H\x1b[5C"}, {}, 10, 15},
    {"left", {"\x1b[10;10H\x1b[2D"}, {}, 10, 8},
    {"a count of zero moves one", {"\x1b[10;10H\x1b[0A"}, {}, 9, 10},
    {"moves stop at the top-left", {"\x1b[2;2H\x1b[99A\x1b[99D"}, {}, 1, 1},
    {"moves stop at the window's bottom-right", {"\x1b[2;2H\x1b[99B\x1b[99C"}, {}, 23, 80},
    {"save and restore", {"\x1b[4;6H\x1b[s\x1b[10;1HQ\x1b[uR"}, {{10, 1, 'Q', 7}, {4, 6, 'R', 7}}, 4, 7},
    {"erase to end of line in the current colour",
     {"\x1b[2;1HABCDEF\x1b[2;3H\x1b[44m\x1b[K"},
     {{2, 2, 'B', 7}, {2, 3, ' ', 0x17}, {2, 6, ' ', 0x17}, {2, 80, ' ', 0x17}},
     2,
     3},
    {"erase with another parameter is ignored", {"ABC\x1b[1;2H\x1b[2K"}, {{1, 2, 'B', 7}}, 1, 2},
    {"reset and red", {"\x1b[0;31;40mR"}, {{1, 1, 'R', 0x04}}, 1, 2},
    {"bright yellow on blue", {"\x1b[1;33;44mY"}, {{1, 1, 'Y', 0x1E}}, 1, 2},
    {"blinking light grey as the door sends it", {"\x1b[0;37;40m\x1b[5;37;40mB"}, {{1, 1, 'B', 0x87}}, 1, 2},
    {"blinking keeps bright", {"\x1b[1;30;40m\x1b[5;30;40mK"}, {{1, 1, 'K', 0x88}}, 1, 2},
    {"reverse swaps foreground and background", {"\x1b[7mV"}, {{1, 1, 'V', 0x70}}, 1, 2},
    {"reverse twice stays reversed", {"\x1b[7m\x1b[7mV"}, {{1, 1, 'V', 0x70}}, 1, 2},
    {"a colour chosen while reversed lands swapped", {"\x1b[0;7;31mV"}, {{1, 1, 'V', 0x40}}, 1, 2},
    {"no parameter resets", {"\x1b[1;32;45m\x1b[mX"}, {{1, 1, 'X', 7}}, 1, 2},
    {"every foreground in PC order",
     {"\x1b[30m0\x1b[31m1\x1b[32m2\x1b[33m3\x1b[34m4\x1b[35m5\x1b[36m6\x1b[37m7"},
     {{1, 1, '0', 0},
      {1, 2, '1', 4},
      {1, 3, '2', 2},
      {1, 4, '3', 6},
      {1, 5, '4', 1},
      {1, 6, '5', 5},
      {1, 7, '6', 3},
      {1, 8, '7', 7}},
     1,
     9},
    {"every background in PC order",
     {"\x1b[40m0\x1b[41m1\x1b[42m2\x1b[43m3\x1b[44m4\x1b[45m5\x1b[46m6\x1b[47m7"},
     {{1, 1, '0', 0x07},
      {1, 2, '1', 0x47},
      {1, 3, '2', 0x27},
      {1, 4, '3', 0x67},
      {1, 5, '4', 0x17},
      {1, 6, '5', 0x57},
      {1, 7, '6', 0x37},
      {1, 8, '7', 0x77}},
     1,
     9},
    {"unknown attribute numbers change nothing", {"\x1b[1m\x1b[4;22;39;99mU"}, {{1, 1, 'U', 0x0F}}, 1, 2},
    {"private sequence ignored", {"\x1b[?25lA"}, {{1, 1, 'A', 7}}, 1, 2},
    {"unknown final ignored", {"\x1b[3;9HX\x1b[2;5rB"}, {{3, 9, 'X', 7}, {3, 10, 'B', 7}}, 3, 11},
    {"mode sequence ignored", {"\x1b[=7hC"}, {{1, 1, 'C', 7}}, 1, 2},
    {"partial clear ignored", {"AB\x1b[1J"}, {{1, 1, 'A', 7}, {1, 2, 'B', 7}}, 1, 3},
    {"escape without a bracket is shown", {"\x1bQ"}, {{1, 1, 0x1B, 7}, {1, 2, 'Q', 7}}, 1, 3},
    {"a control byte breaks a sequence off", {"\x1b[3\rZ"}, {{1, 1, 'Z', 7}}, 1, 2},
    {"sequence split across writes", {"\x1b", "[", "3;", "4", "H", "Z"}, {{3, 4, 'Z', 7}}, 3, 5},
    {"colour split across writes", {"\x1b[1;3", "1mX"}, {{1, 1, 'X', 0x0C}}, 1, 2},
    {"carriage return", {"AB\rC"}, {{1, 1, 'C', 7}, {1, 2, 'B', 7}}, 1, 2},
    {"line feed keeps the column", {"A\nB"}, {{1, 1, 'A', 7}, {2, 2, 'B', 7}}, 2, 3},
    {"backspace moves without erasing", {"AB\bC"}, {{1, 1, 'A', 7}, {1, 2, 'C', 7}}, 1, 3},
    {"backspace stops at column 1", {"\b\bA"}, {{1, 1, 'A', 7}}, 1, 2},
    {"bell prints nothing", {"A\aB"}, {{1, 1, 'A', 7}, {1, 2, 'B', 7}}, 1, 3},
    {"tab to the next stop", {"\tX"}, {{1, 9, 'X', 7}}, 1, 10},
    {"tab from within a stop", {"ABCDEFGHI\tX"}, {{1, 17, 'X', 7}}, 1, 18},
    {"tab stops at the last column", {"\x1b[1;78H\tX"}, {{1, 80, 'X', 7}}, 2, 1},
    {"control codes and high bytes are glyphs",
     {"\x01\x1a\x7f\xcd\xfe"},
     {{1, 1, 0x01, 7}, {1, 2, 0x1A, 7}, {1, 3, 0x7F, 7}, {1, 4, 0xCD, 7}, {1, 5, 0xFE, 7}},
     1,
     6},
    {"writing the last column wraps at once", {"\x1b[1;79HAB"}, {{1, 79, 'A', 7}, {1, 80, 'B', 7}}, 2, 1},
    {"wrapped text goes on in the next row", {"\x1b[1;80HAB"}, {{1, 80, 'A', 7}, {2, 1, 'B', 7}}, 2, 2},
    {"wrap at the window's bottom scrolls", {"\x1b[23;80HZ"}, {{22, 80, 'Z', 7}, {23, 80, ' ', 7}}, 23, 1},
    {"line feed at a wide window's bottom scrolls", {"\x1b[25;1HA\n"}, {{24, 1, 'A', 7}}, 25, 2, 25},
    {"cursor below the window comes back into it", {"X"}, {{23, 5, 'X', 7}, {24, 5, ' ', 7}}, 23, 6, 23, 24, 5},
};

// GoogleTest finds this by its name and argument type; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const AnsiCase& c, std::ostream* out) { *out << c.name; }

class AnsiTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiTest, DrawsAndMovesTheCursor) {
  const AnsiCase& c = GetParam();
  ScreenModel screen;
  screen.SetWindow(1, c.window_bottom);
  // In the table's last row the cursor starts at row 24, below a window that ends at 23. The first
  // glyph has to pull it back, so X lands at 23,5 and 24,5 stays blank.
  screen.SetCursor(c.start_row, c.start_column);
  for (const std::string& bytes : c.writes) screen.WriteDevice(bytes);
  // A table row with no cells checks the cursor alone.
  for (const CellCheck& check : c.cells) {
    ScreenCell cell = screen.Cell(check.row, check.column);
    EXPECT_EQ(cell.ch, check.ch) << c.name << ": character at " << check.row << "," << check.column;
    EXPECT_EQ(cell.attr, check.attr) << c.name << ": attribute at " << check.row << "," << check.column;
  }
  EXPECT_EQ(screen.CursorRow(), c.cursor_row) << c.name;
  EXPECT_EQ(screen.CursorColumn(), c.cursor_column) << c.name;
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// other characters become underscores: "position with H" runs as position_with_H. Two names in the
// table that differ just in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Sequences, AnsiTest, ::testing::ValuesIn(kAnsiCases),
                         [](const ::testing::TestParamInfo<AnsiCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // isalnum is undefined for a negative char, hence the cast.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Every row holds its own letter: A in row 1 ... Y in row 25.
class FilledScreen : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test, and the window loops call it again to restore the
  // letters between cases. It rewrites the cells and clears the change marks, but the window,
  // cursor and current colour carry over, so each case has to set those it depends on.
  void SetUp() override {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        screen.PutCell(row, column, static_cast<uint8_t>('A' + row - 1), 0x1E);
      }
    }
    // Filling the screen marks its rows as changed; those marks must go before a test looks for
    // its own.
    screen.DirtyRows().reset();
  }
  // One column stands for the whole row, since rows are filled and scrolled as a unit.
  char Letter(int row) const { return static_cast<char>(screen.Cell(row, 40).ch); }

  ScreenModel screen;
};

struct WindowCase {
  const char* name;
  int top;
  int bottom;
};

// The middle band has rows both above and below it, so a clear or scroll that overran either edge
// would show.
const WindowCase kWindows[] = {
    {"text window", 1, 23},
    {"whole screen", 1, 25},
    {"middle band", 5, 10},
};

TEST_F(FilledScreen, ClearScreenClearsOnlyTheWindowAndHomes) {
  for (const WindowCase& w : kWindows) {
    SetUp();
    screen.SetWindow(w.top, w.bottom);
    // The cursor starts away from home and the colour differs from the filling. The clear has to
    // move the cursor to the window's top row, not the screen's, and draw its blanks in the
    // current colour, 0x17.
    screen.WriteDevice("\x1b[7;7H\x1b[44m\x1b[2J");
    for (int row = 1; row <= kScreenRows; ++row) {
      bool inside = row >= w.top && row <= w.bottom;
      ScreenCell expected = inside ? ScreenCell{' ', 0x17} : ScreenCell{static_cast<uint8_t>('A' + row - 1), 0x1E};
      EXPECT_EQ(screen.Cell(row, 1), expected) << w.name << ", row " << row;
      EXPECT_EQ(screen.Cell(row, 80), expected) << w.name << ", row " << row;
      // Row 1 is bit 0. Rows outside the window must stay unmarked as well as unchanged.
      EXPECT_EQ(screen.DirtyRows().test(row - 1), inside) << w.name << ", row " << row;
    }
    EXPECT_EQ(screen.CursorRow(), w.top) << w.name;
    EXPECT_EQ(screen.CursorColumn(), 1) << w.name;
  }
}

TEST_F(FilledScreen, LineFeedAtTheBottomScrollsOnlyTheWindow) {
  for (const WindowCase& w : kWindows) {
    SetUp();
    screen.SetWindow(w.top, w.bottom);
    screen.SetCursor(w.bottom, 1);
    // The reset makes the current colour 7, which tells the new bottom row from the 0x1E of the
    // filling.
    screen.WriteDevice("\x1b[0m\n");
    for (int row = 1; row <= kScreenRows; ++row) {
      char expected = static_cast<char>('A' + row - 1);
      // With the window 5 to 10, row 5 takes the F of row 6, row 10 turns blank and row 11 keeps
      // its K.
      if (row >= w.top && row < w.bottom) expected = static_cast<char>('A' + row);
      if (row == w.bottom) expected = ' ';
      EXPECT_EQ(Letter(row), expected) << w.name << ", row " << row;
    }
    EXPECT_EQ(screen.Cell(w.bottom, 1).attr, 7) << w.name << ": new row in the current colour";
    EXPECT_EQ(screen.CursorRow(), w.bottom) << w.name;
  }
}

TEST_F(FilledScreen, WrittenRowsAreMarkedChanged) {
  screen.WriteDevice("\x1b[3;5Hx");
  // Row 24 lies below the default window, so a direct write has to mark rows there too.
  screen.PutCell(24, 1, 'S', 0x70);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(screen.DirtyRows().test(row - 1), row == 3 || row == 24) << "row " << row;
  }
}

TEST(ScreenModelTest, FloodOfParametersLeavesTheNextTextIntact) {
  // Each flood is a single sequence ended by m, and the X after it must appear at 1,1 in colour 7.
  // In the second, the 31 follows 100,000 separators and must have no effect, or the X would be
  // red (4).
  const std::string floods[] = {
      "\x1b[" + std::string(100000, '1') + "mX",
      "\x1b[" + std::string(100000, ';') + "31mX",
      "\x1b[" + std::string(100000, '?') + "mX",
  };
  for (size_t i = 0; i < std::size(floods); ++i) {
    ScreenModel screen;
    screen.WriteDevice(floods[i]);
    EXPECT_EQ(screen.Cell(1, 1), (ScreenCell{'X', 7})) << "flood " << i;
    // A normal sequence has to work in full afterwards, with nothing of the flood left over in its
    // parameters.
    screen.WriteDevice("\x1b[2;2H\x1b[1;33mY");
    EXPECT_EQ(screen.Cell(2, 2), (ScreenCell{'Y', 0x0E})) << "flood " << i << ": the parser recovered";
  }
}

// Twenty nines are more than 64 bits can hold, so plain multiplying and adding would wrap round to
// an arbitrary position. The value has to stay large, to be clamped to the window's last row and
// column like any other.
TEST(ScreenModelTest, HugeParameterIsClampedNotWrapped) {
  ScreenModel screen;
  screen.WriteDevice("\x1b[99999999999999999999;99999999999999999999H");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 80);
}

// SetAttr replaces the swapped colour and also ends the reverse state. The 31 that follows
// therefore reaches the foreground and keeps the bright bit of 0x0F: 4 + 8 is 0x0C. With reverse
// still on, the red would go to the background.
TEST(ScreenModelTest, SettingTheColourEndsReverse) {
  ScreenModel screen;
  screen.WriteDevice("\x1b[7m");
  screen.SetAttr(0x0F);
  screen.WriteDevice("\x1b[31mX");
  EXPECT_EQ(screen.Cell(1, 1).attr, 0x0C);
}

struct BackspaceCase {
  const char* name;
  int row;
  int column;
  int erased_row;
  int erased_column;
};

const BackspaceCase kBackspaces[] = {
    {"within a row", 5, 10, 5, 9},          {"from column 1 to the end of the row above", 5, 1, 4, 80},
    {"at the top-left corner", 1, 1, 1, 1}, {"to the top-left corner", 1, 2, 1, 1},
    {"in a status row", 25, 1, 24, 80},
};

// The backspace byte just moves and stops at column 1. LocalBackspace also blanks the cell it
// steps back to, keeping its colour, and goes from column 1 to column 80 of the row above. At 1,1
// it has nowhere to go and blanks that cell itself. The erased position comes back through its two
// arguments.
TEST(ScreenModelTest, LocalBackspaceErasesTheCellBeforeTheCursor) {
  for (const BackspaceCase& c : kBackspaces) {
    ScreenModel screen;
    screen.SetWindow(1, 25);
    for (int row = 1; row <= kScreenRows; ++row) {
      // Filling with # leaves no blank on the screen, so the count at the end sees just the cells
      // that were erased.
      for (int column = 1; column <= kScreenColumns; ++column) screen.PutCell(row, column, '#', 0x1F);
    }
    screen.SetCursor(c.row, c.column);
    int row = 0, column = 0;
    screen.LocalBackspace(row, column);
    EXPECT_EQ(row, c.erased_row) << c.name;
    EXPECT_EQ(column, c.erased_column) << c.name;
    EXPECT_EQ(screen.Cell(c.erased_row, c.erased_column), (ScreenCell{' ', 0x1F})) << c.name;
    EXPECT_EQ(screen.CursorRow(), c.erased_row) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.erased_column) << c.name;
    int blanks = 0;
    // The character is the low byte of a copied cell and the attribute the high byte.
    for (uint16_t cell : screen.CopyScreen()) blanks += (cell & 0xFF) == ' ';
    EXPECT_EQ(blanks, 1) << c.name << ": only one cell erased";
  }
}

// Cells are stored row by row, 80 to a row, so a position is at (row - 1) * 80 + column - 1: 2,1
// is at 80 and 25,80 at 24 * 80 + 79 = 1999. Attribute 0x1E with 'A' (0x41) makes 0x1E41. An
// untouched cell, as at index 2, is a blank in colour 7.
TEST(ScreenModelTest, CopyScreenIsRowsOfCharacterAndAttribute) {
  ScreenModel screen;
  screen.PutCell(1, 1, 'A', 0x1E);
  screen.PutCell(1, 2, 'b', 0x07);
  screen.PutCell(2, 1, 'B', 0x70);
  screen.PutCell(25, 80, 'Z', 0x8F);
  ScreenImage image = screen.CopyScreen();
  EXPECT_EQ(image[0], 0x1E41);
  EXPECT_EQ(image[1], 0x0762);
  EXPECT_EQ(image[2], 0x0720);
  EXPECT_EQ(image[80], 0x7042);
  EXPECT_EQ(image[1999], 0x8F5A);
}

// Direct calls drop a position off the screen, where the H sequence would clamp it: PutCell
// changes nothing, SetCursor leaves the cursor where it was, and reading gives a default
// ScreenCell or an empty text.
TEST(ScreenModelTest, PositionsOffTheScreenAreIgnored) {
  ScreenModel screen;
  ScreenImage before = screen.CopyScreen();
  const int off[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, -1}};
  for (const auto& position : off) {
    screen.PutCell(position[0], position[1], 'X', 0x4F);
    screen.SetCursor(position[0], position[1]);
    EXPECT_EQ(screen.Cell(position[0], position[1]), ScreenCell{}) << position[0] << "," << position[1];
  }
  EXPECT_EQ(screen.CopyScreen(), before);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(0), "");
  EXPECT_EQ(screen.RowText(26), "");
}

// A window that runs off the screen or has its top below its bottom is refused whole. Neither end
// is clamped or swapped, and the default of 1 to 23 stays.
TEST(ScreenModelTest, WindowMustLieOnTheScreen) {
  const int bad[][2] = {{0, 23}, {1, 26}, {10, 5}};
  for (const auto& window : bad) {
    ScreenModel screen;
    screen.SetWindow(window[0], window[1]);
    EXPECT_EQ(screen.WindowTop(), 1) << window[0] << ".." << window[1];
    EXPECT_EQ(screen.WindowBottom(), 23) << window[0] << ".." << window[1];
  }
}

}  // namespace
}  // namespace knbox
