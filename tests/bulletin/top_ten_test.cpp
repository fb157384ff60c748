// The top-ten list file and the two bulletins: the fresh list, entering a
// score, the bytes of every file, and broken list files.
#include "bulletin/top_ten.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/failure.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

using testing::FakeClock;
using testing::TempDir;

const std::string kFresh = "KNBOX.BLT\r\n" + [] {
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "0,NO NAME\r\n";
  return lines;
}();

ScoreContext Context(const std::string& name) {
  return {ShownText(name), "KNBOX", "KNUCKLEBOX", {2026, 12, 22, 10, 5, 7, 0}};
}

TopTenList ListOf(std::vector<ScoreEntry> entries) {
  TopTenList list;
  list.BulletinPath = "KNBOX.BLT";
  for (size_t i = 0; i < list.Entries.size(); ++i) {
    list.Entries[i] = i < entries.size() ? entries[i] : ScoreEntry{0, "NO NAME"};
  }
  return list;
}

TEST(TopTenFile, MissingOrTinyFilesStartFresh) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
  } cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"nine bytes", true, "KNBOX.BL\n"}};
  for (const Case& c : cases) {
    TempDir dir;
    FakeClock clock;
    if (c.exists) TempDir::Write("KNBOX.BUL", c.bytes);
    // A score of 0 enters nothing: the fresh list is written back.
    RecordScore(0, Context("JOHN DOE"), clock);
    EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(ListOf({}))) << "case " << c.name;
    TopTenList list = ReadTopTen(c.bytes, "KNBOX");
    EXPECT_EQ(list.BulletinPath, "KNBOX.BLT") << "case " << c.name;
    for (const ScoreEntry& e : list.Entries) EXPECT_EQ(e, (ScoreEntry{0, "NO NAME"})) << "case " << c.name;
  }
}

TEST(TopTenFile, EntryLinesAsWritten) {
  TopTenList list = ReadTopTen(
      "C:\\BBS\\GEN\\TOPS.BLT\r\n 1500 ,Smith, John\r\nno comma here\r\n  -20 ,Neg\r\n 7,\r\n"
      "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n",
      " KNBOX ");
  EXPECT_EQ(list.BulletinPath, "C:\\BBS\\GEN\\TOPS.BLT");
  EXPECT_EQ(list.Entries[0], (ScoreEntry{1500, "Smith, John"}));
  EXPECT_EQ(list.Entries[1], (ScoreEntry{0, ""}));
  EXPECT_EQ(list.Entries[2], (ScoreEntry{-20, "Neg"}));
  EXPECT_EQ(list.Entries[3], (ScoreEntry{7, ""}));
  const std::string rewritten = "C:\\BBS\\GEN\\TOPS.BLT\r\n 1500 ,Smith, John\r\n 0 ,\r\n-20 ,Neg\r\n";
  EXPECT_EQ(TopTenText(list).substr(0, rewritten.size()), rewritten);
}

TEST(TopTenFile, ControlBytesInANameReadAsBlanks) {
  const TopTenList list = ReadTopTen(
      "KNBOX.BLT\r\n 900 ,Mal\x1b[2J\x1bP$q\x1b\\Ory\x07\x7f\r\n 5 ,\x01\tB\r\n"
      "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
      "0,NO NAME\r\n",
      "KNBOX");
  EXPECT_EQ(list.Entries[0], (ScoreEntry{900, "Mal [2J P$q \\Ory  "}));
  EXPECT_EQ(list.Entries[1], (ScoreEntry{5, "  B"}));
}

TEST(TopTenFile, FewerThanElevenLinesIsInputPastEnd) {
  try {
    ReadTopTen("KNBOX.BLT\r\n 10 ,A\r\n 5 ,B\r\n", "KNBOX");
    ADD_FAILURE() << "a short list was read";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
  }
}

struct EnterCase {
  const char* name;
  std::vector<ScoreEntry> before;
  int32_t score;
  std::string full_name;
  std::vector<ScoreEntry> after;  // the first entries; the rest stays NO NAME
};

