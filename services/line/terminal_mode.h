// Raw mode for a terminal that carries the caller's line: the settings found
// are kept so they can be put back exactly when the line is released.
#pragma once

#include <termios.h>

#include <optional>

namespace knbox {

enum class FlowControl { kNone, kHardwareAndXonXoff };

// Puts fd in raw mode (speed, HUPCL and CLOCAL as they were) and gives the
// settings it had; nothing when fd is not a terminal.
std::optional<termios> EnterRawMode(int fd, FlowControl flow);
void RestoreMode(int fd, const termios& saved);

}  // namespace knbox
