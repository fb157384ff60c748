// A round: the computer's dice, the bet and the rolls chosen, the player's
// rolls, and the win or loss that ends it; and the dice, every pair of which
// reseeds the generator from the time of day.
#include "game/game.h"
#include "services/console/pc_colours.h"

namespace knbox {

// Each call seeds the generator afresh and then draws exactly two numbers, so a pair depends only
// on its seed and not on the pairs before it.
DicePair ClockDice::operator()() {
  const ClockReading now = clock_.Now();
  const double seconds_of_day = now.MinuteOfDay() * 60 + now.second + now.hundredths / 100.0;
  // Two pairs asked for within one hundredth of a second must still differ,
  // so the monotonic milliseconds and a count of pairs go into the fraction.
  const int64_t mix = (clock_.MonotonicMs() % 1000) * 1000 + pairs_rolled_++ % 1000;
  // The mix is at most 999,999, so it adds less than a thousandth of a second and cannot reach the
  // next hundredth. At 250 ms with 7 pairs counted, it is 250,007 and adds 0.000250007.
  random_.Seed(seconds_of_day + static_cast<double>(mix) * 1e-9);
  DicePair pair;
  pair.first = DieFromRandom(random_.Next());
  pair.second = DieFromRandom(random_.Next());
  return pair;
}

// Called after ClearDice when a round ends, since it draws the computer's new dice at once and a
// later clearing would wipe them.
void Game::NewRound() {
  state.PlayerRolling = "N";
  state.ComputerDice = roll_dice_();
  DrawDie(1, state.ComputerDice.first);
  DrawDie(2, state.ComputerDice.second);
}

void Game::EnterBet() {
  for (;;) {
    state.NeverBet = "N";
    if (state.Cash <= 0) {
      PromptMessage("You're Out Of Money.. BYE! ", kLightRed);
      Pause();
      ErasePrompt(26);
      // LeaveGame must not come back here: no return follows, and the bet prompt would be shown to
      // a player without cash.
      LeaveGame();
    }
    door.LineInput({.max_length = 0,
                    .timeout = 300,
                    .fg = kWhite,
                    .bg = kDarkGrey,
                    .auto_return = false,
                    .prompt = "Bet How Much? $(1 - 10000) ",
                    .prompt_fg = kLightCyan,
                    .prompt_bg = kBlack,
                    .row = 21,
                    .column = 20,
                    .echo = true});
    ErasePrompt(40);
    // The answer is held to the cash before rounding. As cash is a whole number, the rounded bet
    // cannot exceed it either: 2.5 becomes 2, 3.5 becomes 4 and needs a cash of at least 4.
    BetCheck check = CheckBet(door.state.InputResult, state.MaxBet, state.Cash);
    if (check.answer == BetAnswer::kInvalid) {
      PromptMessage("Invalid Bet Amount!                ", kLightRed);
      state.PauseSeconds = 1;
      Pause();
      ErasePrompt(19);
      continue;
    }
    if (check.answer == BetAnswer::kTooMuch) {
      PromptMessage("You don't have that much!           ", kLightRed);
      Pause();
      ErasePrompt(25);
      continue;
    }
    state.Bet = check.bet;
    state.BetPlaced = "Y";
    ShowBet();
    ChooseRolls();
    return;
  }
}

// Plays the last bet again if the cash still covers it. A bet of 500 with 300 in cash leaves -200,
// so a new bet is asked for; a bet of 0 with cash not below 0 changes nothing.
void Game::SameBet() {
  const int64_t left_after = static_cast<int64_t>(state.Cash) - state.Bet;
  if (state.Bet > 0 && left_after >= 0) {
    state.BetPlaced = "Y";
    ChooseRolls();
  } else if (left_after < 0) {
    PromptMessage("You don't have that much!           ", kLightRed);
    Pause();
    ErasePrompt(25);
    EnterBet();
  }
}

void Game::ChooseRolls() {
  for (;;) {
    door.LineInput({.max_length = 1,
                    .timeout = 300,
                    .fg = kWhite,
                    .bg = kDarkGrey,
                    .auto_return = false,
                    .prompt = "How many rolls to match? (1-5) ",
                    .prompt_fg = kLightCyan,
                    .prompt_bg = kBlack,
                    .row = 21,
                    .column = 20,
                    .echo = true});
    ErasePrompt(37);
    if (auto rolls = RollsOf(door.state.InputResult)) {
      state.RollsLeft = *rolls;
      // Kept apart from RollsLeft, which PlayerRoll counts down, because Payoff needs the number
      // first chosen.
      state.RollsChosen = *rolls;
      ShowRollsLeft();
      return;
    }
    PromptMessage("Number must be from 1 to 5!       ", kLightRed);
    Pause();
    ErasePrompt(27);
  }
}

void Game::PlayerRoll() {
  state.PlayerRolling = "Y";
  state.PlayerDice = roll_dice_();
  DrawDie(3, state.PlayerDice.first);
  DrawDie(4, state.PlayerDice.second);
  // Counted before the outcome is decided: the last roll passes 0 to DecideRoll, which tests for a
  // match first, so that roll can still win.
  state.RollsLeft = static_cast<int16_t>(state.RollsLeft - 1);
  switch (DecideRoll(state.PlayerDice, state.ComputerDice, state.RollsLeft)) {
    case RollOutcome::kMatch:
      ShowRollsLeft();
      WinRound();
      return;
    case RollOutcome::kRollAgain:
      ShowRollsLeft();
      return;
    case RollOutcome::kLost:
      LoseRound();
      return;
  }
}

// The win is settled before its messages pause, so a call cut short in a
// pause still keeps it.
void Game::WinRound() {
  const Payout payout = Payoff();
  ++state.GamesPlayed;
  RoundMessage("YOU WIN !!", kYellow, 35);
  state.PauseSeconds = 1;
  Pause();
  EraseRoundMessage(35, 10);
  ShowPayoff(payout);
  // Tested after Payoff has added any bonus games. A win itself takes no game away.
  if (state.GamesLeft <= 0) NoGamesLeft();
  state.DrawnDice = {};
  state.BetPlaced = "N";
  ShowGamesLeft();
  ClearDice();
  NewRound();
}

// The loss is settled before the pause, as the win is.
void Game::LoseRound() {
  RoundMessage("GAME OVER...", kLightMagenta, 32);
  state.GamesLeft = AddGames(state.GamesLeft, -1);
  ++state.GamesPlayed;
  AddToJackpot(state.Bet);
  // The stake leaves the cash only here, not when the bet is placed.
  state.Cash = AddMoney(state.Cash, -static_cast<int64_t>(state.Bet));
  ShowGamesLeft();
  ShowRollsLeft();
  state.DrawnDice = {};
  state.BetPlaced = "N";
  state.PauseSeconds = 1;
  Pause();
  ClearDice();
  ShowCash();
  ShowJackpot();
  EraseRoundMessage(32, 12);
  // Cash is tested before games, so a player out of both is told he is broke.
  if (state.Cash <= 0) {
    RoundMessage("YOU ARE BROKE TODAY.. TRY AGAIN TOMORROW", kLightMagenta, 12);
    LeaveGame();
  }
  if (state.GamesLeft <= 0) NoGamesLeft();
  NewRound();
}

// Both callers go on to NewRound after this, so they rely on LeaveGame to end the play.
void Game::NoGamesLeft() {
  RoundMessage("SORRY, NO GAMES LEFT...", kLightMagenta, 27);
  LeaveGame();
}

// A sum of 11 matched with one roll chosen pays 100 times the bet and 4 bonus games: a bet of 50
// adds 5,000. With two rolls chosen it pays 60 times, even if the first roll matches.
Payout Game::Payoff() {
  const Payout payout = PayoffFor(state.ComputerDice.Sum(), state.RollsChosen);
  state.GamesLeft = AddGames(state.GamesLeft, payout.bonus_games);
  if (payout.jackpot) {
    state.Cash = AddMoney(state.Cash, static_cast<int64_t>(TakeJackpot()) + state.Bet);
  } else {
    // Widened before multiplying, so that a large product reaches AddMoney whole and is held to
    // the limit there.
    state.Cash = AddMoney(state.Cash, static_cast<int64_t>(state.Bet) * payout.multiplier);
  }
  return payout;
}

void Game::ShowPayoff(const Payout& payout) {
  int jackpot_blanks = 1;
  if (payout.jackpot) {
    jackpot_blanks = 6;
    RoundMessage("YOU WIN THE JACKPOT!!", kYellow, 30);
    Pause();
    EraseRoundMessage(30, 21);
  }
  ShowJackpot(jackpot_blanks);
  ShowGamesLeft();
  ShowCash();
}

void Game::PromptMessage(const std::string& text, int fg) { door.Display(text, fg, kBlack, {.row = 21, .column = 20}); }

// The count must cover the text on show: the bet prompt takes 27 columns, and its 40 blanks leave
// 13 for the typed answer.
void Game::ErasePrompt(int blanks) {
  door.Display(std::string(static_cast<size_t>(blanks), ' '), kBlack, kBlack, {.row = 21, .column = 20});
}

void Game::RoundMessage(const std::string& text, int fg, int column) {
  door.Display(text, fg, kBlack, {.blink = true, .row = 17, .column = column});
}

// Column and count must fit the message being erased, as 32 and 12 do for "GAME OVER...".
void Game::EraseRoundMessage(int column, int blanks) {
  door.Display(std::string(static_cast<size_t>(blanks), ' '), kBlack, kBlack, {.row = 17, .column = column});
}

}  // namespace knbox
