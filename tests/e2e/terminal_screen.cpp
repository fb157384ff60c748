/*
 * Turns a terminal's output bytes into a grid of coloured glyphs and reads that grid back as PC
 * screen cells. Feed takes one byte at a time through a small state machine; the state, the
 * collected parameters and a half-read UTF-8 character outlive the call, so output may be split at
 * any byte. Text reaches the grid through Put, while escape sequences go through Escape and
 * Sequence, which move the cursor, shift or erase rows and change the pen that later text is drawn
 * with. Positions are zero-based inside and one-based for Cell and RowText.
 */
#include "tests/e2e/terminal_screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/console/pc_colours.h"
#include "services/cp437.h"

namespace knbox::e2e {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kDefaultForeground = kLightGrey;
constexpr int kDefaultBackground = kBlack;

}  // namespace

TerminalScreen::TerminalScreen() {
  for (auto& row : cells_) row.fill(Glyph{});
}

// Keeps the pen's colours but drops bold, blink and reverse, so an area erased while a background
// is set takes on that background.
TerminalScreen::Glyph TerminalScreen::Blank() const { return Glyph{U' ', Pen{pen_.fg, pen_.bg}}; }

void TerminalScreen::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const uint8_t byte = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kEscape:
        Escape(byte);
        continue;
      // One byte names the character set and is swallowed, so ESC ( B draws nothing.
      case State::kCharset:
        state_ = State::kGround;
        continue;
      case State::kCsi:
        // Bytes below 0x40 gather as parameters until a final byte runs them: for ESC [ 1;5H,
        // params_ holds "1;5" and H is the command.
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kGround;
          Sequence(byte);
        } else {
          params_.push_back(static_cast<char>(byte));
        }
        continue;
      case State::kString:
        // The string ends at BEL or at the backslash of ESC \, whose ESC is skipped as part of the
        // text.
        if (byte == 0x07 || byte == '\\') state_ = State::kGround;
        continue;
      case State::kGround:
        break;
    }
    // Each continuation byte adds six bits: E2 94 80 starts as 0x02, becomes 0x94, then 0x2500,
    // and is drawn only when complete.
    if (utf8_needed_ > 0 && (byte & 0xC0) == 0x80) {
      code_point_ = code_point_ << 6 | (byte & 0x3F);
      if (--utf8_needed_ == 0) Put(code_point_);
      continue;
    }
    // Any other byte abandons an unfinished character and is then handled in its own right; a
    // stray continuation byte matches no branch below and draws nothing.
    utf8_needed_ = 0;
    if (byte < 0x20 || byte == 0x7F) {
      Control(byte);
    } else if (byte < 0x80) {
      Put(byte);
    } else if ((byte & 0xE0) == 0xC0) {
      code_point_ = byte & 0x1F;
      utf8_needed_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      code_point_ = byte & 0x0F;
      utf8_needed_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      code_point_ = byte & 0x07;
      utf8_needed_ = 3;
    }
  }
}

void TerminalScreen::Put(char32_t code) {
  // The wrap waits for the next character, so filling the last column of the bottom row does not
  // scroll the screen by itself.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 0;
    // Only the bottom row of the scrolling region scrolls; below the region the cursor stops at
    // the last screen row.
    if (row_ == bottom_) {
      ScrollUp(top_, bottom_, 1);
    } else if (row_ < kRows - 1) {
      ++row_;
    }
  }
  cells_[row_][column_] = Glyph{code, pen_};
  last_ = code;
  if (column_ == kColumns - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void TerminalScreen::Control(uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      wrap_pending_ = false;
      break;
    case '\n':
      wrap_pending_ = false;
      if (row_ == bottom_) {
        ScrollUp(top_, bottom_, 1);
      } else if (row_ < kRows - 1) {
        ++row_;
      }
      break;
    case '\b':
      wrap_pending_ = false;
      if (column_ > 0) --column_;
      break;
    case kEsc:
      state_ = State::kEscape;
      break;
    default:
      break;
  }
}

