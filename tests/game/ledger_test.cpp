// The player ledger USER.DAT: the caller found again by name, the daily
// allowance, and the results written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/player_record.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "services/text_helpers.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

constexpr const char* kToday = "12-22-2026";  // the fake clock's date

// Joins the records in order with nothing between them, so an entry's place in the list plus one
// is its record number in USER.DAT. {kOther, John Doe} makes John Doe record 2.
std::string Bytes(const std::vector<PlayerRecord>& players) {
  std::string bytes;
  for (const PlayerRecord& p : players) bytes += EncodePlayer(p);
  return bytes;
}

// Splits USER.DAT into whole records by length alone. Bytes at the end that do not fill a record
// are dropped without notice, so tests that care about such a tail compare the file's bytes
// instead.
std::vector<PlayerRecord> ReadPlayers() {
  std::string bytes = TempDir::Read(kPlayerFile);
  std::vector<PlayerRecord> players;
  for (size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength) {
    players.push_back(DecodePlayer(std::string_view(bytes).substr(at, kPlayerRecordLength)));
  }
  return players;
}

// One state of USER.DAT and what FindPlayer makes of it. The want_games, want_cash and
// want_record_no values count only when ends_call is false; the zeros in the cases that end the
// call are never compared.
struct FindCase {
  const char* name;
  std::vector<PlayerRecord> stored;
  std::string message;  // shown centred on row 12; empty: none
  bool ends_call;
  int16_t want_games;
  int32_t want_cash;
  int64_t want_record_no;
  std::vector<PlayerRecord> want_file;
};

// GoogleTest finds this overload through the namespace of FindCase and prints the case's name in
// failures instead of a dump of the struct's bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// A player who is not the caller: name, date of last play, games left, cash, best cash. Stored
// before or after the caller, it shows that the record number is really worked out and that a
// neighbour's record stays as it was.
const PlayerRecord kOther{"JANE ROE", "12-22-2026", 4, 800, 900};

class FindPlayerCases : public ::testing::TestWithParam<FindCase> {};

// Runs FindPlayer on each stored ledger and checks the three things it decides: whether the call
// goes on, what the game state starts with, and what USER.DAT holds afterwards.
TEST_P(FindPlayerCases, DecidesTheDayAndTheFile) {
  const FindCase& c = GetParam();
  GameFixture f;
  // Stored upper-cased, found whatever the letter case the BBS gives.
  f.door.caller.FullName = "John Doe";
  // The shown caller is derived from the caller, so it has to be made again after the name is
  // changed.
  f.door.shown = ShownCallerOf(f.door.caller);
  // An empty list writes no file at all, so the NewFile case starts without a USER.DAT rather than
  // with an empty one.
  if (!c.stored.empty()) TempDir::Write(kPlayerFile, Bytes(c.stored));
  // The state starts with the full daily allowance. A record already dated today must replace it,
  // as WelcomeBack does with 2 games and 500 cash, while a new player or a new day ends up with 10
  // and 1000.
  f.game.state.GamesLeft = f.game.state.GamesPerDay = 10;
  f.game.state.Cash = f.game.state.StartingCash = 1000;

  // FindPlayer may end the call from inside, so it goes through Run. A code of -1 means it came
  // back and play can go on.
  int code = f.Run([&] { f.game.FindPlayer(); });

  EXPECT_EQ(code != -1, c.ends_call) << c.name;
  if (!c.message.empty()) {
    const ScreenModel& s = f.CallerScreen();
    std::string row = s.RowText(12);
    size_t at = row.find(c.message);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << row;
    // RowText counts from 0 and screen columns from 1, hence at + 1. The 15 characters of "WELCOME
    // BACK!! ", its closing blank included, must start at column (80 - 15) / 2 = 32, the half
    // rounded down.
    EXPECT_EQ(at + 1, (80 - c.message.size()) / 2) << c.name << " centred";
    EXPECT_EQ(AttrAt(s, 12, static_cast<int>(at) + 1), 0x0E) << c.name;
  }
  if (!c.ends_call) {
    EXPECT_EQ(f.game.state.GamesLeft, c.want_games) << c.name;
    EXPECT_EQ(f.game.state.Cash, c.want_cash) << c.name;
    EXPECT_EQ(f.game.state.PlayerRecordNo, c.want_record_no) << c.name;
  }
  // Compared in the cases that end the call too: sending a player away must not change his record.
  EXPECT_EQ(TempDir::Read(kPlayerFile), Bytes(c.want_file)) << c.name;
}

