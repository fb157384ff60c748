// The command prompt under the play screen, and the way out of the game
// with the caller's cash into the top-ten list under his full name (its
// files carry the program's short name).
#include "bulletin/board_table.h"
#include "bulletin/board_tag.h"
#include "bulletin/top_ten.h"
#include "door/call_log.h"
#include "game/game.h"
#include "services/console/pc_colours.h"
#include "services/dos.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

void Game::CommandLoop() {
  for (;;) {
    door.ClearInput(0);
    door.Display("Mins. Left:", kGreen, kBlack, {.row = 21, .column = 3});
    door.Display(NumberText(door.caller.MinutesLeftNow), kYellow, kBlack, {.row = 21, .column = 14});
    door.Display("Enter Command ", kGreen, kBlack, {.row = 21, .column = 20});
    door.LineInput({.max_length = 1,
                    .timeout = 300,
                    .fg = kWhite,
                    .bg = kBlack,
                    .auto_return = state.HotKeys == 1,
                    .prompt = "",
                    .echo = true});
    state.Command = UpperCase(door.state.InputResult);
    door.Display(" ", kBlack, kBlack, {.row = 21, .column = 34});
    DoCommand(state.Command);
  }
}

void Game::DoCommand(const std::string& command) {
  if (command == "E") {
    state.NeverBet = "N";
    state.EndMode = "G";
    LeaveGame();
  }
  if (door.caller.MinutesLeftNow < 5) {
    door.Display("Less than 5 minutes left, (Q)uit soon to save your score.", kYellow, kBlack,
                 {.blink = true, .row = 22, .centre = true});
  }
  const bool bet_placed = state.BetPlaced == "Y";
  if (command == "B") {
    if (!bet_placed) EnterBet();
  } else if (command == "D") {
    RedrawPlay();
  } else if (command == "H") {
    state.HotKeys = state.HotKeys == 1 ? 0 : 1;
    ShowHotKeyState();
  } else if (command == "I" || command == "P") {
    door.ShowRawFile(command == "I" ? kInstructionsScreen : kPayoffScreen, 1, 0);
    RedrawPlay();
  } else if (command == "Q") {
    if (state.NeverBet == "Y") state.GamesLeft = AddGames(state.GamesLeft, -1);
    LeaveGame();
  } else if (command == "R") {
    if (bet_placed) {
      PlayerRoll();
    } else {
      PromptMessage("Enter A Bet First.. ", kLightRed);
      Pause();
      ErasePrompt(19);
      EnterBet();
    }
  } else if (command == "S") {
    if (!bet_placed) SameBet();
  } else if (command == "T") {
    ShowTopTen();
    ShowBoardTopTen();
    door.ClearScreen(kBlack);
    ShowHallOfFame();
    RedrawPlay();
  }
}

void Game::LeaveGame() {
  SavePlayer();
  player_lock_.Release();
  user_file_.reset();
  door.Display("       UPDATING HIGH SCORES...", kLightCyan, kBlack, {.row = 21, .column = 20});
  // The caller reads this while the list is written, not after it.
  door.FlushLine();
  RecordCallerScore();
  score_recorded_ = true;
  state.PauseSeconds = 5;
  Pause();
  door.PressEnter();
  door.ShowScreenFile(AnsiBulletinName(), 1, 1, Links::kRefused);
  ShowBoardTopTen();
  door.ClearScreen(kBlack);
  ShowHallOfFame();
  if (UpperCase(state.ShowExitFile) == "Y" && UpperCase(state.ExitFile) != "NONE") {
    door.ShowRawFile(state.ExitFile, 1, 1);
    door.ClearScreen(kBlack);
  }
  door.ClearScreen(kBlack);
  door.EndCall(state.EndMode);
}

// Before anyone has left the game there is no list and no bulletin yet: the
// caller sees the empty list as the bulletin will first hold it. A game with
// a list shows its bulletin, or says it is not there (moved or deleted by the
// sysop) as the leaving sequence does.
void Game::ShowTopTen() {
  const std::string bulletin = AnsiBulletinName();
  if (FileExists(bulletin) != 0 || FileExists(TopTenName()) != 0)
    return door.ShowScreenFile(bulletin, 1, 1, Links::kRefused);
  door.ShowScreenText(
      AnsiBulletinText(ReadTopTen("", door.state.ShortName), TopTenHeading(door.state.Title), door.Now()), 1, 1);
}

// Before the board's first score of the month there is no bulletin to show.
void Game::ShowBoardTopTen() {
  const std::string board = BoardOf(door.shown.FullName);
  if (!door.settings.Yes(Setting::kBoards) || board.empty()) return;
  const std::string bulletin = BoardAnsiBulletinPath(door.state.ShortName, board);
  if (FileExists(bulletin) != 0) door.ShowScreenFile(bulletin, 1, 1, Links::kRefused);
}

void Game::RecordCallerScore() { TellScoreNotices(RecordScore(state.Cash, CallerScore(), door.GetClock())); }

// The jackpot and the hall of fame are read only for the web files.
ScoreContext Game::CallerScore() {
  ScoreContext context{door.shown.FullName, door.state.ShortName, door.state.Title, door.Now()};
  context.bulletin_folder = door.settings.Text(Setting::kBulletinDir);
  context.boards = door.settings.Yes(Setting::kBoards);
  context.games = state.GamesPlayed;
  const std::string& web_dir = door.settings.Text(Setting::kWebDir);
  if (!web_dir.empty()) context.web = {web_dir, JackpotNow(), FameEntries()};
  return context;
}

void Game::TellScoreNotices(const ScoreNotices& notices) {
  door.TellNodeLines(notices.told);
  const std::optional<RuntimeFailure>& failure = notices.web_failure;
  if (failure) door.TellFailure(failure->code, failure->subject, failure->detail);
}

std::string Game::TopTenName() const { return TopTenFileName(door.state.ShortName); }

std::string Game::BulletinName() const { return FreshBulletinPath(door.state.ShortName); }

std::string Game::AnsiBulletinName() const { return AnsiBulletinPath(BulletinName()); }

}  // namespace knbox
