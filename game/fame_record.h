// The hall of fame's records and its calendar of months.
//
// HOF.DAT: fixed 40-byte records, no header, only ever appended.
//   offset 0    6 bytes  Period  month and two-digit year, " 3/95 ", "12/94"
//   offset 6   30 bytes  Name    the month's champion, or "*** No Winner ***"
//   offset 36   4 bytes  Cash    his best cash, 32-bit signed little-endian
//
// HOF.CHK: 128-byte records; record 1 holds the month (1 to 12) and record 2
// the two-digit year of the last start-up, each as a single-precision value
// in the record's first 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knbox {

struct FameRecord {
  std::string Period;
  std::string Name;
  int32_t Cash = 0;
};

constexpr int kFameRecordLength = 40;
constexpr const char* kFameFile = "HOF.DAT";
constexpr const char* kFameCheckFile = "HOF.CHK";
constexpr const char* kNoWinner = "*** No Winner ***";

std::string EncodeFame(const FameRecord& record);
// Control bytes in the texts read as blanks: they are shown to callers.
FameRecord DecodeFame(std::string_view bytes);

// A month of a two-digit year.
struct FameMonth {
  int month = 1;
  int year = 0;
  bool operator==(const FameMonth&) const = default;
};

// The month of a "mm-dd-yyyy" date text.
FameMonth MonthOfDate(std::string_view date_text);
// " 3/95", "12/94": the month's number text, "/", the year's digits.
std::string PeriodText(const FameMonth& month);
// More than twelve months have passed since last, or the clock went back a
// year or more. Years count round the century, so 12/99 to 1/00 is the
// next month.
bool FilesOutOfDate(const FameMonth& last, const FameMonth& now);
// The months after last and before now; none when now does not come after
// last.
std::vector<FameMonth> MonthsBetween(const FameMonth& last, const FameMonth& now);

}  // namespace knbox
