// The PC's character set (code page 437) as Unicode: how the console and a
// UTF-8 caller see each byte of the screen, and back.
#pragma once

#include <cstdint>

namespace knbox {

// CP437 character to the Unicode code point shown for it (control codes as
// their PC glyphs).
char32_t Cp437ToUnicode(uint8_t ch);
// The CP437 character shown as a code point; '?' when the set has none.
uint8_t UnicodeToCp437(char32_t code_point);

}  // namespace knbox
