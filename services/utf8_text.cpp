/*
 * Converts between CP437 and UTF-8. Going out, each byte from 0x20 up is looked up as a code point
 * and encoded; coming in, a small state machine gathers a lead byte and its continuation bytes,
 * then Finish checks the sum and looks up the CP437 byte. Utf8ToCp437 runs the same decoder over a
 * whole text.
 */
#include "services/utf8_text.h"

#include "services/cp437.h"

namespace knbox {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr char kUnknown = '?';
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

// U+2554 takes the last branch and becomes E2 95 94.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Every CP437 glyph lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // AppendUtf8 writes at most three bytes for a character, so the string need not grow again.
  out.reserve(cp437.size() * 3);
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < kFirstPrintable) {
      out += c;
    } else {
      AppendUtf8(Cp437ToUnicode(byte), out);
    }
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  Utf8Decoder decoder;
  std::string cp437;
  for (char c : utf8) decoder.Take(static_cast<uint8_t>(c), cp437);
  if (decoder.Pending()) cp437 += kUnknown;
  return cp437;
}

void Utf8Decoder::Take(uint8_t byte, std::string& cp437) {
  if (needed_ > 0) {
    if (Continuation(byte)) {
      // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--needed_ == 0) Finish(cp437);
      return;
    }
    // The character broke off; this byte starts afresh.
    needed_ = 0;
    // No return here, so the byte is judged again as a first byte: C3 41 gives "?A".
    cp437 += kUnknown;
  }
  if (byte < 0x80) {
    cp437 += static_cast<char>(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    least_ = 0x80;
    needed_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    least_ = 0x800;
    needed_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    least_ = 0x10000;
    needed_ = 3;
  } else {
    cp437 += kUnknown;
  }
}

void Utf8Decoder::Finish(std::string& cp437) {
  const char32_t cp = code_point_;
  // C0 AF adds up to 0x2F, below the least of 0x80 for two bytes, and is refused as overlong.
  const bool valid = cp >= least_ && cp <= kLastCodePoint && !(cp >= kFirstSurrogate && cp <= kLastSurrogate);
  const uint8_t byte = valid ? UnicodeToCp437(cp) : kUnknown;
  // CP437 also has glyphs at control positions. Sent on as bytes they would act as controls, so
  // they become "?"; real control codes are single bytes that Take passes on itself.
  cp437 += byte < kFirstPrintable || byte == kDelete ? kUnknown : static_cast<char>(byte);
}

}  // namespace knbox
