// Top-ten lists and score contexts for the list's and the bulletins' tests.
#pragma once

#include <string>
#include <vector>

#include "bulletin/top_ten.h"
#include "game/game.h"

namespace knbox::testing {

// The game's own names, on 22 December 2026 at 10:05:07.
inline ScoreContext Context(const std::string& name) {
  return {ShownText(name), kGameShortName, kGameTitle, {2026, 12, 22, 10, 5, 7, 0}};
}

// The list of these entries, "NO NAME" with no score below them.
inline TopTenList ListOf(std::vector<ScoreEntry> entries) {
  TopTenList list;
  list.BulletinPath = "KNBOX.BLT";
  for (size_t i = 0; i < list.Entries.size(); ++i) {
    list.Entries[i] = i < entries.size() ? entries[i] : ScoreEntry{0, "NO NAME"};
  }
  return list;
}

}  // namespace knbox::testing
