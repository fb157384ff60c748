// Block letters on the console's screen, drawn from our own 8x8 font in the
// style of the PC's text font (font_8x8.cpp holds its data).
#pragma once

#include <cstdint>
#include <string>

namespace knbox {

class ScreenModel;

// The 8 rows of the 8x8 glyph of a character (most significant bit = left).
const uint8_t* FontGlyph(uint8_t ch);
// Draws text in block letters: each lit pixel is the fill character (first of
// fill, or 219 when empty) in attr, top-left at row, column (1-based).
void BigText(ScreenModel& screen, const std::string& text, const std::string& fill, int row, int column, uint8_t attr);

}  // namespace knbox
