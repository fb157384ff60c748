// The monthly hall of fame on the real program under a faked date: the
// first start of a month crowns last month's champion, fills the months
// nobody played and starts the month's files afresh; more than a year away
// empties the game; a start in the same month only notes the month.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/game_files.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const std::string kAnn = PlayerRecord("ANN ARBOR", "03-02-1995", 0, 300, 1500);
const std::string kBob = PlayerRecord("BOB SMITH", "03-20-1995", 4, 900, 2500);
// Ties with Bob later in the file, so Bob stays the champion.
const std::string kCarol = PlayerRecord("CAROL KING", "03-28-1995", 2, 2500, 2500);
const std::string kOlderFame = FameRecord(2, 95, "ZED ZULU", 800);

struct Case {
  const char* name;
  std::string now;  // the faked start, "yyyy-mm-dd"
  int stored_month, stored_year;
  std::string user_dat;  // USER.DAT before the call
  std::string jackpot_reset = "N";
  std::string new_fame;  // records expected after kOlderFame
  bool maintenance = true;
  bool out_of_date = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"next month", "1995-04-01", 3, 95, kAnn + kBob + kCarol, "N", FameRecord(3, 95, "BOB SMITH", 2500)},
    {"next month with the jackpot reset", "1995-04-01", 3, 95, kAnn, "y", FameRecord(3, 95, "ANN ARBOR", 1500)},
    {"nobody played last month", "1995-04-01", 3, 95, "", "N", FameRecord(3, 95, kNoWinner, 0)},
    {"three months without a start", "1995-03-15", 11, 94, kAnn + kBob, "N",
     FameRecord(11, 94, "BOB SMITH", 2500) + FameRecord(12, 94, kNoWinner, 0) + FameRecord(1, 95, kNoWinner, 0) +
         FameRecord(2, 95, kNoWinner, 0)},
    {"same month", "1995-04-20", 4, 95, kAnn + kBob, "y", "", false},
    {"thirteen months", "1995-04-01", 3, 94, kAnn + kBob, "N", "", false, true},
    {"clock a year back", "1994-04-01", 4, 95, kAnn + kBob, "N", "", false, true},
    // The century's turn is the next month, not a clock gone back: the
    // game's files survive the new year of 2000.
    {"December 99 to January 00", "2000-01-10", 12, 99, kAnn, "N", FameRecord(12, 99, "ANN ARBOR", 1500)},
};

class MonthChange : public ::testing::TestWithParam<Case> {};

// mm-dd-yyyy of a yyyy-mm-dd.
std::string DateText(const std::string& iso) {
  return iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(0, 4);
}

TEST_P(MonthChange, LeavesTheHallOfFameAndTheMonthsFiles) {
  const Case& c = GetParam();
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"), {"0", c.jackpot_reset, "10", "1000", "N", "NONE"});
  dir.Write("HOF.CHK", FameCheck(c.stored_month, c.stored_year));
  dir.Write("HOF.DAT", kOlderFame);
  if (!c.user_dat.empty()) dir.Write("USER.DAT", c.user_dat);
  dir.Write("JACKPOT.DAT", JackpotFile(777));
  const std::vector<Score> old_scores = {{2500, "Bob Smith"}, {1500, "Ann Arbor"}};
  dir.Write("KNBOX.BUL", TopTenList(old_scores));
  dir.Write("KNBOX.BLT", PlainBulletin(old_scores, "03-28-1995", "21:00"));
  dir.Write("KNBOXG.BLT", AnsiBulletin(old_scores, "03-28-1995", "21:00"));

  CallOptions options;
  options.args = {"door.cfg"};
  options.faketime = "@" + c.now + " 10:00:00 x10";
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe());
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  const std::string today = DateText(c.now);
  const int month = std::stoi(c.now.substr(5, 2)), year = std::stoi(c.now.substr(2, 2));

  if (c.out_of_date) {
    EXPECT_TRUE(call.WaitFor("My files are severely outdated.."));
    EXPECT_TRUE(call.WaitFor("Deleting old files.. please run me again."));
    EXPECT_EQ(call.Wait(), 0);
    for (const char* gone : {"USER.DAT", "HOF.DAT", "HOF.CHK", "JACKPOT.DAT"}) {
      EXPECT_FALSE(dir.Exists(gone)) << gone;
    }
  } else {
    ASSERT_TRUE(call.WaitFor(CommandPrompt())) << call.Received();
    EXPECT_EQ(call.Received().find("Performing Hall Of Fame Maintenance..") != std::string::npos, c.maintenance);
    // "Q" as the first command costs a game.
    call.Send("Q");
    for (int pause = 0; pause < 3; ++pause) {
      ASSERT_TRUE(call.WaitFor(") to Continue"));
      call.Send("\r");
    }
    EXPECT_EQ(call.Wait(), 0);
    EXPECT_EQ(dir.Read("HOF.DAT"), kOlderFame + c.new_fame);
    EXPECT_EQ(dir.Read("HOF.CHK"), FameCheck(month, year));
    const std::string caller = PlayerRecord("JOHN DOE", today, 9, 1000, 1000);
    EXPECT_EQ(dir.Read("USER.DAT"), c.maintenance ? caller : c.user_dat + caller);
    const bool reset = c.maintenance && c.jackpot_reset == "y";
    EXPECT_EQ(dir.Read("JACKPOT.DAT"), JackpotFile(reset ? 100 : 777));
  }
  // A new month, or an emptied game, starts the list with the caller alone.
  const std::vector<Score> places =
      c.maintenance || c.out_of_date ? std::vector<Score>{{1000, "John Doe"}} : Entered(old_scores, {1000, "John Doe"});
  const std::string hhmm = UpdateTimeIn(dir.Read("KNBOX.BLT"), today, call.FakeMinutesAtMost());
  EXPECT_EQ(dir.Read("KNBOX.BUL"), TopTenList(places));
  EXPECT_EQ(dir.Read("KNBOX.BLT"), PlainBulletin(places, today, hhmm));
  EXPECT_EQ(dir.Read("KNBOXG.BLT"), AnsiBulletin(places, today, hhmm));
}

INSTANTIATE_TEST_SUITE_P(Starts, MonthChange, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
});

}  // namespace
}  // namespace knbox::e2e
