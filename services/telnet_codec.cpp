#include "services/telnet_codec.h"

#include <libtelnet.h>

#include <new>

namespace knbox {
namespace {

// What the door agrees to: binary both ways, its own echo and
// suppress-go-ahead, and the caller's suppress-go-ahead.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetCodec::TelnetCodec() : telnet_(telnet_init(kOptions, OnEvent, 0, this)) {
  if (!telnet_) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

std::string TelnetCodec::Greeting() {
  std::string out;
  out_ = &out;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  out_ = nullptr;
  return out;
}

void TelnetCodec::Receive(std::string_view raw, std::string& data, std::string& reply) {
  data_ = &data;
  out_ = &reply;
  telnet_recv(telnet_, raw.data(), raw.size());
  data_ = nullptr;
  out_ = nullptr;
}

std::string TelnetCodec::Encode(std::string_view data) {
  std::string out;
  out_ = &out;
  telnet_send(telnet_, data.data(), data.size());
  out_ = nullptr;
  return out;
}

// Negotiation, sub-negotiation and commands are libtelnet's business: it
// answers what needs answering through the send event, and none of it is
// the caller's data. A protocol error only costs the sequence it spoiled.
void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& codec = *static_cast<TelnetCodec*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      codec.TakeData({event->data.buffer, event->data.size});
      break;
    case TELNET_EV_SEND:
      if (codec.out_) codec.out_->append(event->data.buffer, event->data.size);
      break;
    default:
      break;
  }
}

// A telnet client ends a line with CR NUL or CR LF; the door wants the CR.
void TelnetCodec::TakeData(std::string_view bytes) {
  if (!data_) return;
  for (char c : bytes) {
    const bool dropped = after_cr_ && (c == '\0' || c == '\n');
    after_cr_ = c == '\r';
    if (!dropped) *data_ += c;
  }
}

}  // namespace knbox
