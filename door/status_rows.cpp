#include "door/status_rows.h"

#include <algorithm>

#include "services/number_text.h"
#include "services/screen_size.h"

namespace knbox {
namespace {

constexpr int kMinutesColumn = 71;  // three places, one more to the left past 999

StatusRow BlankRow() {
  StatusRow row;
  row.fill(ScreenCell{' ', kStatusAttr});
  return row;
}

// Writes text from a 1-based column, cut at the right edge; gives the
// column after the last character.
int Put(StatusRow& row, int column, const std::string& text, uint8_t attr = kStatusAttr) {
  for (unsigned char ch : text) {
    if (column >= 1 && column <= kScreenColumns) row[column - 1] = ScreenCell{ch, attr};
    ++column;
  }
  return column;
}

std::string NodeField(int node) {
  std::string digits = PlainDigits(node);
  return node < 10 ? digits + " " : digits;
}

void PutMinutes(StatusRow& row, int minutes) {
  std::string field = MinutesField(minutes);
  Put(row, kMinutesColumn + 3 - static_cast<int>(field.size()), field);
}

}  // namespace

bool PcboardDropFile(const CallerRecord& caller) {
  return caller.DropFileType == kPcboardSys || caller.DropFileType == kUsersSys;
}

std::string MinutesField(int minutes) {
  return FormatTemplate(minutes >= 1000 ? "####" : "###", minutes);
}

std::string TimesOnField(int times_on) {
  if (times_on >= 10000) return FormatTemplate("##,###", times_on);
  if (times_on >= 1000) return FormatTemplate("#,###", times_on);
  if (times_on >= 100) return FormatTemplate("###", times_on);
  if (times_on >= 10) return FormatTemplate("##", times_on);
  return " " + PlainDigits(times_on) + " ";
}

StatusRows ComposeStatusRows(const CallerRecord& caller, const std::string& title_version,
                             const std::string& clock_text) {
  StatusRows rows{BlankRow(), BlankRow()};

  StatusRow& top = rows.top;
  int column = Put(top, 1, NodeField(caller.NodeNumber), kNodeAttr);
  bool remote = caller.LocalMode == 0;
  std::string speed = caller.BaudRate + (remote && caller.ErrorCorrected != 0 ? "E" : "");
  int last_name_column = Put(top, column, "(" + speed + ") " + caller.FullName) - 1;
  int centred = (79 - static_cast<int>(title_version.size())) / 2;
  Put(top, std::max(centred, last_name_column + 2), title_version);
  PutMinutes(top, caller.MinutesUsed);
  if (PcboardDropFile(caller)) {
    std::string mark = caller.SysopNext.empty() ? " " : caller.SysopNext.substr(0, 1);
    Put(top, 74, mark, kStatusAttr | kBlinkAttr);
  }
  Put(top, 75, caller.LogonTime);

  StatusRow& bottom = rows.bottom;
  Put(bottom, 1, caller.AnsiDetected == -1 ? "G" : "A");
  Put(bottom, 3, "(" + caller.LastCallDate + ")  ");
  // The number in the brackets is a place the status line never fills.
  Put(bottom, 15, "Sec(0)=" + PlainDigits(caller.SecurityLevel));
  Put(bottom, 27, "Times On=" + TimesOnField(caller.TimesOn) + "  Up:Dn=" +
                      PlainDigits(caller.Uploads) + ":" + PlainDigits(caller.Downloads));
  Put(bottom, 60, "HOME=Help");
  PutMinutes(bottom, caller.MinutesLeftNow);
  Put(bottom, 75, clock_text);
  return rows;
}

void PutStatusRows(ScreenModel& screen, const StatusRows& rows) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const ScreenCell& top = rows.top[column - 1];
    const ScreenCell& bottom = rows.bottom[column - 1];
    screen.PutCell(kStatusRow, column, top.ch, top.attr);
    screen.PutCell(kScreenRows, column, bottom.ch, bottom.attr);
  }
}

StatusRows ComposeKeyLegend(const CallerRecord& caller) {
  StatusRows rows{BlankRow(), BlankRow()};
  bool pcboard = PcboardDropFile(caller);

  int column = Put(rows.top, 1, NodeField(caller.NodeNumber), kNodeAttr);
  std::string legend = pcboard ? "ALT-N = NEXT   ALT-X = DOS    " : " ";
  legend += pcboard ? "\x18 = Time+   " : "\x18 = Add Time     ";
  legend += pcboard ? "\x19 = Time-   " : "\x19 = Subtract Time     ";
  legend += pcboard ? "\x1A = Level+   " : "\x1A = Add Level     ";
  legend += pcboard ? "\x1B = Level-" : "\x1B = Subtract Level ";
  Put(rows.top, column, legend);

  Put(rows.bottom, 1,
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  auto mark = [](int16_t flag) { return std::string(flag == -1 ? "Y" : "N"); };
  Put(rows.bottom, 12, mark(caller.PrinterOn));
  Put(rows.bottom, 24, mark(caller.PageBell));
  Put(rows.bottom, 47, mark(caller.CallerAlarm));
  return rows;
}

}  // namespace knbox
