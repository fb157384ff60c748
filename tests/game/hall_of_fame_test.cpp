// The monthly hall of fame: HOF.CHK's month and year, the champions and the
// months without a winner appended to HOF.DAT, the files a new month or an
// out-of-date game deletes, and the paged list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/fame_record.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "services/text_helpers.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/failure_code.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

// Each test seeds its files through the record encoders, sets the fake clock, runs one game call
// and compares files and screen with what the same encoders give. The month tests hand
// CheckFameMonth a stored month and a today, and the distance between them decides between
// nothing, maintenance and deleting everything. The stored side comes from here: month as a single
// at byte 0, two-digit year as a single at byte 128. The list tests run ShowHallOfFame over 25
// entries and read the rows back.
std::string CheckBytes(int month, int year) {
  std::string bytes(132, '\0');
  PutSingle(bytes, 0, static_cast<float>(month));
  PutSingle(bytes, 128, static_cast<float>(year));
  return bytes;
}

// Records are joined with no header or separator, so vector order is file order and an empty
// vector gives an empty string.
std::string FameBytes(const std::vector<FameRecord>& records) {
  std::string bytes;
  for (const FameRecord& r : records) bytes += EncodeFame(r);
  return bytes;
}

const std::vector<std::string> kMonthFiles = {"USER.DAT", "KNBOX.BLT", "KNBOXG.BLT", "KNBOX.BUL"};

// Waits, with a generous deadline, for something done in the background.
bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct MonthCase {
  const char* name;
  int last_month, last_year;  // 0: no HOF.CHK
  // Today's year has four digits while last_year has two; the test takes it modulo 100 before
  // comparing, so 2000 is expected in the file as 0.
  int year, month;            // today
  std::vector<PlayerRecord> players;
  std::vector<FameRecord> want_fame;  // appended to the two records there before
  bool maintenance;
};

// GoogleTest finds this overload by argument type and prints the case name in place of a raw dump
// of the struct.
void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }

class MonthChange : public ::testing::TestWithParam<MonthCase> {};

// One month with a champion and one without stand in the file before every case. Comparing the
// whole file then shows that new months go after them and that neither is rewritten.
const std::vector<FameRecord> kEarlier = {{" 1/95", "OLD CHAMP", 5000}, {" 2/95", kNoWinner, 0}};

TEST_P(MonthChange, CrownsTheChampionAndStartsTheMonthAfresh) {
  const MonthCase& c = GetParam();
  GameFixture f;
  f.clock.Set(c.year, c.month, 10, 10, 0, 0);
  f.game.state.Cash = 1000;
  if (c.last_month) TempDir::Write(kFameCheckFile, CheckBytes(c.last_month, c.last_year));
  TempDir::Write(kFameFile, FameBytes(kEarlier));
  std::string players;
  for (const PlayerRecord& p : c.players) players += EncodePlayer(p);
  TempDir::Write(kPlayerFile, players);
  for (const char* name : {"KNBOX.BLT", "KNBOXG.BLT"}) TempDir::Write(name, "old bulletin\r\n");
  TempDir::Write(kJackpotFile, std::string("\x10\x27\0\0", 4));

  f.game.CheckFameMonth();

  std::vector<FameRecord> fame = kEarlier;
  fame.insert(fame.end(), c.want_fame.begin(), c.want_fame.end());
  EXPECT_EQ(TempDir::Read(kFameFile), FameBytes(fame)) << c.name;
  EXPECT_EQ(f.game.state.NewMonth, c.maintenance ? 1 : 0) << c.name;
  EXPECT_EQ(TempDir::Read(kFameCheckFile).substr(0, 4), CheckBytes(c.month, c.year % 100).substr(0, 4)) << c.name;
  EXPECT_EQ(TempDir::Read(kFameCheckFile).substr(128, 4), CheckBytes(c.month, c.year % 100).substr(128, 4)) << c.name;
  EXPECT_TRUE(TempDir::Exists(kJackpotFile)) << c.name;
  if (c.maintenance) {
    EXPECT_FALSE(TempDir::Exists(kPlayerFile)) << c.name;
    // Set aside, and deleted only once the caller has his prompt, so that
    // he does not wait for the kernel to free it.
    EXPECT_EQ(TempDir::Read(".USER.DAT.old"), players) << c.name;
    f.door.WaitForInput(0);
    EXPECT_TRUE(Eventually([] { return !TempDir::Exists(".USER.DAT.old"); })) << c.name;
    EXPECT_NE(RowPart(f.CallerScreen(), 12, 1, 80).find("Performing Hall Of Fame Maintenance.."), std::string::npos)
        << c.name;
    // The caller starts the new top-ten list.
    std::string list = TempDir::Read("KNBOX.BUL");
    EXPECT_NE(list.find(" 1000 ,John Doe\r\n"), std::string::npos) << c.name << ": " << list;
    EXPECT_EQ(TempDir::Read("KNBOX.BLT").find("old bulletin"), std::string::npos) << c.name;
  } else {
    EXPECT_EQ(TempDir::Read(kPlayerFile), players) << c.name;
    EXPECT_EQ(TempDir::Read("KNBOX.BLT"), "old bulletin\r\n") << c.name;
  }
}

