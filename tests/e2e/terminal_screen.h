// The sysop's terminal in a whole-call test: an 80 x 25 xterm that the
// console's output is drawn on (the subset of xterm the terminal library
// sends for TERM=xterm: cursor addressing and moves, erasing, repeating,
// inserting and deleting, scrolling regions, colours and attributes, UTF-8
// text), read back as CP437 cells and PC attributes so it compares with the
// door's screen cell for cell.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/console/screen_model.h"
#include "services/console/screen_size.h"

namespace knbox::e2e {

class TerminalScreen {
 public:
  static constexpr int kRows = kScreenRows;
  static constexpr int kColumns = kScreenColumns;

  TerminalScreen();
  void Feed(std::string_view bytes);

  // The cell as the PC shows it: the CP437 character of the glyph and the
  // attribute of its colours (the terminal's default colours taken as
  // light grey on black, bold as bright).
  ScreenCell Cell(int row, int column) const;
  std::string RowText(int row) const;
  int CursorRow() const { return row_ + 1; }
  int CursorColumn() const { return column_ + 1; }
  bool CursorShown() const { return cursor_shown_; }

 private:
  struct Pen {
    int fg = -1, bg = -1;  // ANSI colours; -1 the default
    bool bold = false, blink = false, reverse = false;
  };
  struct Glyph {
    char32_t code = U' ';
    Pen pen;
  };

  void Put(char32_t code);
  void Control(uint8_t byte);
  void Escape(uint8_t byte);
  void Sequence(uint8_t final);
  void Graphics();
  void EraseInLine(int mode);
  void EraseInDisplay(int mode);
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  int Param(size_t index, int fallback) const;
  Glyph Blank() const;

  std::array<std::array<Glyph, kColumns>, kRows> cells_{};
  int row_ = 0, column_ = 0;
  int saved_row_ = 0, saved_column_ = 0;
  int top_ = 0, bottom_ = kRows - 1;
  bool wrap_pending_ = false;
  bool cursor_shown_ = true;
  Pen pen_;
  char32_t last_ = U' ';
  enum class State { kGround, kEscape, kCharset, kCsi, kString } state_ = State::kGround;
  std::string params_;
  char32_t code_point_ = 0;
  int utf8_needed_ = 0;
};

}  // namespace knbox::e2e
