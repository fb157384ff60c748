// The byte stream under the serial kit. Bytes arrive on one descriptor and
// wait in a receive buffer; a read is made only when the buffer is empty,
// so a burst costs one system call a block, not one a byte. Sends go out
// on another descriptor (the same one for a serial device); a send the line
// cannot take at once waits inside write(), so a burst goes out in a few
// large writes. The connection is gone once the peer hangs up (end of file,
// a reset, a hang-up), the device's carrier detect drops, a send stalls for
// a minute, or the BBS signals a hang-up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "services/line/connection.h"

namespace knbox {

class LineConnection : public Connection {
 public:
  // modem_lines: the descriptor is a serial device whose DCD is the carrier.
  LineConnection(int in_fd, int out_fd, bool modem_lines);

  size_t Fill() override;
  size_t Waiting() const override { return end_ - next_; }
  int ReadByte() override;
  std::string_view Peek() const override { return std::string_view(buffer_).substr(next_, Waiting()); }
  void Skip(size_t count) override { next_ += std::min(count, Waiting()); }
  void Purge() override;
  bool CarrierGone() override;
  bool KnownGone() const override;
  bool Send(std::string_view bytes) override;
  bool SendInBurst(std::string_view bytes) override;
  void SetDtr(bool raised) override;
  // A pseudo-terminal cannot tell when its other side has read: the wait
  // runs its whole time there, unless that side hangs up.
  void Drain(int64_t most_ms) override;
  int InFd() const override { return in_fd_; }

  // Everything waiting, handed over at once.
  std::string TakeAll();

 private:
  bool PeerHungUp();
  bool CarrierDetectLow();
  bool WriteWaiting(std::string_view bytes);
  bool WaitWritable();

  int in_fd_;
  int out_fd_;
  bool modem_lines_;
  bool gone_ = false;
  // Holds one block; bytes next_ to end_ are waiting.
  std::string buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace knbox
