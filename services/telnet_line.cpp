#include "services/telnet_line.h"

namespace knbox {

TelnetConnection::TelnetConnection(int fd, TelnetCodec& codec, bool greet)
    : raw_(fd, fd, false), codec_(codec) {
  if (greet) raw_.Send(codec_.Greeting());
}

size_t TelnetConnection::Fill() {
  if (next_ == data_.size()) {
    data_.clear();
    next_ = 0;
  }
  const size_t arrived = raw_.Fill();
  if (arrived == 0) return Waiting();
  std::string raw;
  raw.reserve(arrived);
  for (size_t k = 0; k < arrived; ++k) raw += static_cast<char>(raw_.ReadByte());
  std::string reply;
  codec_.Receive(raw, data_, reply);
  if (!reply.empty()) raw_.Send(reply);
  return Waiting();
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
  } while (Fill() > 0);
}

}  // namespace knbox
