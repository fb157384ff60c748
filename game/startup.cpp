// The game's start-up: the door is named and started, a caller without ANSI
// is sent back, the game's configuration items are read around the intro
// screen, and the start-up checks run before the play screen is drawn.
#include <utility>

#include "door/call_log.h"
#include "game/game.h"
#include "services/console/pc_colours.h"
#include "services/files/dos_path.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

Game::Game(Door& door_in, DiceSource dice) : door(door_in), roll_dice_(std::move(dice)) {}

void Game::Run(const std::string& command_tail) {
  door.state.Title = kGameTitle;
  door.state.Version = kGameVersion;
  door.state.ShortName = kGameShortName;
  door.DoorStartup(command_tail);
  door.RunTrapped([this] {
    door.DetectTerminal();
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

namespace {

// The configuration item at the reader, offered as a setting; what cannot
// be used is told to the sysop, naming the file and the line.
class ConfigItems {
 public:
  ConfigItems(Door& door, TextReader& config) : door_(door), config_(config) {}

  std::string Next() {
    line_ = config_.LineNumber();
    return config_.ReadItem();
  }
  void Offer(Setting id, std::string_view value, std::string_view held = {}) {
    const std::string file = AbsoluteDosPath(door_.state.ConfigPath);
    const std::string line = " line " + std::to_string(line_);
    const std::optional<std::string> problem =
        door_.settings.Offer(id, value, SettingSource::kConfigFile, file + line, held);
    if (problem) door_.TellSysop(FailureText(door_.caller.NodeNumber, "configuration file", file + line, *problem, 0));
  }

 private:
  Door& door_;
  TextReader& config_;
  int line_ = 0;
};

std::string YesIfY(const std::string& item) { return UpperCase(item) == "Y" ? "yes" : "no"; }

}  // namespace

void Game::ReadConfigStart(TextReader* config) {
  if (config) {
    ConfigItems items(door, *config);
    items.Next();
    items.Offer(Setting::kJackpotReset, YesIfY(items.Next()));
  }
  state.MonthlyJackpotReset = door.settings.Yes(Setting::kJackpotReset) ? "Y" : "N";
}

void Game::ReadConfigRest(TextReader* config) {
  if (config) {
    ConfigItems items(door, *config);
    const std::string games = items.Next();
    items.Offer(Setting::kGamesPerDay, std::to_string(Int16Of(games)), games);
    const std::string cash = items.Next();
    items.Offer(Setting::kStartingCash, std::to_string(Int32Of(cash)), cash);
    const std::string show = items.Next();
    const std::string file = items.Next();
    items.Offer(Setting::kExitFile, UpperCase(show) == "Y" ? file : "NONE");
  }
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
