// A caller on a telnet socket the BBS left open: the socket's raw byte
// stream with the telnet codec between it and the serial kit. Negotiation
// is answered as it arrives; the kit sees only the caller's data.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "services/line/connection.h"
#include "services/line/line_connection.h"
#include "services/line/telnet_codec.h"

namespace knbox {

class TelnetConnection : public Connection {
 public:
  // greet: the socket is new to this codec, so the door's own requests go
  // out first.
  TelnetConnection(int fd, TelnetCodec& codec, bool greet);

  size_t Fill() override;
  size_t Waiting() const override { return data_.size() - next_; }
  int ReadByte() override;
  std::string_view Peek() const override { return std::string_view(data_).substr(next_); }
  void Skip(size_t count) override { next_ += std::min(count, Waiting()); }
  void Purge() override;
  bool CarrierGone() override { return Waiting() > 0 ? raw_.KnownGone() : raw_.CarrierGone(); }
  bool KnownGone() const override { return raw_.KnownGone(); }
  bool Send(std::string_view bytes) override { return raw_.Send(codec_.Encode(bytes)); }
  bool SendInBurst(std::string_view bytes) override { return raw_.SendInBurst(codec_.Encode(bytes)); }
  // A socket has no DTR.
  void SetDtr(bool) override {}
  void Drain(int64_t most_ms) override { raw_.Drain(most_ms); }
  int InFd() const override { return raw_.InFd(); }

 private:
  // Reads one block from the socket and decodes it; false when none came.
  bool TakeBlock();

  LineConnection raw_;
  TelnetCodec& codec_;
  std::string data_;  // the caller's bytes, decoded
  size_t next_ = 0;
};

}  // namespace knbox
