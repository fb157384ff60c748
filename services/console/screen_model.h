// The sysop's local screen as a model: 80 x 25 cells of CP437 character and
// PC attribute, a cursor, and a text window (rows 1 to 23 normally). Text
// written "through the console device" goes through an interpreter of DOS's
// ANSI.SYS dialect (CUP H/f, cursor moves A B C D, save/restore s u, ED 2J,
// EL K, SGR 0 1 5 7 30-37 40-47, wrap at column 80, scrolling inside the
// window). BIOS-style writes put cells directly. The view (local_console.h)
// draws this model; tests and the screen save read it back.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/console/pc_colours.h"
#include "services/console/screen_size.h"

namespace knbox {

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = kLightGreyOnBlack;
  bool operator==(const ScreenCell&) const = default;
};

// Screen image of the screen save: low byte character, high byte attribute.
using ScreenImage = std::array<uint16_t, kScreenRows * kScreenColumns>;

class ScreenModel {
 public:
  ScreenModel();

  // All positions are 1-based; positions outside the screen are ignored.
  ScreenCell Cell(int row, int column) const;
  void PutCell(int row, int column, uint8_t ch, uint8_t attr);

  // Through the console device (ANSI interpreter, cursor advances, wraps and
  // scrolls inside the window). An escape sequence may be split across calls.
  void WriteDevice(std::string_view bytes);

  void SetCursor(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  void ShowCursor(bool shown);
  bool CursorShown() const { return cursor_shown_; }

  void SetWindow(int top, int bottom);
  int WindowTop() const { return top_; }
  int WindowBottom() const { return bottom_; }

  void SetAttr(uint8_t attr) {
    attr_ = attr;
    reversed_ = false;
  }
  uint8_t Attr() const { return attr_; }

  // Fills the window with blanks in the current attribute; cursor to its top-left.
  void ClearWindow();
  // Steps the cursor back one cell (to the end of the row above from column
  // 1; stays at the top-left corner), writes a space there and gives its place.
  void LocalBackspace(int& row, int& column);

  ScreenImage CopyScreen() const;
  // Characters of a row as bytes (tests).
  std::string RowText(int row) const;

  // Rows changed since the view last drew them.
  std::bitset<kScreenRows>& DirtyRows() { return dirty_; }

 private:
  static constexpr int kMostParams = 8;
  static constexpr int kMostParamValue = 9999;

  ScreenCell& At(int row, int column) { return cells_[row - 1][column - 1]; }
  void Feed(uint8_t byte);
  void FeedSequence(uint8_t byte);
  void Put(uint8_t ch);
  void LineFeed();
  void ScrollWindow();
  void ClampIntoWindow();
  void RunSequence(char final);
  void MoveCursor(char direction, int count);
  void EraseToEndOfLine();
  void SelectGraphics();
  void SetColour(bool background, int ansi_colour);

  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int saved_row_ = 1;
  int saved_column_ = 1;
  int top_ = 1;
  int bottom_ = kLastTextRow;
  uint8_t attr_ = kLightGreyOnBlack;
  // SGR 7 is a mode: colours chosen while it is on land swapped.
  bool reversed_ = false;
  bool cursor_shown_ = true;
  std::bitset<kScreenRows> dirty_;
  // ANSI parser state; a parameter of 0 stands for one left out.
  enum class Parse { kGround, kEscape, kBracket } parse_ = Parse::kGround;
  std::array<int, kMostParams> params_{};
  int param_count_ = 0;
  bool unknown_sequence_ = false;
};

// The text window opened to the whole screen (rows 1 to 25) for as long as
// it lives: for cell writes on the status rows, a raw file that may draw on
// them, the sysop's shell. When it goes the window is the text rows 1 to 23
// again, whatever way the scope is left.
class WholeScreenWindow {
 public:
  explicit WholeScreenWindow(ScreenModel& screen) : screen_(screen) { screen_.SetWindow(1, kScreenRows); }
  ~WholeScreenWindow() { screen_.SetWindow(1, kLastTextRow); }
  WholeScreenWindow(const WholeScreenWindow&) = delete;
  WholeScreenWindow& operator=(const WholeScreenWindow&) = delete;

 private:
  ScreenModel& screen_;
};

}  // namespace knbox
