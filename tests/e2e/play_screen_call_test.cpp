// The play screen as the caller's terminal shows it, cell by cell: the
// bytes the caller received are interpreted as an ANSI terminal would and
// compared with the picture the game is meant to draw (frames, titles,
// labels, dice with their pips, the stats fields and the prompt), after
// the screen is first drawn, after a roll, and after a redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/console/screen_model.h"
#include "tests/e2e/call.h"
#include "tests/e2e/caller_dice.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

constexpr uint8_t kFrame = 0x0F;  // white on black
constexpr uint8_t kPanel = 0x01;  // blue on black
constexpr uint8_t kTitle = 0x71;  // blue on light grey
constexpr uint8_t kGreen = 0x02, kYellow = 0x0E, kLightRed = 0x0C;
constexpr uint8_t kShade = 0x11, kPip = 0x1F;  // on blue

struct Stats {
  std::string games, rolls, cash, jackpot, bet;
};

// What the play screen should show on rows 1 to 22, built from the
// description of the screen rather than from the program.
class Picture {
 public:
  Picture(const std::array<int, 4>& faces, const Stats& stats, const std::string& minutes) {
    Frame(1, 1, 22, 80, kFrame, " KNUCKLEBOX v2.2b ");
    Frame(2, 54, 13, 75, kPanel, " COMMANDS ");
    const char* commands[] = {"<{B{>et",    "Re<{D{>raw", "<{E{>xit/Log Off", "<{H{>otkey ",  "<{I{>nstructions",
                              "<{P{>ayoff", "<{Q{>uit",   "<{R{>oll",         "<{S{>ame Bet", "<{T{>op Scores"};
    for (int i = 0; i < 10; ++i) Marked(3 + i, 56, commands[i]);
    Text(6, 65, "On ", kGreen);
    Text(4, 10, "COMPUTER ROLLS...", kLightRed);
    Text(12, 10, "YOU ROLL.........", kLightRed);
    Frame(14, 54, 20, 75, kPanel, " STATS ");
    const char* labels[] = {"Games Left", "Rolls Left", "Cash", "Jackpot", "Current Bet"};
    for (int i = 0; i < 5; ++i) Text(15 + i, 56, labels[i], kGreen);
    Text(15, 68, stats.games, kYellow);
    Text(16, 68, stats.rolls, kYellow);
    Text(17, 63, stats.cash, kYellow);
    Text(18, 63, stats.jackpot, kYellow);
    Text(19, 68, stats.bet, kYellow);
    for (int place = 1; place <= 4; ++place) {
      if (faces[place - 1] != 0) Die(place, faces[place - 1]);
    }
    Text(21, 3, "Mins. Left:", kGreen);
    Text(21, 14, minutes, kYellow);
    Text(21, 20, "Enter Command ", kGreen);
  }

  // Characters everywhere; colours of what is written, backgrounds of blanks.
  void ExpectOn(const ScreenModel& screen, const std::string& when) const {
    int mismatches = 0;
    for (int row = 1; row <= 22; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const ScreenCell want = cells_[row - 1][column - 1];
        const ScreenCell got = screen.Cell(row, column);
        const bool same =
            want.ch == got.ch && (want.ch == ' ' ? (want.attr & 0x70) == (got.attr & 0x70) : want.attr == got.attr);
        if (!same && ++mismatches <= 10) {
          ADD_FAILURE() << when << ": row " << row << " column " << column << " shows " << int{got.ch} << "/"
                        << std::hex << int{got.attr} << ", wanted " << std::dec << int{want.ch} << "/" << std::hex
                        << int{want.attr} << std::dec << "\n  row: " << screen.RowText(row);
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << when;
  }

 private:
  void Put(int row, int column, uint8_t ch, uint8_t attr) { cells_[row - 1][column - 1] = {ch, attr}; }

  void Text(int row, int column, const std::string& text, uint8_t attr) {
    for (char ch : text) Put(row, column++, static_cast<uint8_t>(ch), attr);
  }

  // Green text whose letter between braces is yellow.
  void Marked(int row, int column, const std::string& text) {
    bool marked = false;
    for (char ch : text) {
      if (ch == '{') {
        marked = !marked;
        continue;
      }
      Put(row, column++, static_cast<uint8_t>(ch), marked ? kYellow : kGreen);
    }
  }

  // A double frame with its title between the bracket pieces, centred.
  void Frame(int top, int left, int bottom, int right, uint8_t attr, const std::string& title) {
    const int inner = right - left - 1;
    const int rule = (inner - static_cast<int>(title.size())) / 2 - 1;
    const int rule_right = rule + (inner - static_cast<int>(title.size())) % 2;
    int column = left;
    Put(top, column++, 0xC9, attr);
    for (int i = 0; i < rule; ++i) Put(top, column++, 0xCD, attr);
    Put(top, column++, 0xB5, attr);
    Text(top, column, title, kTitle);
    column += static_cast<int>(title.size());
    Put(top, column++, 0xC6, attr);
    for (int i = 0; i < rule_right; ++i) Put(top, column++, 0xCD, attr);
    Put(top, column, 0xBB, attr);
    for (int row = top + 1; row < bottom; ++row) {
      Put(row, left, 0xBA, attr);
      Put(row, right, 0xBA, attr);
    }
    Put(bottom, left, 0xC8, attr);
    for (int c = left + 1; c < right; ++c) Put(bottom, c, 0xCD, attr);
    Put(bottom, right, 0xBC, attr);
  }

  // A blank margin round a block of shade with the face's pips.
  void Die(int place, int face) {
    const auto [top, left] = kDiePlaces[place - 1];
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 7; ++c) Put(top + r, left + c, kShadeChar, kShade);
    }
    for (const auto& [row, column] : testing::kFacePips[static_cast<size_t>(face - 1)]) {
      Put(top + row, left + column, kPipChar, kPip);
    }
  }

