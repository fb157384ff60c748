// USERS.SYS, the caller's account of a later PCBoard, record 1. Version
// words below 1500 have a 258-byte record, from 1500 on a 285-byte one
// with an alias; the offsets are the same in both:
//
//     0  2 version                    149  1 page length, byte value
//    39  1 updated (1 when written)   150  2 uploads
//    40 26 full name                  152  2 downloads
//    66 25 city                       154  4 carried as read
//    91 13 password                   158 31 comment
//   104 14 data phone                 220  2 minutes used today
//   118 14 home phone                 222  2 expiration day number
//   132  2 last call day number       226  2 carried
//   134  6 last call time "hh:mm "    228  4 carried (32-bit)
//   140  1 expert flag (1: expert)    232  4 carried as read
//   141  1 protocol                   236  1 carried, byte value
//   145  2 security level             250  4 carried (32-bit)
//   147  2 times on                   254  4 messages left (32-bit)
//   258  1 alias flag ("0": none)     259 26 alias
//
// Names may be padded with NUL bytes. A day number counts days from
// 1900 at 365.25 days a year, without leap days inside the year.
//
// The PCBOARD.SYS of the same directory and the PCBoard user file are
// read and written with it.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/pcboard_files.h"
#include "services/files/record_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;
using K = FieldKind;

constexpr int kShortLength = 258;
constexpr int kLongLength = 285;
constexpr int16_t kFirstLongVersion = 1500;
constexpr unsigned kRead = kReadByUsersSys;
constexpr unsigned kWrite = kWrittenByUsersSys;
constexpr unsigned kBoth = kRead | kWrite;

int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
  static constexpr int32_t kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int32_t n = (year * 36525 - 1900 * 36525) / 100 + day;
  if (month >= 1 && month <= 12) n += kDaysBefore[month - 1];
  return n;
}

std::string DayNumberBytes(int32_t n) { return IntToTwoBytes(static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF))); }

// Two-digit years 00 to 79 are 2000 to 2079.
int32_t FullYear(int32_t two_digits) { return two_digits < 80 ? 2000 + two_digits : 1900 + two_digits; }

std::string PcboardSysPath(const R& rec) {
  return Left(rec.DropFilePath, static_cast<long>(rec.DropFilePath.size()) - 9) + "PCBOARD.SYS";
}

void ReadExpertFlag(R& rec, std::string_view bytes) { rec.ExpertMode = GetByte(bytes, 0) == 1 ? "Y" : "N"; }

void ReadAlias(R& rec, std::string_view bytes) { rec.Alias = bytes[0] == '0' ? "" : CleanText(bytes.substr(1)); }

std::optional<std::string> WriteUpdated(const R&, DropFileHost&) { return std::string(1, '\x01'); }

std::optional<std::string> WriteLastCallDay(const R& rec, DropFileHost& host) {
  if (rec.LogoffRequested != 1) return std::nullopt;
  const std::string date = DateText(host.Now());
  return DayNumberBytes(DayNumber(Int16Of(Right(date, 4)), Int16Of(Left(date, 2)), Int16Of(Mid(date, 4, 2))));
}

std::optional<std::string> WriteLastCallTime(const R&, DropFileHost& host) { return HhMmNow(host) + " "; }

std::optional<std::string> WriteTimeUsedToday(const R& rec, DropFileHost& host) {
  const int32_t used = host.TimeAdjust() + rec.TimeUsedToday + (rec.LogoffRequested == 1 ? rec.MinutesUsed : 0);
  return IntToTwoBytes(ToInt16(used));
}

// The expiration date comes from the user file: without one it stays as
// read, and a date of zeros (never expires) stays day 0.
std::optional<std::string> WriteExpirationDay(const R& rec, DropFileHost&) {
  if (rec.UsersFilePath.empty()) return std::nullopt;
  const std::string& date = rec.ExpirationDate;
  if (Int32Of(date) == 0) return DayNumberBytes(0);
  return DayNumberBytes(
      DayNumber(FullYear(Int16Of(Left(date, 2))), Int16Of(Mid(date, 3, 2)), Int16Of(Mid(date, 5, 2))));
}

