// DOOR.SYS: one item per line, 52 lines. The writer writes 32 lines, 33
// when only the main directory is known, and all 52 when both directories
// are.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;

void ReadPortLine(R& rec, const std::string& line) { rec.ComPortText = UpperCase(line) == "LOCAL" ? "COM0:" : line; }

void ReadRateLine(R& rec, const std::string& line) {
  rec.DoorSysBaud = line;
  rec.BaudRate = line;
  // Comes last because a port outside 1 to 15 sets BaudRate to "LOCAL", and storing the line
  // afterwards would undo that.
  TakeComPort(rec);
}

// "01/15/95" and "01-15-1995" both give "01-15-95".
void ReadLastCallDate(R& rec, const std::string& line) {
  // Takes the parts by position, so month and day need two digits each; whatever separators stand
  // at characters 3 and 6 are dropped.
  rec.LastCallDate = Mid(line, 1, 2) + "-" + Mid(line, 4, 2) + "-" + Right(line, 2);
}

void ReadGraphics(R& rec, const std::string& line) {
  rec.GraphicsText = UpperCase(line);
  // Only GR and RIP, in any letter case, turn ANSI on; any other text, such as NG, turns it off.
  // AnsiDetected is left alone.
  rec.AnsiGraphics = (rec.GraphicsText == "GR" || rec.GraphicsText == "RIP") ? -1 : 0;
}

void ReadLogonTime(R& rec, const std::string& line) {
  rec.LogonTime = line;
  // "14:05" gives minute 845 (14 * 60 + 5). An empty time is skipped here, as ReadDoorSys takes
  // time and minute from the clock once the lines are read.
  if (!line.empty()) TakeLogonMinute(rec);
}

// The node, the security level and the times on tell a DOOR.SYS (a
// DOOR32.SYS has its BBS's name on line 4); the other number lines are
// left to whatever each BBS writes there.
const LineRule kLines[] = {
    Hooked(&R::ComPortText, ReadPortLine),            // 1
    Hooked(&R::DoorSysBaud, ReadRateLine),            // 2
    Line(&R::DataBits),                               // 3
    Line(&R::NodeNumber, kTellsFormat),               // 4
    Line(&R::LockedRate),                             // 5
    YesNo(&R::ScreenDisplay, -1),                     // 6
    YesNo(&R::PrinterOn, -1),                         // 7
    YesNo(&R::PageBell, -1),                          // 8
    YesNo(&R::CallerAlarm, -1),                       // 9
    Line(&R::FullName),                               // 10
    Line(&R::City),                                   // 11
    Line(&R::HomePhone),                              // 12
    Line(&R::DataPhone),                              // 13
    Line(&R::Password),                               // 14
    Line(&R::SecurityLevel, kTellsFormat),            // 15
    Line(&R::TimesOn, kTellsFormat),                  // 16
    Hooked(&R::LastCallDate, ReadLastCallDate),       // 17
    Line(&R::SecondsLeftText),                        // 18
    LineFromTo(&R::MinutesLeft, &R::MinutesLeftNow),  // 19
    Hooked(&R::GraphicsText, ReadGraphics),           // 20
    Line(&R::PageLength),                             // 21
    Line(&R::ExpertMode),                             // 22
    Line(&R::Conferences),                            // 23
    Line(&R::ConferenceExited, kWriteTrimLeft),       // 24
    Line(&R::ExpirationDate),                         // 25
    Line(&R::UserRecordNo),                           // 26
    Line(&R::Protocol),                               // 27
    Line(&R::Uploads),                                // 28
    Line(&R::Downloads),                              // 29
    Line(&R::DownloadKToday),                         // 30
    Line(&R::DownloadKLimit),                         // 31
    Line(&R::BirthDate),                              // 32
    Line(&R::MainDirectory),                          // 33
    Line(&R::GenDirectory),                           // 34
    Line(&R::DoorSysSysopName),                       // 35
    Line(&R::Alias),                                  // 36
    Line(&R::EventTime),                              // 37
    YesNo(&R::ErrorCorrected, 1),                     // 38
    Line(&R::AnsiNgText),                             // 39
    Line(&R::RecordLockingText),                      // 40
    Line(&R::DefaultColor),                           // 41
    Line(&R::TimeCredits),                            // 42
    Line(&R::LastScanDate),                           // 43
    Hooked(&R::LogonTime, ReadLogonTime),             // 44
    Line(&R::LastCallTime),                           // 45
    Line(&R::FilesLimit),                             // 46
    Line(&R::FilesToday),                             // 47
    Line(&R::UploadKTotal),                           // 48
    Line(&R::DownloadKTotal),                         // 49
    Line(&R::Comment),                                // 50
    Line(&R::DoorsOpened),                            // 51
    Line(&R::MessagesLeft),                           // 52
};

size_t WrittenLines(const R& rec) {
  if (rec.MainDirectory.empty()) return 32;
  if (rec.GenDirectory.empty()) return 33;
  return 52;
}

const TextFormat kFormat{.location = 30, .trim = true, .lines = kLines, .written_lines = WrittenLines};

}  // namespace

void ReadDoorSys(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kDoorSys;
  ReadTextFormat(kFormat, rec, host);
  if (rec.LogonTime.empty()) SetLogonNow(rec, host);
}

void WriteDoorSys(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
