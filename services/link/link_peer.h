// One end of a connection on a node's socket, as either side holds it: the
// door's end of a sysop's client, or `knbox --attach`/`--who`'s end of the
// door. A peer owns the connection's descriptor, the reader that splits
// what arrives into messages, and what is still to be sent; it receives in
// one place and sends in one place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/file_descriptor.h"
#include "services/link/console_protocol.h"

namespace knbox {

class LinkPeer {
 public:
  // The door's end of a client's connection, reading what a client sends.
  static LinkPeer DoorsEnd(FileDescriptor connection);
  // A client's end of the door's connection, reading what a door sends.
  static LinkPeer ClientsEnd(FileDescriptor connection);

  int Fd() const { return connection_.Get(); }

  enum class Received { kSome, kNothing, kClosed };
  // One read, without waiting, of what has arrived, into the reader.
  Received Receive();
  // The next whole message received; nothing when none has all arrived, or
  // when the bytes are no message this end takes (Broken tells).
  std::optional<link::Message> Next() { return reader_.Next(); }
  bool Broken() const { return reader_.Broken(); }

  enum class Sent { kAll, kPending, kFailed };
  // Queues the message and sends what the connection takes now. kFailed:
  // the connection is broken, or the other end has let so much wait unsent
  // that it has stopped reading.
  Sent Send(link::Type type, std::string_view payload = {});
  // Sends what waits, as much as the connection takes now.
  Sent Flush();
  bool HasUnsent() const { return !unsent_.empty(); }

 private:
  LinkPeer(FileDescriptor connection, link::MessageReader reader, size_t read_chunk);

  FileDescriptor connection_;
  link::MessageReader reader_;
  size_t read_chunk_;
  std::string unsent_;
};

}  // namespace knbox
