// The top-ten list file: the fresh list, entering a score, rewriting the
// list and both bulletins under the list's lock, broken list files, and a
// bulletin path that leaves the play directory or meets another user's file.
#include "bulletin/top_ten.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/board_table.h"
#include "bulletin/web_scores.h"
#include "game/game.h"
#include "services/failure.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/top_ten_lists.h"

namespace knbox {
namespace {

using testing::Context;
using testing::FakeClock;
using testing::ListOf;
using testing::TempDir;

// A fresh list as bytes: the bulletin's path and ten empty places, the eleven lines ReadTopTen
// needs. Tests that want another path replace the first nine characters, which are "KNBOX.BLT".
const std::string kFresh = "KNBOX.BLT\r\n" + [] {
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "0,NO NAME\r\n";
  return lines;
}();

TEST(TopTenFile, MissingOrTinyFilesStartFresh) {
  struct Case {
    const char* name;
    bool exists;
    // Empty for the missing file as well, since the same bytes are also given to ReadTopTen below.
    std::string bytes;
  } cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"nine bytes", true, "KNBOX.BL\n"}};
  for (const Case& c : cases) {
    // A directory for each case, so that no list written by the case before is found.
    TempDir dir;
    FakeClock clock;
    if (c.exists) TempDir::Write("KNBOX.BUL", c.bytes);
    // A score of 0 enters nothing: the fresh list is written back.
    EXPECT_FALSE(RecordScore(0, Context("JOHN DOE"), clock).web_failure);
    EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(ListOf({}))) << "case " << c.name;
    // Reading the bytes directly must give the same fresh list and raise no failure, although
    // there are fewer than eleven lines.
    TopTenList list = ReadTopTen(c.bytes, kGameShortName);
    EXPECT_EQ(list.BulletinPath, "KNBOX.BLT") << "case " << c.name;
    for (const ScoreEntry& e : list.Entries) EXPECT_EQ(e, (ScoreEntry{0, "NO NAME"})) << "case " << c.name;
  }
}

TEST(TopTenFile, EntryLinesAsWritten) {
  // Eleven lines in all: the path, four odd entries and six empty places. The path in the file
  // wins over the one the short name would give.
  TopTenList list = ReadTopTen(
      "C:\\BBS\\GEN\\TOPS.BLT\r\n 1500 ,Smith, John\r\nno comma here\r\n  -20 ,Neg\r\n 7,\r\n"
      "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n",
      " KNBOX ");
  EXPECT_EQ(list.BulletinPath, "C:\\BBS\\GEN\\TOPS.BLT");
  // The line is split at its first comma, so the second one stays in the name.
  EXPECT_EQ(list.Entries[0], (ScoreEntry{1500, "Smith, John"}));
  // A line without a comma is not skipped: it holds its place with a score of 0 and no name, so
  // the entries below do not move up.
  EXPECT_EQ(list.Entries[1], (ScoreEntry{0, ""}));
  EXPECT_EQ(list.Entries[2], (ScoreEntry{-20, "Neg"}));
  EXPECT_EQ(list.Entries[3], (ScoreEntry{7, ""}));
  // Numbers are written with a blank or a minus sign in front and a blank behind, however they
  // were spaced when read.
  const std::string rewritten = "C:\\BBS\\GEN\\TOPS.BLT\r\n 1500 ,Smith, John\r\n 0 ,\r\n-20 ,Neg\r\n";
  EXPECT_EQ(TopTenText(list).substr(0, rewritten.size()), rewritten);
}

TEST(TopTenFile, ControlBytesInANameReadAsBlanks) {
  const TopTenList list = ReadTopTen(
      "KNBOX.BLT\r\n 900 ,Mal\x1b[2J\x1bP$q\x1b\\Ory\x07\x7f\r\n 5 ,\x01\tB\r\n"
      "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
      "0,NO NAME\r\n",
      kGameShortName);
  // Each control byte becomes one blank and the printable rest of a sequence stays, as in "[2J".
  // Blanks at the end are kept, so the name's length does not change.
  EXPECT_EQ(list.Entries[0], (ScoreEntry{900, "Mal [2J P$q \\Ory  "}));
  EXPECT_EQ(list.Entries[1], (ScoreEntry{5, "  B"}));
}

