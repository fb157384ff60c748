// The sysop's shell (F5), run inside a waiting input: the caller is told,
// the console terminal gets the shell, and the input goes on afterwards.
#include "door/door.h"

namespace knbox {
namespace {

constexpr int kLightRed = 12, kLightCyan = 11, kWhite = 15;

}  // namespace

void Door::ShellToDos() {
  // The shell runs on the console terminal only: without one there is no F5.
  if (!Console().Attached()) return;

  ScreenImage saved = SaveScreen();
  int16_t row = state.Row, column = state.Column;
  std::string typed = state.InputResult;

  NewLines(1);
  Display("Sysop has exited to DOS ...", kLightRed, 0, {.new_line = true});
  NewLines(1);

  ScreenModel& screen = Screen();
  state.WideWindow = true;
  screen.SetWindow(1, 25);
  screen.ClearWindow();
  Console().RunShell();
  screen.ClearWindow();
  screen.SetWindow(1, 23);
  state.WideWindow = false;
  // The caller waited for the sysop, not the other way round.
  state.LastActivity = SecondsNow();

  ClearScreen(0);
  NewLines(2);
  Display("I'm back. Thanks for waiting!", kLightCyan, 0, {.new_line = true, .centre = true});

  PressEnter();
  RedrawSavedScreen(saved);
  state.Row = row;
  state.Column = column;
  Display("", kWhite, 0, {.row = row, .column = column});
  state.InputResult = typed;
}

}  // namespace knbox
