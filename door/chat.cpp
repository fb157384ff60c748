// Sysop chat (F10): a shared page on which sysop and caller type, ended by
// the sysop's Escape; the interrupted input goes on afterwards and the
// minutes spent chatting are given back to the caller.
#include "door/door.h"
#include "door/time_rules.h"
#include "services/console/screen_size.h"

namespace knbox {
namespace {}  // namespace

void Door::SysopChat() {
  int16_t display_before = caller.ScreenDisplay;
  caller.ScreenDisplay = -1;
  const InterruptedInput interrupted = InterruptInput();

  ClearScreen(0);
  int start_minute = GetClock().Now().MinuteOfDay();
  Display("Sysop CHAT active at " + ClockHhMm(), kWhite, 0, {.new_line = true});

  state.ChatActive = 1;
  state.Row = 3;
  state.Column = 1;
  InputRequest line{.fg = kLightGreen,
                    .bg = 0,
                    .auto_return = true,
                    .prompt = "",
                    .prompt_fg = kLightCyan,
                    .prompt_bg = 0,
                    .echo = true};
  for (;;) {
    Screen().SetCursor(state.Row, state.Column);
    if (state.InputResult == "\x1b") break;
    LineInput(line);
  }
  state.EndInputNow = false;

  state.InputResult.clear();
  NewLines(2);
  int end_minute = GetClock().Now().MinuteOfDay();
  Display("Sysop CHAT ended at " + ClockHhMm(), kWhite, 0, {.new_line = true});
  state.TimeAdjust = static_cast<int16_t>(state.TimeAdjust - ChatMinutes(start_minute, end_minute));
  StatusLine();

  state.ChatActive = 0;
  caller.ScreenDisplay = display_before;
  if (caller.ScreenDisplay == 0) {
    Screen().SetAttr(kLightGreyOnBlack);
    Screen().SetWindow(1, kScreenRows);
    Screen().ClearWindow();
  }

  ResumeInput(interrupted);
}

}  // namespace knbox
