// The telnet protocol on a caller's socket, spoken through libtelnet. The
// door asks for binary transmission both ways (so CP437 passes unchanged)
// and offers to echo and to suppress go-ahead, as a BBS does. It asks the
// caller's client for its window size (NAWS) and, when the client offers
// to choose a character set (CHARSET), takes CP437 or else UTF-8 from the
// client's list; every other option the caller proposes is refused.
// Negotiation and sub-negotiation
// never reach the game, CR NUL and CR LF from the caller arrive as CR, and
// a 0xFF byte the door sends goes out doubled. A sub-negotiation is kept to
// its first 4 KB, the rest dropped as it arrives, so no input makes the
// codec hold more. No descriptors here: the codec only turns bytes into
// bytes.
#pragma once

#include <string>
#include <string_view>

#include "services/line/serial_line.h"

struct telnet_t;
union telnet_event_t;

namespace knbox {

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // The door's own requests, sent once when it takes the socket over.
  std::string Greeting();
  // Bytes from the socket: the caller's data is appended to data, the
  // answers the protocol requires to reply.
  void Receive(std::string_view raw, std::string& data, std::string& reply);
  // What goes on the socket for the door's data.
  std::string Encode(std::string_view data);
  // What the client has said of its terminal so far.
  const CallerTerminal& Terminal() const { return terminal_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(std::string_view bytes);
  void TakeSubnegotiation(unsigned char option, std::string_view body);
  // The client's list of character sets: one the door speaks is accepted.
  void AnswerCharsetRequest(std::string_view list);

  telnet_t* telnet_;
  std::string* data_ = nullptr;  // where Receive puts the caller's data
  std::string* out_ = nullptr;   // where libtelnet's bytes for the socket go
  bool after_cr_ = false;
  CallerTerminal terminal_;

  // Where the caller's raw stream stands, as libtelnet reads it.
  enum class Place { kData, kIac, kOption, kSubOption, kSub, kSubIac };
  std::string CutLongSubnegotiation(std::string_view raw);
  Place place_ = Place::kData;
  size_t sub_length_ = 0;  // body bytes of the sub-negotiation so far
};

}  // namespace knbox
