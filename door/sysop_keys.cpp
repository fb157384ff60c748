// The sysop key handler: every local key pressed while LineInput waits.
#include "door/door.h"
#include "door/sysop_key_action.h"

namespace knbox {

void Door::SysopKey() {
  switch (ApplySysopKey(state.LastKeyCode, caller, state)) {
    case SysopStep::kNothing:
      return;
    case SysopStep::kStatusLine:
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
