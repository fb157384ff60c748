// The sysop's own terminal in a whole-call test: the built knbox run with
// the test's arguments (`--attach N`, `--who`) in a pseudo-terminal of
// 80 x 25 whose other side the test holds, its output drawn on a
// TerminalScreen.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/terminal_screen.h"

namespace knbox::e2e {

class SysopTerminal {
 public:
  SysopTerminal(const PlayDir& dir, std::vector<std::string> args, std::map<std::string, std::string> env = {});
  ~SysopTerminal();
  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;

  void Type(std::string_view bytes);
  // Reads what the program has written so far, waiting at most ms.
  void Pump(int ms = 0);
  const TerminalScreen& Screen() const { return screen_; }
  const std::string& Output() const { return output_; }
  bool Running();
  // The exit code, or -1 on the deadline (the program is then killed).
  int Wait(Call::Ms deadline = Call::kDeadline);

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  std::string output_;
  TerminalScreen screen_;
};

}  // namespace knbox::e2e
