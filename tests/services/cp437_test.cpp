/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. A table pins
 * chosen bytes to their glyphs, a loop takes bytes 1 to 255 to Unicode and back, and the last test
 * gives the reverse direction code points that have no byte. The tests share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include "services/cp437.h"

namespace knbox {
namespace {

struct GlyphCase {
  const char* name;
  uint8_t ch;
  char32_t code_point;
};

const GlyphCase kGlyphs[] = {
    {"zero shows blank", 0x00, U' '},
    {"smiley", 0x01, 0x263A},
    {"heart", 0x03, 0x2665},
    {"musical note", 0x0E, 0x266B},
    {"pilcrow", 0x14, 0x00B6},
    {"up arrow of the key legend", 0x18, 0x2191},
    {"down arrow", 0x19, 0x2193},
    {"right arrow", 0x1A, 0x2192},
    {"left arrow", 0x1B, 0x2190},
    {"down triangle", 0x1F, 0x25BC},
    {"space", 0x20, U' '},
    {"letter", 'A', U'A'},
    {"tilde", 0x7E, U'~'},
    {"house", 0x7F, 0x2302},
    {"C cedilla", 0x80, 0x00C7},
    {"light shade", 0xB0, 0x2591},
    {"medium shade", 0xB1, 0x2592},
    {"dark shade", 0xB2, 0x2593},
    {"double horizontal", 0xCD, 0x2550},
    {"double top-left corner", 0xC9, 0x2554},
    {"full block", 0xDB, 0x2588},
    {"sharp s", 0xE1, 0x00DF},
    {"small square", 0xFE, 0x25A0},
    {"no-break space", 0xFF, 0x00A0},
};

TEST(Cp437Test, ShowsThePcGlyphs) {
  for (const GlyphCase& c : kGlyphs) {
    EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(c.ch)), static_cast<uint32_t>(c.code_point)) << c.name;
  }
}

// Every byte but 0 (shown as a blank) comes back from its glyph, so no two
// bytes share one.
TEST(Cp437Test, EveryGlyphLeadsBackToItsByte) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int ch = 1; ch < 256; ++ch) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(ch))), ch) << "byte " << ch;
  }
}

TEST(Cp437Test, CodePointsOutsideTheSet) {
  // 0x110000 is one past the last Unicode code point, and 0x1F600 does not fit in 16 bits.
  const char32_t outside[] = {0x20AC, 0x4E2D, 0x00A9, 0x1F600, 0x110000};
  for (char32_t code_point : outside) {
    EXPECT_EQ(UnicodeToCp437(code_point), '?') << std::hex << static_cast<uint32_t>(code_point);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'\r'), 0x0D);
}

}  // namespace
}  // namespace knbox
