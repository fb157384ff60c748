// Clearing a line of both screens from a position to its end.
#include "door/door.h"

namespace knbox {

void Door::ClearToEol(int row, int column, int bg) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  auto [fore, back] = AnsiColour(kWhite, bg, caller.AnsiGraphics != 0);
  const std::string clear = fore + back + "\x1b[0K";

  // No line end after the clear: at the bottom row of the window it would
  // scroll the sysop's screen, and the cursor is placed again below anyway.
  if (caller.ScreenDisplay == -1) {
    Screen().SetCursor(row, column);
    LocalWrite(clear);
  }
  if (caller.LocalMode == 0) {
    Display("", 0, 0, {.row = row, .column = column});
    Send(clear);
  }
  Display("", kWhite, 0);
  Screen().SetCursor(state.Row, state.Column);
}

}  // namespace knbox
