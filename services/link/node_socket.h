// The node's socket: `.knbox-node<N>.sock` in the play directory, on which a
// running door serves the sysop's `knbox --attach N` and `knbox --who`. It
// is a Unix-domain stream socket of mode 0600 whose descriptors are
// close-on-exec; only a peer of the door's own user, or root, is served.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/file_descriptor.h"

namespace knbox {

std::string NodeSocketName(int node);
// The node a file name is the socket of; nothing for any other name.
std::optional<int> NodeOfSocketName(std::string_view name);

struct NodeSocketClaim {
  enum class Outcome { kListening, kInUse, kFailed };
  Outcome outcome = Outcome::kFailed;
  FileDescriptor fd;  // kListening: the listening socket, non-blocking
  std::string why;
};

// Listens on path. A socket file that nobody answers on is what a door that
// died left behind, and is replaced; one that answers belongs to a door that
// is running on the node (kInUse). Anything but a socket there is left alone.
NodeSocketClaim ListenOnNodeSocket(const std::string& path);

// A connection to a door's socket; an empty descriptor (-1), with errno
// set, when none is made (EAGAIN: the door is not taking connections now).
FileDescriptor ConnectNodeSocket(const std::string& path);

// A door is running on the socket at path: it takes connections, or is too
// busy to take one now (its backlog is full).
bool DoorAnswers(const std::string& path);

// The peer of a connection is of this process's user, or root.
bool PeerMayConnect(int fd);

}  // namespace knbox
