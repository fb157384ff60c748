// The monthly hall of fame: at the first start-up of a month the last
// month's champion is crowned and the month's files start again; a game
// left unused for more than a year deletes everything and starts anew.
#include <algorithm>
#include <vector>

#include "bulletin/top_ten.h"
#include "game/fame_record.h"
#include "game/game.h"
#include "game/player_index.h"
#include "services/console/pc_colours.h"
#include "services/dos.h"
#include "services/files/background_delete.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr int kCheckRecordLength = 128;

void WriteFameMonth(RecordFile& check, const FameMonth& month) {
  std::string bytes(4, '\0');
  PutSingle(bytes, 0, static_cast<float>(month.month));
  check.Write(1, bytes);
  PutSingle(bytes, 0, static_cast<float>(month.year));
  check.Write(2, bytes);
}

FameMonth ReadFameMonth(const RecordFile& check) {
  return {ToInt16(GetSingle(check.Read(1), 0)), ToInt16(GetSingle(check.Read(2), 0))};
}

// Where a month's ledger and its index wait between the maintenance that
// closes the month and their deletion: names no sysop's own copy would have.
constexpr const char* kLedgerAside = ".USER.DAT.old";
constexpr const char* kIndexAside = ".USER.IDX.old";

// The month's champion: the highest best cash, the earlier record on a tie.
FameRecord Champion(const RecordFile& players, const FameMonth& month) {
  const int64_t r = ChampionOfLedger(players);
  if (r == 0) return {PeriodText(month), kNoWinner, 0};
  const PlayerRecord best = DecodePlayer(players.Read(r));
  return {PeriodText(month), best.Name, best.BestCash};
}

void DeleteAside() {
  DeleteFile(kLedgerAside);
  DeleteFile(kIndexAside);
}

// Deleting a month's ledger is the kernel freeing all of it, which the
// caller does not wait for: it runs once he has his prompt, in the
// background.
void DeleteAsideLater(Door& door) {
  door.WhenCallerWaits([] { DeleteInBackground({kLedgerAside, kIndexAside}); });
}

// How many of the months' rows, from the first, HOF.DAT already ends with:
// those a maintenance that died part way appended.
size_t RowsAlreadyHeld(const RecordFile& fame, const std::vector<FameMonth>& months) {
  const int64_t count = fame.RecordCount();
  for (size_t held = std::min(months.size(), static_cast<size_t>(count)); held > 0; --held) {
    const int64_t first = count - static_cast<int64_t>(held) + 1;
    bool same = true;
    for (size_t i = 0; i < held && same; ++i) {
      same = fame.Read(first + static_cast<int64_t>(i)).substr(0, 6) ==
             EncodeFame({PeriodText(months[i]), "", 0}).substr(0, 6);
    }
    if (same) return held;
  }
  return 0;
}

// The last month closed: its champion and the months nobody played in
// HOF.DAT, its ledger set aside for deletion. A rerun after a node died
// anywhere in it finishes what was left: the rows HOF.DAT already ends with
// are not appended again, and once the ledger is set aside a USER.DAT there
// is the new month's (a call of the old month saved into it).
void CloseTheMonth(const FameMonth& last, const FameMonth& now, Clock& clock) {
  std::vector<FameMonth> months = MonthsBetween(last, now);
  months.insert(months.begin(), last);
  RecordFile fame(kFameFile, kFameRecordLength, RecordFile::Access::kReadWrite, Links::kRefused);
  const size_t held = RowsAlreadyHeld(fame, months);
  const LockedFile players = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
  if (held == 0) {
    // Left over from an earlier month: this month's work has not begun.
    DeleteAside();
    fame.Write(fame.RecordCount() + 1, EncodeFame(Champion(players.file, last)));
  }
  for (size_t i = std::max<size_t>(held, 1); i < months.size(); ++i) {
    fame.Write(fame.RecordCount() + 1, EncodeFame({PeriodText(months[i]), kNoWinner, 0}));
  }
  if (FileExists(kLedgerAside) == 0) {
    RenameFile(kPlayerFile, kLedgerAside);
    RenameFile(kPlayerIndexFile, kIndexAside);
  }
}

}  // namespace

