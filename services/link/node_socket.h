// The node's socket: `.knbox-node<N>.sock` in the play directory, on which a
// running door serves the sysop's `knbox --attach N` and `knbox --who`. It
// is a Unix-domain stream socket of mode 0600 whose descriptors are
// close-on-exec; only a peer of the door's own user, or root, is served.
//
// The play directory is often writable by other users (several services
// of a BBS share its tree), so what stands at a socket's path may be
// theirs. Either end trusts a socket only when the path is the socket
// itself, not a symbolic link, and both the file and the process listening
// on it (SO_PEERCRED) belong to a trusted user: this process's own, root,
// and for root also the play directory's owner, whose doors root's sysop
// attaches to. Nothing is ever sent on a socket that fails.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "services/file_descriptor.h"

namespace knbox {

std::string NodeSocketName(int node);
// The node a file name is the socket of; nothing for any other name.
std::optional<int> NodeOfSocketName(std::string_view name);

struct NodeSocketClaim {
  // kForeign: a link or another user's socket stands there (why names
  // whose); it is left alone, and nothing connects to it.
  enum class Outcome { kListening, kInUse, kForeign, kFailed };
  Outcome outcome = Outcome::kFailed;
  FileDescriptor fd;  // kListening: the listening socket, non-blocking
  std::string why;
};

// Listens on path. A trusted socket file that nobody answers on is what a
// door that died left behind, and is replaced; one that answers belongs to
// a door that is running on the node (kInUse). Anything else there, a
// socket that is not trusted included, is left alone.
NodeSocketClaim ListenOnNodeSocket(const std::string& path);

// A connection to whatever listens on path, unchecked; an empty descriptor
// (-1), with errno set, when none is made (EAGAIN: the listener is not
// taking connections now).
FileDescriptor ConnectNodeSocket(const std::string& path);

// A connection to the door on path, made only when the socket is trusted.
struct DoorConnection {
  enum class Outcome {
    kConnected,  // fd: a trusted door's connection, nothing sent on it yet
    kNoDoor,     // nothing there, or a socket nobody listens on (a dead door's)
    kBusy,       // a trusted door too busy to take a connection now
    kNotSocket,  // a file or folder that is no socket
    kUntrusted,  // a symbolic link, or another user's socket or door
  };
  Outcome outcome = Outcome::kNoDoor;
  FileDescriptor fd;
  // What was found, for the sysop: the error for kNoDoor; what stands at
  // path and whose it is for kNotSocket and kUntrusted.
  std::string why;
};
DoorConnection ConnectToDoor(const std::string& path);

// The peer of a connection is of this process's user, or root.
bool PeerMayConnect(int fd);

}  // namespace knbox
