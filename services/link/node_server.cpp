/*
 * Runs a node's listening socket and sorts its clients by their first message. Open claims the
 * socket; after that a ready descriptor goes to Serve, which accepts new connections or reads a
 * waiting one, and passes a whole hello to Greet. Accepted connections stay in waiting_ until
 * then, and leave it either moved out to the caller, as the console's client, or erased.
 */
#include "services/link/node_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "services/link/node_socket.h"

namespace knbox {
namespace {

constexpr size_t kMostWaiting = 4;

std::string Refusal(const std::string& why) { return why.substr(0, link::kMostRefusalLength); }

}  // namespace

std::unique_ptr<NodeServer> NodeServer::Open(int node, WaitSet& waits, std::string& why) {
  const std::string path = NodeSocketName(node);
  NodeSocketClaim claim = ListenOnNodeSocket(path);
  if (claim.outcome == NodeSocketClaim::Outcome::kInUse) {
    why = "node " + std::to_string(node) + " has another door running (" + path + "): this call cannot be attached";
    return nullptr;
  }
  if (claim.outcome == NodeSocketClaim::Outcome::kForeign) {
    why = claim.why + "; left alone, so this call cannot be attached";
    return nullptr;
  }
  if (claim.outcome == NodeSocketClaim::Outcome::kFailed) {
    why = claim.why + ": this call cannot be attached";
    return nullptr;
  }
  // Only kListening gets here, with claim.fd the listening socket. The constructor is private, out
  // of reach of std::make_unique, hence the plain new.
  return std::unique_ptr<NodeServer>(new NodeServer(std::move(claim.fd), path, waits));
}

NodeServer::NodeServer(FileDescriptor listening, std::string path, WaitSet& waits)
    : listening_(std::move(listening)), path_(std::move(path)), waits_(waits) {
  waits_.Watch(listening_.Get());
}

NodeServer::~NodeServer() {
  waiting_.clear();
  listening_.Close();
  unlink(path_.c_str());
}

std::optional<LinkPeer> NodeServer::Serve(int fd, const link::NodeStatus& status) {
  if (fd == listening_.Get()) {
    AcceptAll();
    return std::nullopt;
  }
  auto peer = std::find_if(waiting_.begin(), waiting_.end(), [fd](const LinkPeer& p) { return p.Fd() == fd; });
  if (peer == waiting_.end()) return std::nullopt;
  const LinkPeer::Received received = peer->Receive();
  if (received == LinkPeer::Received::kNothing) return std::nullopt;
  std::optional<link::Message> message = peer->Next();
  // A hello that has arrived only in part keeps its place in waiting_, and a later Serve completes
  // it.
  if (!message) {
    if (received == LinkPeer::Received::kClosed || peer->Broken()) waiting_.erase(peer);
    return std::nullopt;
  }
  std::optional<link::Hello> hello;
  if (message->type == link::Type::kHello) hello = link::ParseHello(message->payload);
  if (!hello) {
    waiting_.erase(peer);
    return std::nullopt;
  }
  return Greet(peer, *hello, status);
}

std::vector<pollfd> NodeServer::PollFds() const {
  std::vector<pollfd> fds = {{listening_.Get(), POLLIN, 0}};
  for (const LinkPeer& peer : waiting_) fds.push_back({peer.Fd(), POLLIN, 0});
  return fds;
}

void NodeServer::AcceptAll() {
  // Takes at most five connections a call, so a rush of clients cannot hold the door here. The
  // listening socket is non-blocking, so accept4 fails at once when none is left.
  for (size_t accepted = 0; accepted <= kMostWaiting; ++accepted) {
    FileDescriptor connection(accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.Get() < 0) return;
    // Checked before the oldest is pushed out, so a stranger's connection cannot cost a waiting
    // client its place.
    if (!PeerMayConnect(connection.Get())) continue;
    if (waiting_.size() >= kMostWaiting) waiting_.erase(waiting_.begin());
    waits_.Watch(connection.Get());
    waiting_.push_back(LinkPeer::DoorsEnd(std::move(connection)));
  }
}

// A who or a refused attach is answered and let go: its socket buffer is
// empty, so the whole answer fits.
std::optional<LinkPeer> NodeServer::Greet(std::vector<LinkPeer>::iterator peer, const link::Hello& hello,
                                          const link::NodeStatus& status) {
  if (hello.version != link::kVersion) {
    peer->Send(link::Type::kRefused, Refusal("the door speaks another version of the console link"));
  } else if (hello.purpose == link::Purpose::kWho) {
    peer->Send(link::Type::kStatus, link::StatusPayload(status));
  } else if (status.console_attached) {
    peer->Send(link::Type::kRefused,
               Refusal("Node " + std::to_string(status.call.node) + " already has a console attached."));
  } else {
    // Moved out before erase destroys the element. Keys that were read along with the hello travel
    // in the client's reader, and since they have left the socket, no further readiness announces
    // them.
    LinkPeer client = std::move(*peer);
    waiting_.erase(peer);
    return client;
  }
  waiting_.erase(peer);
  return std::nullopt;
}

}  // namespace knbox
