// KNUCKLEBOX, the dice game: start-up and the command loop, the player
// ledger (USER.DAT), the rounds with their bets, rolls and payoffs, the play
// screen, the shared jackpot (JACKPOT.DAT) and the monthly hall of fame
// (HOF.CHK, HOF.DAT). A Game works through its Door for every byte shown to
// the caller and every key read; each concept lives in its own file
// (startup.cpp, command_loop.cpp, ledger.cpp, rounds.cpp, play_screen.cpp,
// jackpot.cpp, hall_of_fame.cpp).
//
// Every node of the BBS plays in the same directory, so every change to a
// shared file is made under that file's lock (services/file_lock.h), and a
// node that holds one lock while it takes another takes them in this order:
// HOF.CHK, USER.DAT, JACKPOT.DAT, the top-ten list (KNBOX.BUL). Only the
// lock on the caller's own USER.DAT record is held through the call, and
// it is only ever tried, never waited for. No lock is held while the
// caller is waited for.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/top_ten.h"
#include "door/door.h"
#include "game/player_record.h"
#include "game/rules.h"
#include "game/version.h"
#include "services/clock.h"
#include "services/files/record_file.h"
#include "services/files/text_file.h"
#include "services/random.h"

namespace knbox {

constexpr const char* kJackpotFile = "JACKPOT.DAT";
constexpr int kJackpotRecordLength = 128;
// The program's title and short name as the door shows them (its version is
// in game/version.h).
constexpr const char* kGameTitle = "KNUCKLEBOX";
constexpr const char* kGameShortName = "KNBOX";
// The screens the game shows, beside the program in the play directory.
constexpr const char* kIntroScreen = "INTRO.SCR";
constexpr const char* kInstructionsScreen = "INSTRUCT.REG";
constexpr const char* kPayoffScreen = "PAYOFF.SCR";

struct GameState {
  // Command loop and start-up.
  int16_t PauseSeconds = 2;
  std::string NeverBet = "Y";
  int16_t HotKeys = 1;
  std::string EndMode = "Y";
  std::string Command;
  int32_t MaxBet = 10000;

  // The day's allowance and the round.
  int16_t GamesLeft = 0;
  int32_t Cash = 0;
  int32_t Bet = 0;
  std::string BetPlaced = "N";
  int16_t RollsChosen = 0;
  int16_t RollsLeft = 0;
  DicePair ComputerDice{};
  DicePair PlayerDice{};
  // The face drawn in each die place 1 to 4 (index place - 1); 0 is empty.
  std::array<int16_t, 4> DrawnDice{};
  std::string PlayerRolling = "N";
  int32_t Jackpot = 100;
  int16_t NewMonth = 0;
  std::string Redrawing = "N";
  // Rounds played to their end (won or lost) in this call, for the
  // standings by board.
  int32_t GamesPlayed = 0;

  // The caller's USER.DAT record, from FindPlayer to SavePlayer.
  int64_t PlayerRecordNo = 0;
  PlayerRecord Player;

  // The game's items of the configuration file.
  std::string MonthlyJackpotReset = "N";
  int16_t GamesPerDay = 10;
  int32_t StartingCash = 1000;
  std::string ShowExitFile = "N";
  std::string ExitFile = "NONE";

  // Last texts of the stats fields, for the full redraw.
  std::string GamesLeftText;
  std::string RollsLeftText = " ";
  std::string CashText;
  std::string JackpotText;
  std::string BetText = " ";
};

// The game's files in the play directory and their record lengths, for the
// framework's look at who else may write them and for --check.
std::vector<PlayFile> GamePlayFiles(std::string_view short_name);
std::vector<std::string> GameScreens();

// Where a round's pairs of dice come from.
using DiceSource = std::function<DicePair()>;

// The dice of a real call: every pair reseeds the generator from the time
// of day (rounds.cpp).
class ClockDice {
 public:
  explicit ClockDice(Clock& clock) : clock_(clock) {}
  DicePair operator()();

 private:
  Clock& clock_;
  RandomGenerator random_;
  uint32_t pairs_rolled_ = 0;
};

class Game {
 public:
  // Every pair a round rolls comes from dice (startup.cpp).
  Game(Door& door, DiceSource dice);

  Door& door;
  GameState state;

