// The sysop's two status rows composed cell by cell, and the key legend in
// their place.
#include "door/status_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace knbox {
namespace {

using Placed = std::vector<std::pair<int, std::string>>;

// An 80-column row of spaces with each text placed at its 1-based column.
std::string RowOf(const Placed& texts) {
  // Column 1 is index 0. The row stays 80 long only while each text ends by column 80, because
  // replace would lengthen it otherwise; where texts overlap, the later one wins.
  std::string row(80, ' ');
  for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
  return row;
}

// Drops the attributes, so a test that cares about colour has to check the cells' attr itself.
std::string TextOf(const StatusRow& row) {
  std::string text;
  for (const ScreenCell& cell : row) text += static_cast<char>(cell.ch);
  return text;
}

// One caller and the two rows expected for it. Flags use -1 for on, as in error_corrected, which
// puts an E after the baud rate, and ansi_detected, which puts G instead of A in column 1 of row
// 25.
struct StatusCase {
  const char* name;
  int16_t drop_file_type, node, local_mode, error_corrected;
  const char* baud;
  const char* full_name;
  const char* sysop_next;
  int16_t minutes_used, minutes_left_now, ansi_detected, times_on;
  int32_t security_level, uploads, downloads;
  std::string top, bottom;
  int node_cells;   // cells in yellow on red from column 1
  bool blink_mark;  // column 74 blinking
};

// Fills the record from a case. The logon time and the last call date are the same for all cases,
// which is why 09:15 and 12-21-2026 recur in the expected rows.
CallerRecord CallerOf(const StatusCase& c) {
  CallerRecord caller;
  caller.DropFileType = c.drop_file_type;
  caller.NodeNumber = c.node;
  caller.LocalMode = c.local_mode;
  caller.ErrorCorrected = c.error_corrected;
  caller.BaudRate = c.baud;
  caller.FullName = c.full_name;
  caller.SysopNext = c.sysop_next;
  caller.MinutesUsed = c.minutes_used;
  caller.MinutesLeftNow = c.minutes_left_now;
  caller.AnsiDetected = c.ansi_detected;
  caller.TimesOn = c.times_on;
  caller.SecurityLevel = c.security_level;
  caller.Uploads = c.uploads;
  caller.Downloads = c.downloads;
  caller.LogonTime = "09:15";
  caller.LastCallDate = "12-21-2026";
  return caller;
}

const char kTitle[] = "KNUCKLEBOX v2.20";  // 16 characters: centred from column 31

// The cases vary the widths that move other text. A node takes at least two cells, so 7 is padded
// and the baud rate starts in column 3, while node 100 pushes it to column 4. In the second case
// the name fills columns 11 to 47, past the title's usual place, so the title moves to column 49.
// Minutes end in column 73 and therefore start in 71 with three places, or in 70 with four. Column
// 74 holds the mark for drop file types 1 and 2 only.
const StatusCase kStatusCases[] = {
    {"door.sys node 7, error-corrected remote call", 3, 7, 0, -1, "9600", "JOHN DOE", "X", 5, 55, -1, 5, 110, 3, 12,
     RowOf({{1, "7 "}, {3, "(9600E) JOHN DOE"}, {31, kTitle}, {71, "  5"}, {75, "09:15"}}),
     RowOf({{1, "G"},
            {3, "(12-21-2026)  "},
            {15, "Sec(0)=110"},
            {27, "Times On= 5   Up:Dn=3:12"},
            {60, "HOME=Help"},
            {71, " 55"},
            {75, "10:05"}}),
     2, false},
    {"pcboard node 12, local call, long name, 1000 minutes used", 1, 12, 1, -1, "LOCAL",
     "BARTHOLOMEW MONTGOMERY-SMITHERSON III", "X", 1000, 999, 0, 1234, -20, 0, 0,
     RowOf({{1, "12"},
            {3, "(LOCAL) BARTHOLOMEW MONTGOMERY-SMITHERSON III"},
            {49, kTitle},  // one blank after the name's last letter in column 47
            {70, "1000"},
            {74, "X"},
            {75, "09:15"}}),
     RowOf({{1, "A"},
            {3, "(12-21-2026)  "},
            {15, "Sec(0)=-20"},
            {27, "Times On=1,234  Up:Dn=0:0"},
            {60, "HOME=Help"},
            {71, "999"},
            {75, "10:05"}}),
     2, true},
    {"users.sys with no mark blinks a space; remote call without error correction", 2, 3, 0, 0, "2400", "AL", "", 61, 0,
     -1, 12345, 10, 100000, 7, RowOf({{1, "3 "}, {3, "(2400) AL"}, {31, kTitle}, {71, " 61"}, {75, "09:15"}}),
     RowOf({{1, "G"},
            {3, "(12-21-2026)  "},
            {15, "Sec(0)=10"},
            {27, "Times On=12,345  Up:Dn=100000:7"},
            {60, "HOME=Help"},
            {71, "  0"},
            {75, "10:05"}}),
     2, true},
    {"door.sys ignores a mark it has no place for; 4 places from 1000 minutes left", 3, 100, 0, -1, "38400", "MARY",
     "N", 1234, 1500, -1, 100, 255, 1, 2,
     RowOf({{1, "100"}, {4, "(38400E) MARY"}, {31, kTitle}, {70, "1234"}, {75, "09:15"}}),
     RowOf({{1, "G"},
            {3, "(12-21-2026)  "},
            {15, "Sec(0)=255"},
            {27, "Times On=100  Up:Dn=1:2"},
            {60, "HOME=Help"},
            {70, "1500"},
            {75, "10:05"}}),
     3, false},
};

// Compares text and colour separately, so a failure tells whether a character or only an attribute
// is wrong.
TEST(StatusRows, ComposedCellByCell) {
  for (const StatusCase& c : kStatusCases) {
    StatusRows rows = ComposeStatusRows(CallerOf(c), ShownCallerOf(CallerOf(c)), kTitle, "10:05");
    EXPECT_EQ(TextOf(rows.top), c.top) << "case " << c.name;
    EXPECT_EQ(TextOf(rows.bottom), c.bottom) << "case " << c.name;
    for (int column = 1; column <= 80; ++column) {
      // The node's cells come first, then the mark in column 74. An empty mark still blinks as a
      // space, which the text comparison cannot see.
      uint8_t top_attr = column <= c.node_cells         ? kNodeAttr
                         : column == 74 && c.blink_mark ? kStatusAttr | kBlinkAttr
                                                        : kStatusAttr;
      EXPECT_EQ(rows.top[column - 1].attr, top_attr) << "case " << c.name << " row 24 column " << column;
      EXPECT_EQ(rows.bottom[column - 1].attr, kStatusAttr) << "case " << c.name << " row 25 column " << column;
    }
  }
}

// One digit gets a blank on each side, two and three digits stand bare, and a comma comes in from
// 1,000. The last value is the largest that the 16-bit TimesOn can hold.
TEST(StatusRows, TimesOnForms) {
  const struct {
    int times_on;
    const char* field;
  } cases[] = {{0, " 0 "},   {5, " 5 "},      {9, " 9 "},      {10, "10"},      {99, "99"},        {100, "100"},
               {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {9999, "9,999"}, {10000, "10,000"}, {32767, "32,767"}};
  for (const auto& c : cases) EXPECT_EQ(TimesOnField(c.times_on), c.field) << "times on " << c.times_on;
}

// The field is at least three wide and grows to the left, so 1000 takes four cells and still ends
// in column 73. A minus sign counts as a place.
TEST(StatusRows, MinutesRightAlignedToColumn73) {
  const struct {
    int minutes;
    const char* field;
  } cases[] = {{0, "  0"}, {7, "  7"}, {45, " 45"}, {999, "999"}, {1000, "1000"}, {-3, " -3"}};
  for (const auto& c : cases) EXPECT_EQ(MinutesField(c.minutes), c.field) << "minutes " << c.minutes;
}

// Texts of any length keep to their fields: a field is cut where the next
// one begins, and row 24's name and title end two columns before the minutes.
TEST(StatusRows, EveryFieldStaysInItsColumns) {
  // Row 25 of the first case, reused where a change touches only row 24, which also proves that
  // the other row is left alone.
  const std::string bottom = kStatusCases[0].bottom;
  const struct {
    const char* name;
    std::function<void(CallerRecord&)> change;
    std::string top, bottom;
  } cases[] = {
      {"a 2 MB name", [](CallerRecord& c) { c.FullName = std::string(2 << 20, 'N'); },
       RowOf({{1, "7 "}, {3, "(9600E) " + std::string(59, 'N')}, {71, "  5"}, {75, "09:15"}}), bottom},
      {"control bytes in the name",
       [](CallerRecord& c) {
         // Each control byte is expected as one blank, so no escape sequence reaches the screen
         // and the columns still count. The literal is split because D is a hex digit and would be
         // read as part of \x07.
         c.FullName =
             "EVE\x1b[2J\x1b]0;X\x07"
             "DOE";
       },
       RowOf({{1, "7 "}, {3, "(9600E) EVE [2J ]0;X DOE"}, {31, kTitle}, {71, "  5"}, {75, "09:15"}}), bottom},
      {"a long name cuts the title short",
       [](CallerRecord& c) { c.FullName = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"; },
       RowOf({{1, "7 "},
              {3, "(9600E) ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"},
              {62, "KNUCKLEB"},
              {71, "  5"},
              {75, "09:15"}}),
       bottom},
      {"five-digit minutes push the name and HOME=Help back",
       [](CallerRecord& c) {
         // Five digits get a leading percent sign and fill columns 68 to 73. Text before them must
         // then end in column 66: the name keeps 56 letters from column 11, and HOME=Help,
         // starting in column 60, keeps 7.
         c.FullName = std::string(200, 'N');
         c.MinutesUsed = 12345;
         c.MinutesLeftNow = 32767;
       },
       RowOf({{1, "7 "}, {3, "(9600E) " + std::string(56, 'N')}, {68, "%12345"}, {75, "09:15"}}),
       RowOf({{1, "G"},
              {3, "(12-21-2026)  "},
              {15, "Sec(0)=110"},
              {27, "Times On= 5   Up:Dn=3:12"},
              {60, "HOME=He"},
              {68, "%32767"},
              {75, "10:05"}})},
      {"every other text too long for its field",
       [](CallerRecord& c) {
         // Type 1 opens column 74 for the mark, of which only the N fits. The baud rate is cut in
         // column 69, so its closing bracket, the name and the title are all lost. In row 25 the
         // fields end at columns 14, 26 and 59, just before the next one begins.
         c.DropFileType = kPcboardSys;
         c.SysopNext = "NX";
         c.BaudRate = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
         c.LogonTime = "09:15:59 and then some";
         c.LastCallDate = "12-21-2026 and then some";
         c.SecurityLevel = 2147483647;
         c.Uploads = 2147483647;
         c.Downloads = 2147483647;
       },
       RowOf({{1, "7 "},
              {3, "(123456789012345678901234567890123456789012345678901234567890123456"},
              {71, "  5"},
              {74, "N"},
              {75, "09:15:"}}),
       RowOf({{1, "G"},
              {3, "(12-21-2026 "},
              {15, "Sec(0)=21474"},
              {27, "Times On= 5   Up:Dn=2147483647:21"},
              {60, "HOME=Help"},
              {71, " 55"},
              {75, "10:05"}})},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy of the first caller, so changes do not add up.
    // ShownCallerOf must come after the change, or it would be given the old texts.
    CallerRecord caller = CallerOf(kStatusCases[0]);
    c.change(caller);
    StatusRows rows = ComposeStatusRows(caller, ShownCallerOf(caller), kTitle, "10:05");
    EXPECT_EQ(TextOf(rows.top), c.top) << "case " << c.name;
    EXPECT_EQ(TextOf(rows.bottom), c.bottom) << "case " << c.name;
  }
}

struct LegendCase {
  const char* name;
  int16_t drop_file_type, node, printer, page_bell, alarm;
  std::string top, bottom;
};

// Must be defined above kLegendCases: that table calls KeysMarked while the program starts, and
// strings in one source file are built in order of definition.
const std::string kKeys = "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";

// Indexes 11, 23 and 46 are the blanks between the brackets of Print, Page and Alarm, so rewording
// kKeys means counting them again. RowOf then pads the row to 80.
std::string KeysMarked(char printer, char page, char alarm) {
  std::string keys = kKeys;
  keys[11] = printer;
  keys[23] = page;
  keys[46] = alarm;
  return RowOf({{1, keys}});
}

// Types 1 and 3 get different wording, since only the first offers ALT-N and ALT-X. Only -1 counts
// as on: the alarm value 5 is shown as N. The bytes 0x18 to 0x1B are arrows in the PC character
// set and must stay as they are, unlike control bytes in a caller's name.
const LegendCase kLegendCases[] = {
    {"pcboard node 7, printer on, others off or odd", 1, 7, -1, 0, 5,
     RowOf({{1, "7 "},
            {3,
             "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   "
             "\x1B = Level-"}}),
     KeysMarked('Y', 'N', 'N')},
    {"door.sys node 12, bell and alarm on", 3, 12, 0, -1, -1,
     RowOf({{1, "12"},
            {3,
             " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     "
             "\x1B = Subtract Level "}}),
     KeysMarked('N', 'Y', 'Y')},
};

// Only the type, the node and the three flags are set, because the legend depends on nothing else
// that these cases check.
TEST(StatusRows, KeyLegendInBothForms) {
  for (const LegendCase& c : kLegendCases) {
    CallerRecord caller;
    caller.DropFileType = c.drop_file_type;
    caller.NodeNumber = c.node;
    caller.PrinterOn = c.printer;
    caller.PageBell = c.page_bell;
    caller.CallerAlarm = c.alarm;
    StatusRows rows = ComposeKeyLegend(caller);
    EXPECT_EQ(TextOf(rows.top), c.top) << "case " << c.name;
    EXPECT_EQ(TextOf(rows.bottom), c.bottom) << "case " << c.name;
    // Samples the colours on both sides of the node field, which is two cells wide in both cases,
    // and in the last column, to show that the padding is coloured too.
    EXPECT_EQ(rows.top[0].attr, kNodeAttr) << "case " << c.name;
    EXPECT_EQ(rows.top[2].attr, kStatusAttr) << "case " << c.name;
    EXPECT_EQ(rows.bottom[79].attr, kStatusAttr) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox
