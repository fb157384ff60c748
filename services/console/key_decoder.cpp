/*
 * Turns one terminal read at a time into a PC key text. Decode sends key codes through a lookup
 * table and characters through the CP437 conversion, and both paths answer an empty text for a key
 * with no use here. An Escape gives nothing at first: escape_pending_ carries it to the next call,
 * where AfterEscape settles it. The caller must therefore also pass on a read that found nothing,
 * or a lone Escape never comes out.
 */
#include "services/console/key_decoder.h"

#include <curses.h>

#include <array>

#include "services/console/pc_keys.h"
#include "services/cp437.h"

namespace knbox {
namespace {

constexpr uint32_t kDeleteCode = 127;

// The zero byte is built by count because a "\0" literal would convert to an empty string.
// Extended(0x48) gives the two bytes 00 48.
std::string Extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

struct KeyCodeMapping {
  int key_code;
  int scan_code;
};

constexpr std::array<KeyCodeMapping, 14> kExtendedKeys = {{
    {KEY_F(3), scan::kF3},
    {KEY_F(4), scan::kF4},
    {KEY_F(5), scan::kF5},
    {KEY_F(7), scan::kF7},
    {KEY_F(8), scan::kF8},
    {KEY_F(9), scan::kF9},
    {KEY_F(10), scan::kF10},
    {KEY_HOME, scan::kHome},
    {KEY_UP, scan::kUp},
    {KEY_LEFT, scan::kLeft},
    {KEY_RIGHT, scan::kRight},
    {KEY_DOWN, scan::kDown},
    // Keypad Home and some terminals' Home key.
    {KEY_A1, scan::kHome},
    {KEY_FIND, scan::kHome},
}};

std::string FromKeyCode(uint32_t code) {
  if (code == KEY_ENTER) return "\r";
  if (code == KEY_BACKSPACE) return "\b";
  for (const KeyCodeMapping& mapping : kExtendedKeys) {
    if (static_cast<uint32_t>(mapping.key_code) == code) return Extended(mapping.scan_code);
  }
  return "";
}

std::string FromCharacter(uint32_t code) {
  if (code == '\r' || code == '\n') return "\r";
  if (code == '\b' || code == kDeleteCode) return "\b";
  // A zero byte would read as the start of an extended key.
  if (code == 0) return "";
  uint8_t ch = UnicodeToCp437(code);
  // A '?' result is ambiguous: it stands for a typed question mark and for a character the set
  // lacks. Comparing with the code keeps the first and drops the second.
  if (ch == '?' && code != '?') return "";
  return std::string(1, static_cast<char>(ch));
}

}  // namespace

std::string KeyDecoder::Decode(TerminalInput input) {
  // Tested before the pending Escape, so a resize arriving between Escape and the next key does
  // not settle it.
  if (input.kind == TerminalInput::Kind::kResized) return "";
  if (escape_pending_) {
    escape_pending_ = false;
    return AfterEscape(input);
  }
  switch (input.kind) {
    case TerminalInput::Kind::kNothing:
    case TerminalInput::Kind::kResized:
      return "";
    case TerminalInput::Kind::kKeyCode:
      return FromKeyCode(input.code);
    case TerminalInput::Kind::kCharacter:
      if (input.code == kEscapeKey) {
        escape_pending_ = true;
        return "";
      }
      return FromCharacter(input.code);
  }
  return "";
}

// Only Alt-N and Alt-X mean anything to the door; other Alt keys are dropped.
std::string KeyDecoder::AfterEscape(TerminalInput input) const {
  if (input.kind == TerminalInput::Kind::kNothing) return "\x1b";
  if (input.kind != TerminalInput::Kind::kCharacter) return "";
  if (input.code == 'n' || input.code == 'N') return Extended(scan::kAltN);
  if (input.code == 'x' || input.code == 'X') return Extended(scan::kAltX);
  return "";
}

}  // namespace knbox
