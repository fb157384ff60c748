// The sysop's switch for the local display (F9).
#include "door/door.h"
#include "door/status_rows.h"

namespace knbox {
namespace {

constexpr uint8_t kLightGreyOnBlack = 0x07;

void BlankBottomRows(ScreenModel& screen) {
  StatusRows rows;
  rows.top.fill(ScreenCell{' ', kStatusAttr});
  rows.bottom = rows.top;
  PutStatusRows(screen, rows);
}

}  // namespace

void Door::ToggleLocalDisplay() {
  ScreenModel& screen = Screen();
  // The window spans all 25 rows before the branch, so switching off clears the two rows below the
  // text area as well.
  screen.SetWindow(1, 25);
  screen.SetAttr(kLightGreyOnBlack);
  if (caller.ScreenDisplay == -1) {
    // LocalWrite draws only while this is -1, so from here its output skips the sysop's screen.
    caller.ScreenDisplay = 0;
    screen.SetCursor(1, 1);
    screen.ShowCursor(false);
    screen.ClearWindow();
    return;
  }
  caller.ScreenDisplay = -1;
  BlankBottomRows(screen);
  screen.SetWindow(1, 23);
  screen.SetCursor(1, 1);
  screen.ShowCursor(true);
  StatusLine();
}

}  // namespace knbox
