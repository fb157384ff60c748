// Which terminal is the sysop's console: the one KNBOX_CONSOLE names ("none"
// for no console), else the door's own terminal when standard input and
// output are one and the caller's line is not on them; else none, and the
// door runs headless.
#pragma once

#include <string>

namespace knbox {

struct ConsoleSurroundings {
  std::string named;  // KNBOX_CONSOLE
  bool stdio_is_line = false;
  bool stdin_is_terminal = false;
  bool stdout_is_terminal = false;
  std::string stdin_terminal;  // path of standard input's terminal
};

// The console terminal's path; "" for none.
std::string ChooseConsoleDevice(const ConsoleSurroundings& around);

}  // namespace knbox