TEST(TopTenFile, FewerThanElevenLinesIsInputPastEnd) {
  try {
    // Three lines are more than the tiny files that start fresh, so this counts as a broken list
    // and is refused.
    ReadTopTen("KNBOX.BLT\r\n 10 ,A\r\n 5 ,B\r\n", kGameShortName);
    // Reached only when nothing was thrown; without it the test would pass on a list that was
    // read.
    ADD_FAILURE() << "a short list was read";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
  }
}

// One call of EnterScore: the list before it, the caller's score and name, and the list wanted
// after it. An empty before is a list of ten NO NAME places.
struct EnterCase {
  const char* name;
  std::vector<ScoreEntry> before;
  int32_t score;
  std::string full_name;
  std::vector<ScoreEntry> after;  // the first entries; the rest stays NO NAME
};

TEST(EnterScore, PlacesTheCallerOnce) {
  // A full list, for the cases where an entry has to fall off the end or the new score finds no
  // place.
  const std::vector<ScoreEntry> ten = {{1000, "A"}, {900, "B"}, {800, "C"}, {700, "D"}, {600, "E"},
                                       {500, "F"},  {400, "G"}, {300, "H"}, {200, "I"}, {100, "J"}};
  // A tie goes below the score already listed, and a caller keeps one line, the better one. In the
  // case that moves up, 900 lands third, Cid slips to fourth and the old 800 line goes, so Eve
  // stays fifth: nothing below the old line moves.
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
    // The name is put into its listed form before the search: "EVE", an escape byte and " DOE"
    // become "Eve  Doe" with two blanks, which finds the old line.
    EnterScore(list, c.score, ShownText(c.full_name));
    TopTenList want = ListOf(c.after);
    // All ten places are compared, so a line left over or doubled further down is caught as well.
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(list.Entries[i], want.Entries[i])
          << "case " << c.name << ", place " << i + 1 << ": " << list.Entries[i].Score << "," << list.Entries[i].Name;
    }
  }
}

TEST(Bulletins, RecordScoreRewritesAllThreeFiles) {
  TempDir dir;
  FakeClock clock;
  EXPECT_FALSE(RecordScore(1000, Context("JOHN DOE"), clock).web_failure);
  TopTenList want = ListOf({{1000, "John Doe"}});
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  // 28 bytes are the first two lines: 11 for the path and 17 for the entry, line ends included.
  EXPECT_EQ(TempDir::Read("KNBOX.BUL").substr(0, 28), "KNBOX.BLT\r\n 1000 ,John Doe\r\n");
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), PlainBulletinText(want, Context("JOHN DOE")));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));

  // A score that changes nothing still rewrites the date line.
  ScoreContext later = Context("JOHN DOE");
  // The later call differs in its hour alone, and its score of 10 cannot beat the 1000 listed.
  later.now.hour = 11;
  EXPECT_FALSE(RecordScore(10, later, clock).web_failure);
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_NE(TempDir::Read("KNBOX.BLT").find("at 11:05"), std::string::npos);
}

// Another node holds the list while it replaces it with its own score;
// the score goes into the list that node left, not the one first opened.
TEST(Bulletins, RecordScoreWaitsForTheListAndEntersIntoTheNewOne) {
  TempDir dir;
  FakeClock clock;
  // The list has to exist before the other node can lock it.
  TempDir::Write("KNBOX.BUL", kFresh);
  RecordFile other_node("KNBOX.BUL", 1);
  std::optional<FileLock> held = other_node.TryLock({0, 0});
  // Without the lock the rest would prove nothing, as RecordScore would have no one to wait for.
  ASSERT_TRUE(held);
  // Runs while RecordScore waits on the fake clock. The first wait saves Ann's list and then lets
  // go of the lock, in that order, so the new list is in place before RecordScore can get in.
  // Later waits find held empty and do nothing.
  clock.on_advance = [&](int64_t) {
    if (!held) return;
    WriteTopTen(ListOf({{900, "Ann"}}), Context("ANN"));
    held.reset();
  };
  EXPECT_FALSE(RecordScore(1000, Context("JOHN DOE"), clock).web_failure);
  EXPECT_GT(clock.MonotonicMs(), 0) << "waited for the other node";
  // Had the score gone into the fresh list first seen, Ann's 900 would be missing here.
  const TopTenList want = ListOf({{1000, "John Doe"}, {900, "Ann"}});
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));
}

