/*
 * Lays out the sysop's two bottom rows as arrays of cells, in two versions: the status rows and
 * the key legend. Each Compose function starts from blank rows and writes fields over them with
 * Put, which cuts a text at its field's end and returns the next free column. Row 24 is built from
 * the right: the minutes go in first, and where they start limits the name and title. Nothing
 * reaches the screen until PutStatusRows copies the finished cells.
 */
#include "door/status_rows.h"

#include <algorithm>

#include "services/console/screen_size.h"
#include "services/number_text.h"

namespace knbox {
namespace {

// The fields' columns, first to last. Row 24's name and title end two
// columns before its minutes, wherever their width puts them.
struct Columns {
  int first, last;
};
constexpr int kMinutesEnd = 73;  // three places, one more to the left past 999
constexpr Columns kSysopNext{74, 74};
constexpr Columns kClock{75, kScreenColumns};
constexpr Columns kCallType{1, 1};
constexpr Columns kLastCall{3, 14};
constexpr Columns kSecurity{15, 26};
constexpr Columns kTimesOn{27, 59};
constexpr Columns kHelp{60, 68};
constexpr Columns kWholeRow{1, kScreenColumns};

StatusRow BlankRow() {
  StatusRow row;
  row.fill(ScreenCell{' ', kStatusAttr});
  return row;
}

// Writes text into its field's columns, cut at the field's end; gives the
// column after the last character written.
int Put(StatusRow& row, Columns field, const std::string& text, uint8_t attr = kStatusAttr) {
  int column = field.first;
  for (unsigned char ch : text) {
    if (column > field.last) break;
    // Characters left of column 1 are used up without being written. Only that edge is checked, so
    // a field's last column must not exceed kScreenColumns.
    if (column >= 1) row[column - 1] = ScreenCell{ch, attr};
    ++column;
  }
  return column;
}

// A one-digit node gets a trailing blank, so the text that follows it on the row starts in column
// 3 for nodes 0 to 99.
std::string NodeField(int node) {
  std::string digits = PlainDigits(node);
  return node < 10 ? digits + " " : digits;
}

// The minutes right-aligned to column 73; gives the column they start in.
int PutMinutes(StatusRow& row, int minutes) {
  const std::string field = MinutesField(minutes);
  // A three-place field starts in column 71 and a four-place one in 70.
  const int first = kMinutesEnd + 1 - static_cast<int>(field.size());
  Put(row, {first, kMinutesEnd}, field);
  return first;
}

}  // namespace

// Gates the mark in column 74, the legend's wording and the sysop keys that change SysopNext, so
// the three agree.
bool PcboardDropFile(const CallerRecord& caller) {
  return caller.DropFileType == kPcboardSys || caller.DropFileType == kUsersSys;
}

std::string MinutesField(int minutes) { return FormatTemplate(minutes >= 1000 ? "####" : "###", minutes); }

std::string TimesOnField(int times_on) {
  if (times_on >= 10000) return FormatTemplate("##,###", times_on);
  if (times_on >= 1000) return FormatTemplate("#,###", times_on);
  if (times_on >= 100) return FormatTemplate("###", times_on);
  if (times_on >= 10) return FormatTemplate("##", times_on);
  return " " + PlainDigits(times_on) + " ";
}

StatusRows ComposeStatusRows(const CallerRecord& caller, const ShownCaller& shown, const std::string& title_version,
                             const std::string& clock_text) {
  StatusRows rows{BlankRow(), BlankRow()};

  StatusRow& top = rows.top;
  // The minutes come first because their width sets the limit: names end in column 69 with three
  // places, 68 with four.
  const int names_end = PutMinutes(top, caller.MinutesUsed) - 2;
  int column = Put(top, {1, names_end}, NodeField(caller.NodeNumber), kNodeAttr);
  bool remote = caller.LocalMode == 0;
  std::string speed = caller.BaudRate + (remote && caller.ErrorCorrected != 0 ? "E" : "");
  int last_name_column = Put(top, {column, names_end}, "(" + speed + ") " + shown.FullName.Text()) - 1;
  // A 19-character title is centred from column 30. A longer name pushes it right, with one blank
  // between them; once the name fills its field, the title starts past names_end and Put writes
  // none of it.
  int centred = (79 - static_cast<int>(title_version.size())) / 2;
  Put(top, {std::max(centred, last_name_column + 2), names_end}, title_version);
  if (PcboardDropFile(caller)) {
    std::string mark = caller.SysopNext.empty() ? " " : caller.SysopNext;
    Put(top, kSysopNext, mark, kStatusAttr | kBlinkAttr);
  }
  Put(top, kClock, caller.LogonTime);

  StatusRow& bottom = rows.bottom;
  Put(bottom, kCallType, caller.AnsiDetected == -1 ? "G" : "A");
  Put(bottom, kLastCall, "(" + caller.LastCallDate + ")  ");
  // The number in the brackets is a place the status line never fills.
  Put(bottom, kSecurity, "Sec(0)=" + PlainDigits(caller.SecurityLevel));
  Put(bottom, kTimesOn,
      "Times On=" + TimesOnField(caller.TimesOn) + "  Up:Dn=" + PlainDigits(caller.Uploads) + ":" +
          PlainDigits(caller.Downloads));
  const int left_first = PutMinutes(bottom, caller.MinutesLeftNow);
  // HOME=Help needs all of columns 60 to 68, which stay free even when four-place minutes start in
  // column 70.
  Put(bottom, {kHelp.first, std::min(kHelp.last, left_first - 2)}, "HOME=Help");
  Put(bottom, kClock, clock_text);
  return rows;
}

// The screen's window must take in both rows when this runs; the callers widen it first.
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

  int column = Put(rows.top, kWholeRow, NodeField(caller.NodeNumber), kNodeAttr);
  std::string legend = pcboard ? "ALT-N = NEXT   ALT-X = DOS    " : " ";
  legend += pcboard ? "\x18 = Time+   " : "\x18 = Add Time     ";
  legend += pcboard ? "\x19 = Time-   " : "\x19 = Subtract Time     ";
  legend += pcboard ? "\x1A = Level+   " : "\x1A = Add Level     ";
  legend += pcboard ? "\x1B = Level-" : "\x1B = Subtract Level ";
  Put(rows.top, {column, kWholeRow.last}, legend);

  // The marks below go into fixed columns 12, 24 and 47, the blanks between these brackets, so a
  // change to this text must move them too.
  Put(rows.bottom, kWholeRow, "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  auto mark = [](int16_t flag) { return std::string(flag == -1 ? "Y" : "N"); };
  Put(rows.bottom, {12, 12}, mark(caller.PrinterOn));
  Put(rows.bottom, {24, 24}, mark(caller.PageBell));
  Put(rows.bottom, {47, 47}, mark(caller.CallerAlarm));
  return rows;
}

}  // namespace knbox
