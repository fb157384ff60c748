/*
 * Turns hall-of-fame rows into fixed-length records and back, and does the calendar arithmetic on
 * two-digit years. Both month comparisons count years modulo 100, so a clock set back one year
 * reads as 99 years forward. Nothing here opens a file; callers do the reading and writing.
 */
#include "game/fame_record.h"

#include "services/files/record_file.h"
#include "services/number_text.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// Years passed from last to now, counted round the century (0 to 99).
int YearsAfter(const FameMonth& last, const FameMonth& now) { return ((now.year - last.year) % 100 + 100) % 100; }

}  // namespace

std::string EncodeFame(const FameRecord& record) {
  std::string bytes(kFameRecordLength, ' ');
  PutText(bytes, 0, 6, record.Period);
  PutText(bytes, 6, 30, record.Name);
  PutInt32(bytes, 36, record.Cash);
  return bytes;
}

FameRecord DecodeFame(std::string_view bytes) {
  return {ShownText(GetText(bytes, 0, 6)).Text(), ShownText(GetText(bytes, 6, 30)).Text(), GetInt32(bytes, 36)};
}

FameMonth MonthOfDate(std::string_view date_text) {
  return {Int16Of(Left(date_text, 2)), Int16Of(Right(date_text, 2))};
}

std::string PeriodText(const FameMonth& month) {
  return NumberText(month.month) + "/" + TrimLeft(NumberText(month.year));
}

// From 3/95, 3/96 is not yet out of date, but 4/96 is.
bool FilesOutOfDate(const FameMonth& last, const FameMonth& now) {
  int years = YearsAfter(last, now);
  return years > 1 || (years == 1 && now.month > last.month);
}

std::vector<FameMonth> MonthsBetween(const FameMonth& last, const FameMonth& now) {
  // From 11/99 to 2/00 this is 12 + 2 - 11 = 3 steps; the loop stops one short of now and yields
  // 12/99 and 1/00. Zero or negative steps yield nothing.
  int steps = YearsAfter(last, now) * 12 + now.month - last.month;
  std::vector<FameMonth> months;
  FameMonth m = last;
  for (int i = 1; i < steps; ++i) {
    if (++m.month > 12) {
      m.month = 1;
      m.year = (m.year + 1) % 100;
    }
    months.push_back(m);
  }
  return months;
}

}  // namespace knbox
