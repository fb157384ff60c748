// The monthly hall of fame: at the first start-up of a month the last
// month's champion is crowned and the month's files start again; a game
// left unused for more than a year deletes everything and starts anew.
#include "bulletin/top_ten.h"
#include "game/fame_record.h"
#include "game/game.h"
#include "services/console/pc_colours.h"
#include "services/dos.h"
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

// The month's champion: the highest best cash, the earlier record on a tie.
FameRecord Champion(const RecordFile& players, const FameMonth& month) {
  const int64_t r = BestCashRecord(players);
  if (r == 0) return {PeriodText(month), kNoWinner, 0};
  const PlayerRecord best = DecodePlayer(players.Read(r));
  return {PeriodText(month), best.Name, best.BestCash};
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
    {
      const LockedFile players = OpenLocked(kPlayerFile, kPlayerRecordLength, door.GetClock(), kLedgerGate);
      DeleteFile(kPlayerFile);
    }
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
    return;
  }

  door.ClearScreen(kBlack);
  door.Display("Performing Hall Of Fame Maintenance..", kLightGreen, kBlack, {.row = 12, .centre = true});
  {
    RecordFile fame(kFameFile, kFameRecordLength, RecordFile::Access::kReadWrite, Links::kRefused);
    const LockedFile players = OpenLocked(kPlayerFile, kPlayerRecordLength, door.GetClock(), kLedgerGate);
    fame.Write(fame.RecordCount() + 1, EncodeFame(Champion(players.file, last)));
    for (const FameMonth& month : MonthsBetween(last, now)) {
      fame.Write(fame.RecordCount() + 1, EncodeFame({PeriodText(month), kNoWinner, 0}));
    }
    DeleteFile(kPlayerFile);
  }
  TellScoreNotices(StartTopTenAfresh(state.Cash, CallerScore(), door.GetClock()));
  WriteFameMonth(check.file, now);
}

std::vector<FameEntry> Game::FameEntries() {
  std::vector<FameEntry> entries;
  if (FileExists(kFameFile) == 0) return entries;
  RecordFile fame(kFameFile, kFameRecordLength, RecordFile::Access::kRead);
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
