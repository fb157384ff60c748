// What a match pays, as the rows of the payoff table the game implements:
// by the sum both pairs of dice show, the multiplier of the bet for each
// number of rolls chosen (1 to 5) and the games a single-roll match adds.
// A multiplier of 0 for one roll is the jackpot.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace knbox::testing {

struct PayoffRow {
  int sums[3];  // 0 where a row has fewer sums
  int32_t multipliers[5];
  int16_t bonus_games;
};

inline constexpr PayoffRow kPayoffTable[] = {
    {{2, 12, 0}, {0, 80, 60, 40, 20}, 5}, {{3, 11, 0}, {100, 60, 40, 20, 15}, 4}, {{4, 10, 0}, {80, 40, 20, 10, 8}, 3},
    {{5, 9, 0}, {60, 20, 10, 8, 5}, 2},   {{6, 7, 8}, {40, 15, 8, 5, 2}, 1},
};

// The row that holds sum (2 to 12).
inline const PayoffRow& PayoffRowOf(int sum) {
  for (const PayoffRow& row : kPayoffTable) {
    for (int s : row.sums) {
      if (s == sum) return row;
    }
  }
  throw std::out_of_range("no payoff row for sum " + std::to_string(sum));
}

}  // namespace knbox::testing
