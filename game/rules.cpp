#include "game/rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// One row per pair of sums (2 or 12, 3 or 11, 4 or 10, 5 or 9, 6 to 8):
// the single-roll payout, then the multipliers for 2 to 5 rolls.
struct PayoffRow {
  Payout one_roll;
  std::array<int32_t, 4> more_rolls;
};
constexpr std::array<PayoffRow, 5> kPayoffRows = {{
    {{true, 0, 5}, {80, 60, 40, 20}},
    {{false, 100, 4}, {60, 40, 20, 15}},
    {{false, 80, 3}, {40, 20, 10, 8}},
    {{false, 60, 2}, {20, 10, 8, 5}},
    {{false, 40, 1}, {15, 8, 5, 2}},
}};

// Sums pair up around 7: 2 and 12 share a row, 6, 7 and 8 the last one.
size_t RowOfSum(int sum) {
  int distance = std::abs(sum - 7);
  return static_cast<size_t>(std::clamp(5 - distance, 0, 4));
}

}  // namespace

Payout PayoffFor(int sum, int rolls_chosen) {
  const PayoffRow& row = kPayoffRows[RowOfSum(sum)];
  if (rolls_chosen <= 1) return row.one_roll;
  int column = std::min(rolls_chosen, 5) - 2;
  return {false, row.more_rolls[static_cast<size_t>(column)], 0};
}

bool IsMatch(const DicePair& player, const DicePair& computer) { return player.Sum() == computer.Sum(); }

RollOutcome DecideRoll(const DicePair& player, const DicePair& computer, int rolls_left) {
  if (IsMatch(player, computer)) return RollOutcome::kMatch;
  return rolls_left > 0 ? RollOutcome::kRollAgain : RollOutcome::kLost;
}

int16_t DieFromRandom(double r) {
  int die = static_cast<int>(std::floor(r * 6 + 1));
  return static_cast<int16_t>(std::clamp(die, 1, 6));
}

BetCheck CheckBet(std::string_view answer, int32_t max_bet, int32_t cash) {
  double v = TextToNumber(UpperCase(answer));
  // Written so that a value that is no number at all is refused too.
  if (!(v > 0 && v <= max_bet)) return {BetAnswer::kInvalid, 0};
  int32_t bet = ToInt32(v);
  // A fraction that rounds to nothing would be a free roll at the jackpot.
  if (bet < 1) return {BetAnswer::kInvalid, 0};
  if (v > cash) return {BetAnswer::kTooMuch, 0};
  return {BetAnswer::kAccepted, bet};
}

std::optional<int16_t> RollsOf(std::string_view answer) {
  double n = TextToNumber(UpperCase(answer));
  if (!(n >= 1 && n <= 5)) return std::nullopt;
  return ToInt16(n);
}

int32_t AddMoney(int32_t amount, int64_t change) {
  int64_t sum = static_cast<int64_t>(amount) + change;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t AddGames(int16_t games, int change) {
  int sum = games + change;
  return static_cast<int16_t>(std::clamp(sum, static_cast<int>(std::numeric_limits<int16_t>::min()),
                                         static_cast<int>(std::numeric_limits<int16_t>::max())));
}

}  // namespace knbox
