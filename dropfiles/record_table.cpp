/*
 * Moves values between the bytes of a binary record and a CallerRecord, guided by a table of
 * RecordField rules. ReadRecordFields and WriteRecordFields walk the table in order, pick the
 * rules that match the caller's use bits and fit the record, and hand each to ReadField or
 * WriteField. There a hook, if set, replaces the handling by kind. Writing only changes the given
 * string; putting it on disk is a separate step, done for a file's first record by
 * ReplaceFirstRecord.
 */
#include "dropfiles/record_table.h"

#include "services/dos.h"
#include "services/failure.h"
#include "services/files/record_file.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

// Guards the fixed offsets used below. The USERS.SYS alias, offset 258 and width 27, ends at 285:
// it fits the long record and is skipped in the 258-byte one.
bool Fits(const RecordField& f, std::string_view record) { return f.offset + f.width <= record.size(); }

// FieldRef holds one of several member pointer types, and get_if gives null for those it does not
// hold. So at most one assignment runs, and a text field or an unset one takes no number.
void StoreNumber(const FieldRef& field, int32_t value, CallerRecord& rec) {
  if (auto p = std::get_if<int16_t CallerRecord::*>(&field)) rec.*(*p) = ToInt16(value);
  if (auto p = std::get_if<int32_t CallerRecord::*>(&field)) rec.*(*p) = value;
}

void StoreText(const FieldRef& field, std::string text, CallerRecord& rec) {
  if (auto p = std::get_if<std::string CallerRecord::*>(&field)) rec.*(*p) = std::move(text);
}

void ReadField(const RecordField& f, std::string_view record, CallerRecord& rec) {
  const std::string_view bytes = record.substr(f.offset, f.width);
  // A read hook takes over completely: kind and field are ignored, and it may fill any part of the
  // record. It sees only the field's own bytes.
  if (f.read) {
    f.read(rec, bytes);
    return;
  }
  switch (f.kind) {
    case FieldKind::kText:
      StoreText(f.field, TrimPadding(bytes), rec);
      break;
    case FieldKind::kCleaned:
      StoreText(f.field, CleanText(bytes), rec);
      break;
    case FieldKind::kBytes:
      StoreText(f.field, std::string(bytes), rec);
      break;
    case FieldKind::kInt16:
      StoreNumber(f.field, GetInt16(record, f.offset), rec);
      break;
    case FieldKind::kInt32:
      StoreNumber(f.field, GetInt32(record, f.offset), rec);
      break;
    case FieldKind::kByteValue:
      StoreNumber(f.field, GetByte(record, f.offset), rec);
      break;
    case FieldKind::kFlagText:
      // The whole width is compared, so only a field of exactly the two bytes "-1" counts as true.
      StoreNumber(f.field, bytes == "-1" ? f.on : 0, rec);
      break;
  }
}

// One byte holds 0 to 255; a larger or negative value fails here instead of being cut to its low
// eight bits.
uint8_t ByteValue(int32_t value) {
  if (value < 0 || value > 255) Fail(kOverflow);
  return static_cast<uint8_t>(value);
}

// Returns a reference, so the fallback for a field that is not text has to be static to outlive
// the call.
const std::string& TextOf(const FieldRef& field, const CallerRecord& rec) {
  static const std::string kNone;
  auto p = std::get_if<std::string CallerRecord::*>(&field);
  return p ? rec.*(*p) : kNone;
}

void WriteField(const RecordField& f, const CallerRecord& rec, DropFileHost& host, std::string& record) {
  if (f.write) {
    // No value means the bytes stay as read. WriteLastCallDay uses this when no logoff was
    // requested.
    if (const std::optional<std::string> bytes = f.write(rec, host)) {
      PutText(record, f.offset, f.width, *bytes);
    }
    return;
  }
  // A field can be read into one member and written from another; without a write_field the same
  // member serves both ways.
  const FieldRef& field = IsSet(f.write_field) ? f.write_field : f.field;
  const int32_t value = NumberOfField(field, rec);
  switch (f.kind) {
    case FieldKind::kText:
    case FieldKind::kCleaned:
    case FieldKind::kBytes:
      PutText(record, f.offset, f.width, TextOf(field, rec));
      break;
    case FieldKind::kInt16:
      PutInt16(record, f.offset, ToInt16(value));
      break;
    case FieldKind::kInt32:
      PutInt32(record, f.offset, value);
      break;
    case FieldKind::kByteValue:
      PutByte(record, f.offset, ByteValue(value));
      break;
    case FieldKind::kFlagText:
      PutText(record, f.offset, f.width, NumberText(value));
      break;
  }
}

}  // namespace

void ReadRecordFields(std::span<const RecordField> fields, unsigned use, std::string_view record, CallerRecord& rec) {
  for (const RecordField& f : fields) {
    // One shared bit is enough, so a rule marked kReadByBoth matches either read call. Where two
    // rules fill the same member, the later one in the table wins.
    if ((f.uses & use) && Fits(f, record)) ReadField(f, record, rec);
  }
}

void WriteRecordFields(std::span<const RecordField> fields, unsigned use, const CallerRecord& rec, DropFileHost& host,
                       std::string& record) {
  for (const RecordField& f : fields) {
    if ((f.uses & use) && Fits(f, record)) WriteField(f, rec, host, record);
  }
}

// NULs inside the text count too: "AB\0CD\0\0" becomes "AB CD".
std::string CleanText(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return Trim(text);
}

// A missing or shorter file ends up exactly as long as record. In a longer one the bytes behind it
// keep their place: 285 bytes over a 300-byte file leave the last 15 alone.
void ReplaceFirstRecord(const std::string& path, const std::string& record) {
  std::string bytes = FileExists(path) ? ReadFileBytes(path) : std::string();
  if (bytes.size() < record.size()) bytes.resize(record.size(), '\0');
  bytes.replace(0, record.size(), record);
  TextWriter file;
  file.Raw(bytes);
  file.ReplaceFile(path);
}

}  // namespace knbox