  // --- Start-up (startup.cpp) ---
  // The whole program for one call: names the door, starts it and plays.
  void Run(const std::string& command_tail);
  // Everything after terminal detection: the ANSI check, the configuration,
  // the start-up checks, the play screen and the command loop.
  [[noreturn]] void Play();
  // Items 1 and 2, read before the intro screen; items 3 to 6 after it.
  // Without a configuration (a local test call) the defaults stay.
  void ReadConfigStart(TextReader* config);
  void ReadConfigRest(TextReader* config);
  void Pause();

  // --- Command loop (command_loop.cpp) ---
  [[noreturn]] void CommandLoop();
  // Carries out one upper-cased command typed at the prompt.
  void DoCommand(const std::string& command);
  [[noreturn]] void LeaveGame();

  // --- Player ledger (ledger.cpp) ---
  void FindPlayer();
  void SavePlayer();
  // What a call that ends without the way out of the game has not saved
  // yet, saved as leaving saves it: the player and his score. The door's
  // end of call and its error trap run it for every other way out; after a
  // failure in USER.DAT itself (failed_file) nothing is saved.
  void SaveUnsaved(const std::string& failed_file = {});

  // --- Rounds (rounds.cpp) ---
  void NewRound();
  void EnterBet();
  void SameBet();
  void ChooseRolls();
  void PlayerRoll();
  // A match's pay settled: games, cash and the jackpot; then shown.
  Payout Payoff();
  void ShowPayoff(const Payout& payout);

  // --- Play screen (play_screen.cpp) ---
  void DrawPlayScreen();
  void DrawDie(int place, int face);
  void ClearDice();
  void RedrawPlay();
  void ShowHotKeyState();
  void ShowGamesLeft();
  void ShowRollsLeft();
  void ShowCash();
  void ShowJackpot(int trailing_blanks = 1);
  void ShowBet();

  // --- Jackpot (jackpot.cpp) ---
  void LoadJackpot();
  // A lost bet added to the jackpot in the file; the jackpot won: the
  // file's value taken and the jackpot started again. Either leaves the
  // settled value in Jackpot for the panel.
  void AddToJackpot(int32_t bet);
  int32_t TakeJackpot();
  // The jackpot as the file holds it now, for the web files; a missing
  // file is not made.
  int32_t JackpotNow();

  // --- Hall of fame (hall_of_fame.cpp) ---
  void CheckFameMonth();
  void ShowHallOfFame();
  // HOF.DAT's months, for the web files; a missing file is not made.
  std::vector<FameEntry> FameEntries();

 private:
  // --- Rounds (rounds.cpp) ---
  // A message in the prompt area (row 21, column 20) and its erasure.
  void PromptMessage(const std::string& text, int fg);
  void ErasePrompt(int blanks);
  // A big message of a round on row 17, blinking.
  void RoundMessage(const std::string& text, int fg, int column);
  void EraseRoundMessage(int column, int blanks);
  void WinRound();
  void LoseRound();
  [[noreturn]] void NoGamesLeft();

  // --- Player ledger (ledger.cpp) ---
  // A ledger message: cleared screen, yellow, centred on row 12.
  void LedgerMessage(const std::string& text);
  // The message, the pause and the end of the call, logged as why.
  [[noreturn]] void SendAway(const std::string& text, CallEnd why);
  // The caller plays on another node: his refusal, held until he has read it.
  [[noreturn]] void RefuseSecondCall();
  void SaveIntoNewLedger();
  // The settled round's games and cash written into the caller's record
  // at once, so that a door killed outright loses at most the round in
  // flight; the best cash grows only when the call saves.
  void KeepRound();

  // --- Command loop (command_loop.cpp) ---
  // The ANSI bulletin for T, the empty list while there is none.
  void ShowTopTen();
  // With the boards on, a member board's caller sees his board's top ten
  // after the whole list's.
  void ShowBoardTopTen();
  // The caller's cash into the top-ten list, and the names of its files.
  void RecordCallerScore();
  // Who scores, with the boards and web files as the sysop set them.
  ScoreContext CallerScore();
  // What the sysop is told once a score is entered (top_ten.h): where the
  // bulletins could not go, and a web file that could not be written; the
  // call goes on.
  void TellScoreNotices(const ScoreNotices& notices);
  std::string TopTenName() const;
  std::string BulletinName() const;
  std::string AnsiBulletinName() const;

  DiceSource roll_dice_;
  // USER.DAT, open from FindPlayer to the end of the call, and the lock on
  // the caller's record in it.
  std::optional<RecordFile> user_file_;
  FileLock player_lock_;
  bool player_saved_ = false;
  bool score_recorded_ = false;
};

}  // namespace knbox
