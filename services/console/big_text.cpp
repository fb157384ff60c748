#include <string>

#include "services/console/big_text.h"
#include "services/console/screen_model.h"

namespace knbox {

namespace {
constexpr uint8_t kFullBlock = '\xDB';
constexpr int kGlyphSize = 8;
}  // namespace

// Only lit pixels are written, so a banner can be laid over a drawn screen.
void BigText(ScreenModel& screen, const std::string& text, const std::string& fill, int row, int column, uint8_t attr) {
  uint8_t fill_character = fill.empty() ? kFullBlock : static_cast<uint8_t>(fill[0]);
  for (int pixel_row = 0; pixel_row < kGlyphSize; ++pixel_row) {
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t bits = FontGlyph(static_cast<uint8_t>(text[i]))[pixel_row];
      int left = column + static_cast<int>(i) * kGlyphSize;
      for (int bit = 0; bit < kGlyphSize; ++bit) {
        if (bits & (0x80 >> bit)) screen.PutCell(row + pixel_row, left + bit, fill_character, attr);
      }
    }
  }
}

}  // namespace knbox