// Only the date of an old record is rewritten when a new day starts: in NewDay the file still says
// 0 games and 0 cash while the state already has 10 and 1000. The new figures reach the file with
// SavePlayer. With two records of the same name the first one decides, even if the second is dated
// today, and the second is left alone. The case names become test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ledger, FindPlayerCases,
    ::testing::Values(
        FindCase{"NewFile", {}, "", false, 10, 1000, 1, {{"JOHN DOE", kToday, 10, 1000, 1000}}},
        FindCase{"NewPlayerAppended", {kOther}, "", false, 10, 1000, 2, {kOther, {"JOHN DOE", kToday, 10, 1000, 1000}}},
        FindCase{"WelcomeBack",
                 {kOther, {"JOHN DOE", kToday, 2, 500, 1200}},
                 "WELCOME BACK!! ",
                 false,
                 2,
                 500,
                 2,
                 {kOther, {"JOHN DOE", kToday, 2, 500, 1200}}},
        FindCase{"NoGamesLeftToday",
                 {{"JOHN DOE", kToday, 0, 700, 1200}},
                 "YOU CAN PLAY AGAIN TOMORROW..",
                 true,
                 0,
                 0,
                 0,
                 {{"JOHN DOE", kToday, 0, 700, 1200}}},
        FindCase{"BrokeToday",
                 {{"JOHN DOE", kToday, 3, 0, 1200}},
                 "YOU ARE BROKE TODAY...",
                 true,
                 0,
                 0,
                 0,
                 {{"JOHN DOE", kToday, 3, 0, 1200}}},
        // A negative cash is as broke as none, not a reason for a second record.
        FindCase{"NegativeCashIsBroke",
                 {{"JOHN DOE", kToday, 3, -5, 1200}},
                 "YOU ARE BROKE TODAY...",
                 true,
                 0,
                 0,
                 0,
                 {{"JOHN DOE", kToday, 3, -5, 1200}}},
        // Yesterday's empty record: today's allowance, the best cash kept.
        FindCase{"NewDay",
                 {kOther, {"JOHN DOE", "12-21-2026", 0, 0, 4000}},
                 "",
                 false,
                 10,
                 1000,
                 2,
                 {kOther, {"JOHN DOE", kToday, 0, 0, 4000}}},
        FindCase{"FirstOfTwoRecordsDecides",
                 {{"JOHN DOE", "12-20-2026", 1, 1, 1}, {"JOHN DOE", kToday, 4, 400, 400}},
                 "",
                 false,
                 10,
                 1000,
                 1,
                 {{"JOHN DOE", kToday, 1, 1, 1}, {"JOHN DOE", kToday, 4, 400, 400}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven stray bytes after one whole record do not count as a record, so the new player becomes
// record 2 and starts where those bytes began. Appending at the end of the file instead would
// leave his record seven bytes off the record grid.
TEST(FindPlayer, PartialRecordAtTheEndIsOverwrittenByTheNewOne) {
  GameFixture f;
  TempDir::Write(kPlayerFile, EncodePlayer(kOther) + "PARTIAL");
  f.game.state.GamesPerDay = 10;
  f.game.state.StartingCash = 1000;
  f.game.FindPlayer();
  EXPECT_EQ(f.game.state.PlayerRecordNo, 2);
  EXPECT_EQ(TempDir::Read(kPlayerFile), EncodePlayer(kOther) + EncodePlayer({"JOHN DOE", kToday, 10, 1000, 1000}));
}

// The name has 38 characters and the record's name field holds 30, so only "BARTHOLOMEW
// FITZGERALD-WORTHIN" is stored. The search has to cut the name the same way; comparing the full
// name would miss the record and add a second one.
TEST(FindPlayer, LongNameFindsItsRecordAgain) {
  const std::string name = "Bartholomew Fitzgerald-Worthington III";
  GameFixture f;
  f.door.caller.FullName = name;
  f.door.shown = ShownCallerOf(f.door.caller);
  TempDir::Write(kPlayerFile, EncodePlayer({UpperCase(name), kToday, 3, 250, 900}));
  f.game.FindPlayer();
  EXPECT_EQ(f.game.state.PlayerRecordNo, 1);
  EXPECT_EQ(f.game.state.GamesLeft, 3);
  EXPECT_EQ(f.game.state.Cash, 250);
  EXPECT_EQ(ReadPlayers().size(), 1u) << "no second record for the same caller";
}

// The caller stands behind 9000 other players, so his record is 9001. The cash of 600 shows that
// his own record was read, since the others hold 1.
TEST(FindPlayer, FindsACallerFarIntoALargeFile) {
  std::string bytes;
  for (int i = 0; i < 9000; ++i) bytes += EncodePlayer({"PLAYER " + std::to_string(i), kToday, 1, 1, 1});
  bytes += EncodePlayer({"JOHN DOE", kToday, 6, 600, 600});
  GameFixture f;
  TempDir::Write(kPlayerFile, bytes);
  f.game.FindPlayer();
  EXPECT_EQ(f.game.state.PlayerRecordNo, 9001);
  EXPECT_EQ(f.game.state.Cash, 600);
}

TEST(SavePlayer, WritesTheDayAndRaisesOnlyAHigherBest) {
  struct Case {
    const char* name;
    int32_t cash;
    int32_t want_best;
  } cases[] = {{"below the best", 800, 1000}, {"above the best", 2500, 2500}};
  for (const Case& c : cases) {
    GameFixture f;
    TempDir::Write(kPlayerFile, EncodePlayer(kOther));
    f.game.state.GamesPerDay = 10;
    f.game.state.StartingCash = 1000;
    // SavePlayer writes to the record FindPlayer settled on, so this call comes first. Here it
    // adds John Doe as record 2 with a best cash of 1000, the figure the two cases then stay below
    // or pass.
    f.game.FindPlayer();
    f.game.state.GamesLeft = 4;
    f.game.state.Cash = c.cash;
    f.game.SavePlayer();
    std::vector<PlayerRecord> players = ReadPlayers();
    ASSERT_EQ(players.size(), 2u) << c.name;
    EXPECT_EQ(EncodePlayer(players[0]), EncodePlayer(kOther)) << c.name << ": the other record is untouched";
    EXPECT_EQ(EncodePlayer(players[1]), EncodePlayer({"JOHN DOE", kToday, 4, c.cash, c.want_best})) << c.name;
  }
}

// The error trap's save is a cut call's, unless the failure was in USER.DAT
// itself: then the ledger is left as it stands, and no score is listed
// that it does not hold.
TEST(SaveUnsaved, SavesAfterAFailureElsewhereOnly) {
  // An empty failed_file stands for a call that ended without a file failing.
  struct Case {
    const char* name;
    std::string failed_file;
    bool saves;
  } cases[] = {{"a cut call", "", true},
               {"a failure in JACKPOT.DAT", "JACKPOT.DAT", true},
               {"a failure in USER.DAT", "USER.DAT", false}};
  for (const Case& c : cases) {
    GameFixture f;
    f.game.state.GamesPerDay = 10;
    f.game.state.StartingCash = 1000;
    f.game.FindPlayer();
    f.game.state.GamesLeft = 7;
    f.game.state.Cash = 1700;
    f.game.SaveUnsaved(c.failed_file);
    // When nothing is saved, the file still holds the record FindPlayer added: 10 games and 1000
    // cash. When it is saved, the cash of 1700 also becomes the best cash, being above the
    // starting 1000.
    const PlayerRecord want =
        c.saves ? PlayerRecord{"JOHN DOE", kToday, 7, 1700, 1700} : PlayerRecord{"JOHN DOE", kToday, 10, 1000, 1000};
    EXPECT_EQ(TempDir::Read(kPlayerFile), EncodePlayer(want)) << c.name;
    EXPECT_EQ(TempDir::Exists("KNBOX.BUL"), c.saves) << c.name;
  }
}

// Another node plays John Doe's record: this node shows the ledger's
// message and ends the call, and nothing in the file changes.
TEST(FindPlayer, ThePlayerOnAnotherNodeIsSentAwayAndTouchesNothing) {
  GameFixture f;
  // The record is dated yesterday on purpose: a FindPlayer that got past the lock would write
  // today's date into it, and the comparison of the bytes would show it.
  const std::string before = EncodePlayer(kOther) + EncodePlayer({"JOHN DOE", "12-21-2026", 0, 0, 4000});
  TempDir::Write(kPlayerFile, before);
  RecordFile other_node(kPlayerFile, kPlayerRecordLength);
  // Kept until the test ends, because the player counts as playing elsewhere only while this lock
  // is held.
  std::optional<FileLock> playing = other_node.TryLock(PlayerRange(2));
  ASSERT_TRUE(playing);
  // Typed ahead for the refusal's prompt, which waits for a key.
  f.Type({" "});
  EXPECT_EQ(f.Run([&] { f.game.FindPlayer(); }), 0);
  EXPECT_EQ(TempDir::Read(kPlayerFile), before);
  // The refusal waits for the caller's key before the farewell follows.
  const std::string& sent = f.line.sent;
  const size_t refusal = sent.find("YOU ARE ALREADY PLAYING ON ANOTHER NODE!");
  const size_t prompt = sent.find("Press a key to return to the BBS");
  ASSERT_NE(refusal, std::string::npos) << sent;
  ASSERT_NE(prompt, std::string::npos) << sent;
  EXPECT_GT(sent.find("Thank you for using"), prompt) << sent;
  EXPECT_EQ(f.door.state.EndReason, CallEnd::kAlreadyPlaying);
  EXPECT_EQ(f.clock.slept_ms, 0) << "no fixed pause";
}

// Whatever FindPlayer decides, the caller's record is his until the call ends.
TEST(FindPlayer, HoldsTheCallersRecordForTheCall) {
  struct Case {
    const char* name;
    std::vector<PlayerRecord> stored;
    int64_t record;
  } cases[] = {
      {"new player", {kOther}, 2},
      {"new day", {{"JOHN DOE", "12-21-2026", 0, 0, 4000}, kOther}, 1},
      {"welcome back", {kOther, {"JOHN DOE", kToday, 2, 500, 1200}}, 2},
  };
  for (const Case& c : cases) {
    GameFixture f;
    TempDir::Write(kPlayerFile, Bytes(c.stored));
    f.game.FindPlayer();
    RecordFile other_node(kPlayerFile, kPlayerRecordLength);
    EXPECT_FALSE(other_node.TryLock(PlayerRange(c.record))) << "case " << c.name;
    // There are two records in each case, so 3 - record is the other one: 1 for 2 and 2 for 1.
    // Only the caller's own record may be locked, or other players could not get in.
    EXPECT_TRUE(other_node.TryLock(PlayerRange(3 - c.record))) << "case " << c.name << ": the other record";
    EXPECT_TRUE(other_node.TryLock(kLedgerGate)) << "case " << c.name << ": the gate is free again";
  }
}

// Another node adds its new player while this one waits for the gate: the
// new record goes after that one instead of over it.
TEST(FindPlayer, ANewPlayerGoesAfterTheOneAnotherNodeAddedMeanwhile) {
  GameFixture f;
  TempDir::Write(kPlayerFile, EncodePlayer(kOther));
  RecordFile other_node(kPlayerFile, kPlayerRecordLength);
  std::optional<FileLock> gate = other_node.TryLock(kLedgerGate);
  ASSERT_TRUE(gate);
  const PlayerRecord added{"MAX MUSTER", kToday, 10, 1000, 1000};
  // Runs when the fake clock moves, which happens while FindPlayer waits for the gate. The record
  // is written before the gate is let go, as a real node would do it, and the check on gate makes
  // this happen once only.
  f.clock.on_advance = [&](int64_t) {
    if (!gate) return;
    other_node.Write(2, EncodePlayer(added));
    gate.reset();
  };
  f.game.FindPlayer();
  // The place for the new record must be worked out after the gate is taken. Counted before the
  // wait, it would be 2, and John Doe would overwrite Max Muster.
  EXPECT_EQ(f.game.state.PlayerRecordNo, 3);
  EXPECT_EQ(TempDir::Read(kPlayerFile), Bytes({kOther, added, {"JOHN DOE", kToday, 10, 1000, 1000}}));
}

// The month's maintenance on another node deleted USER.DAT during the
// call: the player is saved into the new month's file by name.
TEST(SavePlayer, AfterTheMonthChangedSavesIntoTheNewMonthsFile) {
  // The old month's best cash of 4000 does not carry over: a new record with 800 cash gets a best
  // of 1000, and one with 2500 gets 2500. A record he already has in the new file keeps its higher
  // best of 3000.
  struct Case {
    const char* name;
    std::vector<PlayerRecord> new_month;
    int32_t cash;
    std::vector<PlayerRecord> want;
  } cases[] = {
      {"a new record", {kOther}, 800, {kOther, {"JOHN DOE", kToday, 4, 800, 1000}}},
      {"a new record above the start", {kOther}, 2500, {kOther, {"JOHN DOE", kToday, 4, 2500, 2500}}},
      {"his record of the new month",
       {{"JOHN DOE", kToday, 9, 700, 3000}, kOther},
       2500,
       {{"JOHN DOE", kToday, 4, 2500, 3000}, kOther}},
  };
  for (const Case& c : cases) {
    GameFixture f;
    TempDir::Write(kPlayerFile, EncodePlayer({"JOHN DOE", "12-21-2026", 0, 0, 4000}));
    f.game.FindPlayer();
    // The caller was record 1 of the file removed here. In the first two cases record 1 of the new
    // file is Jane Roe's, so saving by the remembered number would overwrite her.
    std::filesystem::remove(kPlayerFile);
    TempDir::Write(kPlayerFile, Bytes(c.new_month));
    f.game.state.GamesLeft = 4;
    f.game.state.Cash = c.cash;
    f.game.SavePlayer();
    EXPECT_EQ(TempDir::Read(kPlayerFile), Bytes(c.want)) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox::testing
