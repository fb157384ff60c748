// The command prompt and the way out: whole calls from the intro screen to
// the leaving sequence, and the commands' rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bulletin/top_ten.h"
#include "game/fame_record.h"
#include "game/game.h"
#include "services/dos.h"
#include "services/files/record_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

// Reads the saved file back from disk instead of asking the game's own state, so a call that
// changed the state but never saved it would be caught. Record numbers start at 1, and the calls
// tested here save their one caller there.
PlayerRecord SavedPlayer() {
  RecordFile file(kPlayerFile, kPlayerRecordLength, RecordFile::Access::kRead);
  return DecodePlayer(file.Read(1));
}

// One scripted call with what it must leave behind. The dice are one pair for each round the game
// opens and one for each roll of a bet, so a case that bets and plays on needs three pairs.
struct CallCase {
  const char* name;
  std::vector<std::string> keys;  // after the Enter that leaves the intro screen
  std::vector<DicePair> dice;
  int want_exit;
  int16_t want_games;
  int32_t want_cash;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CallCase; without it a failing case is printed as raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class WholeCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(WholeCall, PlaysAndLeavesThroughTheBulletinAndTheHallOfFame) {
  const CallCase& c = GetParam();
  GameFixture f;
  TempDir::Write("INTRO.SCR", "Welcome to the intro\r\n");
  f.Type({"\r"});
  f.Type(c.keys);
  // These Enters answer the pauses of the leaving sequence, after the command that ends the play.
  f.Type({"\r", "\r", "\r", "\r"});
  f.Roll(c.dice);

  EXPECT_EQ(f.Run([&] { f.game.Play(); }), c.want_exit) << c.name;

  PlayerRecord saved = SavedPlayer();
  EXPECT_EQ(saved.GamesLeft, c.want_games) << c.name;
  EXPECT_EQ(saved.Cash, c.want_cash) << c.name;
  EXPECT_EQ(TempDir::Read(kJackpotFile).size(), 4u) << c.name;
  EXPECT_TRUE(TempDir::Exists("HOF.CHK")) << c.name;
  TopTenList list = ReadTopTen(TempDir::Read("KNBOX.BUL"), kGameShortName);
  EXPECT_EQ(list.Entries[0], (ScoreEntry{c.want_cash, "John Doe"})) << c.name;
  EXPECT_NE(f.line.sent.find("Welcome to the intro"), std::string::npos) << c.name;
  EXPECT_TRUE(f.ShownAtPause("       UPDATING HIGH SCORES...", 21, 20, 0x0B)) << c.name;
  EXPECT_NE(f.line.sent.find("KNUCKLEBOX Top Ten Scores"), std::string::npos) << c.name << ": bulletin shown";
  EXPECT_NE(f.line.sent.find("KNUCKLEBOX HALL OF FAME"), std::string::npos) << c.name;
  // Pairs left over would mean that the game rolled less often than the case plans, for instance
  // because a bet was never taken.
  EXPECT_TRUE(f.dice.empty()) << c.name;
}

// In WinThenQuit the totals are 3 and 3 again: the 100 bet on choice 5 adds 1500, so 1000 becomes
// 2500, and no game is lost by the win or by the Q after it. In LossThenExit the totals are 3 and
// 4: the 100 goes, 900 stays, and the one game missing from 10 is the lost bet's. The last pair, 6
// and 6, opens the round in which the caller leaves.
INSTANTIATE_TEST_SUITE_P(
    Calls, WholeCall,
    ::testing::Values(
        // Quitting without ever betting costs a game; exiting never does.
        CallCase{"QuitFirst", {"Q"}, {{3, 4}}, 0, 9, 1000}, CallCase{"ExitFirst", {"E"}, {{3, 4}}, 62, 10, 1000},
        CallCase{"LowerCaseCommand", {"q"}, {{3, 4}}, 0, 9, 1000},
        CallCase{"UnknownCommandsAreIgnored", {"Z", "9", "Q"}, {{3, 4}}, 0, 9, 1000},
        // An undecided bet is neither won nor lost.
        CallCase{"QuitWithABetPlaced", {"B", "500\r", "2\r", "Q"}, {{3, 4}}, 0, 10, 1000},
        CallCase{"WinThenQuit", {"B", "100\r", "5\r", "R", "Q"}, {{1, 2}, {2, 1}, {6, 6}}, 0, 10, 2500},
        CallCase{"LossThenExit", {"B", "100\r", "1\r", "R", "E"}, {{1, 2}, {2, 2}, {6, 6}}, 62, 9, 900}),
    [](const auto& info) { return std::string(info.param.name); });

// A door server's caller of board ABC: his rounds go into the board's
// standings, and he sees his board's top ten after the whole list's.
TEST(WholeCall, AMemberBoardsCallerSeesHisBoardsTopTen) {
  for (bool boards : {true, false}) {
    GameFixture f;
    f.door.caller.FullName = "[ABC] ANN";
    // The shown caller is a separate value worked out from the caller, so it has to be made again
    // after the name is changed.
    f.door.shown = ShownCallerOf(f.door.caller);
    f.door.settings.Offer(Setting::kBoards, boards ? "yes" : "no", SettingSource::kCommandLine, "--boards");
    // One closing Enter more than the other whole calls type, to leave room for the board's own
    // page.
    f.Type({"\r", "B", "100\r", "5\r", "R", "Q", "\r", "\r", "\r", "\r", "\r"});
    f.Roll({{1, 2}, {2, 1}, {6, 6}});
    EXPECT_EQ(f.Run([&] { f.game.Play(); }), 0);

    const std::string& sent = f.line.sent;
    // This text is also the start of the board's heading, so the search would find that one if the
    // whole list were missing. The strict comparison below catches it, since both positions would
    // then be equal.
    const size_t whole = sent.find("KNUCKLEBOX Top Ten Scores");
    const size_t own = sent.find("KNUCKLEBOX Top Ten Scores [ABC]");
    const size_t fame = sent.find("KNUCKLEBOX HALL OF FAME");
    ASSERT_NE(whole, std::string::npos);
    // Without a board's page, own is npos, the largest size_t, and comparing with it would prove
    // nothing; the hall of fame's heading stands in as the later mark.
    EXPECT_LT(whole, own == std::string::npos ? fame : own);
    if (!boards) {
      EXPECT_EQ(own, std::string::npos);
      EXPECT_FALSE(TempDir::Exists("KNBOX.BRD"));
      continue;
    }
    EXPECT_LT(own, fame);
    // The search starts at the board's heading, because the same caller may also stand in the
    // whole list before it.
    EXPECT_NE(sent.find("1. [Abc] Ann", own), std::string::npos);
    EXPECT_EQ(TempDir::Read("KNBOX.BRD"), "ABC,1,2500,[Abc] Ann\r\n");
  }
}

// The web files show the jackpot and hall of fame as the files hold them;
// a web folder that cannot be written is told to the sysop, and the caller
// leaves as ever.
TEST(WholeCall, ScoresForTheWeb) {
  GameFixture f;
  // The period is stored with a blank at its end to fill six characters; the JSON below must show
  // it without.
  TempDir::Write("HOF.DAT", EncodeFame({"11/26 ", "BOB SMITH", 2500}));
  std::filesystem::create_directory("web");
  f.door.settings.Offer(Setting::kWebDir, "web", SettingSource::kCommandLine, "--web-dir");
  f.Type({"\r", "Q", "\r", "\r", "\r", "\r"});
  f.Roll({{3, 4}});
  EXPECT_EQ(f.Run([&] { f.game.Play(); }), 0);
  const std::string json = TempDir::Read("web/KNBOX.json");
  EXPECT_NE(json.find("{\"place\": 1, \"name\": \"John Doe\", \"board\": null, \"cash\": 1000}"), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"period\": \"11/26\", \"name\": \"BOB SMITH\", \"cash\": 2500}"), std::string::npos) << json;
  // The newline is part of the check: without it a jackpot of 1000 would match too.
  EXPECT_NE(json.find("\"jackpot\": 100\n"), std::string::npos) << json;

