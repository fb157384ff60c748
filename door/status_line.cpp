// The status rows and the key legend on the sysop's screen.
#include "door/door.h"
#include "door/status_rows.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr uint8_t kWhiteOnBlack = 0x0F;

// Rows 24 and 25 lie outside the text window, so it is widened around the
// cell writes and the output position is given back afterwards.
void DrawBottomRows(ScreenModel& screen, const StatusRows& rows, const DoorState& state) {
  screen.ShowCursor(false);
  screen.SetWindow(1, 25);
  PutStatusRows(screen, rows);
  screen.SetWindow(1, 23);
  screen.SetAttr(kWhiteOnBlack);
  screen.SetCursor(state.Row, state.Column);
  screen.ShowCursor(true);
}

}  // namespace

std::string Door::ClockHhMm() { return Left(TimeText(clock_.Now()), 5); }

void Door::StatusLine() {
  TimeAccounting();
  if (caller.ScreenDisplay != -1) return;
  state.HelpLineShown = 0;
  DrawBottomRows(Screen(), ComposeStatusRows(caller, state.Title + state.Version, ClockHhMm()),
                 state);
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

}  // namespace knbox
