// The game's start-up: the door is named and started, a caller without ANSI
// is sent back, the game's configuration items are read around the intro
// screen, and the start-up checks run before the play screen is drawn.
#include <utility>

#include "door/call_log.h"
#include "door/configuration_file.h"
#include "game/game.h"

#include "game/fame_record.h"
#include "services/console/pc_colours.h"
#include "services/files/dos_path.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

Game::Game(Door& door_in, DiceSource dice) : door(door_in), roll_dice_(std::move(dice)) {}

std::vector<PlayFile> GamePlayFiles(std::string_view short_name) {
  const std::string bulletin = FreshBulletinPath(short_name);
  return {
      {.name = kPlayerFile, .record_length = kPlayerRecordLength},
      // The jackpot is the first 4 bytes of its one record.
      {.name = kJackpotFile, .least_size = 4},
      {.name = kFameFile, .record_length = kFameRecordLength},
      {.name = kFameCheckFile},
      {.name = TopTenFileName(short_name)},
      {.name = bulletin},
      {.name = AnsiBulletinPath(bulletin)},
  };
}

std::vector<std::string> GameScreens() { return {kIntroScreen, kInstructionsScreen, kPayoffScreen}; }

void Game::Run(const std::string& command_tail) {
  door.state.Title = kGameTitle;
  door.state.Version = kGameVersion;
  door.state.ShortName = kGameShortName;
  door.state.GameFiles = GamePlayFiles(kGameShortName);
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
  door.ShowScreenFile(kIntroScreen, 0, 1);
  ReadConfigRest(door.ConfigStream());
  state.MaxBet = 10000;
  door.PressEnter();
  CheckFameMonth();
  FindPlayer();
  // From here on every way out of the call keeps what was played.
  door.AtEndOfCall([this](const std::string& failed_file) { SaveUnsaved(failed_file); });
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
  if (config)
    door.TellNodeLines(OfferFirstGameItems(*config, door.settings, AbsoluteDosPath(door.state.ConfigPath)),
                       "configuration file ");
  state.MonthlyJackpotReset = door.settings.Yes(Setting::kJackpotReset) ? "Y" : "N";
}

void Game::ReadConfigRest(TextReader* config) {
  if (config)
    door.TellNodeLines(OfferOtherGameItems(*config, door.settings, AbsoluteDosPath(door.state.ConfigPath)),
                       "configuration file ");
  const Settings& settings = door.settings;
  state.GamesPerDay = static_cast<int16_t>(settings.Number(Setting::kGamesPerDay));
  state.StartingCash = settings.Number(Setting::kStartingCash);
  const std::string& exit_file = settings.Text(Setting::kExitFile);
  state.ShowExitFile = UpperCase(exit_file) == "NONE" ? "N" : "Y";
  state.ExitFile = exit_file;
  // The configured allowance is the day's until the ledger finds more.
  state.GamesLeft = state.GamesPerDay;
  state.Cash = state.StartingCash;
}

void Game::Pause() {
  door.Delay(static_cast<unsigned>(state.PauseSeconds > 0 ? state.PauseSeconds : 0));
  state.PauseSeconds = 2;
}

}  // namespace knbox
