#include "services/line/telnet_codec.h"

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

// Longer than any terminal type, window size or environment a client sends.
constexpr size_t kLongestSubnegotiation = 4096;

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;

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
  const std::string kept = CutLongSubnegotiation(raw);
  telnet_recv(telnet_, kept.data(), kept.size());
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

// Follows the stream byte by byte the way libtelnet does and leaves out a
// sub-negotiation's body bytes past the longest one kept, so libtelnet never
// collects them (its own overflow would hand them to the game as data). An
// IAC in such a body waits for the next byte: IAC IAC is body and goes, any
// other command ends the sub-negotiation and passes on.
std::string TelnetCodec::CutLongSubnegotiation(std::string_view raw) {
  std::string kept;
  kept.reserve(raw.size());
  const auto after_iac = [](unsigned char b) {
    if (b == kSb) return Place::kSubOption;
    if (b >= kWill && b <= kDont) return Place::kOption;
    return Place::kData;
  };
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    const bool cut = sub_length_ >= kLongestSubnegotiation;
    switch (place_) {
      case Place::kData:
        if (b == kIac) place_ = Place::kIac;
        break;
      case Place::kIac:
        place_ = after_iac(b);
        break;
      case Place::kOption:
        place_ = Place::kData;
        break;
      case Place::kSubOption:
        place_ = Place::kSub;
        sub_length_ = 0;
        break;
      case Place::kSub:
        if (b == kIac) {
          place_ = Place::kSubIac;
          if (cut) continue;
        } else {
          if (cut) continue;
          ++sub_length_;
        }
        break;
      case Place::kSubIac:
        if (b == kIac) {
          place_ = Place::kSub;
          if (cut) continue;
          ++sub_length_;
        } else {
          if (cut) kept += static_cast<char>(kIac);
          place_ = b == kSe ? Place::kData : after_iac(b);
        }
        break;
    }
    kept += c;
  }
  return kept;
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
