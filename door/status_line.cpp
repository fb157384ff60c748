// The sysop's two bottom rows: the status rows and the key legend, and the
// switch for the local display (F9) that blanks or brings back the screen.
#include "door/door.h"
#include "door/status_rows.h"
#include "services/console/screen_size.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// Rows 24 and 25 lie outside the text window, so it is widened around the
// cell writes and the output position is given back afterwards.
void DrawBottomRows(ScreenModel& screen, const StatusRows& rows, const DoorState& state) {
  screen.ShowCursor(false);
  {
    const WholeScreenWindow whole(screen);
    PutStatusRows(screen, rows);
  }
  screen.SetAttr(kWhiteOnBlack);
  screen.SetCursor(state.Row, state.Column);
  screen.ShowCursor(true);
}

void BlankBottomRows(ScreenModel& screen) {
  StatusRows rows;
  rows.top.fill(ScreenCell{' ', kStatusAttr});
  rows.bottom = rows.top;
  PutStatusRows(screen, rows);
}

}  // namespace

std::string Door::ClockHhMm() { return Left(TimeText(clock_.Now()), 5); }

void Door::StatusLine() {
  TimeAccounting();
  console_.ShowCallStatus({caller.NodeNumber, shown.FullName.Text(), caller.MinutesLeftNow});
  if (caller.ScreenDisplay != -1) return;
  state.HelpLineShown = 0;
  DrawBottomRows(Screen(), ComposeStatusRows(caller, shown, state.Title + state.Version, ClockHhMm()), state);
}

void Door::ToggleHelpLine() {
  if (state.HelpLineShown == 0) {
    state.HelpLineShown = 1;
    if (caller.ScreenDisplay == -1) DrawBottomRows(Screen(), ComposeKeyLegend(caller), state);
    return;
  }
  state.HelpLineShown = 0;
  if (caller.ScreenDisplay == -1) StatusLine();
}

void Door::ToggleLocalDisplay() {
  ScreenModel& screen = Screen();
  screen.SetWindow(1, kScreenRows);
  screen.SetAttr(kLightGreyOnBlack);
  if (caller.ScreenDisplay == -1) {
    caller.ScreenDisplay = 0;
    screen.SetCursor(1, 1);
    screen.ShowCursor(false);
    screen.ClearWindow();
    return;
  }
  caller.ScreenDisplay = -1;
  BlankBottomRows(screen);
  screen.SetWindow(1, kLastTextRow);
  screen.SetCursor(1, 1);
  screen.ShowCursor(true);
  StatusLine();
}

}  // namespace knbox
