// The pure rules of a round: the payoff table, the roll decision, the bet
// and rolls answers, and money that stays inside its field.
#include "game/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/payoff_table.h"

namespace knbox {
namespace {

// Checks the round's rules as plain functions, with no screen, clock or files involved. Each test
// walks a table of inputs and expected results. The payoff test compares PayoffFor with a separate
// table that lists the sums sharing a payoff, the multipliers for one to five rolls, and a bonus
// that counts only when a single roll was chosen. The other tests cover the roll decision, the
// dice, the two typed answers and the limits of the money and games fields.
TEST(PayoffTable, EverySumAndNumberOfRolls) {
  int sums_seen = 0;
  for (const testing::PayoffRow& row : testing::kPayoffTable) {
    for (int sum : row.sums) {
      // Rows with fewer sums than the array holds are filled up with 0, which two dice cannot
      // make.
      if (sum == 0) continue;
      ++sums_seen;
      for (int rolls = 1; rolls <= 5; ++rolls) {
        Payout want;
        if (rolls == 1) {
          // A multiplier of 0 in the first column marks the jackpot, but only for a single roll.
          // With more rolls the same row pays by its later columns.
          want = {row.multipliers[0] == 0, row.multipliers[0], row.bonus_games};
        } else {
          want = {false, row.multipliers[rolls - 1], 0};
        }
        Payout got = PayoffFor(sum, rolls);
        EXPECT_EQ(got, want) << "sum " << sum << ", " << rolls << " rolls: got jackpot " << got.jackpot << " x"
                             << got.multiplier << " +" << got.bonus_games;
      }
    }
  }
  EXPECT_EQ(sums_seen, 11) << "every sum from 2 to 12 is in the table";
}

// The rolls left are those remaining after this one, so 0 means the last roll. A match is decided
// first: equal sums win even with 0 left. Only the sums count, so 1 and 6 match 3 and 4.
TEST(RollDecision, OnlyTheSumsCountAndTheLastRollLoses) {
  struct Case {
    const char* name;
    DicePair player, computer;
    int rolls_left;
    RollOutcome want;
  } cases[] = {
      {"same sum, no face equal", {1, 6}, {3, 4}, 2, RollOutcome::kMatch},
      {"same sum on the last roll", {6, 6}, {6, 6}, 0, RollOutcome::kMatch},
      {"same faces swapped", {2, 5}, {5, 2}, 0, RollOutcome::kMatch},
      {"a face equal, sums differ", {3, 3}, {3, 4}, 1, RollOutcome::kRollAgain},
      {"no match with rolls left", {1, 1}, {6, 6}, 4, RollOutcome::kRollAgain},
      {"no match on the last roll", {1, 2}, {6, 6}, 0, RollOutcome::kLost},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideRoll(c.player, c.computer, c.rolls_left), c.want) << "case " << c.name;
  }
}

// The values sit on both sides of a step: 0.1666 gives 1.9996 and so 1, while a sixth gives
// exactly 2. With r below 1 the result stays under 7.
TEST(Dice, EachDieIsTheIntegerPartOfSixTimesRPlusOne) {
  struct Case {
    double r;
    int16_t die;
  } cases[] = {
      {0.0, 1}, {0.1666, 1}, {1.0 / 6, 2}, {0.5, 4}, {0.8333, 5}, {5.0 / 6, 6}, {0.99999994, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(DieFromRandom(c.r), c.die) << "r " << c.r;
}

// The limits are compared before rounding: 10000.4 is invalid although it would round to 10000,
// and 1000.4 is too much for a cash of 1000. An accepted amount rounds half to even, so 2.5 gives
// 2 and 3.5 gives 4. Blanks between digits are skipped and text after the number is dropped, so "1
// 0 0" is 100 and "250x" is 250.
TEST(BetAnswers, RefusedOrAcceptedAsTheRulesSay) {
  struct Case {
    std::string answer;
    int32_t cash;
    BetAnswer want;
    // Stays 0 unless the answer is accepted.
    int32_t bet;
  } cases[] = {
      {"0", 1000, BetAnswer::kInvalid, 0},        {"-5", 1000, BetAnswer::kInvalid, 0},
      {"abc", 1000, BetAnswer::kInvalid, 0},      {"", 1000, BetAnswer::kInvalid, 0},
      {"-1", 1000, BetAnswer::kInvalid, 0},  // the answer of a time-out
      {"10001", 20000, BetAnswer::kInvalid, 0},   {"10000", 10000, BetAnswer::kAccepted, 10000},
      {"10000", 9999, BetAnswer::kTooMuch, 0},    {"1000", 1000, BetAnswer::kAccepted, 1000},
      {"1001", 1000, BetAnswer::kTooMuch, 0},     {"2.5", 1000, BetAnswer::kAccepted, 2},
      {"3.5", 1000, BetAnswer::kAccepted, 4},     {"  2.5  ", 1000, BetAnswer::kAccepted, 2},
      {"1 0 0", 1000, BetAnswer::kAccepted, 100}, {"250x", 1000, BetAnswer::kAccepted, 250},
      {"1e3", 5000, BetAnswer::kAccepted, 1000},  {"1e9", 5000, BetAnswer::kInvalid, 0},
      {"1e400", 5000, BetAnswer::kInvalid, 0},    {"&HFFFF", 1000000, BetAnswer::kInvalid, 0},
      {"&H10", 1000, BetAnswer::kAccepted, 16},   {"-0", 1000, BetAnswer::kInvalid, 0},
      {"0.5", 1000, BetAnswer::kInvalid, 0},  // rounds to no bet at all
      {"0.7", 1000, BetAnswer::kAccepted, 1},     {"10000.4", 20000, BetAnswer::kInvalid, 0},
      {"1000.4", 1000, BetAnswer::kTooMuch, 0},   {std::string(1000, '9'), 1000, BetAnswer::kInvalid, 0},
      {"5", 0, BetAnswer::kTooMuch, 0},
  };
  for (const Case& c : cases) {
    BetCheck got = CheckBet(c.answer, 10000, c.cash);
    // Cut to 20 characters so that a failure on the thousand-digit answer stays readable.
    EXPECT_EQ(got.answer, c.want) << "answer \"" << c.answer.substr(0, 20) << "\" with cash " << c.cash;
    EXPECT_EQ(got.bet, c.bet) << "answer \"" << c.answer.substr(0, 20) << "\" with cash " << c.cash;
  }
}

TEST(RollsAnswers, OneToFiveOnly) {
  struct Case {
    const char* answer;
    std::optional<int16_t> want;
  } cases[] = {
      {"0", std::nullopt},
      {"6", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {".", std::nullopt},
      {"1", 1},
      {"3", 3},
      {"5", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(RollsOf(c.answer), c.want) << "answer \"" << c.answer << "\"";
}

// The change is 64 bits wide so that a sum can pass the 32-bit limits before it is brought back:
// 10 short of the top plus 1000000 gives the top itself.
TEST(Money, SumsStayAtTheFieldsLimits) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    int32_t amount;
    int64_t change;
    int32_t want;
  } cases[] = {
      {"ordinary win", 1000, 500 * 40, 21000},
      {"loss", 1000, -250, 750},
      {"largest single win past the top", kMax - 10, 1000000, kMax},
      {"exactly the top", kMax - 5, 5, kMax},
      {"far below the bottom", std::numeric_limits<int32_t>::min() + 1, -10, std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(AddMoney(c.amount, c.change), c.want) << "case " << c.name;
  // 32766 + 5 would be 32771, past the top of a 16-bit count, so it stops at 32767.
  EXPECT_EQ(AddGames(32766, 5), 32767);
  EXPECT_EQ(AddGames(3, -1), 2);
}

}  // namespace
}  // namespace knbox
