// The player ledger: finding the caller in USER.DAT at start-up, with the
// daily allowance, and writing the day's results back when he leaves. Other
// nodes use the file at the same time: looking up, adding and saving happen
// under the ledger's gate, through its index (player_index.h), and the
// caller's record stays locked for the call so that he cannot play on two
// nodes at once (player_record.h).
#include <algorithm>
#include <string_view>
#include <utility>

#include "game/game.h"
#include "game/player_index.h"
#include "services/console/pc_colours.h"
#include "services/console/screen_size.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr const char* kOnAnotherNode = "YOU ARE ALREADY PLAYING ON ANOTHER NODE!";
// How many records past the ledger's end a new player may look at for one
// whose lock is free.
constexpr int64_t kMostNewRecordsTried = 16;
// The refusal stays this long unless the caller presses a key first.
constexpr int32_t kRefusalSeconds = 15;
constexpr std::string_view kRefusalPrompt = "Press a key to return to the BBS";
constexpr int kRefusalPromptRow = 14;

enum class Verdict { kNew, kTomorrow, kWelcomeBack, kBroke, kNewDay };

Verdict VerdictOf(const PlayerRecord& stored, const std::string& today) {
  if (stored.LastDate != today) return Verdict::kNewDay;
  if (stored.GamesLeft <= 0) return Verdict::kTomorrow;
  return stored.Cash > 0 ? Verdict::kWelcomeBack : Verdict::kBroke;
}

// The lock of the first record past the ledger's end that no other node
// holds, and its number in r. A node holds such a record only when the
// file was cut shorter under its call (a restored backup); its save will
// write there, so a new player takes the next record instead. The records
// passed over stay zero until their holders save.
std::optional<FileLock> LockNewRecord(const RecordFile& file, int64_t& r) {
  const int64_t after = file.RecordCount();
  for (r = after + 1; r <= after + kMostNewRecordsTried; ++r) {
    if (std::optional<FileLock> lock = file.TryLock(PlayerRange(r))) return lock;
  }
  Fail(kPermissionDenied, 0, ResolveDosPath(kPlayerFile), "the records after its end are held by other nodes");
}

}  // namespace

void Game::FindPlayer() {
  const std::string today = DateText(door.Now());
  const std::string key = PlayerKey(door.shown.FullName);
  PlayerRecord& player = state.Player;
  player = {key, today, state.GamesPerDay, state.StartingCash, state.StartingCash};
  player_lock_.Release();
  LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, door.GetClock(), kLedgerGate);
  const int64_t found = FindInLedger(ledger, key, door.GetClock());
  // The record's lock stays here until its record is written: a write that
  // fails lets it go before the failure is reported, so no other caller is
  // turned away meanwhile.
  std::optional<FileLock> record;
  if (found != 0) {
    state.PlayerRecordNo = found;
    record = ledger.file.TryLock(PlayerRange(found));
  } else {
    record = LockNewRecord(ledger.file, state.PlayerRecordNo);
  }
  if (!record) {
    ledger.lock.Release();
    RefuseSecondCall();
  }
  if (found != 0) player = DecodePlayer(ledger.file.Read(found));
  const Verdict verdict = found != 0 ? VerdictOf(player, today) : Verdict::kNew;

  switch (verdict) {
    case Verdict::kTomorrow:
      ledger.lock.Release();
      player_lock_ = std::move(*record);
      SendAway("YOU CAN PLAY AGAIN TOMORROW..", CallEnd::kNoGamesToday);
    case Verdict::kBroke:
      ledger.lock.Release();
      player_lock_ = std::move(*record);
      SendAway("YOU ARE BROKE TODAY...", CallEnd::kBrokeToday);
    case Verdict::kWelcomeBack:
      ledger.lock.Release();
      player_lock_ = std::move(*record);
      user_file_ = std::move(ledger.file);
      state.GamesLeft = player.GamesLeft;
      state.Cash = player.Cash;
      LedgerMessage("WELCOME BACK!! ");
      state.PauseSeconds = 1;
      Pause();
      return;
    case Verdict::kNewDay:
      player.LastDate = today;
      [[fallthrough]];
    case Verdict::kNew:
      WriteToLedger(ledger.file, state.PlayerRecordNo, EncodePlayer(player));
      player_lock_ = std::move(*record);
      user_file_ = std::move(ledger.file);
      return;
  }
}

void Game::SavePlayer() {
  PlayerRecord& player = state.Player;
  player.GamesLeft = state.GamesLeft;
  player.Cash = state.Cash;
  if (state.Cash > player.BestCash) player.BestCash = state.Cash;
  FileLock gate = user_file_->Lock(kLedgerGate, door.GetClock());
  if (user_file_->StillNamed()) {
    WriteToLedger(*user_file_, state.PlayerRecordNo, EncodePlayer(player));
  } else {
    gate.Release();
    SaveIntoNewLedger();
  }
  player_saved_ = true;
}

// A month's maintenance during the call leaves the round to the call's
// save, which files the player in the new month.
void Game::KeepRound() {
  PlayerRecord kept = state.Player;
  kept.GamesLeft = state.GamesLeft;
  kept.Cash = state.Cash;
  const FileLock gate = user_file_->Lock(kLedgerGate, door.GetClock());
  if (user_file_->StillNamed()) WriteToLedger(*user_file_, state.PlayerRecordNo, EncodePlayer(kept));
}

// The month's maintenance deleted the ledger during the call: the player
// goes into the new month's ledger by name, as a player new this month.
void Game::SaveIntoNewLedger() {
  LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, door.GetClock(), kLedgerGate);
  PlayerRecord player = state.Player;
  const int64_t found = FindInLedger(ledger, PlayerKey(door.shown.FullName), door.GetClock());
  const int32_t best = found != 0 ? DecodePlayer(ledger.file.Read(found)).BestCash : state.StartingCash;
  player.BestCash = std::max(best, player.Cash);
  state.PlayerRecordNo = found != 0 ? found : ledger.file.RecordCount() + 1;
  WriteToLedger(ledger.file, state.PlayerRecordNo, EncodePlayer(player));
}

// A ledger that failed is left as it stands: the save could only fail in it
// again, and a score listed without it would not be the ledger's.
void Game::SaveUnsaved(const std::string& failed_file) {
  if (!failed_file.empty() && AbsoluteDosPath(failed_file) == AbsoluteDosPath(kPlayerFile)) return;
  if (!player_saved_) SavePlayer();
  if (!score_recorded_) RecordCallerScore();
}

void Game::LedgerMessage(const std::string& text) {
  door.ClearScreen(kBlack);
  door.Display(text, kYellow, kBlack, {.row = 12, .centre = true});
}

// The farewell and the BBS's menu would wipe a two-second message before
// the caller has read why he cannot play: it stays until a key or its time.
void Game::RefuseSecondCall() {
  LedgerMessage(kOnAnotherNode);
  const int column = (kScreenColumns - static_cast<int>(kRefusalPrompt.size())) / 2 + 1;
  door.LineInput({.max_length = 1,
                  .timeout = kRefusalSeconds,
                  .auto_return = true,
                  .prompt = std::string(kRefusalPrompt),
                  .prompt_fg = kLightCyan,
                  .row = kRefusalPromptRow,
                  .column = column,
                  .echo = false});
  door.state.EndReason = CallEnd::kAlreadyPlaying;
  door.EndCall("Y");
}

void Game::SendAway(const std::string& text, CallEnd why) {
  LedgerMessage(text);
  Pause();
  door.state.EndReason = why;
  door.EndCall("Y");
}

}  // namespace knbox