TEST(Bulletins, ANewMonthsListHoldsTheCallerAlone) {
  TempDir dir;
  FakeClock clock;
  std::filesystem::create_directory("gen");
  // Bob's 2500 is better than the 1000 to come, so an ordinary entry would leave him on top;
  // starting afresh must drop him.
  std::string old = TopTenText(ListOf({{2500, "Bob Smith"}}));
  old.replace(0, 9, "gen/TOPSCORE.BLT");
  TempDir::Write("KNBOX.BUL", old);
  // Old bulletins with recognisable text, to show that both are replaced.
  TempDir::Write("KNBOX.BLT", "old plain");
  TempDir::Write("KNBOXG.BLT", "old ansi");
  EXPECT_FALSE(StartTopTenAfresh(1000, Context("JOHN DOE"), clock).web_failure);
  const TopTenList want = ListOf({{1000, "John Doe"}});
  // The list's first line is the usual KNBOX.BLT again: the edited path goes with the old month's
  // list.
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want));
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), PlainBulletinText(want, Context("JOHN DOE")));
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("JOHN DOE")));
  EXPECT_FALSE(TempDir::Exists("gen/TOPSCORE.BLT")) << "the fresh list names the usual bulletin";
}

TEST(Bulletins, EditedBulletinPathIsKept) {
  TempDir dir;
  std::filesystem::create_directory("gen");
  std::string list = kFresh;
  // The first nine characters are KNBOX.BLT, the path a sysop would edit.
  list.replace(0, 9, "gen/TOPSCORE.BLT");
  TempDir::Write("KNBOX.BUL", list);
  FakeClock clock;
  EXPECT_FALSE(RecordScore(700, Context("ANN"), clock).web_failure);
  // 16 characters of path and the line end make 18.
  EXPECT_EQ(TempDir::Read("KNBOX.BUL").substr(0, 18), "gen/TOPSCORE.BLT\r\n");
  EXPECT_TRUE(TempDir::Exists("gen/TOPSCORE.BLT"));
  // TOPSCORE has eight letters, so the G takes the place of the E, and the ANSI bulletin goes to
  // the same folder as the plain one.
  EXPECT_TRUE(TempDir::Exists("gen/TOPSCORG.BLT"));
  EXPECT_FALSE(TempDir::Exists("KNBOX.BLT"));
}

// The calls of one evening on a door server: each name with the rounds
// played and the cash it leaves with.
struct ServerCall {
  const char* name;
  int32_t games, cash;
};
// Ann of ABC calls twice, the second time in lower case: 3 + 2 = 5 games, and her best stays 1500.
// ANN of XYZ is another player, told apart by the tag.
constexpr ServerCall kEvening[] = {
    {"[ABC] ANN", 3, 1500}, {"[ABC]BOB", 1, 2500}, {"[XYZ] ANN", 2, 1200}, {"CAROL", 4, 1800}, {"[abc] ann", 2, 1400}};

// The caller's context with the boards on or off. An empty web_dir asks for no web files; the
// other web values are the same for every call, so they cannot cause a difference between runs.
ScoreContext ServerContext(const ServerCall& call, bool boards, const std::string& web_dir) {
  ScoreContext context = Context(call.name);
  context.boards = boards;
  context.games = call.games;
  context.web = {web_dir, 777, {{" 11/26", "BOB SMITH", 2500}}};
  return context;
}

// The three files that exist with or without the boards, by name, so that two runs can be compared
// in one step.
std::map<std::string, std::string> PartsFiles() {
  std::map<std::string, std::string> files;
  for (const char* name : {"KNBOX.BUL", "KNBOX.BLT", "KNBOXG.BLT"}) files[name] = TempDir::Read(name);
  return files;
}

