// The dice of the play screen as the caller's terminal shows them: the four
// die places, reading a face back by the shared pip table, and what a
// match of two sums pays by the payoff table.
#pragma once

#include <array>
#include <cstdint>

#include "services/console/screen_model.h"
#include "tests/support/payoff_table.h"
#include "tests/support/pip_table.h"

namespace knbox::e2e {

constexpr uint8_t kShadeChar = 0xB2, kPipChar = 0xFE;

// Top-left corner of each die place: the computer's two, then the caller's.
constexpr std::array<std::array<int, 2>, 4> kDiePlaces = {{{2, 30}, {2, 40}, {10, 30}, {10, 40}}};

// The face shown in a die place (1 to 4): the one whose pips stand exactly
// on the block of shade characters; 0 when the place shows no die.
inline int FaceAt(const ScreenModel& screen, int place) {
  const auto [top, left] = kDiePlaces[place - 1];
  for (int face = 1; face <= 6; ++face) {
    bool fits = true;
    for (int r = 1; r <= 3 && fits; ++r) {
      for (int c = 1; c <= 7 && fits; ++c) {
        fits = screen.Cell(top + r, left + c).ch == (testing::IsPip(face, r, c) ? kPipChar : kShadeChar);
      }
    }
    if (fits) return face;
  }
  return 0;
}

// What a match pays per unit bet with rolls (1 to 5) chosen; 0 for the
// jackpot, which a single roll on 2 or 12 wins instead.
inline int Multiplier(int sum, int rolls) { return testing::PayoffRowOf(sum).multipliers[rolls - 1]; }

// Games a single-roll match adds.
inline int BonusGames(int sum) { return testing::PayoffRowOf(sum).bonus_games; }

}  // namespace knbox::e2e
