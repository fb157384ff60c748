// The PCBoard user file, one 400-byte record per user (record
// UserRecordNo is the caller's), and the caller log of 64-byte lines.
//
// User record fields the door reads and writes back:
//    25 24 city                      107  1 security level, byte value
//    61 13 data phone                108  2 times on
//    74 13 home phone                110  1 page length, byte value
//    87  6 last call YYMMDD          111  2 uploads
//    98  1 expert mode               113  2 downloads
//    99  1 protocol                  123 30 comment
//   101  6 last new-files scan       183  2 minutes used today (read only)
//                                    185  6 expiration date YYMMDD
// All other bytes go back as read.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/pcboard_files.h"
#include "services/files/record_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;
using K = FieldKind;

// Record size in bytes. The table's last field ends at 185 + 6 = 191, so the bytes from there on
// are only carried along.
constexpr int kUserRecordLength = 400;
constexpr int kLogRecordLength = 64;
// The 62 text bytes and the CR LF behind them make up the 64 of kLogRecordLength, so change these
// two together.
constexpr size_t kLogTextWidth = 62;
// Account fields are read here only for PCBOARD.SYS. With USERS.SYS their values come from that
// file's own record, but they still go back to the user file under either drop file.
constexpr unsigned kAccount = kReadByPcboardSys | kWrittenByBoth;
constexpr unsigned kBoth = kReadByBoth | kWrittenByBoth;

// YYMMDD in the file, MM-DD-YY in the record.
void ReadLastCall(R& rec, std::string_view bytes) {
  // Mid counts from 1, so "240315" gives month "03" from position 3, day "15" from 5 and year "24"
  // from 1, joined as "03-15-24".
  const std::string date = TrimPadding(bytes);
  rec.LastCallDate = Mid(date, 3, 2) + "-" + Mid(date, 5, 2) + "-" + Mid(date, 1, 2);
}

// The reverse of ReadLastCall: "03-15-24" goes back as "24" + "03" + "15" = "240315", the six
// bytes the field holds. It relies on LastCallDate having two-digit parts and a two-digit year.
std::optional<std::string> WriteLastCall(const R& rec, DropFileHost&) {
  const std::string& date = rec.LastCallDate;
  return Right(date, 2) + Left(date, 2) + Mid(date, 4, 2);
}

// Offsets count from 0. LastCallDate has both hooks, so its kind is not used. TimeUsedToday
// carries no write flag, so the record keeps the minutes it was read with. A kByteValue field must
// hold 0 to 255 when written, or ByteValue fails.
const RecordField kFields[] = {
    {.offset = 25, .width = 24, .kind = K::kText, .field = &R::City, .uses = kAccount},
    {.offset = 61, .width = 13, .kind = K::kText, .field = &R::DataPhone, .uses = kAccount},
    {.offset = 74, .width = 13, .kind = K::kText, .field = &R::HomePhone, .uses = kAccount},
    {.offset = 87,
     .width = 6,
     .kind = K::kText,
     .field = &R::LastCallDate,
     .uses = kBoth,
     .read = ReadLastCall,
     .write = WriteLastCall},
    {.offset = 98, .width = 1, .kind = K::kBytes, .field = &R::ExpertMode, .uses = kAccount},
    {.offset = 99, .width = 1, .kind = K::kBytes, .field = &R::Protocol, .uses = kAccount},
    {.offset = 101, .width = 6, .kind = K::kBytes, .field = &R::LastScanDate, .uses = kBoth},
    {.offset = 107, .width = 1, .kind = K::kByteValue, .field = &R::SecurityLevel, .uses = kAccount},
    {.offset = 108, .width = 2, .kind = K::kInt16, .field = &R::TimesOn, .uses = kAccount},
    {.offset = 110, .width = 1, .kind = K::kByteValue, .field = &R::PageLength, .uses = kAccount},
    {.offset = 111, .width = 2, .kind = K::kInt16, .field = &R::Uploads, .uses = kAccount},
    {.offset = 113, .width = 2, .kind = K::kInt16, .field = &R::Downloads, .uses = kAccount},
    {.offset = 123, .width = 30, .kind = K::kBytes, .field = &R::Comment, .uses = kAccount},
    {.offset = 183, .width = 2, .kind = K::kInt16, .field = &R::TimeUsedToday, .uses = kReadByPcboardSys},
    {.offset = 185, .width = 6, .kind = K::kBytes, .field = &R::ExpirationDate, .uses = kBoth},
};

// CR LF goes in after the text, at bytes 62 and 63, so every record ends as a text line.
void AppendLogLine(RecordFile& log, const std::string& text) {
  std::string record(kLogRecordLength, ' ');
  PutText(record, 0, kLogTextWidth, text);
  record.replace(kLogTextWidth, 2, "\r\n");
  // Records are numbered from 1: a log of 640 bytes holds ten, so the next line is record 11. The
  // length is asked anew on each call, which puts the lines of one logoff behind each other.
  log.Write(log.FileLength() / kLogRecordLength + 1, record);
}

}  // namespace

void ReadUserFileRecord(CallerRecord& rec, unsigned use) {
  if (rec.UsersFilePath.empty()) return;
  RecordFile file(rec.UsersFilePath, kUserRecordLength, RecordFile::Access::kRead);
  // The whole record is kept, not just the known fields, because WriteUserFileRecord patches a
  // copy of it.
  rec.UserFileRecord = file.Read(rec.UserRecordNo);
  file.Close();
  ReadRecordFields(kFields, use, rec.UserFileRecord, rec);
}

void WriteUserFileRecord(const CallerRecord& rec, DropFileHost& host) {
  if (rec.UsersFilePath.empty()) return;
  std::string record = rec.UserFileRecord;
  // Brings the record to its full 400 bytes, so that every field of the table passes the Fits
  // check and is written.
  record.resize(kUserRecordLength, '\0');
  // The fields are patched in memory before the file is opened for writing. Both drop file types
  // write the same set, hence the fixed kWrittenByBoth.
  WriteRecordFields(kFields, kWrittenByBoth, rec, host, record);
  RecordFile file(rec.UsersFilePath, kUserRecordLength);
  file.Write(rec.UserRecordNo, record);
  file.Close();
}

// WriteUsersSys calls this only when a logoff was requested and the caller is not local. Without a
// log path nothing is written.
void AppendCallerLog(const CallerRecord& rec, DropFileHost& host) {
  if (rec.CallerLogPath.empty()) return;
  // Each numbered node has a log of its own: a path ending in "CALLER" becomes "CALLER2" for node
  // 2. Node 0 uses the path as it stands.
  const std::string path = rec.CallerLogPath + (rec.NodeNumber > 0 ? PlainDigits(rec.NodeNumber) : "");
  // Four records per logoff, in this order; the row of 62 asterisks fills the text width and
  // closes the entry.
  const std::string lines[] = {
      "      Logged off from (" + host.Title() + ")",
      "      Minutes Used:" + NumberText(rec.MinutesUsed),
      ShortDateNow(host) + " (" + HhMmNow(host) + ") (" + PlainDigits(rec.NodeNumber) + ") " + Trim(rec.FullName) +
          " Off Normally",
      std::string(kLogTextWidth, '*'),
  };
  RecordFile log(path, kLogRecordLength);
  for (const std::string& line : lines) AppendLogLine(log, line);
  log.Close();
}

}  // namespace knbox
