/*
 * Draws boxes and clears line ends through a fixture's door, then reads the outcome back from the
 * door's screen model as row text, characters and colour attributes. The box tests look at that
 * model alone, while the line-clearing tests also compare the bytes sent to the caller. Rows and
 * columns count from 1. GoogleTest builds a new fixture object for every test, so tests share no
 * screen, but the cases looped over inside one test draw on top of each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/dos.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override { f.RemoteAnsiCaller(); }

  // Both columns are 1-based and inclusive: Text(4, 11, 16) becomes substr(10, 6).
  std::string Text(int row, int first, int last) {
    return f.door.Screen().RowText(row).substr(first - 1, last - first + 1);
  }
  uint8_t AttrAt(int row, int column) { return f.door.Screen().Cell(row, column).attr; }
  // Puts text on both screens in fg on black, as whatever lay there before.
  void Under(int row, int column, const std::string& text, int fg) {
    f.door.Display(text, fg, 0, {.row = row, .column = column});
  }

  DoorFixture f;
};

// The defaults ask for a bare frame: the 0, 0 and blank fill leaves the inside alone, and shadow
// -1 draws none. Tests change only the fields they are about.
BoxRequest Box(int top, int left, int bottom, int right, int style, std::string title = "") {
  return BoxRequest{.top = top,
                    .left = left,
                    .bottom = bottom,
                    .right = right,
                    .style = style,
                    .frame_fg = 15,
                    .frame_bg = 0,
                    .fill_fg = 0,
                    .fill_bg = 0,
                    .fill_char = ' ',
                    .shadow = -1,
                    .title = std::move(title),
                    .title_fg = 1,
                    .title_bg = 7};
}

// The round brackets matter: with braces, std::string would take the two values as a list of
// characters.
std::string Repeated(char ch, int count) { return std::string(count, ch); }

// left and right are the columns of the corners, so the "w" in the case names is right - left - 1,
// the room between them.
struct TopLineCase {
  const char* name;
  int left, right, style;
  std::string title;
  std::string top;
};

TEST_F(BoxTest, TopLineCentresTheTitleBetweenBrackets) {
  // Brackets and blanks add 4 to a title. With w 20 and 4 letters, 20 - 8 = 12 splits into 6 and
  // 6; with w 21, 13 splits into 6 and 7. In w 10 a title of 6 fills the line exactly, and one of
  // 7 would need 11, so the plain line is drawn. An unknown style loses its title too.
  const TopLineCase cases[] = {
      {"w 20, title of 4", 5, 26, 2, "ABCD",
       "\xC9" + Repeated('\xCD', 6) + "\xB5 ABCD \xC6" + Repeated('\xCD', 6) + "\xBB"},
      {"w 21 puts the odd one right", 5, 27, 2, "ABCD",
       "\xC9" + Repeated('\xCD', 6) + "\xB5 ABCD \xC6" + Repeated('\xCD', 7) + "\xBB"},
      {"w 10 keeps a title of 6", 10, 21, 1, "ABCDEF", "\xDA\xB4 ABCDEF \xC3\xBF"},
      {"w 10 drops a title of 7", 10, 21, 1, "ABCDEFG", "\xDA" + Repeated('\xC4', 10) + "\xBF"},
      {"no title", 10, 21, 1, "", "\xDA" + Repeated('\xC4', 10) + "\xBF"},
      {"double sides", 10, 21, 3, "AB", "\xD6\xC4\xC4\xB4 AB \xC3\xC4\xC4\xB7"},
      {"double top and bottom", 10, 21, 4, "AB", "\xD5\xCD\xCD\xB5 AB \xC6\xCD\xCD\xB8"},
      {"unknown style is blank", 10, 21, 0, "AB", "     AB     "},
  };
  for (const TopLineCase& c : cases) {
    f.door.DrawBox(Box(2, c.left, 5, c.right, c.style, c.title));
    EXPECT_EQ(Text(2, c.left, c.right), c.top) << "case " << c.name;
  }
}

TEST_F(BoxTest, TitleHasItsOwnColours) {
  f.door.DrawBox(Box(2, 5, 5, 26, 2, "ABCD"));
  EXPECT_EQ(AttrAt(2, 12), MakeAttr(15, 0));  // left bracket
  // From left corner 5, six line characters fill columns 6 to 11 and the bracket stands on 12. The
  // title's colours therefore cover 13 to 18, which is the four letters and the blank on either
  // side.
  for (int column = 13; column <= 18; ++column) {
    EXPECT_EQ(AttrAt(2, column), MakeAttr(1, 7)) << "column " << column;
  }
  EXPECT_EQ(AttrAt(2, 19), MakeAttr(15, 0));  // right bracket
}

struct FrameCase {
  const char* name;
  int style;
  char vertical;
  std::string bottom;
};

TEST_F(BoxTest, SidesAndBottomFollowTheStyle) {
  const FrameCase cases[] = {
      {"single", 1, '\xB3', "\xC0" + Repeated('\xC4', 6) + "\xD9"},
      {"double", 2, '\xBA', "\xC8" + Repeated('\xCD', 6) + "\xBC"},
      {"double sides", 3, '\xBA', "\xD3" + Repeated('\xC4', 6) + "\xBD"},
      {"double top and bottom", 4, '\xB3', "\xD4" + Repeated('\xCD', 6) + "\xBE"},
      {"blank", 7, ' ', Repeated(' ', 8)},
  };
  // All styles are drawn on the same place, so the last, blank one also shows that its spaces
  // replace the frame before it.
  for (const FrameCase& c : cases) {
    f.door.DrawBox(Box(3, 10, 6, 17, c.style));
    for (int row = 4; row <= 5; ++row) {
      // Where char is signed, '\xB3' is -77 and would not equal the cell's 179 without the cast.
      EXPECT_EQ(f.door.Screen().Cell(row, 10).ch, static_cast<uint8_t>(c.vertical))
          << "case " << c.name << " row " << row;
      EXPECT_EQ(f.door.Screen().Cell(row, 17).ch, static_cast<uint8_t>(c.vertical))
          << "case " << c.name << " row " << row;
    }
    EXPECT_EQ(Text(6, 10, 17), c.bottom) << "case " << c.name;
  }
}

TEST_F(BoxTest, FillingCoversTheInsideAndKeepsItsColour) {
  BoxRequest box = Box(3, 10, 6, 17, 0);
  // Foreground and background are the same here, so the fill character can be told only from the
  // text, not by eye.
  box.fill_fg = 1;
  box.fill_bg = 1;
  box.fill_char = 0xB2;
  f.door.DrawBox(box);
  for (int row = 4; row <= 5; ++row) {
    EXPECT_EQ(Text(row, 11, 16), Repeated('\xB2', 6)) << "row " << row;
    for (int column = 11; column <= 16; ++column) {
      EXPECT_EQ(AttrAt(row, column), MakeAttr(1, 1)) << "row " << row << " column " << column;
    }
  }
  // The fill's colour remains the current one after the call; without filling it is the frame's,
  // as the next test shows.
  EXPECT_EQ(f.door.Screen().Attr(), MakeAttr(1, 1));
}

TEST_F(BoxTest, WithoutFillingTheInsideStays) {
  Under(4, 11, "inside", 7);
  f.door.DrawBox(Box(3, 10, 6, 17, 1));
  EXPECT_EQ(Text(4, 11, 16), "inside");
  EXPECT_EQ(f.door.Screen().Attr(), MakeAttr(15, 0));
}

// The shadow is two columns wide on the right, starting one row below the top, and one row high
// underneath, starting two columns in from the left. For this box that is columns 27 and 28 on
// rows 3 to 5, and columns 7 to 28 on row 6. Characters stay; only colours change, 14 to 6 and 7
// to 8, on the shadow's background 1.
TEST_F(BoxTest, ShadowDimsWhatLiesUnderIt) {
  for (int row = 2; row <= 5; ++row) Under(row, 27, "ab", 14);
  // 23 letters reach column 29, one past the shadow's end, so that its edge can be checked.
  Under(6, 7, Repeated('q', 23), 7);
  BoxRequest box = Box(2, 5, 5, 26, 1);
  box.shadow = 1;
  f.door.DrawBox(box);

  EXPECT_EQ(AttrAt(2, 27), MakeAttr(14, 0)) << "the top row has no shadow";
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(Text(row, 27, 28), "ab") << "row " << row;
    EXPECT_EQ(AttrAt(row, 27), MakeAttr(6, 1)) << "row " << row;
    EXPECT_EQ(AttrAt(row, 28), MakeAttr(6, 1)) << "row " << row;
  }
  EXPECT_EQ(Text(6, 7, 28), Repeated('q', 22));
  EXPECT_EQ(AttrAt(6, 7), MakeAttr(8, 1));
  EXPECT_EQ(AttrAt(6, 28), MakeAttr(8, 1));
  EXPECT_EQ(AttrAt(6, 29), MakeAttr(7, 0)) << "past the shadow";
}

struct ShadowColourCase {
  int under_fg, shadow_fg;
};

TEST_F(BoxTest, ShadowTakesEightFromBrightColoursOnly) {
  // 15 - 8 = 7 and 9 - 8 = 1, but 8 does not become 0: like 7 and 0 it ends as 8, so the text
  // under a black shadow stays visible.
  const ShadowColourCase cases[] = {{15, 7}, {9, 1}, {8, 8}, {7, 8}, {0, 8}};
  for (const ShadowColourCase& c : cases) {
    // Rewritten for each case, as the shadow of the case before has already changed this cell.
    Under(4, 21, "zz", c.under_fg);
    BoxRequest box = Box(3, 10, 6, 20, 1);
    box.shadow = 0;
    f.door.DrawBox(box);
    EXPECT_EQ(AttrAt(4, 21), MakeAttr(c.shadow_fg, 0)) << "under fg " << c.under_fg;
  }
}

TEST_F(BoxTest, ShadowStaysOnTheScreenAndOffTheStatusRows) {
  // This box ends at column 80 and row 23, so its shadow would fall on columns 81 and 82 and on
  // row 24.
  BoxRequest box = Box(20, 1, 23, 80, 2);
  box.shadow = 0;
  f.door.DrawBox(box);
  EXPECT_EQ(f.door.Screen().Cell(21, 80).ch, 0xBA);
  // A scroll would have carried the bottom line up to row 22.
  EXPECT_EQ(Text(23, 1, 80), "\xC8" + Repeated('\xCD', 78) + "\xBC");
  EXPECT_EQ(Text(1, 1, 80), Repeated(' ', 80)) << "the local window did not scroll";
}

TEST_F(BoxTest, NoShadowOutsideZeroToSeven) {
  // The two values just outside the range.
  for (int shadow : {-1, 8}) {
    Under(4, 21, "zz", 14);
    BoxRequest box = Box(3, 10, 6, 20, 1);
    box.shadow = shadow;
    f.door.DrawBox(box);
    EXPECT_EQ(AttrAt(4, 21), MakeAttr(14, 0)) << "shadow " << shadow;
  }
}

class ClearToEolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.RemoteAnsiCaller();
    for (int row = 1; row <= 23; ++row) {
      f.door.Display(std::string(80, 'x'), 7, 0, {.row = row, .column = 1});
    }
    // Drops the bytes sent while filling the rows, so that a test sees only what its own
    // ClearToEol sends.
    f.TakeSent();
  }
  DoorFixture f;
};

TEST_F(ClearToEolTest, ClearsBothScreensFromThePlace) {
  f.door.ClearToEol(5, 10, 4);
  // Background 4 goes out as 41, because ANSI numbers red 1 where the PC's attribute has 4.
  EXPECT_EQ(f.TakeSent(),
            "\x1b[5;10f\x1b[0;30;40m\x1b[0m"    // the caller's cursor to the place
            "\x1b[1;37;41m\x1b[0K"              // the clear
            "\x1b[5;10f\x1b[1;37;40m\x1b[0m");  // both cursors at the place
  ScreenModel& screen = f.door.Screen();
  // The place itself is cleared too: columns 1 to 9 stay and 10 to 80 make 71 blanks.
  EXPECT_EQ(screen.RowText(5), std::string(9, 'x') + std::string(71, ' '));
  EXPECT_EQ(screen.Cell(5, 10).attr, MakeAttr(15, 4));
  EXPECT_EQ(screen.RowText(6), std::string(80, 'x'));
  EXPECT_EQ(f.door.state.Row, 5);
  EXPECT_EQ(f.door.state.Column, 10);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 10);
}

TEST_F(ClearToEolTest, BottomRowDoesNotScrollTheLocalWindow) {
  f.door.ClearToEol(23, 1, 0);
  EXPECT_EQ(f.door.Screen().RowText(23), std::string(80, ' '));
  // Had the window scrolled, the cleared row would now be here.
  EXPECT_EQ(f.door.Screen().RowText(22), std::string(80, 'x'));
  EXPECT_EQ(f.door.Screen().RowText(1), std::string(80, 'x'));
}

TEST_F(ClearToEolTest, LocalCallClearsOnlyTheLocalScreen) {
  // Set only after SetUp has filled the screen as a remote call.
  f.door.caller.LocalMode = 1;
  f.door.ClearToEol(7, 1, 0);
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(f.door.Screen().RowText(7), std::string(80, ' '));
}

TEST_F(ClearToEolTest, PlacesOutsideTheTextWindowAreLeftAlone) {
  // One step past each edge of rows 1 to 23 and columns 1 to 80, and row 25 as well.
  const int places[][2] = {{24, 1}, {0, 1}, {25, 5}, {5, 0}, {5, 81}};
  for (const auto& place : places) {
    // Row 3 is in none of the places, so a cursor that moved would show.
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
