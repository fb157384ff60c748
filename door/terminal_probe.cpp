/*
 * Times the UTF-8 probe, builds the text that erases it and reads its answer from the caller's
 * bytes. Take feeds each byte to TakeReportByte, a small state machine that keeps its place
 * between calls, and compares the positions it completes.
 */
#include "door/terminal_probe.h"

#include <algorithm>

#include "services/dos.h"

namespace knbox {
namespace {

constexpr int64_t kLeastUtf8WaitMs = 1000;
constexpr int64_t kAnswerTimesWaited = 3;

constexpr size_t kProbeCharacterBytes = 2;
// More digits than any screen has rows or columns: not a report.
constexpr int kMostReportNumber = 9999;

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

int64_t Utf8ProbeWaitMs(int64_t answer_ms) {
  // An answer after 500 ms gives a wait of 1500; one after 200 ms would give 600 and is raised to
  // 1000.
  const int64_t most = kProbeAttempts * DelayMs(kProbeDelay);
  return std::clamp(answer_ms * kAnswerTimesWaited, kLeastUtf8WaitMs, most);
}

std::string Utf8ProbeEraser(bool moved_one_column) {
  return "\r" + std::string(moved_one_column ? 1 : kProbeCharacterBytes, ' ') + "\r";
}

std::optional<Utf8ProbeReader::Position> Utf8ProbeReader::TakeReportByte(uint8_t byte) {
  int& number = place_ == Place::kRow ? row_ : column_;
  switch (place_) {
    case Place::kOutside:
      break;
    case Place::kEscape:
      place_ = byte == '[' ? Place::kRow : Place::kOutside;
      row_ = column_ = 0;
      return std::nullopt;
    case Place::kRow:
    case Place::kColumn:
      // The limit is tested before the digit is added, so a number never passes 99999 and can't
      // overflow; a further digit drops the report.
      if (IsDigit(byte) && number <= kMostReportNumber) {
        number = number * 10 + (byte - '0');
        return std::nullopt;
      }
      if (byte == ';' && place_ == Place::kRow) {
        place_ = Place::kColumn;
        return std::nullopt;
      }
      if (byte == 'R' && place_ == Place::kColumn) {
        place_ = Place::kOutside;
        return Position{row_, column_};
      }
      break;
  }
  // An escape that breaks off a row or column starts a new report at once.
  place_ = byte == 0x1B ? Place::kEscape : Place::kOutside;
  return std::nullopt;
}

std::optional<bool> Utf8ProbeReader::Take(uint8_t byte) {
  const std::optional<Position> report = TakeReportByte(byte);
  if (!report) return std::nullopt;
  if (report->column == 1) {
    first_row_ = report->row;
    return std::nullopt;
  }
  if (!first_row_) return std::nullopt;
  return report->row == *first_row_ && report->column == 2;
}

}  // namespace knbox
