// Runs the sysop's shell ($SHELL, else /bin/sh) interactively with the
// console terminal as its standard input, output and error, and waits for
// it to end. Nothing else the door holds open reaches the shell: every
// other descriptor is close-on-exec.
#pragma once

namespace knbox {

// False when the shell could not be started.
bool RunShellOnTerminal(int terminal_fd);

}  // namespace knbox
