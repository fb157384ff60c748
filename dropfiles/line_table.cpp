/*
 * Reads and writes line-oriented drop files by walking a table of rules, where rule k handles line
 * k in both directions. Reading runs in two passes: the first rejects a file whose number lines
 * hold text, the second stores each line through a hook or by the rule's kind. Writing builds each
 * line from the record in the same order and then replaces the file. Failures raised while a line
 * is stored are rethrown with the file and line number added.
 */
#include "dropfiles/line_table.h"

#include "dropfiles/drop_file_lines.h"
#include "services/failure.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

// The field must be an int16_t member; std::get throws on any other alternative.
void StoreFlag(const LineRule& rule, CallerRecord& rec, int16_t value) {
  rec.*std::get<int16_t CallerRecord::*>(rule.field) = value;
}

// A rule without a field matches none of the branches, so a skipped line stores nothing.
void StoreValue(const LineRule& rule, CallerRecord& rec, const std::string& line) {
  if (auto p = std::get_if<std::string CallerRecord::*>(&rule.field)) {
    rec.*(*p) = (rule.options & kReadTrimmed) ? Trim(line) : line;
  } else if (auto p = std::get_if<int16_t CallerRecord::*>(&rule.field)) {
    rec.*(*p) = Int16Of(line);
  } else if (auto p = std::get_if<int32_t CallerRecord::*>(&rule.field)) {
    rec.*(*p) = Int32Of(line);
  }
}

void ReadLineInto(const LineRule& rule, CallerRecord& rec, const std::string& line) {
  // Tested before the hook, so the option holds for hooked lines too. The line is not trimmed
  // here: one of blanks counts as empty only if the format trims its lines.
  if ((rule.options & kReadIfNotEmpty) && line.empty()) return;
  if (rule.read) {
    rule.read(rec, line);
    return;
  }
  switch (rule.kind) {
    case LineKind::kValue:
      StoreValue(rule, rec, line);
      break;
    case LineKind::kYesNo:
      // Unlike kTrueFalse below, any other text stores 0 instead of keeping the old value.
      StoreFlag(rule, rec, Trim(line) == "Y" ? rule.on : 0);
      break;
    case LineKind::kTrueFalse:
      if (UpperCase(Trim(line)) == "TRUE") StoreFlag(rule, rec, rule.on);
      break;
  }
}

std::string ValueText(const LineRule& rule, const FieldRef& field, const CallerRecord& rec) {
  if (auto p = std::get_if<std::string CallerRecord::*>(&field)) {
    const std::string& text = rec.*(*p);
    if (rule.options & kWriteTrimmed) return Trim(text);
    if (rule.options & kWriteTrimLeft) return TrimLeft(text);
    return text;
  }
  const int32_t value = NumberOfField(field, rec);
  return (rule.options & kWriteSigned) ? NumberText(value) : PlainDigits(value);
}

std::string LineText(const LineRule& rule, const CallerRecord& rec) {
  if (rule.write) return rule.write(rec);
  const FieldRef& field = IsSet(rule.write_field) ? rule.write_field : rule.field;
  switch (rule.kind) {
    case LineKind::kValue:
      return ValueText(rule, field, rec);
    case LineKind::kYesNo:
      // Only the exact true value counts: with on = -1, a field holding 1 is written as "N".
      return NumberOfField(field, rec) == rule.on ? "Y" : "N";
    case LineKind::kTrueFalse:
      return NumberOfField(field, rec) == rule.on ? "TRUE" : "FALSE";
  }
  return {};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, a sign, then a digit, a point and a digit, or "&" (hex, octal).
bool StartsWithNumber(std::string_view text) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  // After the sign something must follow: "-5" and "-.5" pass, "-" and "-." do not.
  if (text[at] == '-' || text[at] == '+') ++at;
  if (at >= text.size()) return false;
  if (IsDigit(text[at]) || text[at] == '&') return true;
  return text[at] == '.' && at + 1 < text.size() && IsDigit(text[at + 1]);
}

void CheckNumberLine(const TextFormat& format, const CallerRecord& rec, size_t k, const std::string& line) {
  // An empty or blank line passes, as it does not speak for another format.
  if (!(format.lines[k].options & kTellsFormat) || Trim(line).empty() || StartsWithNumber(line)) return;
  Fail(kTypeMismatch, static_cast<int16_t>(format.location), rec.DropFilePath,
       "line " + std::to_string(k + 1) + " holds text where a number belongs: a file of another kind?");
}

}  // namespace

void ReadTextFormat(const TextFormat& format, CallerRecord& rec, DropFileHost& host) {
  // The lines come back padded to one per rule, so a short file cannot make the indexing below run
  // past the end.
  ReadTextLines(format, ReadDropLines(rec, host, format.location, format.lines.size(), format.trim), rec);
}

void ReadTextLines(const TextFormat& format, const std::vector<std::string>& lines, CallerRecord& rec) {
  // Every line that tells the format is looked at before any is taken in,
  // so a file of another format is named as that.
  for (size_t k = 0; k < format.lines.size(); ++k) CheckNumberLine(format, rec, k, lines[k]);
  // Lines are stored as they pass, so a failure leaves the fields of earlier lines already
  // changed.
  for (size_t k = 0; k < format.lines.size(); ++k) {
    try {
      ReadLineInto(format.lines[k], rec, lines[k]);
    } catch (const RuntimeFailure& failure) {
      // A number too large for its field, or a line a hook refused: the
      // sysop is told which line of which file.
      if (!failure.subject.empty()) throw;
      const std::string line = "line " + std::to_string(k + 1);
      const std::string detail = failure.code == kOverflow ? line + " holds a number too large for it"
                                 : failure.detail.empty()  ? ""
                                                           : line + " " + failure.detail;
      Fail(failure.code, failure.location, rec.DropFilePath, detail);
    }
  }
}

void WriteTextFormat(const TextFormat& format, const CallerRecord& rec) {
  // The loop also stops at the end of the table, so a larger count from the hook does no harm.
  const size_t count = format.written_lines ? format.written_lines(rec) : format.lines.size();
  TextWriter writer(rec.DropLineEnd);
  for (size_t k = 0; k < count && k < format.lines.size(); ++k) {
    writer.Line(LineText(format.lines[k], rec));
  }
  // The writer learns the path only here, so a failure while a line is being built leaves the old
  // file as it was.
  writer.ReplaceFile(rec.DropFilePath);
}

}  // namespace knbox
