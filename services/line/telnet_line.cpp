#include "services/line/telnet_line.h"

namespace knbox {

TelnetConnection::TelnetConnection(int fd, TelnetCodec& codec, bool greet) : raw_(fd, fd, false), codec_(codec) {
  if (greet) raw_.Send(codec_.Greeting());
}

// A block that was all negotiation leaves nothing waiting; the next Fill
// reads again.
size_t TelnetConnection::Fill() {
  if (Waiting() > 0) return Waiting();
  data_.clear();
  next_ = 0;
  TakeBlock();
  return Waiting();
}

bool TelnetConnection::TakeBlock() {
  if (raw_.Fill() == 0) return false;
  std::string reply;
  codec_.Receive(raw_.TakeAll(), data_, reply);
  if (!reply.empty()) raw_.Send(reply);
  return true;
}

int TelnetConnection::ReadByte() {
  if (Waiting() == 0 && Fill() == 0) return 0;
  return static_cast<unsigned char>(data_[next_++]);
}

// Everything that has arrived still goes through the codec, so a
// negotiation in it is answered and no sequence is cut in half.
void TelnetConnection::Purge() {
  do {
    data_.clear();
    next_ = 0;
  } while (TakeBlock());
}

}  // namespace knbox
