// Text drop files described as tables: one rule per line says which field
// of the caller record the line fills and how it is written back, so one
// reader and one writer serve every line-oriented format. The few lines a
// rule cannot say are small hook functions beside their format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "dropfiles/field_ref.h"

namespace knbox {

enum class LineKind : uint8_t {
  kValue,      // text as read, or the number of the text
  kYesNo,      // "Y" gives the true value, anything else 0; written "Y" or "N"
  kTrueFalse,  // "TRUE" in any case gives the true value, else left; "TRUE"/"FALSE"
};

enum LineOption : unsigned {
  kReadIfNotEmpty = 1,  // an empty line leaves the field as it was
  kReadTrimmed = 2,     // trimmed even where the format keeps lines as read
  kWriteTrimmed = 4,
  kWriteTrimLeft = 8,
  kWriteSigned = 16,  // number text form: a space or "-" before the digits
  // A number line that tells the format: text there (not a number, not
  // empty) means a file of another format under this name.
  kTellsFormat = 32,
};

using LineReadHook = void (*)(CallerRecord& rec, const std::string& line);
using LineWriteHook = std::string (*)(const CallerRecord& rec);

struct LineRule {
  FieldRef field;  // read into and written from
  LineKind kind = LineKind::kValue;
  int16_t on = 0;  // the true value of a flag
  unsigned options = 0;
  FieldRef write_field = {};      // written from instead of field, when set
  LineReadHook read = nullptr;    // replaces the rule's own read
  LineWriteHook write = nullptr;  // replaces the rule's own write
};

// Shorthands for the tables.
template <typename T>
LineRule Line(T CallerRecord::*field, unsigned options = 0) {
  return {.field = field, .options = options};
}
// A number read into one field and written from another.
inline LineRule LineFromTo(int16_t CallerRecord::*read_into, int16_t CallerRecord::*written_from) {
  return {.field = read_into, .write_field = written_from};
}
inline LineRule YesNo(int16_t CallerRecord::*field, int16_t on) {
  return {.field = field, .kind = LineKind::kYesNo, .on = on};
}
inline LineRule TrueFalse(int16_t CallerRecord::*field, int16_t on) {
  return {.field = field, .kind = LineKind::kTrueFalse, .on = on};
}
// A line the door takes nothing from.
inline LineRule Skipped() { return {.field = {}}; }
// A line read by a hook into the fields it chooses, for a format never
// written back.
inline LineRule ReadBy(LineReadHook read) { return {.field = {}, .read = read}; }
// A line read by a hook and written from field (or by a hook too).
template <typename T>
LineRule Hooked(T CallerRecord::*field, LineReadHook read, LineWriteHook write = nullptr, unsigned options = 0) {
  return {.field = field, .options = options, .read = read, .write = write};
}

struct TextFormat {
  int location;                     // for the presence check
  bool trim;                        // lines trimmed as they are read
  std::span<const LineRule> lines;  // line k is lines[k - 1]
  // How many lines the writer writes (all when null).
  size_t (*written_lines)(const CallerRecord& rec) = nullptr;
};

// Reads the file named by DropFilePath line by line into the record; a
// line that tells the format holding text is error 13 at the format's
// location, naming the file. A hook refuses a line by failing with a
// detail and no subject: the failure then names the file and the line.
void ReadTextFormat(const TextFormat& format, CallerRecord& rec, DropFileHost& host);
// The same for lines already read: line k is lines[k - 1], one for every
// rule of the format.
void ReadTextLines(const TextFormat& format, const std::vector<std::string>& lines, CallerRecord& rec);
// Replaces the file named by DropFilePath with the lines built from the
// record, using the line end it was read with.
void WriteTextFormat(const TextFormat& format, const CallerRecord& rec);

}  // namespace knbox
