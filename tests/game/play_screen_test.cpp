// The play screen as the caller sees it: every byte sent is interpreted
// and the cells are compared with the picture of the frame, the panels,
// the dice and the stats fields.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "tests/support/game_fixture.h"
#include "tests/support/pip_table.h"

namespace knbox::testing {
namespace {

// Attribute bytes: background in the high nibble, foreground in the low.
constexpr uint8_t kWhiteFrame = 0x0F, kBlueOnBlack = 0x01, kTitle = 0x71, kGreenOnBlack = 0x02, kYellowOnBlack = 0x0E,
                  kLightRedOnBlack = 0x0C, kShade = 0x11, kPip = 0x1F;

// Checks the characters and then the attribute of each cell, blanks included, so a leading blank
// in a field's value must have the field's colour too. Rows and columns count from 1.
void ExpectText(const ScreenModel& screen, int row, int column, const std::string& text, uint8_t attr,
                const std::string& what) {
  EXPECT_EQ(RowPart(screen, row, column, static_cast<int>(text.size())), text) << what;
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(AttrAt(screen, row, column + static_cast<int>(i)), attr) << what << ", column " << column + i;
  }
}

// Checks the four corners with their colour, both sides over their full height, one cell of the
// bottom line, and the title. The title may stand anywhere in the top line between the corners;
// its exact column is not fixed here.
void ExpectDoubleFrame(const ScreenModel& screen, int top, int left, int bottom, int right, uint8_t attr,
                       const std::string& title, const std::string& what) {
  struct Corner {
    int row, column;
    uint8_t ch;
  } corners[] = {{top, left, 0xC9}, {top, right, 0xBB}, {bottom, left, 0xC8}, {bottom, right, 0xBC}};
  for (const Corner& c : corners) {
    EXPECT_EQ(screen.Cell(c.row, c.column).ch, c.ch) << what << " corner " << c.row << "," << c.column;
    EXPECT_EQ(screen.Cell(c.row, c.column).attr, attr) << what << " corner " << c.row << "," << c.column;
  }
  for (int row = top + 1; row < bottom; ++row) {
    EXPECT_EQ(screen.Cell(row, left).ch, 0xBA) << what << " left side row " << row;
    EXPECT_EQ(screen.Cell(row, right).ch, 0xBA) << what << " right side row " << row;
  }
  EXPECT_EQ(screen.Cell(bottom, left + 1).ch, 0xCD) << what << " bottom line";
  // The position found counts from 0, so the title covers columns at + 1 to at + its length. A
  // five-letter title found at 62 fills columns 63 to 67.
  size_t at = screen.RowText(top).find(title);
  ASSERT_NE(at, std::string::npos) << what << " title";
  EXPECT_GT(static_cast<int>(at) + 1, left) << what << " title inside the frame";
  EXPECT_LT(static_cast<int>(at + title.size()), right) << what << " title inside the frame";
  EXPECT_EQ(AttrAt(screen, top, static_cast<int>(at) + 1), kTitle) << what << " title colour";
}

// Draws the screen at the start of play, with 10 games, 1000 cash and a jackpot of 1234, before a
// bet or a roll. Rolls Left and Current Bet therefore show a blank.
TEST(PlayScreen, FramePanelsLabelsAndFields) {
  GameFixture f;
  f.StartPlay(10, 1000, 1234);
  f.game.DrawPlayScreen();
  const ScreenModel& s = f.CallerScreen();

  ExpectDoubleFrame(s, 1, 1, 22, 80, kWhiteFrame, "KNUCKLEBOX v2.2b", "outer frame");
  ExpectDoubleFrame(s, 2, 54, 13, 75, kBlueOnBlack, "COMMANDS", "commands panel");
  ExpectDoubleFrame(s, 14, 54, 20, 75, kBlueOnBlack, "STATS", "stats panel");

  const std::pair<int, std::string> commands[] = {
      {3, "<B>et"},    {4, "Re<D>raw"}, {5, "<E>xit/Log Off"}, {6, "<H>otkey"},    {7, "<I>nstructions"},
      {8, "<P>ayoff"}, {9, "<Q>uit"},   {10, "<R>oll"},        {11, "<S>ame Bet"}, {12, "<T>op Scores"}};
  for (const auto& [row, label] : commands) {
    EXPECT_EQ(RowPart(s, row, 56, static_cast<int>(label.size())), label) << "row " << row;
    // Index of the key letter within the label. In "Re<D>raw" the bracket is at 2 and the D at 3,
    // which is column 59; two further on, past the closing bracket, is the r in column 61, back in
    // the label's own colour.
    size_t key = label.find('<') + 1;
    EXPECT_EQ(AttrAt(s, row, 56 + static_cast<int>(key)), kYellowOnBlack) << label << " key letter";
    EXPECT_EQ(AttrAt(s, row, 56 + static_cast<int>(key) + 2), kGreenOnBlack) << label << " after the key";
  }
  ExpectText(s, 6, 65, "On ", kGreenOnBlack, "hot-key state");
  ExpectText(s, 4, 10, "COMPUTER ROLLS...", kLightRedOnBlack, "computer title");
  ExpectText(s, 12, 10, "YOU ROLL.........", kLightRedOnBlack, "player title");

  struct FieldCase {
    int row;
    const char* label;
    int column;
    const char* value;
  } fields[] = {{15, "Games Left", 68, " 10"},
                {16, "Rolls Left", 68, " "},
                {17, "Cash", 63, " 1000"},
                {18, "Jackpot", 63, " 1234"},
                {19, "Current Bet", 68, " "}};
  for (const FieldCase& c : fields) {
    ExpectText(s, c.row, 56, c.label, kGreenOnBlack, c.label);
    ExpectText(s, c.row, c.column, c.value, kYellowOnBlack, std::string(c.label) + " value");
  }
  // No dice yet.
  EXPECT_EQ(RowPart(s, 3, 30, 19), std::string(19, ' '));
  // Two dice of nine columns each, at 30 and 40 with one column between them, span columns 30 to
  // 48, which makes 19. Row 11 crosses the player's pair as row 3 does the computer's.
  EXPECT_EQ(RowPart(s, 11, 30, 19), std::string(19, ' '));
}

// Play starts with hot keys on, so the first H turns them off and the second turns them on again.
// "On " carries a blank at its end to cover the last letter of "Off".
TEST(PlayScreen, HotKeyCommandShowsTheNewState) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.game.DrawPlayScreen();
  f.game.DoCommand("H");
  EXPECT_EQ(f.game.state.HotKeys, 0);
  EXPECT_EQ(RowPart(f.CallerScreen(), 6, 65, 3), "Off");
  f.game.DoCommand("H");
  EXPECT_EQ(f.game.state.HotKeys, 1);
  EXPECT_EQ(RowPart(f.CallerScreen(), 6, 65, 3), "On ");
}

