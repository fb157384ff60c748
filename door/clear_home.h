// Clearing the caller's screen so that every terminal draws what follows
// from the top left. ANSI.SYS homes the cursor on ESC[2J; terminals that
// follow ECMA-48 (xterm, PuTTY, most UTF-8 terminals) clear and leave the
// cursor where it was. So the door's own clear carries ESC[H, and the
// clears inside screen files get one on their way to the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace knbox {

inline constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

// Adds ESC[H after every ESC[2J of a byte stream handed over in pieces,
// unless the bytes that follow the clear are exactly ESC[H. A sequence may
// be split between pieces; the first bytes of a possible ESC[H after a
// clear are held back until the next piece, or Finish, decides.
class HomeAfterClear {
 public:
  std::string Pass(std::string_view bytes);
  // The end of the stream: the home still owed and the bytes held back.
  std::string Finish();

 private:
  void Take(char byte, std::string& out);
  void TakeAfterClear(char byte, std::string& out);

  size_t clear_matched_ = 0;  // leading bytes of ESC[2J seen
  bool after_clear_ = false;
  std::string held_;  // after a clear: the start of an ESC[H
};

}  // namespace knbox
