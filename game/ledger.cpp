// The player ledger: finding the caller in USER.DAT at start-up, with the
// daily allowance, and writing the day's results back when he leaves.
#include "game/game.h"
#include "services/pc_colours.h"
#include "services/text_helpers.h"

namespace knbox {

void Game::FindPlayer() {
  const std::string today = DateText(door.Now());
  const std::string key = PlayerKey(door.caller.FullName);
  PlayerRecord& player = state.Player;
  player = {key, today, state.GamesPerDay, state.StartingCash, state.StartingCash};
  user_file_.emplace(kPlayerFile, kPlayerRecordLength);

  enum class Verdict { kNone, kTomorrow, kWelcomeBack, kBroke, kNewDay } verdict = Verdict::kNone;
  ForEachPlayer(*user_file_, [&](int64_t r, std::string_view bytes) {
    if (StoredName(bytes) != key) return true;
    const PlayerRecord stored = DecodePlayer(bytes);
    if (stored.LastDate != today) {
      verdict = Verdict::kNewDay;
    } else if (stored.GamesLeft <= 0) {
      verdict = Verdict::kTomorrow;
    } else if (stored.Cash > 0) {
      verdict = Verdict::kWelcomeBack;
    } else {
      verdict = Verdict::kBroke;
    }
    player = stored;
    state.PlayerRecordNo = r;
    return false;
  });

  switch (verdict) {
    case Verdict::kTomorrow:
      LedgerMessage("YOU CAN PLAY AGAIN TOMORROW..");
      Pause();
      door.EndCall("Y");
    case Verdict::kBroke:
      LedgerMessage("YOU ARE BROKE TODAY...");
      Pause();
      door.EndCall("Y");
    case Verdict::kWelcomeBack:
      state.GamesLeft = player.GamesLeft;
      state.Cash = player.Cash;
      LedgerMessage("WELCOME BACK!! ");
      state.PauseSeconds = 1;
      Pause();
      return;
    case Verdict::kNewDay:
      player.LastDate = today;
      user_file_->Write(state.PlayerRecordNo, EncodePlayer(player));
      return;
    case Verdict::kNone:
      state.PlayerRecordNo = user_file_->RecordCount() + 1;
      user_file_->Write(state.PlayerRecordNo, EncodePlayer(player));
      return;
  }
}

void Game::SavePlayer() {
  PlayerRecord& player = state.Player;
  player.GamesLeft = state.GamesLeft;
  player.Cash = state.Cash;
  if (state.Cash > player.BestCash) player.BestCash = state.Cash;
  user_file_->Write(state.PlayerRecordNo, EncodePlayer(player));
}

void Game::LedgerMessage(const std::string& text) {
  door.ClearScreen(kBlack);
  door.Display(text, kYellow, kBlack, {.row = 12, .centre = true});
}

}  // namespace knbox
