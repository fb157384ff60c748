// The sysop's shell (F5), run inside a waiting input: the caller is told,
// the console terminal gets the shell, and the input goes on afterwards.
// Here too the interrupting of a waiting input and its return, which the
// shell and the chat share.
#include "door/door.h"

namespace knbox {

InterruptedInput Door::InterruptInput() { return {SaveScreen(), state.Row, state.Column, state.InputResult}; }

void Door::ResumeInput(const InterruptedInput& input) {
  PressEnter();
  RedrawSavedScreen(input.screen);
  state.Row = input.row;
  state.Column = input.column;
  Display("", kWhite, 0, {.row = input.row, .column = input.column});
  state.InputResult = input.typed;
}

void Door::ShellToDos() {
  // The shell runs on the console terminal only: without one there is no F5.
  if (!Console().Attached()) return;

  const InterruptedInput interrupted = InterruptInput();

  NewLines(1);
  Display("Sysop has exited to DOS ...", kLightRed, 0, {.new_line = true});
  NewLines(1);

  ScreenModel& screen = Screen();
  state.WideWindow = true;
  {
    const WholeScreenWindow whole(screen);
    screen.ClearWindow();
    FlushLine();
    Console().RunShell();
    screen.ClearWindow();
  }
  state.WideWindow = false;
  // The caller waited for the sysop, not the other way round.
  state.LastActivity = SecondsNow();

  ClearScreen(0);
  NewLines(2);
  Display("I'm back. Thanks for waiting!", kLightCyan, 0, {.new_line = true, .centre = true});

  ResumeInput(interrupted);
}

}  // namespace knbox