TEST(Boards, TheListAndItsBulletinsAreTheSameWithTheBoardsOn) {
  FakeClock clock;
  std::map<std::string, std::string> without;
  {
    // Lives in its own block, so this directory is gone before the second run makes another.
    TempDir dir;
    for (const ServerCall& call : kEvening)
      EXPECT_FALSE(RecordScore(call.cash, ServerContext(call, false, ""), clock).web_failure);
    // Read into memory now, because the files do not outlast the block.
    without = PartsFiles();
    EXPECT_FALSE(TempDir::Exists("KNBOX.BRD"));
    EXPECT_FALSE(TempDir::Exists("KNBOX-ABC.BLT"));
  }
  TempDir dir;
  // The folder must be there beforehand; a missing one is reported as a failure and not created.
  std::filesystem::create_directory("web");
  for (const ServerCall& call : kEvening)
    EXPECT_FALSE(RecordScore(call.cash, ServerContext(call, true, "web"), clock).web_failure);
  EXPECT_EQ(PartsFiles(), without);

  // The lines stay in order of entry: Ann's second call adds games but no better score, so she
  // remains first.
  EXPECT_EQ(ReadBoardPlayers(TempDir::Read("KNBOX.BRD")), (BoardPlayers{{"ABC", 5, 1500, "[Abc] Ann"},
                                                                        {"ABC", 1, 2500, "[Abc]Bob"},
                                                                        {"XYZ", 2, 1200, "[Xyz] Ann"},
                                                                        {"", 4, 1800, "Carol"}}));
  // Rebuilds the context of the last call, whose time and web values the files now on disk carry.
  const ScoreContext last = ServerContext(kEvening[4], true, "web");
  EXPECT_EQ(TempDir::Read("KNBOX-ABC.BLT"), PlainBulletinText(ListOf({{2500, "[Abc]Bob"}, {1500, "[Abc] Ann"}}),
                                                              "KNUCKLEBOX Top Ten Scores [ABC]", last.now));
  EXPECT_EQ(TempDir::Read("KNBOXG-XYZ.BLT"),
            AnsiBulletinText(ListOf({{1200, "[Xyz] Ann"}}), "KNUCKLEBOX Top Ten Scores [XYZ]", last.now));
  // ABC has 5 + 1 = 6 games and Bob's 2500 as its best, which puts it first.
  const std::vector<BoardStanding> table = {{"ABC", 2, 6, 2500}, {"", 1, 4, 1800}, {"XYZ", 1, 2, 1200}};
  EXPECT_EQ(TempDir::Read("KNBOX_BOARDS.BLT"), PlainBoardTableText(table, last));
  EXPECT_EQ(TempDir::Read("KNBOXG_BOARDS.BLT"), AnsiBoardTableText(table, last));

  // An empty board stands for the whole list, and this one carries the full table of boards.
  const WebScores whole{"KNUCKLEBOX", "", last.now, ReadTopTen(TempDir::Read("KNBOX.BUL"), "KNBOX"), table, last.web};
  EXPECT_EQ(TempDir::Read("web/KNBOX.json"), ScoresJson(whole));
  EXPECT_EQ(TempDir::Read("web/KNBOX.inc.html"), ScoresFragment(whole));
  // A board's own page takes its top ten from the players file, not from KNBOX.BUL, and of the
  // table only its own row.
  const WebScores abc{"KNUCKLEBOX", "ABC",
                      last.now,     BoardTopTen(ReadBoardPlayers(TempDir::Read("KNBOX.BRD")), "ABC", "KNBOX"),
                      {table[0]},   last.web};
  EXPECT_EQ(TempDir::Read("web/KNBOX-ABC.json"), ScoresJson(abc));
  EXPECT_TRUE(TempDir::Exists("web/KNBOX-XYZ.html"));
  EXPECT_FALSE(TempDir::Exists("web/KNBOX-.html")) << "the home board has the whole list's";
}

TEST(Boards, WebFilesOnlyWhereTheSysopAsksForThem) {
  TempDir dir;
  FakeClock clock;
  std::filesystem::create_directory("web");
  EXPECT_FALSE(RecordScore(900, ServerContext({"[ABC] ANN", 1, 900}, false, "web"), clock).web_failure);
  EXPECT_TRUE(TempDir::Exists("web/KNBOX.json"));
  // The board in an entry is read from the tag in its name, so it is there even with the boards
  // off.
  EXPECT_NE(TempDir::Read("web/KNBOX.json").find("\"board\": \"ABC\", \"cash\": 900}"), std::string::npos);
  // The table of boards is written as an empty array and not left out, so a reader finds the key
  // either way.
  EXPECT_NE(TempDir::Read("web/KNBOX.json").find("\"boards\": [],"), std::string::npos);
  EXPECT_FALSE(TempDir::Exists("web/KNBOX-ABC.json")) << "no board files with the boards off";
}