// A die takes 5 rows by 9 columns: a blank margin of one cell all round, and inside it 3 rows by 7
// columns of shade with the pips set in. Offsets count from 0 at the top left corner of the
// margin.
void ExpectDie(const ScreenModel& s, int top, int left, int face, const std::string& what) {
  for (int r = 0; r <= 4; ++r) {
    for (int c = 0; c <= 8; ++c) {
      ScreenCell cell = s.Cell(top + r, left + c);
      std::string at = what + " offset " + std::to_string(r) + "," + std::to_string(c);
      if (r == 0 || r == 4 || c == 0 || c == 8) {
        EXPECT_EQ(cell.ch, ' ') << at << " margin";
        // The mask keeps just the background colour bits. The foreground of a blank cannot be
        // seen, so it may be anything.
        EXPECT_EQ(cell.attr & 0x70, 0) << at << " margin background";
      } else if (IsPip(face, r, c)) {
        EXPECT_EQ(cell.ch, 0xFE) << at << " pip";
        EXPECT_EQ(cell.attr, kPip) << at << " pip";
      } else {
        EXPECT_EQ(cell.ch, 178) << at << " shade";
        EXPECT_EQ(cell.attr, kShade) << at << " shade";
      }
    }
  }
}

TEST(Dice, EveryFaceInEveryPlace) {
  // Top left corners as row and column. Places 1 and 2 are the upper pair, 3 and 4 the lower.
  const std::pair<int, int> places[] = {{2, 30}, {2, 40}, {10, 30}, {10, 40}};
  for (int place = 1; place <= 4; ++place) {
    for (int face = 1; face <= 6; ++face) {
      // A new fixture for each face, so that cells left by the face drawn before cannot stand in
      // for cells this one failed to draw.
      GameFixture f;
      f.game.DrawDie(place, face);
      std::string what = "place " + std::to_string(place) + " face " + std::to_string(face);
      ExpectDie(f.CallerScreen(), places[place - 1].first, places[place - 1].second, face, what);
      // Places count from 1 and DrawnDice from 0, so place 4 is kept at index 3.
      EXPECT_EQ(f.game.state.DrawnDice[static_cast<size_t>(place - 1)], face) << what;
    }
  }
}

TEST(Dice, FiveDrawsItsCentrePipFirst) {
  GameFixture f;
  f.game.DrawDie(1, 5);
  // The final screen cannot show the order of drawing, so the sent bytes are used: everything
  // before the first pip is replayed on an empty screen, and the cursor then stands where that pip
  // goes.
  size_t first_pip = f.line.sent.find('\xFE');
  ASSERT_NE(first_pip, std::string::npos);
  // Where the cursor stands when the first pip is written: the centre.
  ScreenModel upto;
  upto.WriteDevice(std::string_view(f.line.sent).substr(0, first_pip));
  // Die 1 starts at row 2, column 30, and its centre is 2 rows down and 4 columns across.
  EXPECT_EQ(upto.CursorRow(), 4);
  EXPECT_EQ(upto.CursorColumn(), 34);
}

