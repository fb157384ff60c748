// Display, the one road for text to the caller and the local screen, and
// the line ends and screen clears around it.
#include <algorithm>
#include <string_view>

#include "door/clear_home.h"
#include "door/colour_codes.h"
#include "door/door.h"
#include "services/console/screen_size.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

void ApplyCase(std::string& text, int text_case) {
  if (text_case == 1) text = UpperCase(text);
  if (text_case == -1) text = LowerCase(text);
}

// The text as ANSI callers in colour see it, and as everybody else does.
struct Copies {
  std::string coloured, plain;
};

Copies MakeCopies(const std::string& text, int fg, int bg, const DisplayOptions& options, bool raw_output,
                  bool graphics) {
  Copies copies{ColourPrefix(fg, bg, options.blink, graphics) + text, text};
  if (!options.codes) return copies;
  if (text.find_first_of("*%") != std::string::npos) StripCodes(copies.plain);
  if (!raw_output) ConvertSpans(copies.coloured, copies.plain, fg, bg, options.blink, graphics);
  return copies;
}

int CentredColumn(size_t length) {
  int spare = kScreenColumns - static_cast<int>(length);
  return spare > 1 ? spare / 2 : 1;
}

// A text that reaches column 80 of the window's last row wraps onto the row
// below, as on the caller's screen, instead of scrolling the window: the
// screen is scrolled only by line ends.
void WriteBelowTheWindow(ScreenModel& screen, std::string_view bytes) {
  const int top = screen.WindowTop();
  const int bottom = screen.WindowBottom();
  screen.SetWindow(top, kScreenRows);
  screen.WriteDevice(bytes);
  screen.SetWindow(top, bottom);
}

// What the caller is sent for the text at row, column: ANSI callers get the
// place first and the colour reset after. Built in one buffer, as it is
// made for every echoed key.
std::string CallerBytes(const Copies& copies, const CallerRecord& caller, int row, int column) {
  if (caller.AnsiDetected != -1) return copies.plain;
  const std::string& text = caller.AnsiGraphics == -1 ? copies.coloured : copies.plain;
  std::string bytes;
  bytes.reserve(text.size() + 16);
  bytes.append("\x1b[").append(PlainDigits(row)).append(";").append(PlainDigits(column)).append("f");
  bytes.append(text).append("\x1b[0m");
  return bytes;
}

// Bells repeated for a burst go out in pieces of about this size.
constexpr size_t kBellPieceBytes = 4096;

int BackgroundInRange(int bg) {
  if (bg < 0 || bg >= 32) return 0;
  return bg % 8;
}

}  // namespace

void Door::Display(std::string text, int fg, int bg, const DisplayOptions& options) {
  if (options.row != 0) state.Row = static_cast<int16_t>(options.row);
  if (options.column != 0) state.Column = static_cast<int16_t>(options.column);
  ApplyCase(text, options.text_case);
  const Copies copies = MakeCopies(text, fg, bg, options, state.RawOutput == 1, caller.AnsiGraphics != 0);

  state.Row = static_cast<int16_t>(std::clamp<int>(state.Row, 1, kLastTextRow));
  state.Column = static_cast<int16_t>(std::clamp<int>(state.Column, 1, kScreenColumns));
  if (options.centre && copies.plain.size() <= kScreenColumns) {
    state.Column = static_cast<int16_t>(CentredColumn(copies.plain.size()));
  }

  std::string output = CallerBytes(copies, caller, state.Row, state.Column);
  if (caller.ScreenDisplay == -1) {
    Screen().SetCursor(state.Row, state.Column);
    WriteBelowTheWindow(Screen(), output);
  }
  if (caller.LocalMode == 0) {
    if (options.bell) output += '\a';
    if (!output.empty()) Send(output);
  }

  state.Column =
      static_cast<int16_t>(std::min<size_t>(kScreenColumns, static_cast<size_t>(state.Column) + copies.plain.size()));
  if (options.new_line) NewLines(1);
  Screen().SetAttr(kWhiteOnBlack);
  state.RawOutput = 0;
}

// Every bell after the first sends the first one's bytes again: an empty
// text leaves Row, Column and both screens as it found them.
void Door::FullLineBell(int times) {
  if (times < 1) return;
  Display("", kWhite, 0, {.bell = true});
  if (times == 1 || caller.LocalMode != 0) return;
  const Copies copies = MakeCopies("", kWhite, 0, {}, false, caller.AnsiGraphics != 0);
  const std::string bell = CallerBytes(copies, caller, state.Row, state.Column) + '\a';
  // One piece is made and sent as often as it fits, then its head for the rest.
  const size_t left = static_cast<size_t>(times - 1);
  const size_t per_piece = std::min(left, std::max<size_t>(1, kBellPieceBytes / bell.size()));
  std::string piece;
  piece.reserve(per_piece * bell.size());
  for (size_t i = 0; i < per_piece; ++i) piece += bell;
  for (size_t k = 0; k < left / per_piece; ++k) Send(piece);
  if (left % per_piece != 0) Send(std::string_view(piece).substr(0, left % per_piece * bell.size()));
}

void Door::NewLines(int count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    if (caller.LocalMode == 0) Send("\r\n");
    // The line ends from the shared position: a text that filled its row
    // up to column 80 has already taken the local cursor to the next one.
    Screen().SetCursor(state.Row, state.Column);
    LocalWrite("\r\n");
    state.Row++;
    if (state.Row > kLastTextRow) {
      if (caller.LocalMode == 0 && state.InputResult != "\r") Send("\r\n");
      state.Row = kLastTextRow;
    }
  }
  state.Column = 1;
}

void Door::ClearScreen(int bg) {
  state.Row = 1;
  state.Column = 1;
  bg = BackgroundInRange(bg);
  auto [fore, back] = AnsiColour(kWhite, bg, caller.AnsiGraphics != 0);
  const std::string clear = fore + back + std::string(kClearAndHome);
  const bool ansi = caller.AnsiDetected == -1;

  if (caller.LocalMode == 0) Send(ansi ? clear : "\f");
  if (caller.ScreenDisplay != -1) return;
  Screen().SetCursor(1, 1);
  if (ansi) {
    LocalWrite(clear);
  } else {
    Screen().SetAttr(MakeAttr(kWhite, bg));
    Screen().ClearWindow();
  }
  StatusLine();
}

}  // namespace knbox
