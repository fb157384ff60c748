/*
 * Switches a terminal to raw mode at once and hands back the settings it replaced.
 */
#include "services/line/terminal_mode.h"

namespace knbox {

std::optional<termios> EnterRawMode(int fd, FlowControl flow) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return std::nullopt;
  termios raw = saved;
  cfmakeraw(&raw);
  // A read waits for one byte, then returns without a timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (flow == FlowControl::kHardwareAndXonXoff) {
    raw.c_cflag |= CRTSCTS;
    raw.c_iflag |= IXON | IXOFF;
  }
  tcsetattr(fd, TCSANOW, &raw);
  return saved;
}

void RestoreMode(int fd, const termios& saved) { tcsetattr(fd, TCSANOW, &saved); }

}  // namespace knbox
