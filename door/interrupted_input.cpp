// A waiting input that the sysop's shell or chat interrupts, and its return.
#include "door/door.h"

namespace knbox {

InterruptedInput Door::InterruptInput() {
  return {SaveScreen(), state.Row, state.Column, state.InputResult};
}

void Door::ResumeInput(const InterruptedInput& input) {
  PressEnter();
  RedrawSavedScreen(input.screen);
  state.Row = input.row;
  state.Column = input.column;
  Display("", kWhite, 0, {.row = input.row, .column = input.column});
  state.InputResult = input.typed;
}

}  // namespace knbox