// The last field is the best cash and is what crowns a champion; the field before it, the current
// cash, is 10 for all three. BOB and CID share 4500 so that a tie can be tested by their order in
// the ledger.
const PlayerRecord kAnn{"ANN", "03-02-1995", 1, 10, 3000};
const PlayerRecord kBob{"BOB", "03-03-1995", 1, 10, 4500};
const PlayerRecord kCid{"CID", "03-04-1995", 1, 10, 4500};

INSTANTIATE_TEST_SUITE_P(
    Months, MonthChange,
    ::testing::Values(
        MonthCase{"FirstStartEver", 0, 0, 1995, 4, {kAnn}, {}, false},
        MonthCase{"SameMonth", 4, 95, 1995, 4, {kAnn, kBob}, {}, false},
        MonthCase{"NextMonth", 3, 95, 1995, 4, {kAnn, kBob}, {{" 3/95", "BOB", 4500}}, true},
        MonthCase{"TieKeepsTheEarlier", 3, 95, 1995, 4, {kAnn, kBob, kCid}, {{" 3/95", "BOB", 4500}}, true},
        MonthCase{"NobodyPlayed", 3, 95, 1995, 4, {}, {{" 3/95", kNoWinner, 0}}, true},
        MonthCase{
            "NobodyWonAnything", 3, 95, 1995, 4, {{"DAN", "03-01-1995", 0, 0, 0}}, {{" 3/95", kNoWinner, 0}}, true},
        MonthCase{"GapOverTheNewYear",
                  11,
                  94,
                  1995,
                  3,
                  {kAnn},
                  {{" 11/94", "ANN", 3000}, {" 12/94", kNoWinner, 0}, {" 1/95", kNoWinner, 0}, {" 2/95", kNoWinner, 0}},
                  true},
        MonthCase{"ClockBackWithinTheYear", 5, 95, 1995, 4, {kBob}, {{" 5/95", "BOB", 4500}}, true},
        MonthCase{"OverTheCentury", 12, 99, 2000, 1, {kAnn}, {{" 12/99", "ANN", 3000}}, true},
        MonthCase{"GapOverTheCentury",
                  11,
                  99,
                  2000,
                  2,
                  {kAnn},
                  {{" 11/99", "ANN", 3000}, {" 12/99", kNoWinner, 0}, {" 1/0", kNoWinner, 0}},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The maintenance's notice reaches the caller before its work starts, so
// he is not left looking at the intro while a large ledger is crowned.
TEST(MonthChangeNotice, GoesOutBeforeTheWork) {
  GameFixture f;
  f.clock.Set(1995, 4, 10, 10, 0, 0);
  f.game.state.Cash = 1000;
  TempDir::Write(kFameCheckFile, CheckBytes(3, 95));
  TempDir::Write(kFameFile, FameBytes(kEarlier));
  TempDir::Write(kPlayerFile, EncodePlayer(kBob));
  bool noticed = false;
  std::string fame_then;
  bool ledger_then = false;
  f.line.on_flush = [&] {
    if (noticed || f.line.sent.find("Performing Hall Of Fame Maintenance..") == std::string::npos) return;
    noticed = true;
    fame_then = TempDir::Read(kFameFile);
    ledger_then = TempDir::Exists(kPlayerFile);
  };
  f.game.CheckFameMonth();
  EXPECT_TRUE(noticed);
  EXPECT_EQ(fame_then, FameBytes(kEarlier)) << "no champion crowned yet";
  EXPECT_TRUE(ledger_then) << "the month's ledger still there";
  EXPECT_EQ(TempDir::Read(kFameFile), FameBytes(kEarlier) + EncodeFame({" 3/95", "BOB", 4500}));
}

// Another node holds HOF.CHK through its maintenance of the new month:
// this node waits, then finds the month done and crowns nobody again.
TEST(MonthChangeOnTwoNodes, TheNodeThatWaitedFindsTheMonthDone) {
  GameFixture f;
  f.clock.Set(1995, 4, 10, 10, 0, 0);
  TempDir::Write(kFameCheckFile, CheckBytes(3, 95));
  TempDir::Write(kFameFile, FameBytes(kEarlier));
  TempDir::Write(kPlayerFile, EncodePlayer(kBob));
  // A second handle on the same file plays the other node. With 128-byte records, record 1 starts
  // with the month and record 2 with the year.
  RecordFile other_node(kFameCheckFile, 128);
  std::optional<FileLock> held = other_node.TryLock({0, 0});
  ASSERT_TRUE(held);
  // The hook runs when the fake clock advances, which happens while the game waits for the lock.
  // It does the other node's whole maintenance and releases the lock last, so the waiting node
  // can't see a half-finished month.
  f.clock.on_advance = [&](int64_t) {
    if (!held) return;
    TempDir::Write(kFameFile, FameBytes(kEarlier) + EncodeFame({" 3/95", "BOB", 4500}));
    std::remove(kPlayerFile);
    // Four bytes are enough: only the month changes from 3 to 4, and the year 95 in record 2
    // stays.
    other_node.Write(1, CheckBytes(4, 95).substr(0, 4));
    held.reset();
  };
  f.game.CheckFameMonth();
  EXPECT_EQ(f.game.state.NewMonth, 0);
  EXPECT_EQ(TempDir::Read(kFameFile), FameBytes(kEarlier) + EncodeFame({" 3/95", "BOB", 4500}));
  EXPECT_EQ(TempDir::Read(kFameCheckFile), CheckBytes(4, 95));
  EXPECT_FALSE(TempDir::Exists(kPlayerFile));
}

// A node died somewhere in the maintenance of March's first call (the last
// start was in November) and left the files as that moment had them; the
// next node finishes the work: each month's row once, November's champion
// the right one, November's ledger gone and a new month's ledger kept.
struct RerunCase {
  const char* name;
  std::vector<FameRecord> appended;  // rows the dead node appended
  std::vector<PlayerRecord> user_dat;
  bool user_dat_there;
  std::vector<PlayerRecord> aside;  // the ledger set aside
  bool aside_there;
  std::vector<PlayerRecord> want_user_dat;
};

void PrintTo(const RerunCase& c, std::ostream* os) { *os << c.name; }

class MaintenanceRerun : public ::testing::TestWithParam<RerunCase> {};

const std::vector<FameRecord> kBefore = {{" 9/94", "OLD CHAMP", 5000}, {" 10/94", kNoWinner, 0}};
const std::vector<FameRecord> kNovemberRows = {
    {" 11/94", "BOB", 4500}, {" 12/94", kNoWinner, 0}, {" 1/95", kNoWinner, 0}, {" 2/95", kNoWinner, 0}};
const PlayerRecord kZed{"ZED", "10-30-1994", 1, 10, 9000};
const PlayerRecord kLateCall{"CARL", "11-30-1994", 3, 700, 1200};

TEST_P(MaintenanceRerun, FinishesWhatTheDeadNodeLeft) {
  const RerunCase& c = GetParam();
  GameFixture f;
  f.clock.Set(1995, 3, 10, 10, 0, 0);
  f.game.state.Cash = 1000;
  TempDir::Write(kFameCheckFile, CheckBytes(11, 94));
  std::vector<FameRecord> fame = kBefore;
  fame.insert(fame.end(), c.appended.begin(), c.appended.end());
  TempDir::Write(kFameFile, FameBytes(fame));
  auto players = [](const std::vector<PlayerRecord>& records) {
    std::string bytes;
    for (const PlayerRecord& p : records) bytes += EncodePlayer(p);
    return bytes;
  };
  if (c.user_dat_there) TempDir::Write(kPlayerFile, players(c.user_dat));
  if (c.aside_there) TempDir::Write(".USER.DAT.old", players(c.aside));

  f.game.CheckFameMonth();
  EXPECT_EQ(TempDir::Read(kPlayerFile), players(c.want_user_dat)) << c.name;
  // Last month's ledger goes once the caller has his prompt.
  f.door.WaitForInput(0);
  EXPECT_TRUE(Eventually([] { return !TempDir::Exists(".USER.DAT.old"); })) << c.name;

  fame = kBefore;
  fame.insert(fame.end(), kNovemberRows.begin(), kNovemberRows.end());
  EXPECT_EQ(TempDir::Read(kFameFile), FameBytes(fame)) << c.name;
  EXPECT_EQ(TempDir::Read(kFameCheckFile), CheckBytes(3, 95)) << c.name;
  EXPECT_NE(TempDir::Read("KNBOX.BUL").find(" 1000 ,John Doe\r\n"), std::string::npos) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Months, MaintenanceRerun,
    ::testing::Values(
        RerunCase{"BeforeTheChampion", {}, {kAnn, kBob}, true, {}, false, {}},
        RerunCase{"AfterTheChampion", {kNovemberRows[0]}, {kAnn, kBob}, true, {}, false, {}},
        RerunCase{"AfterTwoOfTheMonthsBetween",
                  {kNovemberRows[0], kNovemberRows[1], kNovemberRows[2]},
                  {kAnn, kBob},
                  true,
                  {},
                  false,
                  {}},
        RerunCase{"AfterTheLedgerWasSetAside", kNovemberRows, {}, false, {kAnn, kBob}, true, {}},
        RerunCase{"AnOldCallSavedIntoTheNewMonth", kNovemberRows, {kLateCall}, true, {kAnn, kBob}, true, {kLateCall}},
        // An earlier door deleted the ledger outright.
        RerunCase{"AfterTheLedgerWasDeleted", kNovemberRows, {}, false, {}, false, {}},
        // October's ledger, left by a node that died after noting November.
        RerunCase{"ALeftoverOfTheMonthBefore", {}, {kAnn, kBob}, true, {kZed}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutOfDate, DeletesEveryGameFileAndEndsTheCall) {
  struct Case {
    const char* name;
    int last_month, last_year, year, month;
  } cases[] = {{"thirteen months", 3, 94, 1995, 4}, {"clock back a year", 4, 96, 1995, 4}};
  for (const Case& c : cases) {
    GameFixture f;
    f.clock.Set(c.year, c.month, 10, 10, 0, 0);
    f.game.state.Cash = 1000;
    // The web files read the jackpot and the hall of fame without making them.
    std::filesystem::create_directory("web");
    f.door.settings.Offer(Setting::kWebDir, "web", SettingSource::kCommandLine, "--web-dir");
    TempDir::Write(kFameCheckFile, CheckBytes(c.last_month, c.last_year));
    for (const char* name : {"USER.DAT", "HOF.DAT", "JACKPOT.DAT", "KNBOX.BLT", "KNBOXG.BLT"}) {
      TempDir::Write(name, "old");
    }
    EXPECT_NE(f.Run([&] { f.game.CheckFameMonth(); }), -1) << c.name << ": the call ends";
    for (const char* name : {"USER.DAT", "HOF.DAT", "HOF.CHK", "JACKPOT.DAT"}) {
      EXPECT_FALSE(TempDir::Exists(name)) << c.name << ": " << name;
    }
    // New top-ten files with the caller.
    EXPECT_NE(TempDir::Read("KNBOX.BUL").find(" 1000 ,John Doe"), std::string::npos) << c.name;
    EXPECT_NE(TempDir::Read("KNBOX.BLT").find("John Doe"), std::string::npos) << c.name;
    EXPECT_NE(TempDir::Read("web/KNBOX.json").find("\"hall_of_fame\": [],\n  \"jackpot\": 100\n"), std::string::npos)
        << c.name;
    const ScreenModel& screen = f.CallerScreen();
    EXPECT_NE(screen.RowText(12).find("My files are severely outdated.."), std::string::npos) << c.name;
    EXPECT_NE(screen.RowText(13).find("Deleting old files.. please run me again."), std::string::npos) << c.name;
  }
}

// The month's record goes on the web at once, and last month's boards go
// with last month's top ten.
TEST(MonthChangeWithBoardsAndWeb, TheChampionOnTheWebAndTheBoardsAfresh) {
  GameFixture f;
  f.clock.Set(2026, 12, 1, 10, 0, 0);
  f.game.state.Cash = 1000;
  std::filesystem::create_directory("web");
  f.door.settings.Offer(Setting::kWebDir, "web", SettingSource::kCommandLine, "--web-dir");
  f.door.settings.Offer(Setting::kBoards, "yes", SettingSource::kCommandLine, "--boards");
  TempDir::Write(kFameCheckFile, CheckBytes(11, 26));
  TempDir::Write(kPlayerFile, EncodePlayer({"[ABC] BOB", "11-20-2026", 4, 900, 2500}));
  TempDir::Write("KNBOX.BRD", "ABC,6,2500,[Abc] Bob\r\n");
  for (const char* name : {"KNBOX-ABC.BLT", "KNBOXG-ABC.BLT", "web/KNBOX-ABC.json", "web/KNBOX-ABC.html"}) {
    TempDir::Write(name, "last month");
  }
  f.game.CheckFameMonth();
  EXPECT_NE(TempDir::Read("web/KNBOX.json").find("{\"period\": \"11/26\", \"name\": \"[ABC] BOB\", \"cash\": 2500}"),
            std::string::npos)
      << TempDir::Read("web/KNBOX.json");
  for (const char* name : {"KNBOX-ABC.BLT", "KNBOXG-ABC.BLT", "web/KNBOX-ABC.json", "web/KNBOX-ABC.html"}) {
    EXPECT_FALSE(TempDir::Exists(name)) << name;
  }
  EXPECT_EQ(TempDir::Read("KNBOX.BRD"), ",0,1000,John Doe\r\n");
}

// The web files' months come from HOF.DAT itself, never from a file it
// links to.
TEST(FameEntries, ALinkedHallOfFameIsRefused) {
  GameFixture f;
  TempDir::Write("outside", FameBytes({{" 1/95", "SOMEONE", 100}}));
  ASSERT_EQ(symlink("outside", kFameFile), 0);
  EXPECT_EQ(testing::FailureCode([&] { f.game.FameEntries(); }), kPathFileAccessError);
}

TEST(HallOfFameList, NineteenEntriesThenTwentyOneAPage) {
  GameFixture f;
  std::vector<FameRecord> records;
  for (int i = 1; i <= 25; ++i)
    records.push_back({PeriodText({(i - 1) % 12 + 1, 90 + (i - 1) / 12}), "P" + std::to_string(i), i * 100});
  TempDir::Write(kFameFile, FameBytes(records));
  f.Type({"\r", "\r"});
  f.game.ShowHallOfFame();

  ASSERT_EQ(f.at_pauses.size(), 0u);
  const ScreenModel& last = f.CallerScreen();
  // The second page: entries 20 to 25 on rows 2 to 7, nothing below.
  for (int i = 20; i <= 25; ++i) {
    std::string line = EncodeFame(records[static_cast<size_t>(i - 1)]).substr(0, 6) + "  " +
                       EncodeFame(records[static_cast<size_t>(i - 1)]).substr(6, 30) + NumberText(i * 100);
    EXPECT_EQ(RowPart(last, i - 18, 15, static_cast<int>(line.size())), line) << "entry " << i;
    EXPECT_EQ(AttrAt(last, i - 18, 15), 0x0B) << "entry " << i;
  }
  EXPECT_EQ(TrimRight(last.RowText(8)), "");
  EXPECT_EQ(last.RowText(1).find("HALL OF FAME"), std::string::npos) << "no heading on later pages";
}

TEST(HallOfFameList, FirstPageHeadingAndEntries) {
  GameFixture f;
  std::vector<FameRecord> records;
  for (int i = 1; i <= 25; ++i) records.push_back({" 1/95", "P" + std::to_string(i), i});
  TempDir::Write(kFameFile, FameBytes(records));
  std::vector<ScreenModel> at_enter;
  // Remember the screen each time the caller is asked for Enter.
  f.Type({"\r"});
  // The fixture's own handler is copied into the closure before being replaced, and is still
  // called for each advance. The snapshot comes first, so it shows the screen before that handler
  // does anything.
  f.clock.on_advance = [&, inner = f.clock.on_advance](int64_t ms) {
    if (f.clock.waits > f.waits_seen) at_enter.push_back(f.CallerScreen());
    inner(ms);
  };
  f.Run([&] { f.game.ShowHallOfFame(); });
  ASSERT_FALSE(at_enter.empty());
  const ScreenModel& first = at_enter.front();
  EXPECT_NE(first.RowText(1).find("Test BBS"), std::string::npos);
  EXPECT_NE(first.RowText(2).find("KNUCKLEBOX HALL OF FAME"), std::string::npos);
  EXPECT_NE(first.RowText(3).find(std::string(52, '\xCD')), std::string::npos);
  EXPECT_EQ(RowPart(first, 4, 15, 11), " 1/95   P1 ");
  // Entry i stands on row i + 3 below the three heading rows, so the nineteenth and last of the
  // page is on row 22.
  EXPECT_EQ(RowPart(first, 22, 15, 11), " 1/95   P19");
  EXPECT_EQ(RowPart(first, 22, 53, 3), " 19");
}

}  // namespace
}  // namespace knbox::testing