TEST(EnterScore, PlacesTheCallerOnce) {
  const std::vector<ScoreEntry> ten = {{1000, "A"}, {900, "B"}, {800, "C"}, {700, "D"}, {600, "E"},
                                       {500, "F"},  {400, "G"}, {300, "H"}, {200, "I"}, {100, "J"}};
  EnterCase cases[] = {
      {"first use", {}, 1000, "JOHN DOE", {{1000, "John Doe"}}},
      {"score of 0 enters nothing", {}, 0, "JOHN DOE", {}},
      {"tie goes below", {{1000, "Ann"}, {500, "Bob"}}, 500, "CID", {{1000, "Ann"}, {500, "Bob"}, {500, "Cid"}}},
      {"moves up, old line gone",
       {{1000, "Ann"}, {950, "Bob"}, {850, "Cid"}, {800, "John Doe"}, {700, "Eve"}},
       900,
       "john doe",
       {{1000, "Ann"}, {950, "Bob"}, {900, "John Doe"}, {850, "Cid"}, {700, "Eve"}}},
      {"better own score stays",
       {{1000, "Ann"}, {900, "John Doe"}},
       900,
       "JOHN DOE",
       {{1000, "Ann"}, {900, "John Doe"}}},
      {"lower own score stays",
       {{1000, "Ann"}, {900, "John Doe"}},
       300,
       "JOHN DOE",
       {{1000, "Ann"}, {900, "John Doe"}}},
      {"eleventh best pushes nothing", ten, 50, "KIM", ten},
      {"new tenth drops the old tenth",
       ten,
       150,
       "KIM",
       {{1000, "A"},
        {900, "B"},
        {800, "C"},
        {700, "D"},
        {600, "E"},
        {500, "F"},
        {400, "G"},
        {300, "H"},
        {200, "I"},
        {150, "Kim"}}},
      {"new best shifts all down",
       ten,
       5000,
       "KIM",
       {{5000, "Kim"},
        {1000, "A"},
        {900, "B"},
        {800, "C"},
        {700, "D"},
        {600, "E"},
        {500, "F"},
        {400, "G"},
        {300, "H"},
        {200, "I"}}},
      {"name case", {}, 10, "WILLIAM GATES III", {{10, "William Gates III"}}},
      {"control bytes become blanks", {}, 10, "EVE\x1b[2J DOE\x1b]0;X\x07", {{10, "Eve [2J Doe ]0;X "}}},
      {"found again by the name as listed", {{900, "Eve  Doe"}}, 950, "EVE\x1b DOE", {{950, "Eve  Doe"}}},
  };
  for (const EnterCase& c : cases) {
    TopTenList list = ListOf(c.before);
    EnterScore(list, c.score, ShownText(c.full_name));
    TopTenList want = ListOf(c.after);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(list.Entries[i], want.Entries[i])
          << "case " << c.name << ", place " << i + 1 << ": " << list.Entries[i].Score << "," << list.Entries[i].Name;
    }
  }
}

std::string PlainLine(int place, const std::string& name, const std::string& score) {
  std::string line = std::string(place == 10 ? 9 : 10, ' ') + " " + std::to_string(place) + ". " + name;
  if (line.size() > 56) return line + "\r\n" + std::string(56, ' ') + score + "\r\n";
  return line + std::string(56 - line.size(), ' ') + score + "\r\n";
}

TEST(Bulletins, PlainBytes) {
  const std::string long_name(50, 'x');
  TopTenList list = ListOf({{123456, "John Doe"}, {-5, long_name}});
  std::string want = std::string(27, ' ') + "KNUCKLEBOX Top Ten Scores\r\n" + std::string(22, ' ') +
                     "Last updated on 12-22-2026 at 10:05\r\n" + std::string(79, '=') + "\r\n";
  want += PlainLine(1, "John Doe", "    123456");
  want += PlainLine(2, long_name, "        -5");
  for (int place = 3; place <= 10; ++place) want += PlainLine(place, "NO NAME", "         0");
  want += std::string(79, '=') + "\r\n";
  EXPECT_EQ(PlainBulletinText(list, Context("JOHN DOE")), want);
  // The line that reaches past column 56 goes on a line of its own.
  EXPECT_NE(want.find(long_name + "\r\n" + std::string(56, ' ') + "        -5\r\n"), std::string::npos);
}

TEST(Bulletins, AnsiBytes) {
  const std::string long_name(50, 'x');
  TopTenList list = ListOf({{123456, "John Doe"}, {-5, long_name}});
  const std::string esc = "\x1b";
  const std::string rule = esc + "[1;33;40m" + std::string(79, '\xCD') + "\r\n";
  std::string want = esc + "[1;37;40m" + esc + "[27CKNUCKLEBOX Top Ten Scores\r\n" + esc + "[1;32;40m" + esc +
                     "[22CLast updated on 12-22-2026 at 10:05\r\n" + rule;
  const std::string red = esc + "[1;31;40m", cyan = esc + "[1;36;40m";
  want += red + esc + "[11C 1. John Doe" + red + esc + "[37C    123456\r\n";
  want += cyan + esc + "[11C 2. " + long_name + cyan + esc + "[-5C        -5\r\n";
  for (int place = 3; place <= 9; ++place) {
    want += cyan + esc + "[11C " + std::to_string(place) + ". NO NAME" + cyan + esc + "[38C         0\r\n";
  }
  want += cyan + esc + "[10C 10. NO NAME" + cyan + esc + "[38C         0\r\n";
  want += rule;
  EXPECT_EQ(AnsiBulletinText(list, Context("JOHN DOE")), want);
}

