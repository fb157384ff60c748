// The play screen: the frame with the title, the COMMANDS and STATS panels,
// the computer's dice above the player's, and the stats fields that change
// as the rounds go.
#include <array>
#include <utility>
#include <vector>

#include "game/game.h"
#include "services/console/pc_colours.h"
#include "services/console/screen_size.h"
#include "services/number_text.h"

namespace knbox {
namespace {

// Corner rows and columns belong to the block, which makes each die five rows by nine columns.
struct DiePlace {
  int top, left, bottom, right;
};
// Places 1 and 2 are the computer's dice and 3 and 4 the player's; DrawDie and DrawnDice both
// index by place less one, so the order matters.
constexpr std::array<DiePlace, 4> kDiePlaces = {{
    {2, 30, 6, 38},
    {2, 40, 6, 48},
    {10, 30, 14, 38},
    {10, 40, 14, 48},
}};

using Pip = std::pair<int, int>;  // row and column offsets from the top-left corner
// Indexed by face less one, with offsets added to a block's corner: face 1 at place 3 puts its pip
// at row 10 + 2 = 12, column 30 + 4 = 34.
const std::array<std::vector<Pip>, 6> kPips = {{
    {{2, 4}},
    {{1, 1}, {3, 7}},
    {{1, 1}, {2, 4}, {3, 7}},
    {{1, 1}, {3, 1}, {1, 7}, {3, 7}},
    {{2, 4}, {1, 1}, {3, 1}, {1, 7}, {3, 7}},
    {{1, 1}, {3, 1}, {1, 7}, {3, 7}, {2, 1}, {2, 7}},
}};

constexpr char kPipChar = '\xFE';
constexpr int kDieShade = 178;

// The column is where the value starts; the label itself goes at column 56. A value starting at 68
// has seven columns before the panel's frame at 75, one starting at 63 has twelve.
struct StatsField {
  const char* label;
  int row, column;
};
constexpr StatsField kGamesLeftField{"Games Left", 15, 68};
constexpr StatsField kRollsLeftField{"Rolls Left", 16, 68};
constexpr StatsField kCashField{"Cash", 17, 63};
constexpr StatsField kJackpotField{"Jackpot", 18, 63};
constexpr StatsField kBetField{"Current Bet", 19, 68};

constexpr std::array<std::pair<int, const char*>, 10> kCommandLabels = {{
    {3, "<{B{>et"},
    {4, "Re<{D{>raw"},
    {5, "<{E{>xit/Log Off"},
    {6, "<{H{>otkey "},
    {7, "<{I{>nstructions"},
    {8, "<{P{>ayoff"},
    {9, "<{Q{>uit"},
    {10, "<{R{>oll"},
    {11, "<{S{>ame Bet"},
    {12, "<{T{>op Scores"},
}};

// Frame style 2 is the double line; fill colours both black leave the
// inside as it is; a shadow of -1 draws none.
BoxRequest Panel(int top, int bottom, const std::string& title) {
  // Both panels share these columns, so only their rows keep them apart: 2 to 13, then 14 to 20.
  return {.top = top,
          .left = 54,
          .bottom = bottom,
          .right = 75,
          .style = 2,
          .frame_fg = kBlue,
          .frame_bg = kBlack,
          .fill_fg = kBlack,
          .fill_bg = kBlack,
          .fill_char = ' ',
          .shadow = -1,
          .title = title,
          .title_fg = kBlue,
          .title_bg = kLightGrey};
}

// Blanks after a bet's text, enough to cover a longer bet shown before.
int BetTrailingBlanks(int32_t bet) {
  // Digits and blanks together fill at least the five columns of 10000, the highest bet shown:
  // 1000 gives 4 + 1, 100 gives 3 + 2 and 5 gives 1 + 4.
  if (bet >= 1000) return 1;
  if (bet >= 100) return 2;
  return 4;
}

// A field shows its value's text, then blanks that wipe out the rest of a
// longer text shown before.
void ShowField(Door& door, const StatsField& field, std::string& shown, int64_t value, int blanks) {
  // The text is kept without its blanks for DrawPlayScreen, which prints it on a cleared screen
  // where nothing needs wiping.
  shown = NumberText(value);
  door.Display(shown + std::string(static_cast<size_t>(blanks), ' '), kYellow, kBlack,
               {.row = field.row, .column = field.column});
}

}  // namespace

// Draws everything but the dice. The stats come from the texts ShowField last kept, not from the
// numbers, so a number changed without its Show call still appears here as before.
void Game::DrawPlayScreen() {
  door.ClearScreen(kBlack);
  door.DrawBox({.top = 1,
                .left = 1,
                .bottom = 22,
                .right = kScreenColumns,
                .style = 2,
                .frame_fg = kWhite,
                .frame_bg = kBlack,
                .fill_fg = kBlack,
                .fill_bg = kBlack,
                .fill_char = ' ',
                .shadow = -1,
                .title = door.state.Title + door.state.Version,
                .title_fg = kBlue,
                .title_bg = kLightGrey});
  door.DrawBox(Panel(2, 13, "COMMANDS"));
  for (const auto& [row, label] : kCommandLabels) {
    door.Display(label, kGreen, kBlack, {.row = row, .column = 56, .codes = true});
    if (row == 6) ShowHotKeyState();
  }
  door.Display("COMPUTER ROLLS...", kLightRed, kBlack, {.row = 4, .column = 10});
  door.Display("YOU ROLL.........", kLightRed, kBlack, {.row = 12, .column = 10});
  door.DrawBox(Panel(14, 20, "STATS"));
  const std::array<std::pair<StatsField, const std::string*>, 5> fields = {{
      {kGamesLeftField, &state.GamesLeftText},
      {kRollsLeftField, &state.RollsLeftText},
      {kCashField, &state.CashText},
      {kJackpotField, &state.JackpotText},
      {kBetField, &state.BetText},
  }};
  for (const auto& [field, text] : fields) {
    door.Display(field.label, kGreen, kBlack, {.row = field.row, .column = 56});
    door.Display(*text, kYellow, kBlack, {.row = field.row, .column = field.column});
  }
}

void Game::ShowHotKeyState() {
  // The blank after On makes both texts three columns wide, so On wipes out the whole of Off.
  door.Display(state.HotKeys == 1 ? "On " : "Off", kGreen, kBlack, {.row = 6, .column = 65});
}

// Place must be 1 to 4 and face 1 to 6: both become array indexes with no check.
void Game::DrawDie(int place, int face) {
  const DiePlace& box = kDiePlaces[static_cast<size_t>(place - 1)];
  // Style 0: no frame line, the whole block filled with the shade.
  door.DrawBox({.top = box.top,
                .left = box.left,
                .bottom = box.bottom,
                .right = box.right,
                .style = 0,
                .frame_fg = kBlack,
                .frame_bg = kBlack,
                .fill_fg = kBlue,
                .fill_bg = kBlue,
                .fill_char = kDieShade,
                .shadow = -1,
                .title = "",
                .title_fg = kBlack,
                .title_bg = kBlack});
  // Pips go on after the box, whose fill would otherwise cover them.
  for (const auto& [row, column] : kPips[static_cast<size_t>(face - 1)]) {
    door.Display(std::string(1, kPipChar), kWhite, kBlue, {.row = box.top + row, .column = box.left + column});
  }
  state.DrawnDice[static_cast<size_t>(place - 1)] = static_cast<int16_t>(face);
}

void Game::ClearDice() {
  // Rows 7 to 9 lie between the two pairs and are left alone. Starting at column 27 spares the
  // captions, 17 characters from column 10 to 26. DrawnDice is not changed here.
  for (int row : {2, 3, 4, 5, 6, 10, 11, 12, 13, 14}) {
    door.Display(std::string(21, ' '), kBlack, kBlack, {.row = row, .column = 27});
  }
}

void Game::RedrawPlay() {
  // Copied first because DrawDie overwrites the entries as it draws.
  const auto drawn = state.DrawnDice;
  state.Redrawing = "Y";
  DrawPlayScreen();
  DrawDie(1, state.ComputerDice.first);
  DrawDie(2, state.ComputerDice.second);
  // A zero for place 3 means the player's dice were not up, so only the computer's pair returns.
  if (drawn[2] != 0) {
    DrawDie(3, state.PlayerDice.first);
    DrawDie(4, state.PlayerDice.second);
  }
  // Puts back the record from before the redraw, whatever faces DrawDie has just noted.
  state.DrawnDice = drawn;
  state.Redrawing = "N";
}

void Game::ShowGamesLeft() { ShowField(door, kGamesLeftField, state.GamesLeftText, state.GamesLeft, 2); }

// One blank is enough for a text that shrinks by one column, as from 10 to 9.
void Game::ShowRollsLeft() { ShowField(door, kRollsLeftField, state.RollsLeftText, state.RollsLeft, 1); }

void Game::ShowCash() { ShowField(door, kCashField, state.CashText, state.Cash, 4); }

// The caller's blanks must cover the columns the text loses: going from four digits to two takes
// two.
void Game::ShowJackpot(int trailing_blanks) {
  ShowField(door, kJackpotField, state.JackpotText, state.Jackpot, trailing_blanks);
}

void Game::ShowBet() {
  // A bet outside 1 to 10000 leaves both the screen and BetText alone, so a redraw still shows the
  // last bet that passed.
  if (state.Bet < 1 || state.Bet > 10000) return;
  ShowField(door, kBetField, state.BetText, state.Bet, BetTrailingBlanks(state.Bet));
}

}  // namespace knbox
