// Puts the console terminal back the way the door found it when the program
// ends without closing the console: exit() from anywhere, or a signal that
// kills it. Only async-signal-safe calls run on those paths, so the bytes
// that leave the full-screen mode are worked out beforehand.
#pragma once

#include <termios.h>

#include <string_view>

namespace knbox {

// One terminal at a time: a later call replaces the earlier one.
void ArmTerminalRestore(int fd, const termios& saved, std::string_view reset_bytes);
void DisarmTerminalRestore();

}  // namespace knbox