TEST(Dice, ClearDiceBlanksBothAreas) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.game.DrawPlayScreen();
  // Sixes in all four places give both areas something to clear.
  for (int place = 1; place <= 4; ++place) f.game.DrawDie(place, 6);
  f.game.ClearDice();
  const ScreenModel& s = f.CallerScreen();
  // The five rows of each pair, from tops 2 and 10. Columns 27 to 47 begin right after the
  // 17-letter titles, which end at column 26, and reach the last column of shade or pips; column
  // 48 is margin.
  for (int row : {2, 3, 4, 5, 6, 10, 11, 12, 13, 14}) {
    EXPECT_EQ(RowPart(s, row, 27, 21), std::string(21, ' ')) << "row " << row;
  }
  // The titles left of the dice stay.
  EXPECT_EQ(RowPart(s, 4, 10, 17), "COMPUTER ROLLS...");
}

struct RedrawCase {
  const char* name;
  bool rolled;
};

// Plays one round up to a point, redraws, then finishes it. The redraw must put back the same
// picture without touching the dice, the rolls left or the outcome of the round.
TEST(Redraw, BringsBackTheScreenAndChangesNoValue) {
  for (const RedrawCase& c : {RedrawCase{"before the first roll", false}, RedrawCase{"after a roll", true}}) {
    GameFixture f;
    f.StartPlay(10, 1000);
    f.game.DrawPlayScreen();
    // The dice are set before NewRound, which rolls for the computer: 3 + 4 makes the 7 the player
    // has to match.
    f.Roll({{3, 4}});
    f.game.NewRound();
    // The answers the bet command asks for, typed ahead of it.
    f.Type({"500\r", "3\r"});
    f.game.DoCommand("B");
    if (c.rolled) {
      // 1 + 1 makes 2, which misses the 7, so the round is still open when the redraw comes.
      f.Roll({{1, 1}});
      f.game.DoCommand("R");
    }
    // Copies, because the fixture's screen and state go on changing with the next command.
    const ScreenModel before = f.CallerScreen();
    const GameState state = f.game.state;
    f.game.DoCommand("D");
    const ScreenModel& after = f.CallerScreen();
    for (int row = 1; row <= 20; ++row) {
      EXPECT_EQ(after.RowText(row), before.RowText(row)) << c.name << ", row " << row;
      // Colours of what shows; a blank's foreground shows nothing.
      for (int col = 27; col <= 75; ++col) {
        if (before.Cell(row, col).ch == ' ') continue;
        EXPECT_EQ(after.Cell(row, col).attr, before.Cell(row, col).attr) << c.name << ", " << row << "," << col;
      }
    }
    EXPECT_EQ(f.game.state.DrawnDice, state.DrawnDice) << c.name;
    EXPECT_EQ(f.game.state.RollsLeft, state.RollsLeft) << c.name;
    EXPECT_EQ(f.game.state.Redrawing, "N") << c.name;
    if (!c.rolled) {
      // With no roll made yet the player's dice area must stay empty; a redraw must not put dice
      // there.
      EXPECT_EQ(RowPart(after, 11, 30, 19), std::string(19, ' ')) << c.name;
    }

    // The next roll is judged as without the redraw: a match on sum 7.
    f.Roll({{2, 5}, {6, 6}});
    // 2 + 5 matches the computer's 7. The bet of 500 pays eightfold, so 1000 becomes 5000, whether
    // or not a losing roll went before.
    f.game.DoCommand("R");
    EXPECT_EQ(f.game.state.Cash, 1000 + 500 * 8) << c.name;
  }
}

// Each of the three commands replaces the play screen with another text. After the caller's key
// the frame, the panels and the computer's dice must be back as they were.
TEST(Redraw, ScreenFilesComeBackToThePlayScreen) {
  for (const std::string command : {"I", "P", "T"}) {
    GameFixture f;
    TempDir::Write("INSTRUCT.REG", "How to play\r\n");
    TempDir::Write("PAYOFF.SCR", "Payoffs\r\n");
    f.StartPlay(10, 1000);
    f.game.DrawPlayScreen();
    f.Roll({{6, 1}});
    f.game.NewRound();
    const ScreenModel before = f.CallerScreen();
    // Returns typed ahead for the pauses, so that the command does not wait for a caller who is
    // not there.
    f.Type({"\r", "\r", "\r", "\r"});
    f.game.DoCommand(command);
    const ScreenModel& after = f.CallerScreen();
    for (int row = 1; row <= 20; ++row) {
      EXPECT_EQ(after.RowText(row), before.RowText(row)) << "command " << command << ", row " << row;
    }
  }
}

}  // namespace
}  // namespace knbox::testing