void TerminalScreen::Escape(uint8_t byte) {
  // Set first, so that two-byte escapes are finished here and only the introducers of longer
  // sequences choose another state.
  state_ = State::kGround;
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      params_.clear();
      break;
    case '(':
    case ')':
      state_ = State::kCharset;
      break;
    case ']':
      state_ = State::kString;
      break;
    case '7':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case '8':
      row_ = saved_row_;
      column_ = saved_column_;
      break;
    case 'M':
      if (row_ == top_) {
        ScrollDown(top_, bottom_, 1);
      } else if (row_ > 0) {
        --row_;
      }
      break;
    case 'E':
      column_ = 0;
      Control('\n');
      break;
    default:
      break;
  }
}

// Counts parameters from zero and gives the fallback for a missing, empty or non-numeric one:
// "5;;7" yields 5, the fallback, 7, then the fallback. An explicit 0 is returned as 0.
int TerminalScreen::Param(size_t index, int fallback) const {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = params_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const size_t end = params_.find(';', start);
  const std::string text = params_.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::atoi(text.c_str());
}

void TerminalScreen::Sequence(uint8_t final) {
  wrap_pending_ = false;
  // Private sequences must not reach the switch, where the same final byte means something else:
  // one ending in m would be taken for a colour change.
  if (!params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '!')) {
    if (params_ == "?25l" && final == 'l') cursor_shown_ = false;
    if (params_.starts_with("?25") && final == 'h') cursor_shown_ = true;
    return;
  }
  // A count of 0 means 1, as a missing one does. The erase commands read their parameter afresh
  // because 0 is a mode there.
  const int n = std::max(1, Param(0, 1));
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(Param(0, 1), 1, kRows) - 1;
      column_ = std::clamp(Param(1, 1), 1, kColumns) - 1;
      break;
    case 'A':
      row_ = std::max(0, row_ - n);
      break;
    case 'B':
      row_ = std::min(kRows - 1, row_ + n);
      break;
    case 'C':
      column_ = std::min(kColumns - 1, column_ + n);
      break;
    case 'D':
      column_ = std::max(0, column_ - n);
      break;
    case 'G':
      column_ = std::clamp(n, 1, kColumns) - 1;
      break;
    case 'd':
      row_ = std::clamp(n, 1, kRows) - 1;
      break;
    case 'J':
      EraseInDisplay(Param(0, 0));
      break;
    case 'K':
      EraseInLine(Param(0, 0));
      break;
    case 'X':
      for (int c = column_; c < std::min(kColumns, column_ + n); ++c) cells_[row_][c] = Blank();
      break;
    case 'b':
      // Going through Put makes the repeats wrap, scroll and use the current pen like typed text.
      for (int i = 0; i < n; ++i) Put(last_);
      break;
    case '@': {
      auto& line = cells_[row_];
      // Runs from the right so that each cell is read before it is overwritten. Inserting 2 at
      // column 10 moves 10 to 12 and blanks 10 and 11.
      for (int c = kColumns - 1; c >= column_; --c) line[c] = c - n >= column_ ? line[c - n] : Blank();
      break;
    }
    case 'P': {
      auto& line = cells_[row_];
      // The mirror of the insertion, run from the left; the last n columns have nothing to pull in
      // and become blank.
      for (int c = column_; c < kColumns; ++c) line[c] = c + n < kColumns ? line[c + n] : Blank();
      break;
    }
    case 'L':
      // Inserting lines is a scroll of the part of the region from the cursor's row down; with the
      // cursor outside the region nothing happens.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
      break;
    case 'S':
      ScrollUp(top_, bottom_, n);
      break;
    case 'T':
      ScrollDown(top_, bottom_, n);
      break;
    case 'r':
      // Without parameters the region becomes the whole screen again. Setting it also sends the
      // cursor home.
      top_ = std::clamp(Param(0, 1), 1, kRows) - 1;
      bottom_ = std::clamp(Param(1, kRows), 1, kRows) - 1;
      row_ = 0;
      column_ = 0;
      break;
    case 'm':
      Graphics();
      break;
    default:
      break;
  }
}

