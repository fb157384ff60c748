// Binary drop-file records described as tables: one rule per field gives
// its offset, width and kind and the caller-record field it fills, so one
// reader and one writer serve PCBOARD.SYS, the PCBoard user file and
// USERS.SYS. A write patches the record as it was read, so every byte the
// door does not know goes back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "dropfiles/field_ref.h"

namespace knbox {

enum class FieldKind : uint8_t {
  kText,     // trimmed of spaces and NUL padding; written space-padded
  kCleaned,  // every NUL made a space, then trimmed
  kBytes,    // the bytes as they are
  kInt16,    // little-endian
  kInt32,
  kByteValue,  // the value of one byte
  kFlagText,   // "-1" gives the true value, else 0; written as number text
};

// Which call reads or writes a field: the PCBOARD.SYS call (drop file
// PCBOARD.SYS) or the USERS.SYS call, which takes fewer PCBOARD.SYS fields.
enum RecordUse : unsigned {
  kReadByPcboardSys = 1,
  kReadByUsersSys = 2,
  kWrittenByPcboardSys = 4,
  kWrittenByUsersSys = 8,
  kWrittenAtLogoff = 16,  // the little PCBOARD.SYS keeps after a logoff
  kReadByBoth = kReadByPcboardSys | kReadByUsersSys,
  kWrittenByBoth = kWrittenByPcboardSys | kWrittenByUsersSys,
};

using RecordReadHook = void (*)(CallerRecord& rec, std::string_view bytes);
// The field's new bytes, or nothing to leave it as read.
using RecordWriteHook = std::optional<std::string> (*)(const CallerRecord& rec, DropFileHost& host);

struct RecordField {
  size_t offset;
  size_t width;
  FieldKind kind;
  FieldRef field;  // read into and written from
  unsigned uses;
  int16_t on = 0;             // the true value of a kFlagText field
  FieldRef write_field = {};  // written from instead of field, when set
  RecordReadHook read = nullptr;
  RecordWriteHook write = nullptr;
};

// Fields beyond the end of a shorter record form are skipped.
void ReadRecordFields(std::span<const RecordField> fields, unsigned use, std::string_view record, CallerRecord& rec);
void WriteRecordFields(std::span<const RecordField> fields, unsigned use, const CallerRecord& rec, DropFileHost& host,
                       std::string& record);

// Every NUL a space, then trimmed of spaces.
std::string CleanText(std::string_view bytes);

// Replaces the file whole with record as its first bytes and the rest of
// the file as it is.
void ReplaceFirstRecord(const std::string& path, const std::string& record);

}  // namespace knbox
