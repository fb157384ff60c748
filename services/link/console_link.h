// The door's console as the sysop may have it from any terminal: the door's
// own console (a terminal, or none when it runs headless) and, once the
// door serves its node's socket (ServeNode), one attached `knbox --attach`
// that is shown the same screen and types into the same keyboard, and runs
// the shell when F5 is pressed there; `knbox --who` questions are answered
// in passing. The terminal, the socket and its connections all wait on one
// descriptor (wait_set.h), read once per wait.
#pragma once

#include <memory>

#include "services/console/local_console.h"

namespace knbox {

// The socket is removed when the console ends.
std::unique_ptr<LocalConsole> MakeLinkedConsole(std::unique_ptr<LocalConsole> own);

}  // namespace knbox