TEST(Bulletins, RecordScoreRewritesAllThreeFiles) {
  TempDir dir;
  FakeClock clock;
  RecordScore(1000, Context("JOHN DOE"), clock);
  TopTenList want = ListOf({{1000, "John Doe"}});
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_EQ(TempDir::Read("KNBOX.BUL").substr(0, 28), "KNBOX.BLT\r\n 1000 ,John Doe\r\n");
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), PlainBulletinText(want, Context("JOHN DOE")));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));

  // A score that changes nothing still rewrites the date line.
  ScoreContext later = Context("JOHN DOE");
  later.now.hour = 11;
  RecordScore(10, later, clock);
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_NE(TempDir::Read("KNBOX.BLT").find("at 11:05"), std::string::npos);
}

// Another node holds the list while it replaces it with its own score;
// the score goes into the list that node left, not the one first opened.
TEST(Bulletins, RecordScoreWaitsForTheListAndEntersIntoTheNewOne) {
  TempDir dir;
  FakeClock clock;
  TempDir::Write("KNBOX.BUL", kFresh);
  RecordFile other_node("KNBOX.BUL", 1);
  std::optional<FileLock> held = other_node.TryLock({0, 0});
  ASSERT_TRUE(held);
  clock.on_advance = [&](int64_t) {
    if (!held) return;
    WriteTopTen(ListOf({{900, "Ann"}}), Context("ANN"));
    held.reset();
  };
  RecordScore(1000, Context("JOHN DOE"), clock);
  EXPECT_GT(clock.MonotonicMs(), 0) << "waited for the other node";
  const TopTenList want = ListOf({{1000, "John Doe"}, {900, "Ann"}});
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));
}

TEST(Bulletins, ANewMonthsListHoldsTheCallerAlone) {
  TempDir dir;
  FakeClock clock;
  std::filesystem::create_directory("gen");
  std::string old = TopTenText(ListOf({{2500, "Bob Smith"}}));
  old.replace(0, 9, "gen/TOPSCORE.BLT");
  TempDir::Write("KNBOX.BUL", old);
  TempDir::Write("KNBOX.BLT", "old plain");
  TempDir::Write("KNBOXG.BLT", "old ansi");
  StartTopTenAfresh(1000, Context("JOHN DOE"), clock);
  const TopTenList want = ListOf({{1000, "John Doe"}});
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), PlainBulletinText(want, Context("JOHN DOE")));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));
  EXPECT_FALSE(TempDir::Exists("gen/TOPSCORE.BLT")) << "the fresh list names the usual bulletin";
}

TEST(Bulletins, EditedBulletinPathIsKept) {
  TempDir dir;
  std::filesystem::create_directory("gen");
  std::string list = kFresh;
  list.replace(0, 9, "gen/TOPSCORE.BLT");
  TempDir::Write("KNBOX.BUL", list);
  FakeClock clock;
  RecordScore(700, Context("ANN"), clock);
  EXPECT_EQ(TempDir::Read("KNBOX.BUL").substr(0, 18), "gen/TOPSCORE.BLT\r\n");
  EXPECT_TRUE(TempDir::Exists("gen/TOPSCORE.BLT"));
  EXPECT_TRUE(TempDir::Exists("gen/TOPSCORG.BLT"));
  EXPECT_FALSE(TempDir::Exists("KNBOX.BLT"));
}

TEST(Bulletins, AnsiBulletinNames) {
  struct Case {
    const char* plain;
    const char* ansi;
  } cases[] = {
      {"KNBOX.BLT", "KNBOXG.BLT"},
      {"TOPSCORE.BLT", "TOPSCORG.BLT"},
      {"TOP.BLT", "TOPG.BLT"},
      {"C:\\BBS\\GEN\\BLT5", "C:\\BBS\\GEN\\BLT5G"},
      {"C:\\BBS\\GEN\\BULLETIN", "C:\\BBS\\GEN\\BULLETIG"},
      {"C:\\BBS.DIR\\TOPS", "C:\\BBS.DIR\\TOPSG"},
      {"/bbs/gen.d/KNBOX.BLT", "/bbs/gen.d/KNBOXG.BLT"},
      {"LONGERNAME.TXT", "LONGERNAMEG.TXT"},
      {"A.B.C", "AG.B.C"},
      {"", "G"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiBulletinPath(c.plain), c.ansi) << "plain " << c.plain;
}

}  // namespace
}  // namespace knbox
