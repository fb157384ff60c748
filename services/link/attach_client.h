// The sysop's end of the doors' node sockets: `knbox --attach N` makes the
// terminal it runs in the local console of the door on node N until Ctrl-]
// is pressed, and `knbox --who` asks every door in the play directory who
// is on. Both work in dir (the current directory when empty), use only
// sockets they trust (node_socket.h), send a door only the keys the sysop
// types, and run a shell only for an F5 typed here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/link/console_protocol.h"

namespace knbox {

// The key that detaches the console (Ctrl-]).
constexpr char kDetachKey = 0x1D;

struct AttachOutcome {
  int exit_code = 0;
  std::string message;  // for the sysop once the terminal is his again
};

AttachOutcome AttachConsole(const std::string& dir, int node);

// One node socket of the play directory: the door's answer, or nothing when
// a door holds the socket but did not answer in time, or when the socket
// is not trusted (refused says why and whose it is; node_socket.h).
struct NodeAnswer {
  int node = 0;
  std::optional<link::NodeStatus> status{};
  std::string refused{};
};

// The nodes with a door running, or a socket not trusted, by node number;
// every door is asked at once. problem is set when the directory cannot be
// entered.
std::vector<NodeAnswer> AskPlayingNodes(const std::string& dir, std::string& problem);

// One line of the listing (no line end): the name with control bytes
// blanked, cut to its width, and shown as UTF-8.
std::string WhoLine(const NodeAnswer& answer);

}  // namespace knbox
