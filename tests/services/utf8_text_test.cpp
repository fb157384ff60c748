#include "services/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace knbox {
namespace {

std::string Decode(const std::vector<std::string>& pieces) {
  Utf8Decoder decoder;
  std::string cp437;
  for (const std::string& piece : pieces) {
    for (char c : piece) decoder.Take(static_cast<uint8_t>(c), cp437);
  }
  return cp437;
}

TEST(Cp437ToUtf8Test, DrawsThePcCharacters) {
  const struct {
    const char* name;
    std::string cp437, utf8;
  } cases[] = {
      {"double frame", "\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D"},
      {"single frame", "\xDA\xC4\xBF\xB3\xC0\xD9", "\u250C\u2500\u2510\u2502\u2514\u2518"},
      {"blocks", "\xB0\xB1\xB2\xDB\xDC\xDF", "\u2591\u2592\u2593\u2588\u2584\u2580"},
      {"pips", "\xFE\xF9\xFA", "\u25A0\u2219\u00B7"},
      {"accents", "\x82\x81\xA4", "\u00E9\u00FC\u00F1"},
      {"house", "\x7F", "\u2302"},
      {"non-breaking space", "\xFF", "\u00A0"},
      {"ASCII", "Roll 5!", "Roll 5!"},
      {"escape sequences", "\x1B[1;33m\x1B[2J", "\x1B[1;33m\x1B[2J"},
      {"line ends, bell, backspace, form feed", "\r\n\x07\x08\x0C", "\r\n\x07\x08\x0C"},
      {"NUL", std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8) << c.name;
}

TEST(Utf8DecoderTest, EveryPrintableCp437CharacterComesBack) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const std::string cp437(1, static_cast<char>(b));
    EXPECT_EQ(Decode({Cp437ToUtf8(cp437)}), cp437) << "byte " << b;
  }
}

TEST(Utf8DecoderTest, TypedTextBecomesCp437) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::string cp437;
  } cases[] = {
      {"ASCII and control keys", {"b100\r\x08\x1B"}, "b100\r\x08\x1B"},
      {"accented letter", {"\u00E9"}, "\x82"},
      {"split between reads",
       {"\xE2", "\x95",
        "\x90"
        "x"},
       "\xCDx"},
      {"not in CP437", {"\u20AC"}, "?"},
      {"outside the BMP",
       {"\xF0\x9F\x98\x80"
        "a"},
       "?a"},
      {"broken off by ASCII",
       {"\xE2\x95"
        "a"},
       "?a"},
      {"broken off by another lead byte", {"\xC3\xC3\xA9"}, "?\x82"},
      {"stray continuation byte",
       {"\x80"
        "b"},
       "?b"},
      {"bytes that start nothing", {"\xF8\xFF"}, "??"},
      {"overlong NUL", {"\xC0\x80"}, "?"},
      {"overlong escape", {"\xC0\x9B"}, "?"},
      {"surrogate", {"\xED\xA0\x80"}, "?"},
      {"beyond Unicode", {"\xF4\x90\x80\x80"}, "?"},
      // Glyphs that CP437 keeps in its control range must not turn into
      // the control codes themselves.
      {"left arrow glyph is no escape", {"\u2190"}, "?"},
      {"smiley glyph is no control code", {"\u263A"}, "?"},
      {"house glyph is no delete", {"\u2302"}, "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.pieces), c.cp437) << c.name;
}

TEST(Utf8ToCp437Test, ANameFromOutsideInTheDoorsOwnSet) {
  const struct {
    std::string utf8, cp437;
  } cases[] = {
      {"John Doe", "John Doe"},        {"J\xC3\xBCrgen", "J\x81rgen"}, {"\xE2\x95\x90\xE2\x95\x90", "\xCD\xCD"},
      {"snow \xE2\x98\x83", "snow ?"}, {"cut \xC3", "cut ?"},          {"\xFF", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Utf8DecoderTest, ResetForgetsAHalfCharacter) {
  Utf8Decoder decoder;
  std::string cp437;
  decoder.Take(0xE2, cp437);
  decoder.Reset();
  decoder.Take('a', cp437);
  EXPECT_EQ(cp437, "a");
}

}  // namespace
}  // namespace knbox
