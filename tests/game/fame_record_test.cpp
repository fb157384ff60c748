// HOF.DAT's records and the calendar of the hall of fame: a month's period
// text, the months between two start-ups, and when the files are too old.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fame_record.h"

namespace knbox::testing {
namespace {

// Each control byte becomes one blank, so the widths hold: the name's 12 characters and 18 blanks
// fill its 30. Left as they were, the escape bytes would reach a caller's terminal as commands.
TEST(FameRecords, ControlBytesReadAsBlanks) {
  const FameRecord record = DecodeFame(EncodeFame({"\x1b[2J", "MAL\x1b]0;x\x07ORY", 500}));
  EXPECT_EQ(record.Period, " [2J  ");
  EXPECT_EQ(record.Name, "MAL ]0;x ORY" + std::string(18, ' '));
  EXPECT_EQ(record.Cash, 500);
}

TEST(FameMonths, PeriodsAndTheCalendar) {
  EXPECT_EQ(EncodeFame({PeriodText({3, 95}), "X", 0}).substr(0, 6), " 3/95 ");
  EXPECT_EQ(EncodeFame({PeriodText({12, 94}), "X", 0}).substr(0, 6), " 12/94");
  // The year is written as a plain number without a leading zero, so 2000 gives 0 and not 00.
  EXPECT_EQ(PeriodText({1, 0}), " 1/0");
  EXPECT_EQ(MonthOfDate("03-15-1995"), (FameMonth{3, 95}));

  struct Case {
    const char* name;
    FameMonth last, now;
    bool out_of_date;
    // The months strictly between the two, both ends left out: 11/94 to 3/95 gives 12/94, 1/95 and
    // 2/95.
    std::vector<FameMonth> between;
  } cases[] = {
      {"same month", {4, 95}, {4, 95}, false, {}},
      {"next month", {3, 95}, {4, 95}, false, {}},
      {"gap over the new year", {11, 94}, {3, 95}, false, {{12, 94}, {1, 95}, {2, 95}}},
      {"twelve months",
       {4, 94},
       {4, 95},
       false,
       {{5, 94}, {6, 94}, {7, 94}, {8, 94}, {9, 94}, {10, 94}, {11, 94}, {12, 94}, {1, 95}, {2, 95}, {3, 95}}},
      {"thirteen months", {3, 94}, {4, 95}, true, {}},
      {"two years", {1, 93}, {1, 95}, true, {}},
      {"clock back within the year", {5, 95}, {4, 95}, false, {}},
      {"clock back a year", {4, 96}, {4, 95}, true, {}},
      {"over the century", {12, 99}, {1, 0}, false, {}},
      {"gap over the century", {11, 99}, {2, 0}, false, {{12, 99}, {1, 0}}},
      {"thirteen months over the century", {12, 98}, {1, 0}, true, {}},
  };
  for (const Case& c : cases) {
    // Twelve months forward still pass and thirteen do not, while backward one month passes and
    // twelve do not. Two-digit years must wrap: 12/99 to 1/0 counts as one month.
    EXPECT_EQ(FilesOutOfDate(c.last, c.now), c.out_of_date) << "case " << c.name;
    // The empty lists in the out-of-date rows are only fillers, so they are not compared.
    if (!c.out_of_date) {
      EXPECT_EQ(MonthsBetween(c.last, c.now), c.between) << "case " << c.name;
    }
  }
}

}  // namespace
}  // namespace knbox::testing
