// The game's start-up: the door is named and started, a caller without ANSI
// is sent back, the game's configuration items are read around the intro
// screen, and the start-up checks run before the play screen is drawn.
#include <utility>

#include "game/game.h"
#include "services/console/pc_colours.h"
#include "services/number_text.h"

namespace knbox {

Game::Game(Door& door_in, DiceSource dice) : door(door_in), roll_dice_(std::move(dice)) {}

void Game::Run(const std::string& command_tail) {
  door.state.Title = kGameTitle;
  door.state.Version = kGameVersion;
  door.state.ShortName = kGameShortName;
  door.DoorStartup(command_tail);
  door.RunTrapped([this] {
    door.DetectTerminal();
    door.DetectCharset();
    Play();
  });
}

void Game::Play() {
  state.PauseSeconds = 2;
  state.NeverBet = "Y";
  state.HotKeys = 1;
  if (door.caller.AnsiDetected != -1) {
    door.Display("Sorry, this game requires ANSI capability...", kYellow, kBlack, {.row = 12, .centre = true});
    Pause();
    door.state.EndReason = CallEnd::kNoAnsi;
    door.EndCall("Y");
  }
  door.caller.AnsiGraphics = -1;
  door.WarnSmallScreen();
  ReadConfigStart(door.ConfigStream());
  door.ShowScreenFile("INTRO.SCR", 0, 1);
  ReadConfigRest(door.ConfigStream());
  state.MaxBet = 10000;
  door.PressEnter();
  CheckFameMonth();
  FindPlayer();
  // From here on every way out of the call keeps what was played.
  door.AtEndOfCall([this] { SaveUnsaved(); });
  LoadJackpot();

  door.ClearScreen(kBlack);
  state.BetPlaced = "N";
  state.Bet = 0;
  state.RollsChosen = 0;
  state.DrawnDice = {};
  state.PlayerRolling = "N";
  state.GamesLeftText = NumberText(state.GamesLeft);
  state.CashText = NumberText(state.Cash);
  DrawPlayScreen();
  state.EndMode = "Y";
  NewRound();
  CommandLoop();
}

void Game::ReadConfigStart(TextReader* config) {
  if (!config) return;
  config->ReadItem();
  state.MonthlyJackpotReset = config->ReadItem();
}

void Game::ReadConfigRest(TextReader* config) {
  if (config) {
    const int16_t games = Int16Of(config->ReadItem());
    state.GamesPerDay = games < 1 || games > 50 ? 10 : games;
    const int32_t cash = Int32Of(config->ReadItem());
    state.StartingCash = cash < 100 || cash > 5000 ? 1000 : cash;
    state.ShowExitFile = config->ReadItem();
    state.ExitFile = config->ReadItem();
  }
  // The configured allowance is the day's until the ledger finds more.
  state.GamesLeft = state.GamesPerDay;
  state.Cash = state.StartingCash;
}

void Game::Pause() {
  door.Delay(static_cast<unsigned>(state.PauseSeconds > 0 ? state.PauseSeconds : 0));
  state.PauseSeconds = 2;
}

}  // namespace knbox
