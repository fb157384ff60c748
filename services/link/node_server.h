// The door's side of its node's socket: it listens, takes connections from
// the door's own user (or root) only, and greets each by what it says
// first. A `knbox --who` is answered and let go; a `knbox --attach` is
// handed over to become the console's client, or refused while one is
// attached; anything else is let go. At most four connections wait to say
// what they want: a further one pushes out the oldest, so silent clients
// cannot pile up.
#pragma once

#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/file_descriptor.h"
#include "services/link/console_protocol.h"
#include "services/link/link_peer.h"
#include "services/link/wait_set.h"

namespace knbox {

class NodeServer {
 public:
  // Listens on node's socket in the current directory, watched in waits;
  // nothing, with why for the sysop, when the call cannot be attached.
  static std::unique_ptr<NodeServer> Open(int node, WaitSet& waits, std::string& why);
  // Lets the waiting connections go and removes the socket.
  ~NodeServer();
  NodeServer(const NodeServer&) = delete;
  NodeServer& operator=(const NodeServer&) = delete;

  // Serves fd, a ready descriptor of the wait set, when it is the socket or
  // a waiting connection. status: what a --who is told. Gives the
  // connection that asks to attach while no console is attached.
  std::optional<LinkPeer> Serve(int fd, const link::NodeStatus& status);
  // The socket and the waiting connections, for a wait of their own.
  std::vector<pollfd> PollFds() const;

 private:
  NodeServer(FileDescriptor listening, std::string path, WaitSet& waits);
  void AcceptAll();
  std::optional<LinkPeer> Greet(std::vector<LinkPeer>::iterator peer, const link::Hello& hello,
                                const link::NodeStatus& status);

  FileDescriptor listening_;
  std::string path_;
  WaitSet& waits_;
  std::vector<LinkPeer> waiting_;
};

}  // namespace knbox
