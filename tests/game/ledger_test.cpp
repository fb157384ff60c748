// The player ledger USER.DAT: the caller found again by name, the daily
// allowance, and the results written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player_record.h"
#include "services/text_helpers.h"
#include "services/record_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/game/game_fixture.h"

namespace knbox::testing {
namespace {

constexpr const char* kToday = "12-22-2026";  // the fake clock's date

std::string Bytes(const std::vector<PlayerRecord>& players) {
  std::string bytes;
  for (const PlayerRecord& p : players) bytes += EncodePlayer(p);
  return bytes;
}

std::vector<PlayerRecord> ReadPlayers() {
  std::string bytes = TempDir::Read(kPlayerFile);
  std::vector<PlayerRecord> players;
  for (size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength) {
    players.push_back(DecodePlayer(std::string_view(bytes).substr(at, kPlayerRecordLength)));
  }
  return players;
}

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

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

const PlayerRecord kOther{"JANE ROE", "12-22-2026", 4, 800, 900};

class FindPlayerCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindPlayerCases, DecidesTheDayAndTheFile) {
  const FindCase& c = GetParam();
  GameFixture f;
  // Stored upper-cased, found whatever the letter case the BBS gives.
  f.door.caller.FullName = "John Doe";
  if (!c.stored.empty()) TempDir::Write(kPlayerFile, Bytes(c.stored));
  f.game.state.GamesLeft = f.game.state.GamesPerDay = 10;
  f.game.state.Cash = f.game.state.StartingCash = 1000;

  int code = f.Run([&] { f.game.FindPlayer(); });

  EXPECT_EQ(code != -1, c.ends_call) << c.name;
  if (!c.message.empty()) {
    const ScreenModel& s = f.CallerScreen();
    std::string row = s.RowText(12);
    size_t at = row.find(c.message);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << row;
    EXPECT_EQ(at + 1, (80 - c.message.size()) / 2) << c.name << " centred";
    EXPECT_EQ(AttrAt(s, 12, static_cast<int>(at) + 1), 0x0E) << c.name;
  }
  if (!c.ends_call) {
    EXPECT_EQ(f.game.state.GamesLeft, c.want_games) << c.name;
    EXPECT_EQ(f.game.state.Cash, c.want_cash) << c.name;
    EXPECT_EQ(f.game.state.PlayerRecordNo, c.want_record_no) << c.name;
  }
  EXPECT_EQ(TempDir::Read(kPlayerFile), Bytes(c.want_file)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ledger, FindPlayerCases,
    ::testing::Values(
        FindCase{"NewFile", {}, "", false, 10, 1000, 1, {{"JOHN DOE", kToday, 10, 1000, 1000}}},
        FindCase{"NewPlayerAppended", {kOther}, "", false, 10, 1000, 2,
                 {kOther, {"JOHN DOE", kToday, 10, 1000, 1000}}},
        FindCase{"WelcomeBack", {kOther, {"JOHN DOE", kToday, 2, 500, 1200}}, "WELCOME BACK!! ", false, 2,
                 500, 2, {kOther, {"JOHN DOE", kToday, 2, 500, 1200}}},
        FindCase{"NoGamesLeftToday", {{"JOHN DOE", kToday, 0, 700, 1200}}, "YOU CAN PLAY AGAIN TOMORROW..",
                 true, 0, 0, 0, {{"JOHN DOE", kToday, 0, 700, 1200}}},
        FindCase{"BrokeToday", {{"JOHN DOE", kToday, 3, 0, 1200}}, "YOU ARE BROKE TODAY...", true, 0, 0, 0,
                 {{"JOHN DOE", kToday, 3, 0, 1200}}},
        // A negative cash is as broke as none, not a reason for a second record.
        FindCase{"NegativeCashIsBroke", {{"JOHN DOE", kToday, 3, -5, 1200}}, "YOU ARE BROKE TODAY...", true, 0,
                 0, 0, {{"JOHN DOE", kToday, 3, -5, 1200}}},
        // Yesterday's empty record: today's allowance, the best cash kept.
        FindCase{"NewDay", {kOther, {"JOHN DOE", "12-21-2026", 0, 0, 4000}}, "", false, 10, 1000, 2,
                 {kOther, {"JOHN DOE", kToday, 0, 0, 4000}}},
        FindCase{"FirstOfTwoRecordsDecides",
                 {{"JOHN DOE", "12-20-2026", 1, 1, 1}, {"JOHN DOE", kToday, 4, 400, 400}}, "", false, 10, 1000,
                 1, {{"JOHN DOE", kToday, 1, 1, 1}, {"JOHN DOE", kToday, 4, 400, 400}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindPlayer, PartialRecordAtTheEndIsOverwrittenByTheNewOne) {
  GameFixture f;
  TempDir::Write(kPlayerFile, EncodePlayer(kOther) + "PARTIAL");
  f.game.state.GamesPerDay = 10;
  f.game.state.StartingCash = 1000;
  f.game.FindPlayer();
  EXPECT_EQ(f.game.state.PlayerRecordNo, 2);
  EXPECT_EQ(TempDir::Read(kPlayerFile), EncodePlayer(kOther) + EncodePlayer({"JOHN DOE", kToday, 10, 1000, 1000}));
}

TEST(FindPlayer, LongNameFindsItsRecordAgain) {
  const std::string name = "Bartholomew Fitzgerald-Worthington III";
  GameFixture f;
  f.door.caller.FullName = name;
  TempDir::Write(kPlayerFile, EncodePlayer({UpperCase(name), kToday, 3, 250, 900}));
  f.game.FindPlayer();
  EXPECT_EQ(f.game.state.PlayerRecordNo, 1);
  EXPECT_EQ(f.game.state.GamesLeft, 3);
  EXPECT_EQ(f.game.state.Cash, 250);
  EXPECT_EQ(ReadPlayers().size(), 1u) << "no second record for the same caller";
}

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

}  // namespace
}  // namespace knbox::testing
