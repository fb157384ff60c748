// The monthly hall of fame: at the first start-up of a month the last
// month's champion is crowned and the month's files start again; a game
// left unused for more than a year deletes everything and starts anew.
#include "game/fame_record.h"
#include "game/game.h"
#include "services/dos.h"
#include "services/number_text.h"
#include "services/pc_colours.h"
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
  FameRecord best{PeriodText(month), kNoWinner, 0};
  ForEachPlayer(players, [&](int64_t, std::string_view bytes) {
    const int32_t best_cash = StoredBestCash(bytes);
    if (best_cash > best.Cash) {
      best.Cash = best_cash;
      best.Name = DecodePlayer(bytes).Name;
    }
    return true;
  });
  return best;
}

}  // namespace

void Game::CheckFameMonth() {
  state.NewMonth = 0;
  const FameMonth now = MonthOfDate(DateText(door.Now()));
  RecordFile check(kFameCheckFile, kCheckRecordLength);
  if (check.FileLength() == 0) {
    WriteFameMonth(check, now);
    return;
  }
  const FameMonth last = ReadFameMonth(check);
  check.Close();

  if (FilesOutOfDate(last, now)) {
    door.ClearScreen(kBlack);
    door.Display("My files are severely outdated..", kLightGreen, kBlack, {.row = 12, .centre = true});
    door.Display("Deleting old files.. please run me again.", kLightGreen, kBlack, {.row = 13, .centre = true});
    for (const std::string& name : {std::string(kPlayerFile), BulletinName(), AnsiBulletinName(),
                                    TopTenName(), std::string(kFameFile),
                                    std::string(kFameCheckFile), std::string(kJackpotFile)}) {
      DeleteFile(name);
    }
    RecordCallerScore();
    door.EndCall("Y");
  }

  state.NewMonth = last == now ? 0 : 1;
  if (!state.NewMonth) {
    RecordFile again(kFameCheckFile, kCheckRecordLength);
    WriteFameMonth(again, now);
    return;
  }

  door.ClearScreen(kBlack);
  door.Display("Performing Hall Of Fame Maintenance..", kLightGreen, kBlack, {.row = 12, .centre = true});
  {
    RecordFile fame(kFameFile, kFameRecordLength);
    RecordFile players(kPlayerFile, kPlayerRecordLength);
    fame.Write(fame.RecordCount() + 1, EncodeFame(Champion(players, last)));
    for (const FameMonth& month : MonthsBetween(last, now)) {
      fame.Write(fame.RecordCount() + 1, EncodeFame({PeriodText(month), kNoWinner, 0}));
    }
  }
  for (const std::string& name : {std::string(kPlayerFile), BulletinName(), AnsiBulletinName(),
                                  TopTenName()}) {
    DeleteFile(name);
  }
  RecordCallerScore();
  RecordFile again(kFameCheckFile, kCheckRecordLength);
  WriteFameMonth(again, now);
}

void Game::ShowHallOfFame() {
  RecordFile fame(kFameFile, kFameRecordLength);
  door.Display(door.caller.BbsName, kLightBlue, kBlack, {.row = 1, .centre = true});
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
