// The sysop key handler: every local key pressed while LineInput waits.
#include "door/sysop_keys.h"

#include "door/door.h"
#include "door/status_rows.h"
#include "services/console/pc_keys.h"

namespace knbox {
namespace {

constexpr int kMinutesPerPress = 5;

// Multiplying by 256 keeps extended keys clear of one-character codes, so a single switch can tell
// both apart.
constexpr int32_t Extended(int scan_code) { return scan_code * 256; }

SysopStep ToggleShownInLegend(int16_t& flag, DoorState& state) {
  flag = ToggledFlag(flag);
  // With this at 0, ToggleHelpLine draws the legend again with the new mark instead of replacing
  // it with the status rows.
  state.HelpLineShown = 0;
  return SysopStep::kToggleHelpLine;
}

// PCBoard's next-caller mark: set, or cleared when it is already set.
SysopStep ToggleSysopNext(const char* mark, CallerRecord& caller) {
  // With X set, ALT-X clears it to a blank and ALT-N replaces it with N. Other drop files' records
  // stay unchanged.
  if (PcboardDropFile(caller)) caller.SysopNext = caller.SysopNext == mark ? " " : mark;
  return SysopStep::kStatusLineWhenShown;
}

}  // namespace

int16_t ToggledFlag(int16_t flag) { return flag == -1 ? 0 : -1; }

SysopStep ApplySysopKey(int32_t key_code, CallerRecord& caller, DoorState& state) {
  switch (key_code) {
    case Extended(scan::kUp):
      // AccountTime subtracts TimeAdjust from the minutes left, so taking 5 off it gives the
      // caller five more minutes once StatusLine recounts the time.
      state.TimeAdjust = static_cast<int16_t>(state.TimeAdjust - kMinutesPerPress);
      return SysopStep::kStatusLine;
    case Extended(scan::kDown):
      state.TimeAdjust = static_cast<int16_t>(state.TimeAdjust + kMinutesPerPress);
      return SysopStep::kStatusLine;
    case Extended(scan::kLeft):
      caller.SecurityLevel -= 1;
      return SysopStep::kStatusLine;
    case Extended(scan::kRight):
      caller.SecurityLevel += 1;
      return SysopStep::kStatusLine;
    case Extended(scan::kHome):
      return SysopStep::kToggleHelpLine;
    case Extended(scan::kF3):
      return ToggleShownInLegend(caller.PrinterOn, state);
    case Extended(scan::kF4):
      return ToggleShownInLegend(caller.PageBell, state);
    case Extended(scan::kF7):
      return ToggleShownInLegend(caller.CallerAlarm, state);
    case Extended(scan::kF5):
      return SysopStep::kShell;
    case Extended(scan::kF8):
      return SysopStep::kEndCall;
    case Extended(scan::kF9):
      return SysopStep::kToggleDisplay;
    case Extended(scan::kF10):
      // F10 is ignored during a chat, so a second chat can't start inside the first.
      return state.ChatActive ? SysopStep::kNothing : SysopStep::kChat;
    case Extended(scan::kAltX):
      return ToggleSysopNext("X", caller);
    case Extended(scan::kAltN):
      return ToggleSysopNext("N", caller);
    case kEscapeKey:
      // Escape counts only during a chat, where it becomes the input's result and ends the wait.
      if (state.ChatActive) {
        state.InputResult = "\x1b";
        state.EndInputNow = true;
      }
      return SysopStep::kNothing;
    default:
      return SysopStep::kNothing;
  }
}

void Door::SysopKey() {
  switch (ApplySysopKey(state.LastKeyCode, caller, state)) {
    case SysopStep::kNothing:
      return;
    case SysopStep::kStatusLine:
      // Runs even with the local display off, because StatusLine also recounts the time and passes
      // the new figures to the console.
      StatusLine();
      return;
    case SysopStep::kStatusLineWhenShown:
      if (caller.ScreenDisplay == -1) StatusLine();
      return;
    case SysopStep::kToggleHelpLine:
      ToggleHelpLine();
      return;
    case SysopStep::kShell:
      ShellToDos();
      return;
    case SysopStep::kEndCall:
      state.EndReason = CallEnd::kSysop;
      // EndReason must be set before this call, and EndCall must not come back: no return follows,
      // so control would run on into the display toggle.
      EndCall("Y");
    case SysopStep::kToggleDisplay:
      ToggleLocalDisplay();
      return;
    case SysopStep::kChat:
      SysopChat();
      return;
  }
}

}  // namespace knbox
