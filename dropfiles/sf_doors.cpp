// SFDOORS.DAT: up to 33 lines with "TRUE"/"FALSE" flags and the logon time
// in seconds since midnight.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;

// The test is on the number, not the text, so "0" becomes "LOCAL" while "38400" is kept as the
// text it came in.
void ReadRateLine(R& rec, const std::string& line) { rec.BaudRate = TextToNumber(line) == 0 ? "LOCAL" : line; }

// Turns "LOCAL" back into the "0" the file uses; any other rate goes out as the text that was
// read.
std::string WriteRateLine(const R& rec) { return rec.BaudRate == "LOCAL" ? "0" : rec.BaudRate; }

// The line's own text is kept beside the flags, so the file's spelling is not lost. The comparison
// ignores case. Anything but "TRUE" leaves both flags as they were and does not clear them.
void ReadAnsiLine(R& rec, const std::string& line) {
  rec.SfDoorsAnsiText = line;
  if (UpperCase(line) == "TRUE") {
    rec.AnsiDetected = -1;
    rec.AnsiGraphics = -1;
  }
}

// A logon at 09:05:30 is shown as "9:5"; LogonMinute keeps the minute the
// reader started with.
void ReadLogonSeconds(R& rec, const std::string& line) {
  rec.LogonSeconds = Int32Of(line);
  // 32730 seconds give 32730 / 3600 = 9 hours; the remainder 330 / 60 gives 5 minutes, and the
  // last 30 seconds are dropped.
  rec.LogonTime = PlainDigits(rec.LogonSeconds / 3600) + ":" + PlainDigits(rec.LogonSeconds % 3600 / 60);
}

// A rule's place in the array is its line number in the file, so a rule put in or taken out shifts
// all that follow. Lines the door has no use for still need a field to carry their text back.
const LineRule kLines[] = {
    Line(&R::UserRecordNo),                             // 1
    Line(&R::FullName),                                 // 2
    Line(&R::Password),                                 // 3
    Line(&R::FirstName),                                // 4
    Hooked(&R::BaudRate, ReadRateLine, WriteRateLine),  // 5
    Line(&R::ComPort),                                  // 6
    LineFromTo(&R::MinutesLeft, &R::MinutesLeftNow),    // 7
    Line(&R::SfDoorsLine8),                             // 8
    Line(&R::SfDoorsLine9),                             // 9
    Hooked(&R::SfDoorsAnsiText, ReadAnsiLine),          // 10
    Line(&R::SecurityLevel),                            // 11
    Line(&R::Uploads),                                  // 12
    Line(&R::Downloads),                                // 13
    Line(&R::TimeLimit),                                // 14
    Hooked(&R::LogonSeconds, ReadLogonSeconds),         // 15
    Line(&R::SfDoorsExtraTime),                         // 16
    Line(&R::SfDoorsLine17),                            // 17
    Line(&R::SfDoorsLine18),                            // 18
    Line(&R::SfDoorsLine19),                            // 19
    Line(&R::SfDoorsLine20),                            // 20
    TrueFalse(&R::ErrorCorrected, 1),                   // 21
    Line(&R::SfDoorsLine22),                            // 22
    Line(&R::SfDoorsLine23),                            // 23
    Line(&R::NodeNumber),                               // 24
    Line(&R::SfDoorsLine25),                            // 25
    Line(&R::FilesToday),                               // 26
    Line(&R::DownloadKLimit),                           // 27
    Line(&R::DownloadKToday),                           // 28
    Line(&R::UploadKTotal),                             // 29
    Line(&R::DownloadKTotal),                           // 30
    Line(&R::HomePhone),                                // 31
    Line(&R::City),                                     // 32
    Line(&R::TrailingLine, kReadIfNotEmpty),            // 33
};

size_t WrittenLines(const R& rec) { return rec.TrailingLine.empty() ? 32 : 33; }

// The number of lines varies here, so the format gets WrittenLines; the formats with a fixed
// number of lines leave that member out.
const TextFormat kFormat{.location = 120, .trim = true, .lines = kLines, .written_lines = WrittenLines};

}  // namespace

// The values set before the read are defaults. ScreenDisplay, LastCallDate and TimesOn have no
// line in the table, so they stand.
void ReadSfDoors(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kSfDoorsDat;
  rec.ScreenDisplay = -1;
  rec.LastCallDate = ShortDateNow(host);
  SetLogonNow(rec, host);
  rec.TimesOn = 1;
  ReadTextFormat(kFormat, rec, host);
}

// Writes from the same table the reader uses, so a change to kLines changes both directions. The
// host is not needed.
void WriteSfDoors(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