  std::array<std::array<ScreenCell, 80>, 22> cells_{};
};

std::string Shown(int value) { return " " + std::to_string(value); }

// The minutes left on the prompt row: 60 less the minutes the door's clock
// may have passed; " 60" when the row shows anything else.
std::string MinutesShown(const ScreenModel& screen, const Call& call) {
  const std::string shown = screen.RowText(21).substr(13, 3);
  for (int elapsed = 0; elapsed <= std::min(call.FakeMinutesAtMost(), 59); ++elapsed) {
    if (shown == Shown(60 - elapsed)) return shown;
  }
  return " 60";
}

TEST(PlayScreen, CallerSeesThePictureWhenDrawnAfterARollAndAfterARedraw) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
  CallOptions options;
  options.args = {"door.cfg"};
  options.faketime = "@2026-12-22 10:00:00 x10";
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());

  ScreenModel screen = CallerScreen(call.Received());
  std::array<int, 4> faces = {FaceAt(screen, 1), FaceAt(screen, 2), 0, 0};
  ASSERT_NE(faces[0] * faces[1], 0) << "the computer's dice";
  int games = 10, cash = 1000, jackpot = 100;
  Picture({faces[0], faces[1], 0, 0}, {" 10", " ", " 1000", " 100", " "}, MinutesShown(screen, call))
      .ExpectOn(screen, "drawn");

  // Bet 100 on five rolls and roll until a roll leaves the round open;
  // a first roll that matches wins, and the next round is tried.
  bool open_round = false;
  for (int attempt = 0; attempt < 20 && !open_round; ++attempt) {
    screen = CallerScreen(call.Received());
    faces = {FaceAt(screen, 1), FaceAt(screen, 2), 0, 0};
    call.Send(attempt == 0 ? "B" : "S");
    if (attempt == 0) {
      ASSERT_TRUE(call.WaitFor("Bet How Much? $(1 - 10000) "));
      call.Send("100\r");
    }
    ASSERT_TRUE(call.WaitFor("How many rolls to match? (1-5) "));
    call.Send("5\r");
    ASSERT_TRUE(call.WaitFor(CommandPrompt()));
    const size_t from = call.Received().size();
    call.Send("R");
    ASSERT_TRUE(call.WaitFor(CommandPrompt()));
    const size_t win = call.Received().find("YOU WIN !!", from);
    const ScreenModel rolled = CallerScreen(call.Received().substr(0, win));
    faces[2] = FaceAt(rolled, 3);
    faces[3] = FaceAt(rolled, 4);
    if (win == std::string::npos) {
      open_round = true;
    } else {
      cash += 100 * Multiplier(faces[0] + faces[1], 5);
    }
  }
  ASSERT_TRUE(open_round);
  screen = CallerScreen(call.Received());
  ASSERT_NE(faces[2] * faces[3], 0) << "the caller's dice";
  Picture(faces, {Shown(games), " 4", Shown(cash), Shown(jackpot), " 100"}, MinutesShown(screen, call))
      .ExpectOn(screen, "after a roll");

  // The redraw alone, on a cleared terminal, brings back all four dice.
  size_t from = call.Received().size();
  call.Send("D");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  screen = CallerScreen(call.Received().substr(from));
  Picture(faces, {Shown(games), " 4", Shown(cash), Shown(jackpot), " 100"}, MinutesShown(screen, call))
      .ExpectOn(screen, "redrawn after a roll");

  // Roll the round out; a redraw before the next round's first roll shows
  // only the computer's dice.
  int rolls_left = 4;
  for (; rolls_left > 0; --rolls_left) {
    from = call.Received().size();
    call.Send("R");
    ASSERT_TRUE(call.WaitFor(CommandPrompt()));
    const std::string since = call.Received().substr(from);
    if (since.find("YOU WIN !!") != std::string::npos) {
      cash += 100 * Multiplier(faces[0] + faces[1], 5);
      --rolls_left;
      break;
    }
    if (since.find("GAME OVER...") != std::string::npos) {
      --games;
      cash -= 100;
      jackpot += 100;
      rolls_left = 0;
      break;
    }
  }
  screen = CallerScreen(call.Received());
  faces = {FaceAt(screen, 1), FaceAt(screen, 2), 0, 0};
  from = call.Received().size();
  call.Send("D");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  screen = CallerScreen(call.Received().substr(from));
  Picture(faces, {Shown(games), Shown(rolls_left), Shown(cash), Shown(jackpot), " 100"}, MinutesShown(screen, call))
      .ExpectOn(screen, "redrawn before a roll");

  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

}  // namespace
}  // namespace knbox::e2e
