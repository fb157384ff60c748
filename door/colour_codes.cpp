/*
 * Turns the door's colour markup into ANSI sequences and takes markup out of uncoloured text.
 * ConvertSpans finds a paired code, reads its colour through SpanColour, applies the modifiers in
 * front of it and builds the sequences with ColourPrefix, which rests on AnsiColour. Nothing is
 * kept between calls; ConvertSpans and StripCodes edit the strings they are given.
 */
#include "door/colour_codes.h"

#include <array>
#include <string_view>

namespace knbox {
namespace {

constexpr std::string_view kCodes = "@^|{}~`";
// Matches kCodes by position: '@' gives 11, '~' gives 9. The values run from 9 to 15, so dimming
// by 8 lands on 1 to 7.
constexpr std::array<int, kCodes.size()> kCodeColours = {11, 12, 13, 14, 15, 9, 10};

// ANSI colour digits of the PC colours 0..7, whose order differs.
constexpr std::array<char, 8> kAnsiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

bool IsCode(char ch) { return SpanColour(ch) >= 0; }

bool IsModifier(char ch) { return ch == '*' || ch == '%'; }

void RemoveFirst(std::string& text, char ch) {
  size_t at = text.find(ch);
  if (at != std::string::npos) text.erase(at, 1);
}

// The first code character at or after from that has a partner later on.
size_t FindSpanOpening(const std::string& text, size_t from) {
  for (size_t at = from; at < text.size(); ++at) {
    if (IsCode(text[at]) && text.find(text[at], at + 1) != std::string::npos) return at;
  }
  return std::string::npos;
}

struct Modifiers {
  size_t length = 0;
  bool dim = false;
  bool blink = false;
};

Modifiers ModifiersBefore(const std::string& text, size_t opening) {
  if (opening >= 2) {
    std::string_view two(text.data() + opening - 2, 2);
    if (two == "%*" || two == "*%") return {2, true, true};
  }
  if (opening >= 1 && text[opening - 1] == '*') return {1, true, false};
  if (opening >= 1 && text[opening - 1] == '%') return {1, false, true};
  return {};
}

}  // namespace

int SpanColour(char ch) {
  size_t at = kCodes.find(ch);
  return at == std::string_view::npos ? -1 : kCodeColours[at];
}

// fore ends in ';' and back in 'm', so they work only joined: fg 12 on bg 1 gives ESC[1;31;44m.
// Their lengths are fixed at 7 and 3 bytes, on which ColourPrefix relies.
std::pair<std::string, std::string> AnsiColour(int fg, int bg, bool graphics) {
  if (!graphics) return {"\x1b[1;37;", "40m"};
  std::string fore = "\x1b[1;37;";
  if (fg >= 0 && fg <= 15) {
    fore = std::string("\x1b[") + (fg > 7 ? '1' : '0') + ";3" + kAnsiDigit[fg % 8] + ";";
  }
  std::string back = "40m";
  if (bg >= 0 && bg <= 7) back = std::string("4") + kAnsiDigit[bg] + "m";
  return {fore, back};
}

std::string ColourPrefix(int fg, int bg, bool blink, bool graphics) {
  auto [fore, back] = AnsiColour(fg, bg, graphics);
  std::string prefix = fore + back;
  if (!blink) return prefix;
  // The intensity digit becomes 5; a bright colour keeps its bold copy in
  // front so it stays bright while blinking.
  if (fg > 7) {
    prefix += prefix;
    // Byte 12 is the intensity digit of the second copy: 10 bytes of the first, then ESC and '['.
    prefix[12] = '5';
  } else {
    prefix[2] = '5';
  }
  return prefix;
}

void StripCodes(std::string& text) {
  const size_t starting_length = text.size();
  for (size_t at = 0; at < starting_length; ++at) {
    if (at + 2 < text.size() && IsModifier(text[at]) && IsModifier(text[at + 1]) && text[at] != text[at + 1] &&
        IsCode(text[at + 2])) {
      text.erase(at, 3);
    }
    if (at + 1 < text.size() && IsModifier(text[at]) && IsCode(text[at + 1])) text.erase(at, 2);
  }
}

void ConvertSpans(std::string& coloured, std::string& plain, int fg, int bg, bool blink, bool graphics) {
  // Returns to the outer fg, not to an enclosing span's colour: in "@a^b^c@" the c is shown in fg.
  const std::string restore = "\x1b[0m" + ColourPrefix(fg, bg, blink, graphics);
  size_t from = 0;
  for (;;) {
    size_t opening = FindSpanOpening(coloured, from);
    if (opening == std::string::npos) return;
    char code = coloured[opening];
    size_t closing = coloured.find(code, opening + 1);
    // An earlier copy of this code would have been paired with this one, so the first two in plain
    // are this pair. A code already gone from plain is passed over.
    RemoveFirst(plain, code);
    RemoveFirst(plain, code);

    Modifiers mods = ModifiersBefore(coloured, opening);
    int colour = SpanColour(code) - (mods.dim ? 8 : 0);
    coloured = coloured.substr(0, opening - mods.length) + "\x1b[0m" + ColourPrefix(colour, bg, mods.blink, graphics) +
               coloured.substr(opening + 1, closing - opening - 1) + restore + coloured.substr(closing + 1);
    // Code characters inside the span's text become spans of their own.
    from = opening + 1;
  }
}

}  // namespace knbox
