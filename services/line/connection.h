// The byte stream under the serial kit, whatever carries it: a serial
// device, the BBS's standard input and output, or a telnet socket. Reads
// never block and take in blocks; what has arrived is counted without
// looking at the line again; sends go out whole unless the connection is
// gone, waiting for room while the line is busy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace knbox {

class Connection {
 public:
  virtual ~Connection() = default;
  // Takes in what has arrived when nothing is waiting (one read at most);
  // gives the number of bytes waiting.
  virtual size_t Fill() = 0;
  // Bytes taken in and not yet read, without looking at the line.
  virtual size_t Waiting() const = 0;
  // The next byte, or 0 when none is waiting.
  virtual int ReadByte() = 0;
  // What is waiting, unread; Skip takes count of it (at most all).
  virtual std::string_view Peek() const = 0;
  virtual void Skip(size_t count) = 0;
  // Drops the buffer and whatever has arrived but not been read.
  virtual void Purge() = 0;
  // Looks at the line only when nothing is waiting: bytes the caller sent
  // before going are read first.
  virtual bool CarrierGone() = 0;
  // Already found gone, known without looking at the line.
  virtual bool KnownGone() const = 0;
  // Sends every byte in order; false when the connection went away first.
  // What the line takes at once goes in one write, the rest waits for room.
  virtual bool Send(std::string_view bytes) = 0;
  // The same for a sender with more to follow at once: it waits for room
  // from the start, so a burst goes out in as few writes as the line takes.
  virtual bool SendInBurst(std::string_view bytes) = 0;
  // Fails quietly where the descriptor has no modem lines.
  virtual void SetDtr(bool raised) = 0;
  // Waits, at most most_ms, until what was sent has left for the caller.
  virtual void Drain(int64_t most_ms) = 0;
  virtual int InFd() const = 0;
};

}  // namespace knbox
