/*
 * Holds the screen's cells, cursor, text window and current attribute, and marks each row it
 * changes in dirty_ so a view can redraw just those. Device output runs byte by byte through Feed,
 * whose parser state lives in members so that a sequence may span calls. Plain characters go to
 * Put, which wraps and scrolls, while a completed sequence goes to RunSequence, which reads
 * params_. PutCell and SetCursor bypass the parser and may reach rows outside the window.
 */
#include "services/console/screen_model.h"

#include <algorithm>

#include "services/console/pc_colours.h"

namespace knbox {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kForegroundColour = 0x07;
constexpr uint8_t kBackgroundColour = 0x70;
constexpr int kTabWidth = 8;

// The public calls that take a position check it here first, because At indexes without any check.
bool OnScreen(int row, int column) { return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns; }

}  // namespace

ScreenModel::ScreenModel() {
  for (auto& row : cells_) row.fill(ScreenCell{});
  // Every row starts dirty, so the first draw paints the whole screen.
  dirty_.set();
}

ScreenCell ScreenModel::Cell(int row, int column) const {
  if (!OnScreen(row, column)) return ScreenCell{};
  return cells_[row - 1][column - 1];
}

void ScreenModel::PutCell(int row, int column, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, column)) return;
  At(row, column) = ScreenCell{ch, attr};
  dirty_.set(row - 1);
}

void ScreenModel::SetCursor(int row, int column) {
  if (!OnScreen(row, column)) return;
  row_ = row;
  column_ = column;
}

void ScreenModel::ShowCursor(bool shown) { cursor_shown_ = shown; }

void ScreenModel::SetWindow(int top, int bottom) {
  // A bad range leaves the old window in force. The cursor is not moved here; WriteDevice pulls it
  // inside before the next output.
  if (top < 1 || bottom > kScreenRows || top > bottom) return;
  top_ = top;
  bottom_ = bottom;
}

void ScreenModel::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) {
    cells_[row - 1].fill(ScreenCell{kBlank, attr_});
    dirty_.set(row - 1);
  }
  row_ = top_;
  column_ = 1;
}

// Only the character is blanked; the cell keeps its attribute. The step back is bounded by the
// screen and not by the window: from row 5, column 1 it goes to row 4, column 80.
void ScreenModel::LocalBackspace(int& row, int& column) {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kScreenColumns;
  }
  At(row_, column_).ch = kBlank;
  dirty_.set(row_ - 1);
  row = row_;
  column = column_;
}

ScreenImage ScreenModel::CopyScreen() const {
  ScreenImage image{};
  size_t i = 0;
  for (const auto& row : cells_) {
    // Character 0x41 with attribute 0x07 becomes 0x0741.
    for (const ScreenCell& cell : row) image[i++] = static_cast<uint16_t>(cell.ch | cell.attr << 8);
  }
  return image;
}

