// The byte stream under the serial kit. Bytes arrive on one descriptor and
// wait in a receive buffer filled by reads that never block; sends go out on
// another descriptor (the same one for a serial device) in as few writes as
// the kernel allows. The connection is gone once the peer hangs up (end of
// file, a reset, a hang-up), the device's carrier detect drops, a send stalls
// for a minute, or the BBS signals a hang-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace knbox {

class LineConnection {
 public:
  // modem_lines: the descriptor is a serial device whose DCD is the carrier.
  LineConnection(int in_fd, int out_fd, bool modem_lines);

  // Takes in what has arrived; gives the number of bytes waiting.
  size_t Fill();
  // The next byte, or 0 when none is waiting.
  int ReadByte();
  // Drops the buffer and whatever has arrived but not been read.
  void Purge();
  bool CarrierGone();
  // Sends every byte in order; false when the connection went away first.
  bool Send(std::string_view bytes);
  // Fails quietly where the descriptor has no modem lines.
  void SetDtr(bool raised);
  int InFd() const { return in_fd_; }

 private:
  size_t Waiting() const { return buffer_.size() - next_; }
  bool PeerHungUp();
  bool CarrierDetectLow();
  bool WaitWritable();

  int in_fd_;
  int out_fd_;
  bool modem_lines_;
  bool gone_ = false;
  std::string buffer_;
  size_t next_ = 0;
};

}  // namespace knbox