void TerminalScreen::Graphics() {
  std::vector<int> values;
  size_t start = 0;
  for (;;) {
    const size_t end = params_.find(';', start);
    const std::string text = params_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty parameter counts as 0, so a bare ESC [ m resets the pen.
    values.push_back(text.empty() ? 0 : std::atoi(text.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Applied in order: "0;1;31" clears the pen and then sets bold and colour 1, whereas "1;0" ends
  // with a plain pen.
  for (int p : values) {
    if (p == 0) pen_ = Pen{};
    if (p == 1) pen_.bold = true;
    if (p == 5) pen_.blink = true;
    if (p == 7) pen_.reverse = true;
    if (p == 22) pen_.bold = false;
    if (p == 25) pen_.blink = false;
    if (p == 27) pen_.reverse = false;
    if (p >= 30 && p <= 37) pen_.fg = p - 30;
    if (p == 39) pen_.fg = -1;
    if (p >= 40 && p <= 47) pen_.bg = p - 40;
    if (p == 49) pen_.bg = -1;
  }
}

void TerminalScreen::EraseInLine(int mode) {
  // Mode 0 erases from the cursor to the end, 1 from the start up to and including the cursor, 2
  // the whole row.
  const int from = mode == 0 ? column_ : 0;
  const int to = mode == 1 ? column_ : kColumns - 1;
  for (int c = from; c <= to; ++c) cells_[row_][c] = Blank();
}

void TerminalScreen::EraseInDisplay(int mode) {
  // Covers only the whole rows below (mode 0) or above (mode 1) the cursor; EraseInLine does the
  // cursor's own row. Mode 2 takes every row, and the cursor stays put.
  const int from = mode == 0 ? row_ + 1 : 0;
  const int to = mode == 1 ? row_ - 1 : kRows - 1;
  if (mode != 2) EraseInLine(mode);
  for (int r = std::max(0, from); r <= std::min(kRows - 1, to); ++r) cells_[r].fill(Blank());
}

void TerminalScreen::ScrollUp(int top, int bottom, int count) {
  // Moves one row per pass and leaves rows outside top to bottom alone; a count beyond the
  // region's height simply leaves it blank.
  for (int i = 0; i < count; ++i) {
    for (int r = top; r < bottom; ++r) cells_[r] = cells_[r + 1];
    cells_[bottom].fill(Blank());
  }
}

void TerminalScreen::ScrollDown(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    for (int r = bottom; r > top; --r) cells_[r] = cells_[r - 1];
    cells_[top].fill(Blank());
  }
}

ScreenCell TerminalScreen::Cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return ScreenCell{};
  const Glyph& glyph = cells_[row - 1][column - 1];
  int fg = glyph.pen.fg < 0 ? kDefaultForeground : SwapColourOrder(glyph.pen.fg);
  int bg = glyph.pen.bg < 0 ? kDefaultBackground : SwapColourOrder(glyph.pen.bg);
  // Swapped before bold is added, so bold brightens the colour finally shown as foreground: the
  // default colours reversed give 0x70, and with bold 0x78.
  if (glyph.pen.reverse) std::swap(fg, bg);
  const int attr = bg << 4 | fg | (glyph.pen.bold ? 8 : 0) | (glyph.pen.blink ? 0x80 : 0);
  return ScreenCell{UnicodeToCp437(glyph.code), static_cast<uint8_t>(attr)};
}

// The result has one CP437 byte for each column, trailing blanks included.
std::string TerminalScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text.push_back(static_cast<char>(Cell(row, column).ch));
  return text;
}

}  // namespace knbox::e2e
