// Rounds as the caller plays them: the bet and rolls dialogues with their
// messages, rolls to a win, a loss and the jackpot, and the ends of play.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/player_record.h"
#include "services/files/record_file.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/game_fixture.h"

namespace knbox::testing {
namespace {

// Plays rounds through the fixture with scripted answers and dice, then checks the game state, the
// caller's screen and the saved record. Answers and dice are queued before the command that uses
// them, because a command runs its whole dialogue or roll before it returns. Messages are looked
// up as they stood at a pause, since the game erases them afterwards. The last test leaves the
// script aside and samples the dice that are seeded from the clock.
constexpr uint8_t kLightRedOnBlack = 0x0C;
// Bit 7 of a text attribute is blink and the low four bits are the foreground, so this is 0x80
// plus yellow 0x0E, and the magenta below is 0x80 plus 0x0D.
constexpr uint8_t kBlinkYellow = 0x8E;
constexpr uint8_t kBlinkMagenta = 0x8D;
constexpr uint8_t kBlack = 0x00;

struct BetCase {
  const char* name;
  std::string answer;
  int32_t cash;
  std::string message;  // empty: accepted at once
  // Counts the visible text without the padding: "Invalid Bet Amount!" has 19 characters, although
  // the string shown is padded further.
  int erase;            // blanks that erase the message
  int32_t bet;          // the bet placed in the end
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BetCase.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const BetCase& c, std::ostream* os) { *os << c.name; }

class BetDialogue : public ::testing::TestWithParam<BetCase> {};

TEST_P(BetDialogue, RefusesWithItsMessageOrPlacesTheBet) {
  const BetCase& c = GetParam();
  GameFixture f;
  f.StartPlay(10, c.cash);
  f.Type({c.answer + "\r"});
  // A refused answer makes EnterBet ask again, so only those cases need a second bet in the queue.
  // The rolls question follows in either case.
  if (!c.message.empty()) f.Type({"100\r"});
  f.Type({"3\r"});
  f.game.EnterBet();

  EXPECT_EQ(f.game.state.BetPlaced, "Y");
  EXPECT_EQ(f.game.state.Bet, c.bet);
  EXPECT_EQ(f.game.state.NeverBet, "N");
  EXPECT_EQ(f.game.state.RollsChosen, 3);
  if (!c.message.empty()) {
    EXPECT_TRUE(f.ShownAtPause(c.message, 21, 20, kLightRedOnBlack)) << c.message;
  }
  const ScreenModel& screen = f.CallerScreen();
  // The number is drawn with a blank in front, so a bet of 100 is expected as " 100" and 10000
  // takes six columns.
  std::string bet_field = std::string(" ") + std::to_string(c.bet);
  EXPECT_EQ(RowPart(screen, 19, 68, static_cast<int>(bet_field.size())), bet_field);
  if (!c.message.empty()) {
    // The final screen cannot tell how many blanks were sent, so they are counted in the bytes on
    // the line.
    EXPECT_EQ(BlanksWrittenAfter(f.line.sent, c.message), static_cast<size_t>(c.erase));
  }
}

const std::string kInvalid = "Invalid Bet Amount!                ";
const std::string kTooMuch = "You don't have that much!           ";

// The 10000 limit is tested before the cash: 1e9 with 1000 in hand breaks both rules and gets the
// invalid message, while 1001 breaks only the second. A bet equal to the limit or to the cash is
// accepted, and 2.5 rounds to the even 2.
INSTANTIATE_TEST_SUITE_P(Answers, BetDialogue,
                         ::testing::Values(BetCase{"Zero", "0", 1000, kInvalid, 19, 100},
                                           BetCase{"Negative", "-5", 1000, kInvalid, 19, 100},
                                           BetCase{"Letters", "abc", 1000, kInvalid, 19, 100},
                                           BetCase{"AboveMaxBet", "10001", 20000, kInvalid, 19, 100},
                                           BetCase{"Exponent", "1e9", 1000, kInvalid, 19, 100},
                                           BetCase{"Hexadecimal", "&HFFFF", 1000, kInvalid, 19, 100},
                                           BetCase{"MinusZero", "-0", 1000, kInvalid, 19, 100},
                                           BetCase{"ThousandDigits", std::string(1000, '7'), 1000, kInvalid, 19, 100},
                                           BetCase{"MoreThanCash", "1001", 1000, kTooMuch, 25, 100},
                                           BetCase{"MaxBetWithEnoughCash", "10000", 10000, "", 0, 10000},
                                           BetCase{"EqualToCash", "1000", 1000, "", 0, 1000},
                                           BetCase{"HalfRoundsToEven", "2.5", 1000, "", 0, 2},
                                           BetCase{"BlanksAround", "  2.5  ", 1000, "", 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ChooseRolls refuses an answer outside 1 to 5 and asks again, then sets both the rolls left and
// the rolls chosen. The empty answer is a bare Enter, and it is refused too.
TEST(RollsDialogue, RepeatsUntilOneToFive) {
  for (const std::string bad : {"0", "6", "x", ""}) {
    GameFixture f;
    f.StartPlay(10, 1000);
    f.Type({bad + "\r", "3\r"});
    f.game.ChooseRolls();
    EXPECT_TRUE(f.ShownAtPause("Number must be from 1 to 5!       ", 21, 20, kLightRedOnBlack))
        << "answer \"" << bad << "\"";
    EXPECT_EQ(f.game.state.RollsLeft, 3) << "answer \"" << bad << "\"";
    EXPECT_EQ(f.game.state.RollsChosen, 3) << "answer \"" << bad << "\"";
    const ScreenModel& screen = f.CallerScreen();
    EXPECT_EQ(RowPart(screen, 16, 68, 3), " 3 ") << "answer \"" << bad << "\"";
    // 27 is the length of the message up to its exclamation mark, without the padding.
    EXPECT_EQ(BlanksWrittenAfter(f.line.sent, "Number must be from 1 to 5!       "), 27u);
  }
}

struct RoundCase {
  const char* name;
  DicePair computer;
  std::string bet, rolls;
  std::vector<DicePair> player;
  int32_t cash_before;
  int32_t want_cash, want_jackpot;
  // A win leaves the number of games alone apart from any bonus, and a loss takes one. The rolls
  // left are the chosen rolls minus those used.
  int16_t want_games, want_rolls_left;
  std::string message;
  int message_column;
  uint8_t message_attr;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class ScriptedRound : public ::testing::TestWithParam<RoundCase> {};

// Takes one round from the computer's dice through the bet to its settlement, with one R command
// for each of the player's pairs. The last R settles the round and also starts the next, so the
// checks see the old round's money beside the new round's dice.
TEST_P(ScriptedRound, PaysOrTakesAndStartsTheNextRound) {
  const RoundCase& c = GetParam();
  GameFixture f;
  f.StartPlay(10, c.cash_before, 1000);
  f.game.DrawPlayScreen();
  // NewRound takes the computer's dice from the queue, so they must be there before the call.
  f.Roll({c.computer});
  f.game.NewRound();
  f.Type({c.bet + "\r", c.rolls + "\r"});
  f.game.DoCommand("B");
  // The next round's pair must be queued behind the player's before the loop, because the final R
  // consumes both within one command.
  f.Roll(c.player);
  f.Roll({{2, 2}});  // the next round's computer dice
  for (size_t i = 0; i < c.player.size(); ++i) f.game.DoCommand("R");

  EXPECT_TRUE(f.dice.empty()) << "the next round has started";
  EXPECT_EQ(f.game.state.Cash, c.want_cash);
  EXPECT_EQ(f.game.state.Jackpot, c.want_jackpot);
  EXPECT_EQ(f.game.state.GamesLeft, c.want_games);
  EXPECT_EQ(f.game.state.RollsLeft, c.want_rolls_left);
  EXPECT_EQ(f.game.state.BetPlaced, "N");
  EXPECT_EQ(f.game.state.ComputerDice, (DicePair{2, 2}));
  EXPECT_TRUE(f.ShownAtPause(c.message, 17, c.message_column, c.message_attr)) << c.message;
  const ScreenModel& screen = f.CallerScreen();
  // The fields widen with their value: a cash of 2147483647 outgrows its four places, so the
  // comparisons below take their width from the text.
  const std::string cash = Field(c.want_cash, 4), games = Field(c.want_games, 2), rolls = Field(c.want_rolls_left, 1);
  EXPECT_EQ(RowPart(screen, 17, 63, static_cast<int>(cash.size())), cash);
  EXPECT_EQ(RowPart(screen, 15, 68, static_cast<int>(games.size())), games);
  EXPECT_EQ(RowPart(screen, 16, 68, static_cast<int>(rolls.size())), rolls);
  EXPECT_EQ(RowPart(screen, 17, c.message_column, static_cast<int>(c.message.size())),
            std::string(c.message.size(), ' '))
      << "the message is erased";
  // The player's dice are gone; the new round's computer dice are drawn.
  EXPECT_EQ(RowPart(screen, 12, 27, 21), std::string(21, ' '));
  // The computer's pair comes first. The zeros show that no dice of the player are on the screen.
  EXPECT_EQ(f.game.state.DrawnDice, (std::array<int16_t, 4>{2, 2, 0, 0}));
  // The settled round is in the caller's record already; his best cash
  // waits for the call's save.
  EXPECT_EQ(TempDir::Read(kPlayerFile), EncodePlayer({"JOHN DOE", "12-22-2026", c.want_games, c.want_cash, 1000}));
}

// WinOnSecondOfThree: 500 times 8 is 4000, and 1000 becomes 5000. A lost bet moves into the
// jackpot, so 250 turns 1000 and 1000 into 750 and 1250. The jackpot case adds the pot and the bet
// to the cash, 1000 + 1000 + 100 = 2100, and the pot starts again at 100. It needs a single roll:
// the same twelve with two rolls chosen pays 80 times the bet. In the last case the cash is 3647
// short of the limit, so winning on a bet of 10000 must stop there.
INSTANTIATE_TEST_SUITE_P(
    Rounds, ScriptedRound,
    ::testing::Values(
        // 3 rolls chosen, match on the second: the 3-roll column pays 8.
        RoundCase{"WinOnSecondOfThree",
                  {3, 4},
                  "500",
                  "3",
                  {{1, 1}, {1, 6}},
                  1000,
                  5000,
                  1000,
                  10,
                  1,
                  "YOU WIN !!",
                  35,
                  kBlinkYellow},
        // A match on the first roll still pays by the chosen column.
        RoundCase{
            "WinOnFirstOfThree", {6, 5}, "100", "3", {{5, 6}}, 1000, 5000, 1000, 10, 2, "YOU WIN !!", 35, kBlinkYellow},
        RoundCase{"SingleRollBonusGames",
                  {2, 1},
                  "10",
                  "1",
                  {{1, 2}},
                  1000,
                  2000,
                  1000,
                  14,
                  0,
                  "YOU WIN !!",
                  35,
                  kBlinkYellow},
        RoundCase{"LossFeedsTheJackpot",
                  {3, 4},
                  "250",
                  "1",
                  {{1, 1}},
                  1000,
                  750,
                  1250,
                  9,
                  0,
                  "GAME OVER...",
                  32,
                  kBlinkMagenta},
        RoundCase{"LossAfterAllRolls",
                  {6, 6},
                  "100",
                  "2",
                  {{1, 1}, {2, 1}},
                  1000,
                  900,
                  1100,
                  9,
                  0,
                  "GAME OVER...",
                  32,
                  kBlinkMagenta},
        RoundCase{
            "Jackpot", {1, 1}, "100", "1", {{1, 1}}, 1000, 2100, 100, 15, 0, "YOU WIN THE JACKPOT!!", 30, kBlinkYellow},
        RoundCase{"TwelveWithTwoRollsIsNoJackpot",
                  {6, 6},
                  "100",
                  "2",
                  {{6, 6}},
                  1000,
                  9000,
                  1000,
                  10,
                  1,
                  "YOU WIN !!",
                  35,
                  kBlinkYellow},
        // Cash stays at the top of its 32-bit field.
        RoundCase{"WinPastTheTopOfCash",
                  {5, 6},
                  "10000",
                  "1",
                  {{6, 5}},
                  2147480000,
                  2147483647,
                  1000,
                  14,
                  0,
                  "YOU WIN !!",
                  35,
                  kBlinkYellow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptedRound, JackpotFieldLosesTheLongerOldValue) {
  GameFixture f;
  f.StartPlay(10, 1000, 123456);
  f.game.DrawPlayScreen();
  f.Roll({{6, 6}});
  f.game.NewRound();
  f.Type({"5\r", "1\r"});
  f.game.DoCommand("B");
  // The second pair is for the round that starts once the jackpot is paid.
  f.Roll({{6, 6}, {3, 3}});
  f.game.DoCommand("R");
  // The new value is shorter than " 123456", so writing " 100" alone would leave 456 behind it.
  // The seven blanks prove the rest of the field was cleared.
  EXPECT_EQ(RowPart(f.CallerScreen(), 18, 63, 11), " 100       ");
  EXPECT_EQ(f.game.state.Cash, 1000 + 123456 + 5);
}

// Reads the caller's USER.DAT record 1.
PlayerRecord SavedPlayer() {
  RecordFile file(kPlayerFile, kPlayerRecordLength, RecordFile::Access::kRead);
  return DecodePlayer(file.Read(1));
}

// The command runs inside Run because losing the last game ends play, and the result must then
// differ from -1. No dice are queued for another round, as none begins.
TEST(EndOfPlay, LastGameLostWithCashLeft) {
  GameFixture f;
  f.StartPlay(1, 1000);
  f.Roll({{3, 4}});
  f.game.NewRound();
  f.Type({"100\r", "1\r"});
  f.game.DoCommand("B");
  f.Roll({{1, 1}});
  EXPECT_NE(f.Run([&] { f.game.DoCommand("R"); }), -1);
  EXPECT_TRUE(f.ShownAtPause("SORRY, NO GAMES LEFT...", 17, 27, kBlinkMagenta));
  PlayerRecord saved = SavedPlayer();
  EXPECT_EQ(saved.GamesLeft, 0);
  EXPECT_EQ(saved.Cash, 900);
  // The best cash stays at 1000, since the loss leaves only 900.
  EXPECT_EQ(saved.BestCash, 1000);
}

// Play ends on empty cash even though four games remain; the game just lost is still counted off.
TEST(EndOfPlay, LastCashLost) {
  GameFixture f;
  f.StartPlay(5, 300);
  f.Roll({{3, 4}});
  f.game.NewRound();
  f.Type({"300\r", "1\r"});
  f.game.DoCommand("B");
  f.Roll({{1, 1}});
  EXPECT_NE(f.Run([&] { f.game.DoCommand("R"); }), -1);
  EXPECT_TRUE(f.ShownAtPause("YOU ARE BROKE TODAY.. TRY AGAIN TOMORROW", 17, 12, kBlinkMagenta));
  PlayerRecord saved = SavedPlayer();
  EXPECT_EQ(saved.GamesLeft, 4);
  EXPECT_EQ(saved.Cash, 0);
  EXPECT_TRUE(f.dice.empty());
}

// With no cash the bet command ends play before asking anything, so no answer is queued. The
// record is saved on this way out as well.
TEST(EndOfPlay, BetWithNoCashLeaves) {
  GameFixture f;
  f.StartPlay(5, 0);
  EXPECT_NE(f.Run([&] { f.game.DoCommand("B"); }), -1);
  EXPECT_TRUE(f.ShownAtPause("You're Out Of Money.. BYE! ", 21, 20, kLightRedOnBlack));
  EXPECT_EQ(SavedPlayer().Cash, 0);
}

TEST(SameBet, DoesNothingBeforeAnyBet) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.game.DoCommand("S");
  EXPECT_EQ(f.game.state.BetPlaced, "N");
  // The clock's count of waits stands in for questions: it would rise if the game had waited for
  // an answer.
  EXPECT_EQ(f.clock.waits, 0) << "no question was asked";
}

TEST(SameBet, PlacesTheLastBetAgainOrAsksForANewOne) {
  struct Case {
    const char* name;
    int32_t cash_after_loss;
    bool asks_for_bet;
  } cases[] = {{"enough cash", 1500, false}, {"too little cash", 400, true}};
  for (const Case& c : cases) {
    GameFixture f;
    // The first round loses 500, so starting with 500 more lands on the wanted cash: 2000 becomes
    // 1500, and 900 becomes 400.
    f.StartPlay(10, c.cash_after_loss + 500);
    f.Roll({{3, 4}});
    f.game.NewRound();
    f.Type({"500\r", "1\r"});
    f.game.DoCommand("B");
    f.Roll({{1, 1}, {3, 4}});
    f.game.DoCommand("R");
    // An assertion that stops the test, because the same-bet checks mean nothing if the first
    // round left a different cash.
    ASSERT_EQ(f.game.state.Cash, c.cash_after_loss) << "case " << c.name;
    // 400 no longer covers the last bet of 500, so the game says so and asks for a new amount. The
    // rolls are asked for in both cases.
    if (c.asks_for_bet) f.Type({"200\r"});
    f.Type({"2\r"});
    f.game.DoCommand("S");
    EXPECT_EQ(f.game.state.BetPlaced, "Y") << "case " << c.name;
    EXPECT_EQ(f.game.state.Bet, c.asks_for_bet ? 200 : 500) << "case " << c.name;
    EXPECT_EQ(f.game.state.RollsChosen, 2) << "case " << c.name;
    EXPECT_EQ(f.ShownAtPause(kTooMuch, 21, 20, kLightRedOnBlack), c.asks_for_bet) << "case " << c.name;
  }
}

// A roll command without a bet shows its message and goes on to the bet and rolls dialogues. It
// does not roll afterwards: the four chosen rolls are still left.
TEST(Commands, RollWithoutBetAsksForOne) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.Type({"50\r", "4\r"});
  f.game.DoCommand("R");
  EXPECT_TRUE(f.ShownAtPause("Enter A Bet First.. ", 21, 20, kLightRedOnBlack));
  EXPECT_EQ(f.game.state.Bet, 50);
  EXPECT_EQ(f.game.state.RollsLeft, 4);
  EXPECT_TRUE(f.dice.empty()) << "no dice were rolled";
}

TEST(Commands, BetAndSameBetWhileABetIsPlacedDoNothing) {
  GameFixture f;
  f.StartPlay(10, 1000);
  f.Type({"50\r", "4\r"});
  f.game.DoCommand("B");
  // Taken after the first bet, whose own questions already raised the count, so only the two
  // repeated commands can change it.
  const int64_t waits = f.clock.waits;
  f.game.DoCommand("B");
  f.game.DoCommand("S");
  EXPECT_EQ(f.clock.waits, waits) << "no question was asked";
  EXPECT_EQ(f.game.state.Bet, 50);
  EXPECT_EQ(f.game.state.RollsLeft, 4);
}

TEST(ClockDice, EveryFaceComesUpAndPairsAtOneInstantDiffer) {
  // The fake clock stands still: only the monotonic mix and the pair count
  // separate the seeds.
  GameFixture f;
  ClockDice dice(f.clock);
  // Seven slots let a face from 1 to 6 be its own index; slot 0 stays unused.
  std::array<int, 7> first{}, second{};
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < 600; ++i) {
    DicePair pair = dice();
    // These range checks must stop the test, since the faces index the arrays just below.
    ASSERT_GE(pair.first, 1);
    ASSERT_LE(pair.first, 6);
    ASSERT_GE(pair.second, 1);
    ASSERT_LE(pair.second, 6);
    ++first[static_cast<size_t>(pair.first)];
    ++second[static_cast<size_t>(pair.second)];
    pairs.insert({pair.first, pair.second});
  }
  for (int face = 1; face <= 6; ++face) {
    // 600 throws give about 100 of each face, so a floor of 50 leaves room for chance while still
    // catching a lopsided die.
    EXPECT_GT(first[static_cast<size_t>(face)], 50) << "first die, face " << face;
    EXPECT_GT(second[static_cast<size_t>(face)], 50) << "second die, face " << face;
  }
  EXPECT_EQ(pairs.size(), 36u) << "every pair of faces comes up";
}

}  // namespace
}  // namespace knbox::testing