// A web folder that cannot be written costs neither the score nor the
// bulletins: the failure goes back to be told to the sysop.
TEST(Boards, AWebFolderThatCannotBeWrittenKeepsTheScore) {
  TempDir dir;
  FakeClock clock;
  // The folder "missing" is never made, so the web files fail while everything else can be
  // written.
  const std::optional<RuntimeFailure> failure =
      RecordScore(1500, ServerContext({"[ABC] ANN", 1, 1500}, true, "missing"), clock).web_failure;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, kPathNotFound);
  // The failure names the file that could not be written, which tells the sysop where to look.
  EXPECT_NE(failure->subject.find("missing/KNBOX.json"), std::string::npos) << failure->subject;
  // The score and the board files are there in spite of the failure, so a web problem must not end
  // the work early.
  EXPECT_EQ(ReadTopTen(TempDir::Read("KNBOX.BUL"), "KNBOX").Entries[0], (ScoreEntry{1500, "[Abc] Ann"}));
  EXPECT_TRUE(TempDir::Exists("KNBOX-ABC.BLT"));
  EXPECT_TRUE(TempDir::Exists("KNBOX.BRD"));
}

TEST(Boards, ANewMonthStartsWithoutLastMonthsBoards) {
  TempDir dir;
  FakeClock clock;
  std::filesystem::create_directory("web");
  for (const ServerCall& call : kEvening)
    EXPECT_FALSE(RecordScore(call.cash, ServerContext(call, true, "web"), clock).web_failure);
  // Checked first, because the tests for absence below would also pass if these files had not been
  // written at all.
  ASSERT_TRUE(TempDir::Exists("KNBOXG-XYZ.BLT"));
  ASSERT_TRUE(TempDir::Exists("web/KNBOX-XYZ.inc.html"));
  // The sysop turned the boards off: last month's board files go all the same.
  EXPECT_FALSE(StartTopTenAfresh(1000, ServerContext({"[ABC] ANN", 0, 1000}, false, "web"), clock).web_failure);
  // Both of last month's boards are covered, though the caller belongs to ABC alone: what is
  // deleted follows the old players, not the caller.
  for (const char* name :
       {"KNBOX.BRD", "KNBOX-ABC.BLT", "KNBOXG-ABC.BLT", "KNBOX-XYZ.BLT", "KNBOXG-XYZ.BLT", "KNBOX_BOARDS.BLT",
        "KNBOXG_BOARDS.BLT", "web/KNBOX-ABC.json", "web/KNBOX-XYZ.html", "web/KNBOX-XYZ.inc.html"}) {
    EXPECT_FALSE(TempDir::Exists(name)) << name;
  }
  // The name keeps its tag in the list; turning the boards off changes which files are written,
  // not how a caller is listed.
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(ListOf({{1000, "[Abc] Ann"}})));
  EXPECT_NE(TempDir::Read("web/KNBOX.json").find("\"name\": \"[Abc] Ann\", \"board\": \"ABC\", \"cash\": 1000}"),
            std::string::npos);

  // With the boards on, the month's first caller is its first player.
  EXPECT_FALSE(StartTopTenAfresh(1000, ServerContext({"[XYZ] ANN", 0, 1000}, true, "web"), clock).web_failure);
  // The caller enters with 0 games and the cash in hand, and is listed as a player all the same.
  // The ABC caller of the month before is gone.
  EXPECT_EQ(TempDir::Read("KNBOX.BRD"), "XYZ,0,1000,[Xyz] Ann\r\n");
  EXPECT_TRUE(TempDir::Exists("KNBOX-XYZ.BLT"));
  EXPECT_TRUE(TempDir::Exists("web/KNBOX-XYZ.json"));
}

