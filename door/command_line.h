// The door's command line as the BBS gives it: the configuration file's
// path, LOCAL for the sysop's test call, /FD for a line through a FOSSIL
// driver, and the IRQ of a directly driven UART ("/" and two characters,
// or %IRQ% for the IRQ environment variable).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace knbox {

struct CommandLineOptions {
  std::string ConfigPath;  // the first word; empty when none was given
  bool Local = false;
  bool Fossil = false;
  int16_t IrqNumber = 0;
};

// upper_tail is the command tail already upper-cased; irq_env the value of
// the IRQ environment variable. A number too large for the IRQ is error 6.
CommandLineOptions ParseCommandLine(std::string_view upper_tail, std::string_view irq_env);

}  // namespace knbox
