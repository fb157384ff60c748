#include "services/line/telnet_codec.h"

#include <libtelnet.h>

#include <algorithm>
#include <new>
#include <optional>

#include "services/terminal_charset.h"

namespace knbox {
namespace {

// CHARSET (RFC 2066), which libtelnet does not name, and its codes.
constexpr unsigned char kCharsetOption = 42;
constexpr char kCharsetRequest = 1, kCharsetAccepted = 2, kCharsetRejected = 3;
constexpr std::string_view kTranslationTable = "[TTABLE]";

// What the door agrees to: binary both ways, its own echo and
// suppress-go-ahead, and the caller's suppress-go-ahead, window size and
// choice of character set.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {kCharsetOption, TELNET_WONT, TELNET_DO},       {-1, 0, 0},
};

// NAWS: width and height, two bytes each, high byte first.
constexpr size_t kWindowSizeLength = 4;

int BigEndian16(std::string_view two) {
  return static_cast<unsigned char>(two[0]) << 8 | static_cast<unsigned char>(two[1]);
}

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
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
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
    case TELNET_EV_SUBNEGOTIATION:
      codec.TakeSubnegotiation(event->sub.telopt, {event->sub.buffer, event->sub.size});
      break;
    default:
      break;
  }
}

// A window size of 0 says the client does not know that side.
void TelnetCodec::TakeSubnegotiation(unsigned char option, std::string_view body) {
  if (option == TELNET_TELOPT_NAWS && body.size() == kWindowSizeLength) {
    terminal_.columns = BigEndian16(body.substr(0, 2));
    terminal_.rows = BigEndian16(body.substr(2, 2));
  } else if (option == kCharsetOption && !body.empty() && body[0] == kCharsetRequest) {
    AnswerCharsetRequest(body.substr(1));
  }
}

// The list is "[TTABLE]" and a version byte (a translation table the door
// does not take) at most, then the separator, then the names, each after a
// separator. CP437 is the door's own, so it is taken first.
void TelnetCodec::AnswerCharsetRequest(std::string_view list) {
  if (list.starts_with(kTranslationTable)) list.remove_prefix(std::min(list.size(), kTranslationTable.size() + 1));
  std::optional<std::string_view> cp437, utf8;
  if (!list.empty()) {
    const char separator = list[0];
    for (size_t at = 1; at <= list.size();) {
      const size_t end = std::min(list.find(separator, at), list.size());
      const std::string_view name = list.substr(at, end - at);
      const std::optional<Charset> charset = CharsetOfName(name);
      if (charset == Charset::kCp437 && !cp437) cp437 = name;
      if (charset == Charset::kUtf8 && !utf8) utf8 = name;
      at = end + 1;
    }
  }
  const std::optional<std::string_view> chosen = cp437 ? cp437 : utf8;
  std::string answer(1, chosen ? kCharsetAccepted : kCharsetRejected);
  if (chosen) {
    answer += *chosen;
    terminal_.charset = cp437 ? Charset::kCp437 : Charset::kUtf8;
  }
  telnet_subnegotiation(telnet_, kCharsetOption, answer.data(), answer.size());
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
