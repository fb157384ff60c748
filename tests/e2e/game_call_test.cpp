// KNUCKLEBOX played by a caller from the intro screen to the way out, on a
// node with a history: rounds to a win and a loss judged against the dice
// the caller saw, every command, and the game's files left behind byte for
// byte; then a second call of the same day that goes on from what was saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console/screen_model.h"
#include "services/text_helpers.h"
#include "tests/e2e/call.h"
#include "tests/e2e/caller_dice.h"
#include "tests/e2e/game_files.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kFast = "@2026-12-22 10:00:00 x10";
const char* kToday = "12-22-2026";

// A stats field as shown: from its column to the panel's right frame.
std::string Field(const ScreenModel& screen, int row, int column) {
  return Trim(screen.RowText(row).substr(column - 1, 75 - column));
}

// What the game should hold, worked out from the dice the caller saw.
struct Purse {
  int games, cash, jackpot;
};

struct Outcomes {
  int wins = 0, losses = 0;
};

class GameCall {
 public:
  explicit GameCall(const PlayDir& dir) : call_(dir, Options()) {}
  static CallOptions Options() {
    CallOptions o;
    o.args = {"door.cfg"};
    o.faketime = kFast;
    return o;
  }
  Call& call() { return call_; }
  ScreenModel Screen() const { return CallerScreen(call_.Received()); }

  bool Command(const std::string& keys) {
    call_.Send(keys);
    return call_.WaitFor(CommandPrompt());
  }

  // One round with the bet placed by "B" (amount) or "S" (amount empty);
  // every roll is judged against the computer's dice as the caller saw them.
  void PlayRound(const std::string& amount, int rolls, int bet, Purse& purse, Outcomes& seen) {
    const ScreenModel before = Screen();
    ASSERT_TRUE(FaceAt(before, 1) != 0 && FaceAt(before, 2) != 0) << "the computer's dice";
    const int computer = FaceAt(before, 1) + FaceAt(before, 2);
    PlaceBet(amount, rolls);
    EXPECT_EQ(Field(Screen(), 19, 68), std::to_string(bet)) << "Current Bet";
    for (int left = rolls; left > 0; --left) {
      const Roll roll = RollOnce(computer);
      if (roll == Roll::kWin) {
        Win(computer, rolls, bet, purse);
        ++seen.wins;
        break;
      }
      if (roll == Roll::kLoss) {
        EXPECT_EQ(left, 1) << "the game is over only when the rolls are used up";
        purse = {purse.games - 1, purse.cash - bet, purse.jackpot + bet};
        ++seen.losses;
        break;
      }
      EXPECT_EQ(Field(Screen(), 16, 68), std::to_string(left - 1)) << "Rolls Left";
    }
    const ScreenModel after = Screen();
    EXPECT_EQ(Field(after, 15, 68), std::to_string(purse.games)) << "Games Left";
    EXPECT_EQ(Field(after, 17, 63), std::to_string(purse.cash)) << "Cash";
    EXPECT_EQ(Field(after, 18, 63), std::to_string(purse.jackpot)) << "Jackpot";
  }

  void PlaceBet(const std::string& amount, int rolls) {
    call_.Send(amount.empty() ? "S" : "B");
    if (!amount.empty()) {
      ASSERT_TRUE(call_.WaitFor("Bet How Much? $(1 - 10000) "));
      call_.Send(amount + "\r");
    }
    ASSERT_TRUE(call_.WaitFor("How many rolls to match? (1-5) "));
    ASSERT_TRUE(Command(std::to_string(rolls) + "\r"));
  }

  enum class Roll { kNoMatch, kWin, kLoss };

  // One "R": the caller's dice as drawn, before any message of the round's
  // end takes them away, must match the computer's sum exactly on a win.
  Roll RollOnce(int computer) {
    const size_t from = call_.Received().size();
    if (!Command("R")) {
      ADD_FAILURE() << "no prompt after the roll";
      return Roll::kLoss;
    }
    const std::string& got = call_.Received();
    const size_t win = got.find("YOU WIN !!", from);
    const size_t over = got.find("GAME OVER...", from);
    const size_t end = win != std::string::npos ? win : over != std::string::npos ? over : got.size();
    const ScreenModel rolled = CallerScreen(got.substr(0, end));
    EXPECT_TRUE(FaceAt(rolled, 3) != 0 && FaceAt(rolled, 4) != 0) << "the caller's dice";
    const int player = FaceAt(rolled, 3) + FaceAt(rolled, 4);
    if (win != std::string::npos) {
      EXPECT_EQ(player, computer) << "a win needs equal sums";
      return Roll::kWin;
    }
    EXPECT_NE(player, computer) << "no match";
    return over != std::string::npos ? Roll::kLoss : Roll::kNoMatch;
  }

