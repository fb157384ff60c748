/*
 * Checks how the door shows screen files, raw files and saved screens, both in the bytes sent to a
 * remote ANSI caller and on the sysop's local screen. A test writes a file, feeds any keys before
 * the call, since the call runs to its end in one go, then compares the text that TakeSent hands
 * over. TakeSent also empties that text, so cases looping over one fixture start with nothing
 * pending. Row and Column in the door's state must agree with the local cursor, which the last
 * tests check after a missing file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/dos.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;
using testing::TempDir;

// Each test gets a new fixture, but cases looped inside one test share it, so cursor, colours and
// unread keys carry over from case to case unless the loop resets them.
class ScreenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.RemoteAnsiCaller();
    // The call began at the clock's 10:00, so the pauses find time left.
    f.door.state.DoorStartMinute = 600;
    // 10:00 is minute 10 * 60 = 600 of the day.
    f.door.caller.LogonMinute = 600;
  }
  DoorFixture f;
};

// The search resumes one character after each hit, not after the whole match, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Numbering from 101 keeps the numbers at three digits for up to 899 lines, so no line's text is
// the beginning of another's.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(100 + i) + "\r\n";
  return text;
}

// A line of NumberedLines as the caller gets it, with a NUL between the text and the line end. The
// NUL has to be added as a counted string, because a "\0" inside a literal would end it there.
std::string Shown(int i) { return "line " + std::to_string(100 + i) + std::string(1, '\0') + "\r\n"; }

// The notice starts with a line end, which takes row 5 to 6, and closes with another, which leaves
// Row at 7. The clear flag is 1 here, yet no clear goes out when the file is missing.
TEST_F(ScreenFilesTest, MissingScreenFileSaysSoAndWaits) {
  f.door.state.Row = 5;
  f.door.ShowScreenFile("NOSUCH.SCR", 1, 1);
  EXPECT_EQ(f.TakeSent(), "\r\n\x1b[6;32f\x1b[1;31;40mFile not found!\x1b[0m\a\r\n");
  EXPECT_EQ(f.clock.slept_ms, DelayMs(2));
  EXPECT_EQ(f.door.state.Row, 7);
}

// The name is found despite its surrounding spaces, and the last line gets its NUL and line end
// although the file has none there. With the clear flag at 0 the output starts by moving to row 1,
// so three lines leave Row at 4.
TEST_F(ScreenFilesTest, ScreenFileLinesGoOutWithNulAndLineEnd) {
  TempDir::Write("INTRO.SCR", "one\r\ntwo\r\nthree");
  f.door.ShowScreenFile("  INTRO.SCR  ", 0, 0);
  EXPECT_EQ(f.TakeSent(), std::string("\x1b[1;1f\x1b[1;37;40m\x1b[0m") + "one" + '\0' + "\r\n" + "two" + '\0' + "\r\n" +
                              "three" + '\0' + "\r\n");
  EXPECT_EQ(f.door.state.Row, 4);
  EXPECT_EQ(f.door.state.Column, 1);
  EXPECT_EQ(f.door.Screen().RowText(1).substr(0, 3), "one");
  EXPECT_EQ(f.door.Screen().RowText(3).substr(0, 5), "three");
  // The local cell is bright white on black, although the caller was sent a colour reset just
  // before the text.
  EXPECT_EQ(f.door.Screen().Cell(1, 1).attr, 0x0F);
}

TEST_F(ScreenFilesTest, ClearFlagClearsFirst) {
  TempDir::Write("INTRO.SCR", "one\r\n");
  f.door.ShowScreenFile("INTRO.SCR", 0, 1);
  EXPECT_EQ(f.TakeSent(), std::string("\x1b[1;37;40m\x1b[2J\x1b[Hone") + '\0' + "\r\n");
}

// 50 lines make 21 + 21 + 8, hence two pauses, each answered by one of the two returns fed
// beforehand. The clear flag is 0, so both clears come from going on after a pause. Counting every
// line once shows that none is lost or repeated at a page break.
TEST_F(ScreenFilesTest, LongFilePausesEvery21Lines) {
  TempDir::Write("LONG.SCR", NumberedLines(50));
  f.line.Feed("\r\r");
  f.door.ShowScreenFile("LONG.SCR", 0, 0);
  std::string sent = f.TakeSent();
  EXPECT_EQ(CountOf(sent, "to Exit"), 2u);
  EXPECT_EQ(CountOf(sent, "\x1b[2J"), 2u);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(CountOf(sent, Shown(i)), 1u) << "line " << i;
  EXPECT_LT(sent.find(Shown(21)), sent.find("to Exit"));
  EXPECT_GT(sent.find(Shown(22)), sent.find("to Exit"));
}

TEST_F(ScreenFilesTest, ExitAtThePauseStopsTheFile) {
  TempDir::Write("LONG.SCR", NumberedLines(50));
  f.line.Feed("e");
  f.door.ShowScreenFile("LONG.SCR", 0, 0);
  std::string sent = f.TakeSent();
  EXPECT_EQ(CountOf(sent, "to Exit"), 1u);
  EXPECT_NE(sent.find(Shown(21)), std::string::npos);
  EXPECT_EQ(sent.find(Shown(22)), std::string::npos);
  EXPECT_EQ(CountOf(sent, "\x1b[2J"), 0u);
}

// An empty second_line_sent means that the line reaches the caller unchanged.
struct AnimationCase {
  const char* name;
  std::string second_line;
  bool animation;
  // As the caller gets it, when that differs.
  std::string second_line_sent = "";
};

// One bare cursor move or save makes the whole file an animation: its lines are joined without NUL
// or line end, and a single NUL closes the file. The move stands in the second line, yet the first
// already goes out without its line end, so the choice must be made before anything is sent. A
// move with a count, such as ESC[5C, does not make that choice.
TEST_F(ScreenFilesTest, CursorMovesMakeTheFileAnAnimation) {
  const AnimationCase cases[] = {
      {"cursor up", "a\x1b[Ab", true},
      {"cursor down", "a\x1b[Bb", true},
      {"cursor right", "a\x1b[Cb", true},
      {"cursor left", "a\x1b[Db", true},
      {"cursor save in lower case", "a\x1b[sb", true},
      {"clear screen only", "a\x1b[2Jb", false, "a\x1b[2J\x1b[Hb"},
      {"colour only", "a\x1b[1;33mb", false},
      {"move with a count", "a\x1b[5Cb", false},
      {"letters without escape", "a[Cb", false},
  };
  for (const AnimationCase& c : cases) {
    TempDir::Write("ANIM.SCR", "first\r\n" + c.second_line + "\r\nlast\r\n");
    f.door.ShowScreenFile("ANIM.SCR", 0, 1);
    // Cuts off the colour, clear and home that the clear flag sends first, leaving only what came
    // from the file.
    std::string sent = f.TakeSent().substr(std::string("\x1b[1;37;40m\x1b[2J\x1b[H").size());
    const std::string second = c.second_line_sent.empty() ? c.second_line : c.second_line_sent;
    std::string expected = c.animation ? "first" + second + "last" + std::string(1, '\0')
                                       : "first" + std::string(1, '\0') + "\r\n" + second + std::string(1, '\0') +
                                             "\r\n" + "last" + std::string(1, '\0') + "\r\n";
    EXPECT_EQ(sent, expected) << "case " << c.name;
    if (c.animation) {
      EXPECT_EQ(f.door.state.Row, 3) << "case " << c.name;
    }
  }
}

struct LineClearCase {
  const char* name;
  std::string file;
  std::string sent;
};

// A home is added after a clear unless ESC[H follows directly. ESC[1;1H goes to the same place but
// is not taken for a home, so that case gets both. Animations are treated alike.
TEST_F(ScreenFilesTest, ScreenFileClearsAreFollowedByAHome) {
  const std::string nul(1, '\0');
  const LineClearCase cases[] = {
      {"clear starts a line", "\x1b[2Jone\r\n", "\x1b[2J\x1b[Hone" + nul + "\r\n"},
      {"clear ends a line", "one\x1b[2J\r\ntwo\r\n", "one\x1b[2J\x1b[H" + nul + "\r\ntwo" + nul + "\r\n"},
      {"home already there", "\x1b[2J\x1b[Hone\r\n", "\x1b[2J\x1b[Hone" + nul + "\r\n"},
      {"a position is no home", "\x1b[2J\x1b[1;1Hone\r\n", "\x1b[2J\x1b[H\x1b[1;1Hone" + nul + "\r\n"},
      {"animation", "\x1b[2Jone\x1b[A\r\n", "\x1b[2J\x1b[Hone\x1b[A" + nul},
  };
  for (const LineClearCase& c : cases) {
    TempDir::Write("CLEAR.SCR", c.file);
    f.door.ShowScreenFile("CLEAR.SCR", 0, 0);
    EXPECT_EQ(f.TakeSent(), "\x1b[1;1f\x1b[1;37;40m\x1b[0m" + c.sent) << "case " << c.name;
  }
}

// Since 256 is no multiple of 26, the second 256-byte piece starts with W, not A, so a lost,
// repeated or swapped piece shows up in the comparison.
std::string Pattern(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

// sent_bytes is how much of the file gets out before a key stops it; the expected number of writes
// is worked out from it.
struct RawCase {
  const char* name;
  size_t size;
  std::string caller_keys;
  bool sysop_key;
  int no_stop;
  size_t sent_bytes;
};

// Keys are looked at before each piece of 256 bytes. With "aq" the a is used up before the first
// piece and the q stops the second, so 256 bytes go out; a q alone stops the file before its first
// byte.
TEST_F(ScreenFilesTest, RawFileIsSentWholeUnlessStopped) {
  const RawCase cases[] = {
      {"several pieces", 600, "", false, 0, 600},
      {"one piece", 256, "", false, 0, 256},
      {"one byte past a piece", 257, "", false, 0, 257},
      {"one byte", 1, "", false, 0, 1},
      {"empty file", 0, "", false, 0, 0},
      {"Q stops", 600, "Q", false, 0, 0},
      {"q stops", 600, "q", false, 0, 0},
      {"X stops", 600, "X", false, 0, 0},
      {"x stops", 600, "x", false, 0, 0},
      {"space stops", 600, " ", false, 0, 0},
      {"stop after the first piece", 600, "aq", false, 0, 256},
      {"other keys go on", 600, "abc", false, 0, 600},
      {"no-stop ignores the caller", 600, "q", false, 1, 600},
      {"a sysop key stops", 600, "", true, 0, 0},
      {"no-stop ignores the sysop", 600, "", true, 1, 600},
  };
  for (const RawCase& c : cases) {
    const std::string bytes = Pattern(c.size);
    TempDir::Write("RAW.ANS", bytes);
    // A key left unread by one case could stop the file of the next.
    f.line.input.clear();
    f.line.Feed(c.caller_keys);
    f.console.keys.clear();
    if (c.sysop_key) f.console.Press("k");
    f.line.writes = 0;
    f.door.ShowRawFile(" RAW.ANS ", 0, c.no_stop);
    EXPECT_EQ(f.TakeSent(), bytes.substr(0, c.sent_bytes)) << "case " << c.name;
    // Rounds up to whole pieces: 600 bytes give 855 / 256 = 3 writes, 257 give 2, and an empty
    // file gives none.
    EXPECT_EQ(f.line.writes, static_cast<int>((c.sent_bytes + 255) / 256)) << "case " << c.name;
  }
}

struct RawClearCase {
  const char* name;
  std::string file;
  std::string sent;
};

// A clear reaches the caller with the cursor home after it, wherever the
// file's pieces split it.
TEST_F(ScreenFilesTest, RawFileClearsAreFollowedByAHome) {
  // The pattern lengths place the sequences against the 256-byte limit. After 254 bytes the
  // clear's ESC[ ends the first piece and 2J opens the second; after 252 the four-byte clear ends
  // exactly at the limit; after 250 the clear fits and the home is split. In the last case the
  // unfinished ESC[ is still sent, after the added home.
  const RawClearCase cases[] = {
      {"clear inside a piece", "\x1b[2Jtext", "\x1b[2J\x1b[Htext"},
      {"clear split between pieces", Pattern(254) + "\x1b[2Jtext", Pattern(254) + "\x1b[2J\x1b[Htext"},
      {"clear ends a piece, text follows", Pattern(252) + "\x1b[2Jtext", Pattern(252) + "\x1b[2J\x1b[Htext"},
      {"clear ends a piece, its home follows", Pattern(252) + "\x1b[2J\x1b[Htext", Pattern(252) + "\x1b[2J\x1b[Htext"},
      {"home split between pieces", Pattern(250) + "\x1b[2J\x1b[Htext", Pattern(250) + "\x1b[2J\x1b[Htext"},
      {"clear ends the file", "text\x1b[2J", "text\x1b[2J\x1b[H"},
      {"half a home ends the file", "text\x1b[2J\x1b[", "text\x1b[2J\x1b[H\x1b["},
  };
  for (const RawClearCase& c : cases) {
    TempDir::Write("RAW.ANS", c.file);
    f.door.ShowRawFile("RAW.ANS", 0, 1);
    EXPECT_EQ(f.TakeSent(), c.sent) << "case " << c.name;
  }
}

// Row 25 lies below the normal window of rows 1 to 23, so the file can only draw there while that
// limit is lifted. Afterwards the window must be back, or later output would run over the status
// rows.
TEST_F(ScreenFilesTest, RawFileMayDrawOnTheStatusRows) {
  TempDir::Write("RAW.ANS", "\x1b[25;1HZ");
  f.door.ShowRawFile("RAW.ANS", 0, 1);
  EXPECT_EQ(f.door.Screen().Cell(25, 1).ch, 'Z');
  EXPECT_EQ(f.door.Screen().WindowTop(), 1);
  EXPECT_EQ(f.door.Screen().WindowBottom(), 23);
  EXPECT_FALSE(f.door.state.WideWindow);
}

// The window must also be back at 23 rows when there was no file to send.
TEST_F(ScreenFilesTest, MissingRawFileSaysSo) {
  f.door.state.Row = 1;
  f.door.ShowRawFile("NONE.ANS", 0, 0);
  EXPECT_EQ(CountOf(f.TakeSent(), "File not found!"), 1u);
  EXPECT_EQ(f.door.Screen().WindowBottom(), 23);
}

// Each cell is a space, 0x20, in light grey on black, 0x07.
ScreenImage BlankImage() {
  ScreenImage cells;
  cells.fill(0x0720);
  return cells;
}

// The attribute is the high byte and the character the low one: A in yellow, 0x0E, gives 0x0E41.
// Without the cast to uint8_t a negative char would be sign-extended and overwrite the attribute.
uint16_t CellOf(char ch, int attr) { return static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(ch)); }

// Row 1 goes out as AB, then the blank at column 3 where the colour changes, then 77 blanks from
// column 4, which makes 2 + 1 + 77 = 80 columns. Row 23 gets no line end, since one on the last
// window row would scroll the picture up.
TEST_F(ScreenFilesTest, SavedScreenGoesBackInRunsOfOneColour) {
  ScreenImage cells = BlankImage();
  cells[0] = CellOf('A', 0x0E);
  cells[1] = CellOf('B', 0x0E);
  f.door.RedrawSavedScreen(cells);
  const std::string sent = f.TakeSent();
  const std::string clear = "\x1b[1;37;40m\x1b[2J\x1b[H";
  const std::string row1 = "\x1b[1;1f\x1b[1;33;40mAB\x1b[0m\x1b[1;3f\x1b[0;37;40m \x1b[0m\x1b[1;4f\x1b[0;37;40m" +
                           std::string(77, ' ') + "\x1b[0m\r\n";
  const std::string row2 = "\x1b[2;1f\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m\r\n";
  EXPECT_EQ(sent.substr(0, clear.size() + row1.size() + row2.size()), clear + row1 + row2);
  // The clear, four writes for row 1, two for each of rows 2 to 22, one for row 23.
  EXPECT_EQ(f.line.writes, 1 + 4 + 21 * 2 + 1);
  const std::string row23 = "\x1b[23;1f\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m";
  EXPECT_EQ(sent.substr(sent.size() - row23.size()), row23);
}

// 0x9C is 0x80 for blink, 0x10 for the blue background and 0x0C for light red. The blink comes in
// a second colour sequence without a reset, so the bold from the first stays on.
TEST_F(ScreenFilesTest, SavedScreenKeepsBlinkAndBackground) {
  ScreenImage cells = BlankImage();
  cells[80 + 4] = CellOf('!', 0x9C);  // row 2, column 5: blinking light red on blue
  f.door.RedrawSavedScreen(cells);
  EXPECT_NE(f.TakeSent().find("\x1b[2;5f\x1b[1;31;44m\x1b[5;31;44m!\x1b[0m"), std::string::npos);
}

// Saves the screen again after the redraw and expects the same cells, which tests the sent colours
// and positions as the local screen understands them.
TEST_F(ScreenFilesTest, SavedScreenComesBackOnTheLocalScreen) {
  ScreenImage cells = BlankImage();
  const std::string words = "The quick brown fox";
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      char ch = words[(row + column) % words.size()];
      // The foreground changes every 9 columns and the background every 20, so runs break at
      // different places. Row 1, column 21 gives (7 + 2) % 8 + 0x10 = 0x11; row 1, column 10 gives
      // 0, which the next line turns into 0x07.
      int attr = (row * 7 + (column - 1) / 9) % 8 + ((column - 1) / 20 % 2) * 0x10;
      cells[(row - 1) * 80 + column - 1] = CellOf(ch, attr == 0 ? 0x07 : attr);
    }
  }
  f.door.RedrawSavedScreen(cells);
  ScreenImage back = f.door.SaveScreen();
  for (int i = 0; i < 23 * 80; ++i) {
    ASSERT_EQ(back[i], cells[i]) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
  }
}

// A missing screen or raw file: the caller sees only "File not found!", the
// sysop's screen also names the file the door looked for, on the notice's
// row, without moving either cursor.
constexpr std::string_view kNotice = "File not found!";

// The notice stands one row below the starting row because a line end precedes it. From row 22 it
// lands on 23, and the line end after it scrolls it back up to 22.
struct Case {
  const char* name;
  bool raw;            // ShowRawFile, else ShowScreenFile
  std::string file;    // as the game names it
  int row;             // output row before the call
  int screen_display;  // -1 on, 0 off
  std::string note;    // expected after the notice on the local row; empty: none
  int notice_row;      // where the notice stands afterwards
};

// C: is mapped for the DOS-name case.
class MissingFileNotice : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so the mapping is removed after the test to keep
  // it from reaching others.
  void SetUp() override { setenv("DRIVE_C", "/srv/bbs", 1); }
  void TearDown() override { unsetenv("DRIVE_C"); }
};

TEST_F(MissingFileNotice, NamesTheFileOnTheLocalScreenOnly) {
  const std::string long_name(60, 'X');
  const Case cases[] = {
      {"screen file", false, "NOSUCH.SCR", 5, -1, " (NOSUCH.SCR)", 6},
      {"raw file", true, "BYE.ANS", 5, -1, " (BYE.ANS)", 6},
      {"name given with spaces", false, "  INTRO.SCR ", 5, -1, " (INTRO.SCR)", 6},
      {"DOS name through the drive map", true, "C:\\DOORS\\BYE.ANS", 5, -1, " (/srv/bbs/DOORS/BYE.ANS)", 6},
      {"notice on the last row scrolls up with its name", false, "NOSUCH.SCR", 22, -1, " (NOSUCH.SCR)", 22},
      {"long name cut at the right edge", false, long_name, 5, -1, " (" + long_name + ")", 6},
      {"local display off", false, "NOSUCH.SCR", 5, 0, "", 6},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.state.DoorStartMinute = 600;
    f.door.caller.LogonMinute = 600;
    f.door.caller.ScreenDisplay = static_cast<int16_t>(c.screen_display);
    f.door.Screen().ClearWindow();
    // The local cursor and the door's own Row and Column are set to the same place, otherwise the
    // comparison at the end of the loop would mean nothing.
    f.door.Screen().SetCursor(c.row, 1);
    f.door.state.Row = static_cast<int16_t>(c.row);
    f.door.state.Column = 1;
    // Discards whatever the setup sent, so that only the call's own output is examined.
    f.TakeSent();

    if (c.raw) {
      f.door.ShowRawFile(c.file, 0, 0);
    } else {
      f.door.ShowScreenFile(c.file, 0, 1);
    }

    const std::string sent = f.TakeSent();
    EXPECT_NE(sent.find(kNotice), std::string::npos) << "case " << c.name;
    // Looks for the first six characters after any leading spaces, for example "INTRO.", in what
    // the caller got.
    EXPECT_EQ(sent.find(c.file.substr(c.file.find_first_not_of(' '), 6)), std::string::npos)
        << "case " << c.name << ": the caller is shown the name";
    const std::string row = f.door.Screen().RowText(c.notice_row);
    const size_t at = row.find(kNotice);
    if (c.screen_display == -1) {
      ASSERT_NE(at, std::string::npos) << "case " << c.name << ": " << row;
      const size_t after = at + kNotice.size();
      // Padding the note with blanks compares the rest of the row, so nothing else may follow the
      // name. The notice ends at column 46, leaving 34 columns: the long name shows as a space, a
      // bracket and 32 of its 60 letters.
      EXPECT_EQ(row.substr(after), (c.note + std::string(80, ' ')).substr(0, 80 - after)) << "case " << c.name;
      // Cell counts columns from 1 while the string offsets count from 0. So at + 1 is the F of
      // the notice and after + 2 is the opening bracket, past the blank; both must have the same
      // colour.
      EXPECT_EQ(f.door.Screen().Cell(c.notice_row, static_cast<int>(after) + 2).attr,
                f.door.Screen().Cell(c.notice_row, static_cast<int>(at) + 1).attr)
          << "case " << c.name;
    }
    // No other row may hold a bracket, which would mean a misplaced name. With the local display
    // off the notice's own row is checked as well.
    for (int r = 1; r <= 23; ++r) {
      if (r == c.notice_row && c.screen_display == -1) continue;
      EXPECT_EQ(f.door.Screen().RowText(r).find('('), std::string::npos) << "case " << c.name << ", row " << r;
    }
    if (c.screen_display == -1) {
      // Still in step with the caller's screen.
      EXPECT_EQ(f.door.Screen().CursorRow(), f.door.state.Row) << "case " << c.name;
      EXPECT_EQ(f.door.Screen().CursorColumn(), 1) << "case " << c.name;
    }
  }
}

}  // namespace
}  // namespace knbox
