// CP437 and UTF-8 for callers whose terminals speak UTF-8: what the door
// sends goes out as UTF-8 (box drawing, blocks and pips as the PC shows
// them), and what such a caller types comes back as CP437. Control codes
// pass unchanged both ways, so escape sequences, line ends, the bell and the
// caller's Enter, Backspace and Escape keep working.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace knbox {

std::string Cp437ToUtf8(std::string_view cp437);
// A UTF-8 text from outside (a drop file's names) as CP437, by the
// decoder's rules below; a character cut off at the end becomes "?".
std::string Utf8ToCp437(std::string_view utf8);

// Turns the caller's UTF-8 into CP437 as it arrives: a character split
// across reads waits for its last byte. Anything CP437 cannot show, and any
// malformed sequence, becomes "?"; a typed character never becomes a
// control code.
class Utf8Decoder {
 public:
  // Takes one byte from the caller; appends to cp437 what it completes.
  void Take(uint8_t byte, std::string& cp437);
  // Forgets a character begun but not finished.
  void Reset() { needed_ = 0; }
  // True while a character begun waits for more bytes.
  bool Pending() const { return needed_ > 0; }

 private:
  void Finish(std::string& cp437);

  char32_t code_point_ = 0;
  char32_t least_ = 0;  // the smallest code point of this length (no overlong forms)
  int needed_ = 0;      // continuation bytes still to come
};

}  // namespace knbox