const RecordField kFields[] = {
    {.offset = 0, .width = 2, .kind = K::kInt16, .field = &R::UsersSysVersion, .uses = kRead},
    {.offset = 39, .width = 1, .kind = K::kBytes, .field = {}, .uses = kWrite, .write = WriteUpdated},
    {.offset = 40, .width = 26, .kind = K::kCleaned, .field = &R::FullName, .uses = kRead},
    {.offset = 66, .width = 25, .kind = K::kCleaned, .field = &R::City, .uses = kRead},
    {.offset = 91, .width = 13, .kind = K::kCleaned, .field = &R::Password, .uses = kRead},
    {.offset = 104, .width = 14, .kind = K::kText, .field = &R::DataPhone, .uses = kRead},
    {.offset = 118, .width = 14, .kind = K::kText, .field = &R::HomePhone, .uses = kRead},
    {.offset = 132, .width = 2, .kind = K::kBytes, .field = {}, .uses = kWrite, .write = WriteLastCallDay},
    {.offset = 134, .width = 6, .kind = K::kBytes, .field = {}, .uses = kWrite, .write = WriteLastCallTime},
    {.offset = 140, .width = 1, .kind = K::kByteValue, .field = &R::ExpertMode, .uses = kRead, .read = ReadExpertFlag},
    {.offset = 141, .width = 1, .kind = K::kBytes, .field = &R::Protocol, .uses = kBoth},
    {.offset = 145, .width = 2, .kind = K::kInt16, .field = &R::SecurityLevel, .uses = kBoth},
    {.offset = 147, .width = 2, .kind = K::kInt16, .field = &R::TimesOn, .uses = kRead},
    {.offset = 149, .width = 1, .kind = K::kByteValue, .field = &R::PageLength, .uses = kBoth},
    {.offset = 150, .width = 2, .kind = K::kInt16, .field = &R::Uploads, .uses = kBoth},
    {.offset = 152, .width = 2, .kind = K::kInt16, .field = &R::Downloads, .uses = kBoth},
    {.offset = 154, .width = 4, .kind = K::kBytes, .field = &R::UsersSys154, .uses = kBoth},
    {.offset = 158, .width = 31, .kind = K::kCleaned, .field = &R::Comment, .uses = kRead},
    {.offset = 220,
     .width = 2,
     .kind = K::kInt16,
     .field = &R::TimeUsedToday,
     .uses = kBoth,
     .write = WriteTimeUsedToday},
    {.offset = 222, .width = 2, .kind = K::kBytes, .field = {}, .uses = kWrite, .write = WriteExpirationDay},
    {.offset = 226, .width = 2, .kind = K::kInt16, .field = &R::UserInfoLine10, .uses = kBoth},
    {.offset = 228, .width = 4, .kind = K::kInt32, .field = &R::UsersSys228, .uses = kBoth},
    {.offset = 232, .width = 4, .kind = K::kBytes, .field = &R::UsersSys232, .uses = kBoth},
    {.offset = 236, .width = 1, .kind = K::kByteValue, .field = &R::UsersSys236, .uses = kBoth},
    {.offset = 250, .width = 4, .kind = K::kInt32, .field = &R::UsersSys250, .uses = kBoth},
    {.offset = 254, .width = 4, .kind = K::kInt32, .field = &R::MessagesLeft, .uses = kBoth},
    {.offset = 258, .width = 27, .kind = K::kBytes, .field = &R::Alias, .uses = kRead, .read = ReadAlias},
    {.offset = 259, .width = 26, .kind = K::kCleaned, .field = &R::Alias, .uses = kWrite},
};

std::string ReadFirstRecord(const std::string& path, int length) {
  RecordFile file(path, length, RecordFile::Access::kRead);
  return file.Read(1);
}

}  // namespace

void ReadUsersSys(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kUsersSys;
  ReadPcboardSysRecord(rec, host, PcboardSysPath(rec), kReadByUsersSys);
  ReadPcboardDat(rec, host);
  ReadUserFileRecord(rec, kReadByUsersSys);
  rec.UsersSysRecord = ReadFirstRecord(rec.DropFilePath, kShortLength);
  if (GetInt16(rec.UsersSysRecord, 0) >= kFirstLongVersion) {
    rec.UsersSysRecord = ReadFirstRecord(rec.DropFilePath, kLongLength);
  }
  ReadRecordFields(kFields, kReadByUsersSys, rec.UsersSysRecord, rec);
}

void WriteUsersSys(CallerRecord& rec, DropFileHost& host) {
  WriteUserFileRecord(rec, host);
  if (rec.LogoffRequested == 1) {
    WriteLoggedOffPcboardSys(rec, host, PcboardSysPath(rec));
    if (rec.LocalMode == 0) AppendCallerLog(rec, host);
  } else {
    WritePcboardSysOnReturn(rec, host, PcboardSysPath(rec), kWrittenByUsersSys);
  }
  std::string record = rec.UsersSysRecord;
  record.resize(rec.UsersSysVersion >= kFirstLongVersion ? kLongLength : kShortLength, '\0');
  WriteRecordFields(kFields, kWrittenByUsersSys, rec, host, record);
  ReplaceFirstRecord(rec.DropFilePath, record);
}

}  // namespace knbox
