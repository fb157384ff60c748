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
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/pcboard_files.h"
#include "services/failure.h"
#include "services/number_text.h"
#include "services/record_file.h"
#include "services/text_file.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;
using K = FieldKind;

constexpr int kRecordLength = 128;
constexpr int kLocation = 50;
constexpr unsigned kAll = kReadByBoth | kWrittenByBoth;
constexpr unsigned kKept = kAll | kWrittenAtLogoff;
constexpr unsigned kReadOnly = kReadByBoth;

void ReadGraphics(R& rec, std::string_view bytes) {
  const bool graphics = bytes == "Y";
  rec.GraphicsText = graphics ? "Y" : "N";
  rec.AnsiGraphics = graphics ? -1 : 0;
}

void ReadConnectRate(R& rec, std::string_view bytes) {
  rec.BaudRate = UpperCase(TrimPadding(bytes));
}

void ReadDownloadLimit(R& rec, std::string_view bytes) {
  rec.DownloadLimitBytes = GetInt16(bytes, 0) * 1024;
}

std::optional<std::string> WriteDownloadLimit(const R& rec, DropFileHost&) {
  return IntToTwoBytes(ToInt16(rec.DownloadLimitBytes / 1024));
}

std::optional<std::string> WriteLanguage(const R& rec, DropFileHost&) {
  return Trim(rec.LanguageExt);
}

void ReadPortDigit(R& rec, std::string_view bytes) { rec.ComPort = Int16Of(bytes); }

const RecordField kFields[] = {
    {0, 2, K::kFlagText, &R::ScreenDisplay, kKept, -1},
    {2, 2, K::kFlagText, &R::PrinterOn, kKept, -1},
    {4, 2, K::kFlagText, &R::PageBell, kKept, -1},
    {6, 2, K::kFlagText, &R::CallerAlarm, kKept, -1},
    {8, 1, K::kText, &R::SysopNext, kKept},
    {9, 2, K::kFlagText, &R::ErrorCorrected, kReadOnly, 1},
    {11, 1, K::kText, &R::GraphicsText, kAll, 0, {}, ReadGraphics},
    {12, 1, K::kBytes, &R::NodeChat, kAll},
    {13, 5, K::kText, &R::LockedRate, kReadOnly},
    {18, 5, K::kText, &R::BaudRate, kReadOnly, 0, {}, ReadConnectRate},
    {23, 2, K::kInt16, &R::UserRecordNo, kReadOnly},
    {25, 15, K::kText, &R::FirstName, kReadOnly},
    {40, 12, K::kText, &R::Password, kReadByPcboardSys},
    {52, 2, K::kInt16, &R::LogonMinute, kReadOnly},
    {54, 2, K::kInt16, &R::MinutesUsed, kReadByPcboardSys | kWrittenByBoth},
    {56, 5, K::kBytes, &R::LogonTime, kReadOnly},
    {61, 2, K::kInt16, &R::TimeLimit, kReadOnly},
    {63, 2, K::kInt16, &R::DownloadLimitBytes, kAll, 0, {}, ReadDownloadLimit, WriteDownloadLimit},
    {65, 1, K::kBytes, &R::ConferenceExited, kReadOnly},
    {80, 4, K::kBytes, &R::LanguageExt, kReadByPcboardSys | kWrittenByPcboardSys, 0, {}, nullptr,
     WriteLanguage},
    {84, 25, K::kText, &R::FullName, kReadByPcboardSys},
    {109, 2, K::kInt16, &R::MinutesLeft, kAll, 0, &R::MinutesLeftNow},
    {111, 1, K::kByteValue, &R::NodeNumber, kReadOnly},
    {125, 1, K::kBytes, &R::ComPort, kReadOnly, 0, {}, ReadPortDigit},
};

}  // namespace

void ReadPcboardSysRecord(CallerRecord& rec, DropFileHost& host, const std::string& path,
                          unsigned use) {
  RecordFile file(path, kRecordLength, RecordFile::Access::kRead);
  if (use == kReadByUsersSys && file.FileLength() < kRecordLength) {
    file.Close();
    host.RefuseShortPcboardSys();
  }
  rec.PcboardSysRecord = file.Read(1);
  file.Close();
  ReadRecordFields(kFields, use, rec.PcboardSysRecord, rec);
  if (rec.BaudRate.empty()) throw ProgramEnd{0};
}

void WritePcboardSysOnReturn(const CallerRecord& rec, DropFileHost& host, const std::string& path,
                             unsigned use) {
  std::string record = rec.PcboardSysRecord;
  record.resize(kRecordLength, '\0');
  WriteRecordFields(kFields, use, rec, host, record);
  ReplaceFirstRecord(path, record);
}

void WriteLoggedOffPcboardSys(const CallerRecord& rec, DropFileHost& host,
                              const std::string& path) {
  std::string record(kRecordLength, ' ');
  WriteRecordFields(kFields, kWrittenAtLogoff, rec, host, record);
  ReplaceFirstRecord(path, record);
}

void ReadPcboardSys(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kPcboardSys;
  host.CheckDropFile(rec.DropFilePath, kLocation);
  ReadPcboardSysRecord(rec, host, rec.DropFilePath, kReadByPcboardSys);
  ReadPcboardDat(rec, host);
  ReadUserFileRecord(rec, kReadByPcboardSys);
}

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
