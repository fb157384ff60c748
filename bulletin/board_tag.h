// The board a player calls from. A door server runs the game for many
// member BBSes, whose callers arrive with their board's tag in front of
// the name: "[ABC]alias" or "[ABC] alias". A tag is one to eight letters
// or digits in square brackets at the start of the name, with a handle
// after it; a name without one is a player of the home board. The whole
// name stays the player's name in every file and on every screen: the
// tag only says which board's standings he belongs to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/shown_text.h"

namespace knbox {

constexpr size_t kMostBoardTag = 8;

// One to eight letters or digits.
bool IsBoardTag(std::string_view text);
// The board's tag, upper-cased ("[abc] Ann" and "[ABC]ANN" play for ABC);
// empty for the home board.
std::string BoardOf(const ShownText& name);

}  // namespace knbox