  // The table's pay, the jackpot for a single roll on 2 or 12, and the
  // bonus games of a single roll.
  static void Win(int sum, int rolls, int bet, Purse& purse) {
    if (rolls == 1 && Multiplier(sum, rolls) == 0) {
      purse.cash += purse.jackpot + bet;
      purse.jackpot = 100;
    } else {
      purse.cash += bet * Multiplier(sum, rolls);
    }
    if (rolls == 1) purse.games += BonusGames(sum);
  }

  bool AnswerPauses(int count) {
    for (int pause = 0; pause < count; ++pause) {
      if (!call_.WaitFor(") to Continue")) return false;
      call_.Send("\r");
    }
    return true;
  }

 private:
  Call call_;
};

// The node before the call: a player from yesterday, two months in the hall
// of fame, a list of two, a jackpot of 1000, this month already checked.
const std::vector<Score> kEarlierScores = {{2000, "Mary Major"}, {500, "Old Timer"}};
const std::string kOldTimer = PlayerRecord("OLD TIMER", "12-21-2026", 0, 0, 1500);
const std::string kFame = FameRecord(10, 26, "MARY MAJOR", 2000) + FameRecord(11, 26, kNoWinner, 0);

void SetUpNode(const PlayDir& dir) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"), {"0", "N", "50", "1000", "N", "NONE"});
  dir.Write("USER.DAT", kOldTimer);
  dir.Write("HOF.CHK", FameCheck(12, 26));
  dir.Write("HOF.DAT", kFame);
  dir.Write("JACKPOT.DAT", JackpotFile(1000));
  dir.Write("KNBOX.BUL", TopTenList(kEarlierScores));
  dir.Write("KNBOX.BLT", PlainBulletin(kEarlierScores, "12-01-2026", "09:15"));
  dir.Write("KNBOXG.BLT", AnsiBulletin(kEarlierScores, "12-01-2026", "09:15"));
}

void ExpectTopTenFiles(const PlayDir& dir, const Call& call, const std::vector<Score>& places) {
  const std::string hhmm = UpdateTimeIn(dir.Read("KNBOX.BLT"), kToday, call.FakeMinutesAtMost());
  EXPECT_EQ(dir.Read("KNBOX.BUL"), TopTenList(places));
  EXPECT_EQ(dir.Read("KNBOX.BLT"), PlainBulletin(places, kToday, hhmm));
  EXPECT_EQ(dir.Read("KNBOXG.BLT"), AnsiBulletin(places, kToday, hhmm));
}

