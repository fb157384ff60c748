// PCBOARD.SYS, record 1 of 128 bytes:
//
//   0  2 display flag "-1"/" 0"     54  2 minutes used
//   2  2 printer flag               56  5 logon time hh:mm
//   4  2 page-bell flag             61  2 time limit
//   6  2 caller-alarm flag          63  2 download limit, kilobytes
//   8  1 sysop next                 65  1 conference exited from
//   9  2 error-correcting "-1"      80  4 language extension
//  11  1 graphics "Y"               84 25 full name
//  12  1 node chat                 109  2 minutes left
//  13  5 port (DTE) rate           111  1 node number, byte value
//  18  5 connect rate or LOCAL     125  1 port digit
//  23  2 user record number
//  25 15 first name
//  40 12 password
//  52  2 logon minute of the day
//
// Numbers are 16-bit little-endian. Bytes 66-79, 112-124 and 126-127 are
// not the door's and go back as read.
#include "dropfiles/drop_files.h"
#include "dropfiles/pcboard_files.h"
#include "services/failure.h"
#include "services/files/record_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;
using K = FieldKind;

constexpr int kRecordLength = 128;
constexpr int kLocation = 50;
// Uses are bit flags: a call passes its own bit, and a field takes part when its uses include it.
constexpr unsigned kAll = kReadByBoth | kWrittenByBoth;
// The fields that also survive a logoff: the four flags and the sysop-next byte, offsets 0 to 8.
constexpr unsigned kKept = kAll | kWrittenAtLogoff;
// Never stored into the record again, so on a return to the BBS these bytes go back as they were
// read.
constexpr unsigned kReadOnly = kReadByBoth;

// Anything but "Y" becomes "N", and that is what a return writes, even where the file held a
// blank.
void ReadGraphics(R& rec, std::string_view bytes) {
  const bool graphics = bytes == "Y";
  rec.GraphicsText = graphics ? "Y" : "N";
  rec.AnsiGraphics = graphics ? -1 : 0;
}

// The trimming turns a field of padding into an empty text, which ReadPcboardSysRecord takes as
// the sign to end the program.
void ReadConnectRate(R& rec, std::string_view bytes) { rec.BaudRate = UpperCase(TrimPadding(bytes)); }

// The file counts kilobytes and the record bytes: 100 becomes 102400, which no longer fits 16
// bits, so the field needs its wider type.
void ReadDownloadLimit(R& rec, std::string_view bytes) { rec.DownloadLimitBytes = GetInt16(bytes, 0) * 1024; }

std::optional<std::string> WriteDownloadLimit(const R& rec, DropFileHost&) {
  // Undoes the reading: 102400 / 1024 = 100. The division drops a part kilobyte, so 102399 bytes
  // go back as 99.
  return IntToTwoBytes(ToInt16(rec.DownloadLimitBytes / 1024));
}

// A BBS that has no language extension leaves four NUL bytes: padding too.
std::optional<std::string> WriteLanguage(const R& rec, DropFileHost&) { return TrimPadding(rec.LanguageExt); }

// The port is stored as a digit character, so '2' gives 2, while the node number at offset 111 is
// the byte's own value.
void ReadPortDigit(R& rec, std::string_view bytes) { rec.ComPort = Int16Of(bytes); }