// HOF.CHK's lock is held from its first read to its last write: one node
// crowns the champion and starts the month's files, and every node that
// starts meanwhile waits, then finds the new month. Each file it deletes
// goes under that file's own lock too, so no node writes into a file
// already gone (file_lock.h).
void Game::CheckFameMonth() {
  state.NewMonth = 0;
  const FameMonth now = MonthOfDate(DateText(door.Now()));
  LockedFile check = OpenLocked(kFameCheckFile, kCheckRecordLength, door.GetClock());
  if (check.file.FileLength() == 0) {
    WriteFameMonth(check.file, now);
    return;
  }
  const FameMonth last = ReadFameMonth(check.file);

  if (FilesOutOfDate(last, now)) {
    door.ClearScreen(kBlack);
    door.Display("My files are severely outdated..", kLightGreen, kBlack, {.row = 12, .centre = true});
    door.Display("Deleting old files.. please run me again.", kLightGreen, kBlack, {.row = 13, .centre = true});
    door.FlushLine();
    {
      const LockedFile players = OpenLocked(kPlayerFile, kPlayerRecordLength, door.GetClock(), kLedgerGate);
      for (const char* name : {kPlayerFile, kPlayerIndexFile, kStagedIndexFile, kStaleIndexFile}) DeleteFile(name);
    }
    DeleteAside();
    DeleteFile(kFameFile);
    {
      const LockedFile jackpot = OpenLocked(kJackpotFile, kJackpotRecordLength, door.GetClock());
      DeleteFile(kJackpotFile);
    }
    TellScoreNotices(StartTopTenAfresh(state.Cash, CallerScore(), door.GetClock()));
    DeleteFile(kFameCheckFile);
    check.lock.Release();
    check.file.Close();
    door.EndCall("Y");
  }

  state.NewMonth = last == now ? 0 : 1;
  if (!state.NewMonth) {
    WriteFameMonth(check.file, now);
    // A maintenance that died after its month was noted left its ledger.
    if (FileExists(kLedgerAside) != 0 || FileExists(kIndexAside) != 0) DeleteAsideLater(door);
    return;
  }

  door.ClearScreen(kBlack);
  door.Display("Performing Hall Of Fame Maintenance..", kLightGreen, kBlack, {.row = 12, .centre = true});
  // The caller reads this while the work is done, not after it.
  door.FlushLine();
  CloseTheMonth(last, now, door.GetClock());
  TellScoreNotices(StartTopTenAfresh(state.Cash, CallerScore(), door.GetClock()));
  WriteFameMonth(check.file, now);
  DeleteAsideLater(door);
}

std::vector<FameEntry> Game::FameEntries() {
  std::vector<FameEntry> entries;
  if (FileExists(kFameFile) == 0) return entries;
  RecordFile fame(kFameFile, kFameRecordLength, RecordFile::Access::kRead, Links::kRefused);
  const int64_t count = fame.RecordCount();
  for (int64_t r = 1; r <= count; ++r) {
    const FameRecord record = DecodeFame(fame.Read(r));
    entries.push_back({record.Period, record.Name, record.Cash});
  }
  return entries;
}

void Game::ShowHallOfFame() {
  RecordFile fame(kFameFile, kFameRecordLength, RecordFile::Access::kReadWrite, Links::kRefused);
  door.Display(door.shown.BbsName.Text(), kLightBlue, kBlack, {.row = 1, .centre = true});
  door.Display("KNUCKLEBOX HALL OF FAME", kYellow, kBlack, {.row = 2, .centre = true});
  door.Display(std::string(52, '\xCD'), kLightGreen, kBlack, {.row = 3, .centre = true});
  int row = 3;
  const int64_t count = fame.RecordCount();
  for (int64_t r = 1; r <= count; ++r) {
    FameRecord record = DecodeFame(fame.Read(r));
    std::string line = record.Period + "  " + record.Name + NumberText(record.Cash);
    if (++row > 22) {
      row = 2;
      door.PressEnter();
      door.ClearScreen(kBlack);
    }
    door.Display(line, kLightCyan, kBlack, {.row = row, .column = 15});
  }
  fame.Close();
  door.PressEnter();
}

}  // namespace knbox