TEST(GameCall, RoundsToAWinAndALossThenEveryCommandAndTheFilesLeft) {
  PlayDir dir;
  SetUpNode(dir);
  Purse purse{50, 1000, 1000};
  Outcomes seen;
  {
    GameCall game(dir);
    Call& call = game.call();
    ASSERT_TRUE(call.EnterGame()) << call.Received();
    ScreenModel screen = game.Screen();
    EXPECT_EQ(Field(screen, 15, 68), "50");
    EXPECT_EQ(Field(screen, 17, 63), "1000");
    EXPECT_EQ(Field(screen, 18, 63), "1000");

    // "S" before any bet of the call does nothing.
    size_t from = call.Received().size();
    ASSERT_TRUE(game.Command("S"));
    EXPECT_EQ(call.Received().find("How many rolls", from), std::string::npos);

    const int rolls_cycle[] = {5, 3, 1, 4, 2};
    for (int round = 0; round < 45 && (seen.wins == 0 || seen.losses == 0); ++round) {
      game.PlayRound(round == 0 ? "10" : "", rolls_cycle[round % 5], 10, purse, seen);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_GE(seen.wins, 1);
    ASSERT_GE(seen.losses, 1);

    // "B" and "S" while a bet is placed do nothing; the round then goes on.
    call.Send("S");
    ASSERT_TRUE(call.WaitFor("How many rolls to match? (1-5) "));
    ASSERT_TRUE(game.Command("1\r"));
    from = call.Received().size();
    ASSERT_TRUE(game.Command("B"));
    ASSERT_TRUE(game.Command("S"));
    EXPECT_EQ(call.Received().find("Bet How Much", from), std::string::npos);
    EXPECT_EQ(call.Received().find("How many rolls", from), std::string::npos);

    // "H" turns the hot keys off (a command then needs Enter) and on again;
    // "D" redraws the whole picture from a cleared screen.
    ASSERT_TRUE(game.Command("H"));
    EXPECT_EQ(game.Screen().RowText(6).substr(64, 3), "Off");
    const ScreenModel before_redraw = game.Screen();
    from = call.Received().size();
    ASSERT_TRUE(game.Command("D\r"));
    const ScreenModel redrawn = CallerScreen(call.Received().substr(from));
    for (int row = 1; row <= 20; ++row) {
      EXPECT_EQ(redrawn.RowText(row), before_redraw.RowText(row)) << "row " << row;
    }
    ASSERT_TRUE(game.Command("H\r"));
    EXPECT_EQ(game.Screen().RowText(6).substr(64, 3), "On ");

    // "T": the ANSI bulletin, then the hall of fame, then the play screen.
    call.Send("T");
    ASSERT_TRUE(call.WaitFor(" 1. Mary Major"));
    ASSERT_TRUE(game.AnswerPauses(1));
    ASSERT_TRUE(call.WaitFor("KNUCKLEBOX HALL OF FAME"));
    EXPECT_TRUE(call.WaitFor(" 10/26  MARY MAJOR" + std::string(20, ' ') + " 2000"));
    EXPECT_TRUE(call.WaitFor(" 11/26  *** No Winner ***" + std::string(13, ' ') + " 0"));
    ASSERT_TRUE(game.AnswerPauses(1));
    ASSERT_TRUE(call.WaitFor(CommandPrompt()));

    // "I" and "P": each screen file sent whole (its opening clear followed
    // by a cursor home), a pause, the play screen.
    const struct {
      const char* command;
      const char* file;
    } screens[] = {{"I", "INSTRUCT.REG"}, {"P", "PAYOFF.SCR"}};
    for (const auto& [command, file] : screens) {
      from = call.Received().size();
      call.Send(command);
      ASSERT_TRUE(game.AnswerPauses(1)) << file;
      ASSERT_TRUE(call.WaitFor(CommandPrompt())) << file;
      const std::string bytes = dir.Read(file);
      ASSERT_EQ(bytes.rfind("\x1b[2J", 0), 0u) << file;
      EXPECT_NE(call.Received().find("\x1b[2J\x1b[H" + bytes.substr(4), from), std::string::npos) << file;
      EXPECT_EQ(Field(game.Screen(), 17, 63), std::to_string(purse.cash)) << file;
    }

    // "Q" with the bet undecided: neither won nor lost.
    call.Send("Q");
    ASSERT_TRUE(call.WaitFor("       UPDATING HIGH SCORES..."));
    ASSERT_TRUE(game.AnswerPauses(3));
    EXPECT_EQ(call.Wait(), 0);

    EXPECT_EQ(dir.Read("USER.DAT"), kOldTimer + PlayerRecord("JOHN DOE", kToday, static_cast<int16_t>(purse.games),
                                                             purse.cash, std::max(1000, purse.cash)));
    EXPECT_EQ(dir.Read("JACKPOT.DAT"), JackpotFile(purse.jackpot));
    EXPECT_EQ(dir.Read("HOF.CHK"), FameCheck(12, 26));
    EXPECT_EQ(dir.Read("HOF.DAT"), kFame);
    ExpectTopTenFiles(dir, call, Entered(kEarlierScores, {purse.cash, "John Doe"}));
  }

  // Later the same day: the caller goes on with what was saved, and "E"
  // costs no game.
  GameCall game(dir);
  Call& call = game.call();
  ASSERT_TRUE(call.AnswerProbe());
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor("WELCOME BACK!! "));
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  const ScreenModel screen = game.Screen();
  EXPECT_EQ(Field(screen, 15, 68), std::to_string(purse.games));
  EXPECT_EQ(Field(screen, 17, 63), std::to_string(purse.cash));
  EXPECT_EQ(Field(screen, 18, 63), std::to_string(purse.jackpot));
  const size_t from = call.Received().size();
  ASSERT_TRUE(game.Command("S"));
  EXPECT_EQ(call.Received().find("How many rolls", from), std::string::npos) << "no bet yet in this call";
  call.Send("E");
  ASSERT_TRUE(game.AnswerPauses(3));
  EXPECT_EQ(call.Wait(), 62);
  EXPECT_EQ(dir.Read("USER.DAT"), kOldTimer + PlayerRecord("JOHN DOE", kToday, static_cast<int16_t>(purse.games),
                                                           purse.cash, std::max(1000, purse.cash)));
  EXPECT_EQ(dir.Read("JACKPOT.DAT"), JackpotFile(purse.jackpot));
  ExpectTopTenFiles(dir, call, Entered(kEarlierScores, {purse.cash, "John Doe"}));
}

}  // namespace
}  // namespace knbox::e2e
