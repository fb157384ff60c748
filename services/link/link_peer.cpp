/*
 * Moves messages over one connected stream socket and keeps their order. Receive feeds the reader,
 * from which Next takes messages; Send appends to unsent_, and Flush empties it as far as the
 * socket allows. After kPending the owner has to call Flush again once the socket can be written.
 */
#include "services/link/link_peer.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace knbox {
namespace {

// A client sends a key at a time; a door sends whole screens.
constexpr size_t kDoorsReadChunk = 512;
constexpr size_t kClientsReadChunk = 8192;
// An end that lets this much wait has stopped reading.
constexpr size_t kMostUnsent = 64 * 1024;

}  // namespace

LinkPeer::LinkPeer(FileDescriptor connection, link::MessageReader reader, size_t read_chunk)
    : connection_(std::move(connection)), reader_(std::move(reader)), read_chunk_(read_chunk) {}

LinkPeer LinkPeer::DoorsEnd(FileDescriptor connection) {
  return LinkPeer(std::move(connection), link::ReaderForDoor(), kDoorsReadChunk);
}

LinkPeer LinkPeer::ClientsEnd(FileDescriptor connection) {
  return LinkPeer(std::move(connection), link::ReaderForClient(), kClientsReadChunk);
}

LinkPeer::Received LinkPeer::Receive() {
  std::array<char, kClientsReadChunk> buffer{};
  // MSG_DONTWAIT keeps the read from blocking even on a descriptor from ConnectNodeSocket, which
  // is left in blocking mode.
  const ssize_t got = recv(Fd(), buffer.data(), std::min(read_chunk_, buffer.size()), MSG_DONTWAIT);
  if (got > 0) {
    reader_.Feed(std::string_view(buffer.data(), static_cast<size_t>(got)));
    return Received::kSome;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Received::kNothing;
  return Received::kClosed;
}

LinkPeer::Sent LinkPeer::Send(link::Type type, std::string_view payload) {
  // Goes behind what already waits, so a half-sent message is finished before this one starts.
  unsent_ += link::Encode(type, payload);
  if (unsent_.size() > kMostUnsent) return Sent::kFailed;
  return Flush();
}

LinkPeer::Sent LinkPeer::Flush() {
  while (!unsent_.empty()) {
    // MSG_NOSIGNAL turns a vanished reader into an EPIPE error, hence kFailed, where SIGPIPE could
    // end the process.
    const ssize_t put = send(Fd(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (put > 0) {
      unsent_.erase(0, static_cast<size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      return Sent::kPending;
    } else {
      return Sent::kFailed;
    }
  }
  return Sent::kAll;
}

}  // namespace knbox
