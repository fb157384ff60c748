// The rules of a round as pure decisions: what a match pays by the sum of
// the dice and the rolls chosen, whether a roll matches, how a roll ends,
// which bet and which number of rolls an answer gives, and the money
// arithmetic that keeps cash and the jackpot inside their 32-bit fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace knbox {

// The jackpot a new game starts with, and what is left after it is won.
constexpr int32_t kJackpotStart = 100;

struct DicePair {
  int16_t first = 0;
  int16_t second = 0;
  int Sum() const { return first + second; }
  bool operator==(const DicePair&) const = default;
};

// What a match pays: the jackpot, or the bet times multiplier; bonus games
// come on top of either.
struct Payout {
  bool jackpot = false;
  int32_t multiplier = 0;
  int16_t bonus_games = 0;
  bool operator==(const Payout&) const = default;
};

// The payoff table: sum 2 to 12, rolls chosen 1 to 5.
Payout PayoffFor(int sum, int rolls_chosen);

bool IsMatch(const DicePair& player, const DicePair& computer);

enum class RollOutcome { kMatch, kRollAgain, kLost };
// The outcome of a roll, rolls_left counted after it.
RollOutcome DecideRoll(const DicePair& player, const DicePair& computer, int rolls_left);

// A die from a uniform real in [0, 1): the integer part of r x 6 + 1.
int16_t DieFromRandom(double r);

enum class BetAnswer { kAccepted, kInvalid, kTooMuch };
struct BetCheck {
  BetAnswer answer = BetAnswer::kInvalid;
  int32_t bet = 0;  // the accepted bet
};
// The answer to "Bet How Much?": read as a number, rounded half to even.
// Refused as invalid when it is not above 0, above max_bet, or rounds to no
// money at all; refused as too much when it is above the cash.
BetCheck CheckBet(std::string_view answer, int32_t max_bet, int32_t cash);

// The answer to "How many rolls to match?": 1 to 5, else none.
std::optional<int16_t> RollsOf(std::string_view answer);

// Sums kept inside the field: beyond the range the value stays at its limit.
int32_t AddMoney(int32_t amount, int64_t change);
int16_t AddGames(int16_t games, int change);

}  // namespace knbox