// A folder outside the test's play directory, removed at the end.
class Outside {
 public:
  Outside() {
    // A local array, because mkdtemp writes the name it chose over the X's.
    char path[] = "/tmp/knbox-outside-XXXXXX";
    path_ = mkdtemp(path);
  }
  ~Outside() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Whoever may write the play directory may edit KNBOX.BUL's first line:
// only a path that stays at home is written, the list keeps what the line
// said, and the sysop hears of any other.
TEST(Bulletins, ABulletinPathAwayFromHomeIsToldAndNotWritten) {
  // Made once and used by all the cases, so what one case leaves in it has to be cleared before
  // the next.
  Outside outside;
  const std::string kept = "the sysop's own file";
  // In the path through "..", substr(5) drops "/tmp/", so it goes one folder up and then down into
  // the outside folder.
  struct Case {
    const char* name;
    std::string path;    // the list's first line
    std::string folder;  // the sysop's bulletin folder, if any
    // True when the bulletins go where the first line says, false when they go to KNBOX.BLT and
    // KNBOXG.BLT instead.
    bool used;
  } cases[] = {
      {"a folder of the play directory", "gen/TOP.BLT", "", true},
      {"a path out through ..", "../" + outside.Path().substr(5) + "/TOP.BLT", "", false},
      {"a path from the root", outside.File("TOP.BLT"), "", false},
      {"a folder that links outside", "link/TOP.BLT", "", false},
      {"a folder that is missing", "missing/TOP.BLT", "", false},
      {"the sysop's bulletin folder", outside.File("TOP.BLT"), outside.Path(), true},
      {"a DOS path into the sysop's bulletin folder", "C:\\TOP.BLT", outside.Path(), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory("gen");
    // A path through this link looks as if it stayed in the play directory, so judging it by its
    // text alone would let it out.
    std::filesystem::create_directory_symlink(outside.Path(), "link");
    // Says where drive C: lies, for the case with the DOS path.
    setenv("DRIVE_C", outside.Path().c_str(), 1);
    // Puts the marked text back before each case; a case that uses the outside folder overwrites
    // it.
    TempDir::Write(outside.File("TOP.BLT"), kept);
    // May be left from an earlier case that wrote there, and would then fail the check that it
    // does not exist.
    std::filesystem::remove(outside.File("TOPG.BLT"));
    std::string list = kFresh;
    list.replace(0, 9, c.path);
    TempDir::Write("KNBOX.BUL", list);
    ScoreContext context = Context("ANN");
    context.bulletin_folder = c.folder;
    FakeClock clock;
    const std::vector<std::string> told = RecordScore(700, context, clock).told;
    // The environment belongs to the whole test program, so the setting must not reach the tests
    // that follow.
    unsetenv("DRIVE_C");
    // The first line is kept in every case, used or not; the 2 is for its line end.
    EXPECT_EQ(TempDir::Read("KNBOX.BUL").substr(0, c.path.size() + 2), c.path + "\r\n") << "case " << c.name;
    // The usual bulletins appear exactly when the named path is refused, so a score does not go
    // without a bulletin.
    EXPECT_EQ(TempDir::Exists("KNBOX.BLT"), !c.used) << "case " << c.name;
    EXPECT_EQ(TempDir::Exists("KNBOXG.BLT"), !c.used) << "case " << c.name;
    if (c.used) {
      // told[0] is evaluated only when the check fails, and then there is at least one message.
      EXPECT_TRUE(told.empty()) << "case " << c.name << ": " << told[0];
      continue;
    }
    EXPECT_EQ(TempDir::Read(outside.File("TOP.BLT")), kept) << "case " << c.name;
    EXPECT_FALSE(TempDir::Exists(outside.File("TOPG.BLT"))) << "case " << c.name;
    // ASSERT and not EXPECT, because the lines below read the first message.
    ASSERT_EQ(told.size(), 1u) << "case " << c.name;
    EXPECT_NE(told[0].find("KNBOX.BUL names the bulletin "), std::string::npos) << "case " << c.name << ": " << told[0];
    EXPECT_NE(told[0].find("the bulletins go to KNBOX.BLT and KNBOXG.BLT here"), std::string::npos)
        << "case " << c.name << ": " << told[0];
  }
}

TEST(Bulletins, AnotherUsersBulletinIsNotReplaced) {
  // Only root may give a file away with chown, so other users skip the test.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir dir;
  TempDir::Write("KNBOX.BLT", "his");
  // 65534 is the user the message below calls nobody.
  ASSERT_EQ(chown("KNBOX.BLT", 65534, 65534), 0);
  FakeClock clock;
  const std::vector<std::string> told = RecordScore(700, Context("ANN"), clock).told;
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), "his");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "the bulletin " + dir.Path() + "/KNBOX.BLT belongs to user nobody: not replaced");
  const TopTenList want = ListOf({{700, "Ann"}});
  // Ownership is judged for each file by itself: one bulletin that cannot be replaced holds up
  // neither the other nor the list.
  EXPECT_EQ(TempDir::Read("KNBOXG.BLT"), AnsiBulletinText(want, Context("ANN"))) << "the other bulletin is written";
  EXPECT_EQ(TempDir::Read("KNBOX.BUL"), TopTenText(want)) << "and the list";
}

}  // namespace
}  // namespace knbox