  GameFixture broken;
  // No test step makes this folder, so writing the web file into it fails.
  broken.door.settings.Offer(Setting::kWebDir, "gone", SettingSource::kCommandLine, "--web-dir");
  broken.door.caller.FullName = "JANE ROE";
  broken.door.shown = ShownCallerOf(broken.door.caller);
  broken.Type({"\r", "Q", "\r", "\r", "\r", "\r"});
  broken.Roll({{3, 4}});
  EXPECT_EQ(broken.Run([&] { broken.game.Play(); }), 0);
  EXPECT_NE(broken.line.sent.find("KNUCKLEBOX HALL OF FAME"), std::string::npos) << "the call went on";
  EXPECT_EQ(ReadTopTen(TempDir::Read("KNBOX.BUL"), kGameShortName).Entries[0], (ScoreEntry{1000, "Jane Roe"}));
  // Beside the line for the screen the fixture lacks, one for the web file.
  const std::vector<std::string>& told = broken.door.SysopLines();
  // Exactly one line: the sysop must be told, but not again for the same file in the same call.
  EXPECT_EQ(std::count_if(told.begin(), told.end(),
                          [](const std::string& line) { return line.find("gone/KNBOX.json: ") != std::string::npos; }),
            1);
  EXPECT_NE(TempDir::Read("KNBOX.LOG").find("gone/KNBOX.json"), std::string::npos);
}

TEST(WholeCall, ExitFileShownWhenConfigured) {
  struct Case {
    const char* name;
    std::string show, file;
    bool shown;
  } cases[] = {{"lower-case y", "y", "BYE.ANS", true},
               {"not asked for", "N", "BYE.ANS", false},
               {"none in lower case", "Y", "none", false}};
  for (const Case& c : cases) {
    GameFixture f;
    TempDir::Write("BYE.ANS", "Come back soon!\r\n");
    f.game.state.ShowExitFile = c.show;
    f.game.state.ExitFile = c.file;
    f.StartPlay(10, 1000);
    f.Type({"\r", "\r", "\r", "\r"});
    f.Run([&] { f.game.LeaveGame(); });
    // BYE.ANS exists in all three cases, so where its text is absent the settings kept it back,
    // not a missing file.
    EXPECT_EQ(f.line.sent.find("Come back soon!") != std::string::npos, c.shown) << "case " << c.name;
  }
}

