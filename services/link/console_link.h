// The door's console as the sysop may have it from any terminal: the door's
// own console (a terminal, or none when it runs headless) and, on the node's
// socket, one attached `knbox --attach` that is shown the same screen and
// types into the same keyboard; `knbox --who` questions are answered in
// passing. The terminal, the socket and its connections all wait on one
// epoll descriptor, so a door that nobody attaches to wakes no more often
// than one without the socket.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/console/local_console.h"

namespace knbox {

// Tells the sysop about a socket the door could not serve, on a path that
// never reaches the caller's line.
using SysopNotice = std::function<void(const std::string&)>;

// The socket is opened in the current directory once the call's node is
// known: at the first ShowCallStatus. It is removed when the console ends.
std::unique_ptr<LocalConsole> MakeLinkedConsole(std::unique_ptr<LocalConsole> own, SysopNotice tell);

}  // namespace knbox