std::string ScreenModel::RowText(int row) const {
  if (row < 1 || row > kScreenRows) return "";
  std::string text;
  for (const ScreenCell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

void ScreenModel::WriteDevice(std::string_view bytes) {
  // SetCursor and SetWindow can leave the cursor outside the window. Without this, text begun on a
  // row below it would be written there, and LineFeed would scroll the window without moving the
  // cursor.
  ClampIntoWindow();
  for (char byte : bytes) Feed(static_cast<uint8_t>(byte));
}

void ScreenModel::Feed(uint8_t byte) {
  if (parse_ == Parse::kBracket) {
    FeedSequence(byte);
    return;
  }
  if (parse_ == Parse::kEscape) {
    parse_ = Parse::kGround;
    if (byte == '[') {
      parse_ = Parse::kBracket;
      params_.fill(0);
      param_count_ = 0;
      unknown_sequence_ = false;
      return;
    }
    // Not a sequence after all: the console shows the escape as a glyph.
    Put(kEscape);
  }
  switch (byte) {
    case kEscape:
      parse_ = Parse::kEscape;
      break;
    case '\r':
      column_ = 1;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      // Moves only: nothing is erased, and column 1 does not step up to the row above.
      column_ = std::max(column_ - 1, 1);
      break;
    case '\a':
      break;
    case '\t':
      // Tab stops are columns 9, 17, 25 and so on: column 8 goes to 9 and column 9 to 17. From
      // column 73 the sum gives 81, so it is held at 80.
      column_ = std::min(((column_ - 1) / kTabWidth + 1) * kTabWidth + 1, kScreenColumns);
      break;
    default:
      Put(byte);
  }
}

// Digits and ";" collect up to kMostParams values, each capped, so a flood
// of parameters costs no memory; anything else breaks the sequence off.
void ScreenModel::FeedSequence(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    param_count_ = std::max(param_count_, 1);
    if (param_count_ <= kMostParams) {
      int& value = params_[param_count_ - 1];
      // The cap is applied after each digit, so the product never exceeds 99999 and cannot
      // overflow an int.
      value = std::min(value * 10 + (byte - '0'), kMostParamValue);
    }
  } else if (byte == ';') {
    // A count of kMostParams + 1 means too many: later digits are then ignored. In ";5H" the
    // semicolon makes the count 2, so the first value stays 0 and 5 becomes the second.
    param_count_ = std::min(std::max(param_count_, 1) + 1, kMostParams + 1);
  } else if ((byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x3F)) {
    // The sequence is still read to its final byte, so "ESC[?25h" is swallowed whole and not
    // printed as text.
    unknown_sequence_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    parse_ = Parse::kGround;
    if (!unknown_sequence_) RunSequence(static_cast<char>(byte));
  } else {
    parse_ = Parse::kGround;
    // The state is already back to ground, so the byte gets its normal meaning: a carriage return
    // still acts and an Escape starts a new sequence.
    Feed(byte);
  }
}

void ScreenModel::Put(uint8_t ch) {
  At(row_, column_) = ScreenCell{ch, attr_};
  dirty_.set(row_ - 1);
  if (column_ < kScreenColumns) {
    ++column_;
    return;
  }
  // The wrap happens at once, not at the next character, so writing in column 80 of the bottom row
  // already scrolls the window.
  column_ = 1;
  LineFeed();
}

void ScreenModel::LineFeed() {
  if (row_ < bottom_) {
    ++row_;
  } else {
    ScrollWindow();
  }
}

void ScreenModel::ScrollWindow() {
  // Rows count from 1 and the array from 0, so cells_[row] is the line below. Going downwards
  // copies each line before it is overwritten.
  for (int row = top_; row < bottom_; ++row) cells_[row - 1] = cells_[row];
  cells_[bottom_ - 1].fill(ScreenCell{kBlank, attr_});
  for (int row = top_; row <= bottom_; ++row) dirty_.set(row - 1);
}

void ScreenModel::ClampIntoWindow() {
  row_ = std::clamp(row_, top_, bottom_);
  column_ = std::clamp(column_, 1, kScreenColumns);
}

void ScreenModel::RunSequence(char final) {
  auto param = [this](int i) { return i < std::min(param_count_, kMostParams) ? params_[i] : 0; };
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::max(param(0), 1);
      column_ = std::max(param(1), 1);
      ClampIntoWindow();
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      MoveCursor(final, std::max(param(0), 1));
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      // The window may have changed since the position was saved.
      ClampIntoWindow();
      break;
    case 'J':
      if (param(0) == 2) ClearWindow();
      break;
    case 'K':
      if (param(0) == 0) EraseToEndOfLine();
      break;
    case 'm':
      SelectGraphics();
      break;
    default:
      break;
  }
}

void ScreenModel::MoveCursor(char direction, int count) {
  if (direction == 'A') row_ -= count;
  if (direction == 'B') row_ += count;
  if (direction == 'C') column_ += count;
  if (direction == 'D') column_ -= count;
  ClampIntoWindow();
}

void ScreenModel::EraseToEndOfLine() {
  for (int column = column_; column <= kScreenColumns; ++column) At(row_, column) = ScreenCell{kBlank, attr_};
  dirty_.set(row_ - 1);
}

void ScreenModel::SelectGraphics() {
  // At least one parameter is read, so a bare "ESC[m" finds the 0 in params_[0] and resets.
  int count = std::clamp(param_count_, 1, kMostParams);
  for (int i = 0; i < count; ++i) {
    int code = params_[i];
    if (code == 0) {
      attr_ = kLightGreyOnBlack;
      reversed_ = false;
    } else if (code == 1) {
      attr_ |= kBrightBit;
    } else if (code == 5) {
      attr_ |= kBlinkBit;
    } else if (code == 7 && !reversed_) {
      // Swaps the two colours but leaves the bright and blink bits in place: 0x1E becomes 0x69.
      // The reversed_ test keeps a second 7 from swapping them back.
      attr_ = static_cast<uint8_t>((attr_ & (kBrightBit | kBlinkBit)) | (attr_ & kForegroundColour) << 4 |
                                   (attr_ & kBackgroundColour) >> 4);
      reversed_ = true;
    } else if (code >= 30 && code <= 37) {
      SetColour(false, code - 30);
    } else if (code >= 40 && code <= 47) {
      SetColour(true, code - 40);
    }
  }
}

void ScreenModel::SetColour(bool background, int ansi_colour) {
  uint8_t pc = SwapColourOrder(ansi_colour);
  // While reversed, a foreground choice goes to the background bits and the other way round. Code
  // 31 is ANSI 1, PC colour 4: it turns 0x07 into 0x04, but the reversed 0x70 into 0x40.
  if (background != reversed_) {
    attr_ = static_cast<uint8_t>((attr_ & ~kBackgroundColour) | pc << 4);
  } else {
    attr_ = static_cast<uint8_t>((attr_ & ~kForegroundColour) | pc);
  }
}

}  // namespace knbox
