// Turns what the terminal library reads from the sysop's keyboard into the
// PC key texts the door works with: one character, or a zero byte and the
// scan code for an extended key. An Escape followed at once by n or x is
// the terminal's way of sending Alt-N or Alt-X; an Escape followed by
// nothing is the Escape key.
#pragma once

#include <cstdint>
#include <string>

namespace knbox {

// One read of the terminal: nothing waiting, a character (a code point),
// one of the library's key codes, or word that the terminal changed size.
struct TerminalInput {
  enum class Kind { kNothing, kCharacter, kKeyCode, kResized };
  Kind kind = Kind::kNothing;
  uint32_t code = 0;
};

class KeyDecoder {
 public:
  // The key this input completes; "" when none, or when it is a key the
  // door has no use for.
  std::string Decode(TerminalInput input);
  // An Escape has been read and the next read decides what it was.
  bool EscapePending() const { return escape_pending_; }

 private:
  std::string AfterEscape(TerminalInput input) const;
  bool escape_pending_ = false;
};

}  // namespace knbox