// Offsets count from 0 and must keep to the record layout above. Where a rule has a hook, the hook
// converts the value, as for the download limit, whose field is not in the file's unit. Minutes
// left are read into MinutesLeft but written from MinutesLeftNow, so the figure read stays
// available during the call.
const RecordField kFields[] = {
    {.offset = 0, .width = 2, .kind = K::kFlagText, .field = &R::ScreenDisplay, .uses = kKept, .on = -1},
    {.offset = 2, .width = 2, .kind = K::kFlagText, .field = &R::PrinterOn, .uses = kKept, .on = -1},
    {.offset = 4, .width = 2, .kind = K::kFlagText, .field = &R::PageBell, .uses = kKept, .on = -1},
    {.offset = 6, .width = 2, .kind = K::kFlagText, .field = &R::CallerAlarm, .uses = kKept, .on = -1},
    {.offset = 8, .width = 1, .kind = K::kText, .field = &R::SysopNext, .uses = kKept},
    {.offset = 9, .width = 2, .kind = K::kFlagText, .field = &R::ErrorCorrected, .uses = kReadOnly, .on = 1},
    {.offset = 11, .width = 1, .kind = K::kText, .field = &R::GraphicsText, .uses = kAll, .read = ReadGraphics},
    {.offset = 12, .width = 1, .kind = K::kBytes, .field = &R::NodeChat, .uses = kAll},
    {.offset = 13, .width = 5, .kind = K::kText, .field = &R::LockedRate, .uses = kReadOnly},
    {.offset = 18, .width = 5, .kind = K::kText, .field = &R::BaudRate, .uses = kReadOnly, .read = ReadConnectRate},
    {.offset = 23, .width = 2, .kind = K::kInt16, .field = &R::UserRecordNo, .uses = kReadOnly},
    {.offset = 25, .width = 15, .kind = K::kText, .field = &R::FirstName, .uses = kReadOnly},
    {.offset = 40, .width = 12, .kind = K::kText, .field = &R::Password, .uses = kReadByPcboardSys},
    {.offset = 52, .width = 2, .kind = K::kInt16, .field = &R::LogonMinute, .uses = kReadOnly},
    {.offset = 54, .width = 2, .kind = K::kInt16, .field = &R::MinutesUsed, .uses = kReadByPcboardSys | kWrittenByBoth},
    {.offset = 56, .width = 5, .kind = K::kBytes, .field = &R::LogonTime, .uses = kReadOnly},
    {.offset = 61, .width = 2, .kind = K::kInt16, .field = &R::TimeLimit, .uses = kReadOnly},
    {.offset = 63,
     .width = 2,
     .kind = K::kInt16,
     .field = &R::DownloadLimitBytes,
     .uses = kAll,
     .read = ReadDownloadLimit,
     .write = WriteDownloadLimit},
    {.offset = 65, .width = 1, .kind = K::kBytes, .field = &R::ConferenceExited, .uses = kReadOnly},
    {.offset = 80,
     .width = 4,
     .kind = K::kBytes,
     .field = &R::LanguageExt,
     .uses = kReadByPcboardSys | kWrittenByPcboardSys,
     .write = WriteLanguage},
    {.offset = 84, .width = 25, .kind = K::kText, .field = &R::FullName, .uses = kReadByPcboardSys},
    {.offset = 109,
     .width = 2,
     .kind = K::kInt16,
     .field = &R::MinutesLeft,
     .uses = kAll,
     .write_field = &R::MinutesLeftNow},
    {.offset = 111, .width = 1, .kind = K::kByteValue, .field = &R::NodeNumber, .uses = kReadOnly},
    {.offset = 125, .width = 1, .kind = K::kBytes, .field = &R::ComPort, .uses = kReadOnly, .read = ReadPortDigit},
};

}  // namespace

void ReadPcboardSysRecord(CallerRecord& rec, DropFileHost& host, const std::string& path, unsigned use) {
  RecordFile file(path, kRecordLength, RecordFile::Access::kRead);
  // Only the USERS.SYS call looks at the length before reading. The file is closed before the host
  // refuses it, so it is not held open meanwhile.
  if (use == kReadByUsersSys && file.FileLength() < kRecordLength) {
    file.Close();
    host.RefuseShortPcboardSys();
  }
  // The whole record is kept, not just the fields, because WritePcboardSysOnReturn builds on it.
  rec.PcboardSysRecord = file.Read(1);
  file.Close();
  ReadRecordFields(kFields, use, rec.PcboardSysRecord, rec);
  // Checked after the fields are stored, with the file already closed. ProgramEnd leaves through
  // the callers, so ReadPcboardSys goes on to neither PCBOARD.DAT nor the user file.
  if (rec.BaudRate.empty()) throw ProgramEnd{0};
}

void WritePcboardSysOnReturn(const CallerRecord& rec, DropFileHost& host, const std::string& path, unsigned use) {
  // Starting from the bytes as read lets those that no rule writes go back unchanged.
  std::string record = rec.PcboardSysRecord;
  // Brings an empty or short record to full length with NULs, so that each field's offset lies
  // inside it.
  record.resize(kRecordLength, '\0');
  WriteRecordFields(kFields, use, rec, host, record);
  ReplaceFirstRecord(path, record);
}

void WriteLoggedOffPcboardSys(const CallerRecord& rec, DropFileHost& host, const std::string& path) {
  // Starts from blanks, not from the record read, so nothing of the caller stays behind: the
  // logoff fields fill the first 9 bytes and the other 119 remain spaces.
  std::string record(kRecordLength, ' ');
  WriteRecordFields(kFields, kWrittenAtLogoff, rec, host, record);
  ReplaceFirstRecord(path, record);
}

// The order matters. ReadPcboardDat looks at DropFileType to work out its default path, and it
// sets UsersFilePath, without which ReadUserFileRecord reads nothing.
void ReadPcboardSys(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kPcboardSys;
  host.CheckDropFile(rec.DropFilePath, kLocation);
  ReadPcboardSysRecord(rec, host, rec.DropFilePath, kReadByPcboardSys);
  ReadPcboardDat(rec, host);
  ReadUserFileRecord(rec, kReadByPcboardSys);
}

// The user record is written whether the caller logs off or returns. Only a LogoffRequested of
// exactly 1 blanks PCBOARD.SYS and adds to the caller log; any other value counts as a return.
void WritePcboardSys(CallerRecord& rec, DropFileHost& host) {
  WriteUserFileRecord(rec, host);
  if (rec.LogoffRequested == 1) {
    WriteLoggedOffPcboardSys(rec, host, rec.DropFilePath);
    AppendCallerLog(rec, host);
  } else {
    WritePcboardSysOnReturn(rec, host, rec.DropFilePath, kWrittenByPcboardSys);
  }
}

}  // namespace knbox
