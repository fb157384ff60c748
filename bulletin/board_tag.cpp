/*
 * Reads the board's tag off the front of a player's name, giving an empty string, the home board,
 * as soon as one test fails.
 */
#include "bulletin/board_tag.h"

#include <algorithm>

#include "services/text_helpers.h"

namespace knbox {
namespace {

bool IsTagCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsBoardTag(std::string_view text) {
  if (text.empty() || text.size() > kMostBoardTag) return false;
  return std::all_of(text.begin(), text.end(), IsTagCharacter);
}

std::string BoardOf(const ShownText& name) {
  const std::string text = TrimLeft(name.Text());
  if (text.empty() || text[0] != '[') return {};
  const size_t close = text.find(']');
  if (close == std::string::npos) return {};
  // For "[ABC]Ann" close is 4, giving three characters from index 1; "[]Ann" gives an empty tag,
  // which IsBoardTag refuses.
  const std::string tag = text.substr(1, close - 1);
  if (!IsBoardTag(tag)) return {};
  // A tag alone names no player of that board.
  if (Trim(text.substr(close + 1)).empty()) return {};
  return UpperCase(tag);
}

}  // namespace knbox