// What the caller is told before slow work reaches him before the work
// starts: "UPDATING HIGH SCORES..." before the top-ten list is written.
TEST(WholeCall, TheHighScoresNoticeGoesOutBeforeTheListIsWritten) {
  GameFixture f;
  f.StartPlay(10, 1000);
  bool noticed = false, list_written_first = false;
  // Runs at each flush but records only the first one by which the notice has been sent; later
  // flushes would see the list already written and spoil the answer.
  f.line.on_flush = [&] {
    if (noticed || f.line.sent.find("UPDATING HIGH SCORES...") == std::string::npos) return;
    noticed = true;
    list_written_first = TempDir::Exists("KNBOX.BUL");
  };
  f.Type({"\r", "\r", "\r", "\r"});
  f.Run([&] { f.game.LeaveGame(); });
  EXPECT_TRUE(noticed);
  EXPECT_FALSE(list_written_first);
  // Needed beside the check above, which would also pass if the list were never written at all.
  EXPECT_TRUE(TempDir::Exists("KNBOX.BUL"));
}

TEST(CommandPrompt, HotKeysOffNeedsEnter) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool left;  // the game left through the leaving sequence
  } cases[] = {{"hot key acts at once", {"Q"}, true},
               {"hot keys off: the key alone waits", {"H", "Q"}, false},
               {"hot keys off: key and Enter", {"H", "Q", "\r"}, true}};
  for (const Case& c : cases) {
    GameFixture f;
    f.StartPlay(10, 1000);
    f.game.DrawPlayScreen();
    f.Roll({{3, 4}});
    // Opening the round uses up the one pair queued above.
    f.game.NewRound();
    f.Type(c.keys);
    f.Run([&] { f.game.CommandLoop(); });
    // The leaving sequence writes the top-ten list, so the file is the sign that Q was acted on.
    // The first case types no Enter, so the list must not depend on one.
    EXPECT_EQ(TempDir::Exists("KNBOX.BUL"), c.left) << "case " << c.name;
  }
}

TEST(CommandPrompt, ShowsTheMinutesLeft) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.door.caller.MinutesLeftNow = 42;
  f.door.caller.MinutesLeft = 42;
  f.Run([&] { f.game.CommandLoop(); });
  const ScreenModel& s = f.CallerScreen();
  EXPECT_EQ(RowPart(s, 21, 3, 11), "Mins. Left:");
  EXPECT_EQ(AttrAt(s, 21, 3), 0x02);
  // The label fills columns 3 to 13, and the number is set to the right in the three columns from
  // 14. Column 14 is therefore blank for 42, and the colour is read at 15, on the 4.
  EXPECT_EQ(RowPart(s, 21, 14, 3), " 42");
  EXPECT_EQ(AttrAt(s, 21, 15), 0x0E);
  EXPECT_EQ(RowPart(s, 21, 20, 14), "Enter Command ");
  EXPECT_EQ(AttrAt(s, 21, 20), 0x02);
}

TEST(CommandPrompt, WarnsWithLessThanFiveMinutesExceptOnExit) {
  const std::string warning = "Less than 5 minutes left, (Q)uit soon to save your score.";
  struct Case {
    const char* name;
    int16_t minutes;
    std::string command;
    bool warned;
  } cases[] = {{"4 minutes, redraw", 4, "D", true},
               {"4 minutes, unknown key", 4, "Z", true},
               {"5 minutes", 5, "D", false},
               {"4 minutes, exit", 4, "E", false}};
  for (const Case& c : cases) {
    GameFixture f;
    f.StartPlay(10, 1000);
    f.Roll({{3, 4}});
    f.game.NewRound();
    // Only this value differs between the two redraw cases, so it decides the warning: 4 warns and
    // 5 does not.
    f.door.caller.MinutesLeftNow = c.minutes;
    f.Type({"\r", "\r", "\r", "\r"});
    f.Run([&] { f.game.DoCommand(c.command); });
    size_t at = f.line.sent.find(warning);
    EXPECT_EQ(at != std::string::npos, c.warned) << "case " << c.name;
    // After a redraw row 22 need not hold the warning any longer, so for D only the bytes sent are
    // checked.
    if (c.warned && c.command != "D") {
      const ScreenModel& s = f.CallerScreen();
      EXPECT_EQ(RowPart(s, 22, 11, static_cast<int>(warning.size())), warning) << "case " << c.name;
      // 0x8E is the blink bit, 0x80, with yellow, 0x0E.
      EXPECT_EQ(AttrAt(s, 22, 11), 0x8E) << "case " << c.name;
    }
  }
}

}  // namespace
}  // namespace knbox::testing
