// Many nodes on one play directory, pressing keys at the same moment: new
// players, the first calls of a month, a jackpot and a top ten played for
// by ten at once, one player on two nodes, a caller who hangs up, and a
// node killed in the middle of its call.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/console/screen_model.h"
#include "services/text_helpers.h"
#include "tests/e2e/call.h"
#include "tests/e2e/fault_support.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/nodes.h"

namespace knbox::e2e {
namespace {

using fault::Field;
using fault::ListedPlaces;
using fault::Players;
using fault::StoredJackpot;
using fault::StoredPlayer;

const char* kFast = "@2026-12-22 10:00:00 x10";
const char* kToday = "12-22-2026";
const char* kOnAnotherNode = "YOU ARE ALREADY PLAYING ON ANOTHER NODE!";

std::vector<std::string> Callers(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("Player " + std::to_string(100 + i).substr(1));
  return names;
}

// The first command prompt on every node, the nodes released from the
// intro screen together.
void EnterTogether(Nodes& nodes) {
  ASSERT_TRUE(nodes.AllAtIntro());
  nodes.SendAll("\r");
  std::string why;
  ASSERT_TRUE(nodes.AllShow(CommandPrompt(), why)) << why;
}

// "Q" and the three pauses of the way out.
void Quit(Call& call) {
  call.Send("Q");
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(call.WaitFor(") to Continue"));
    call.Send("\r");
  }
  EXPECT_EQ(call.Wait(), 0);
}

// "Q" on every node at once and the three pauses of the way out.
void QuitTogether(Nodes& nodes) {
  nodes.SendAll("Q");
  std::string why;
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(nodes.AllShow(") to Continue", why)) << why;
    nodes.SendAll("\r");
  }
  for (int code : nodes.WaitAll()) EXPECT_EQ(code, 0);
}

std::string Names(const std::vector<StoredPlayer>& players) {
  std::string names;
  for (const StoredPlayer& p : players) names += p.name + ";";
  return names;
}

TEST(SharedDirectory, TwelveNewPlayersAtOneMomentEachGetARecordOfTheirOwn) {
  PlayDir dir;
  dir.Write("HOF.CHK", FameCheck(12, 26));
  const std::vector<std::string> callers = Callers(12);
  Nodes nodes(dir, callers, kFast);
  EnterTogether(nodes);
  if (::testing::Test::HasFatalFailure()) return;
  QuitTogether(nodes);

  std::vector<StoredPlayer> players = Players(dir);
  ASSERT_EQ(players.size(), 12u) << Names(players);
  std::set<std::string> names;
  for (const StoredPlayer& p : players) {
    names.insert(p.name);
    // "Q" as the first command costs a game.
    EXPECT_EQ(p.date, kToday) << p.name;
    EXPECT_EQ(p.games, 9) << p.name;
    EXPECT_EQ(p.cash, 1000) << p.name;
    EXPECT_EQ(p.best, 1000) << p.name;
  }
  for (const std::string& caller : callers) EXPECT_EQ(names.count(UpperCase(caller)), 1u) << caller;
  // Ten of the twelve are listed, each once, with the 1000 they left with.
  std::set<std::string> listed;
  for (const Score& place : ListedPlaces(dir)) {
    EXPECT_EQ(place.score, 1000) << place.name;
    EXPECT_EQ(names.count(UpperCase(place.name)), 1u) << place.name;
    listed.insert(place.name);
  }
  EXPECT_EQ(listed.size(), 10u);
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

TEST(SharedDirectory, AMonthChangeOnEightNodesCrownsOneChampion) {
  PlayDir dir;
  dir.Write("HOF.CHK", FameCheck(11, 26));
  dir.Write("HOF.DAT", FameRecord(10, 26, "MARY MAJOR", 2000));
  dir.Write("USER.DAT", PlayerRecord("ANN ARBOR", "11-02-2026", 0, 300, 1500) +
                            PlayerRecord("BOB SMITH", "11-20-2026", 4, 900, 2500));
  dir.Write("KNBOX.BUL", TopTenList({{2500, "Bob Smith"}, {1500, "Ann Arbor"}}));
  const std::vector<std::string> callers = Callers(8);
  Nodes nodes(dir, callers, kFast);
  EnterTogether(nodes);
  if (::testing::Test::HasFatalFailure()) return;
  int maintained = 0;
  for (size_t i = 0; i < nodes.Count(); ++i) {
    maintained += nodes[i].Received().find("Performing Hall Of Fame Maintenance..") != std::string::npos;
  }
  EXPECT_EQ(maintained, 1) << "nodes that ran the maintenance";
  QuitTogether(nodes);

  EXPECT_EQ(dir.Read("HOF.DAT"), FameRecord(10, 26, "MARY MAJOR", 2000) + FameRecord(11, 26, "BOB SMITH", 2500));
  EXPECT_EQ(dir.Read("HOF.CHK"), FameCheck(12, 26));
  std::vector<StoredPlayer> players = Players(dir);
  std::set<std::string> names;
  for (const StoredPlayer& p : players) names.insert(p.name);
  EXPECT_EQ(players.size(), 8u) << Names(players);
  for (const std::string& caller : callers) EXPECT_EQ(names.count(UpperCase(caller)), 1u) << caller;
  // Last month's list went with the month: the eight are listed alone.
  std::set<std::string> listed;
  for (const Score& place : ListedPlaces(dir)) {
    if (place.name != "NO NAME") listed.insert(UpperCase(place.name));
  }
  EXPECT_EQ(listed, names);
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

// A call of the old month is still on when another node's call starts the
// new one: it leaves into the new month's USER.DAT, under his name.
TEST(SharedDirectory, ACallAcrossTheMonthChangeSavesIntoTheNewMonth) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(11, 26));
  dir.Write("USER.DAT", PlayerRecord("ANN ARBOR", "11-02-2026", 0, 300, 1500));
  std::unique_ptr<Call> late = StartNode(dir, 1, "John Doe", "@2026-11-30 23:50:00 x10");
  ASSERT_TRUE(late->EnterGame()) << late->Received();
  std::unique_ptr<Call> first = StartNode(dir, 2, "Jane Roe", "@2026-12-01 10:00:00 x10");
  ASSERT_TRUE(first->EnterGame()) << first->Received();
  EXPECT_NE(first->Received().find("Performing Hall Of Fame Maintenance.."), std::string::npos);
  Quit(*late);
  Quit(*first);
  EXPECT_EQ(dir.Read("HOF.DAT"), FameRecord(11, 26, "ANN ARBOR", 1500));
  EXPECT_EQ(dir.Read("USER.DAT"), PlayerRecord("JANE ROE", "12-01-2026", 9, 1000, 1000) +
                                      PlayerRecord("JOHN DOE", "11-30-2026", 9, 1000, 1000));
  std::set<std::string> listed;
  for (const Score& place : ListedPlaces(dir)) {
    if (place.name != "NO NAME") listed.insert(place.name);
  }
  EXPECT_EQ(listed, (std::set<std::string>{"Jane Roe", "John Doe"}));
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

// One node's round, judged by the round's end message.
struct NodeRound {
  int bet = 0;
  bool over = false;
  bool lost = false;
};

TEST(SharedDirectory, TenPlayersAtOnceKeepEveryLostBetInTheJackpotAndAllAreListed) {
  PlayDir dir;
  dir.Write("HOF.CHK", FameCheck(12, 26));
  Nodes nodes(dir, Callers(10), kFast);
  EnterTogether(nodes);
  if (::testing::Test::HasFatalFailure()) return;
  int32_t lost_bets = 0;
  std::string why;
  for (int round = 0; round < 3; ++round) {
    std::vector<NodeRound> rounds(nodes.Count());
    nodes.SendAll("B");
    ASSERT_TRUE(nodes.AllShow("Bet How Much? $(1 - 10000) ", why)) << why;
    for (size_t i = 0; i < nodes.Count(); ++i) {
      rounds[i].bet = static_cast<int>(10 * (i + 1) + round);
      nodes[i].Send(std::to_string(rounds[i].bet) + "\r");
    }
    ASSERT_TRUE(nodes.AllShow("How many rolls to match? (1-5) ", why)) << why;
    // Two rolls: only a single roll can win the jackpot.
    nodes.SendAll("2\r");
    ASSERT_TRUE(nodes.AllShow(CommandPrompt(), why)) << why;
    for (int roll = 0; roll < 2; ++roll) {
      std::vector<size_t> from(nodes.Count());
      for (size_t i = 0; i < nodes.Count(); ++i) {
        from[i] = nodes[i].Received().size();
        if (!rounds[i].over) nodes[i].Send("R");
      }
      for (size_t i = 0; i < nodes.Count(); ++i) {
        if (rounds[i].over) continue;
        ASSERT_TRUE(nodes[i].WaitFor(CommandPrompt())) << "node " << i + 1;
        const std::string& seen = nodes[i].Received();
        const bool win = seen.find("YOU WIN !!", from[i]) != std::string::npos;
        const bool loss = seen.find("GAME OVER...", from[i]) != std::string::npos;
        rounds[i].over = win || loss;
        rounds[i].lost = loss;
      }
    }
    for (const NodeRound& r : rounds) {
      EXPECT_TRUE(r.over);
      if (r.lost) lost_bets += r.bet;
    }
  }
  QuitTogether(nodes);

  EXPECT_EQ(StoredJackpot(dir), 100 + lost_bets);
  const std::vector<StoredPlayer> players = Players(dir);
  ASSERT_EQ(players.size(), 10u) << Names(players);
  std::map<std::string, int32_t> cash;
  for (const StoredPlayer& p : players) cash[p.name] = p.cash;
  const std::vector<Score> places = ListedPlaces(dir);
  ASSERT_EQ(places.size(), 10u);
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string name = UpperCase(places[i].name);
    ASSERT_EQ(cash.count(name), 1u) << places[i].name << " is listed";
    EXPECT_EQ(places[i].score, cash[name]) << name;
    if (i > 0) {
      EXPECT_GE(places[i - 1].score, places[i].score) << "place " << i + 1;
    }
    cash.erase(name);
  }
  EXPECT_TRUE(cash.empty()) << cash.size() << " players not listed";
}

TEST(SharedDirectory, TheSamePlayerOnASecondNodeIsSentAwayAndChangesNothing) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  dir.Write("USER.DAT", PlayerRecord("JANE ROE", "12-22-2026", 4, 800, 900));
  dir.Write("JACKPOT.DAT", JackpotFile(1000));
  std::unique_ptr<Call> first = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(first->EnterGame()) << first->Received();
  const std::string user_dat = dir.Read("USER.DAT");
  ASSERT_EQ(user_dat.size(), 100u);

  std::unique_ptr<Call> second = StartNode(dir, 2, "JOHN DOE", kFast);
  ASSERT_TRUE(second->AnswerProbe());
  ASSERT_TRUE(second->WaitFor("Press "));
  second->Send("\r");
  EXPECT_TRUE(second->WaitFor(kOnAnotherNode));
  EXPECT_EQ(second->Wait(), 0);
  // Centred on row 12 in yellow, as the ledger's other messages.
  const ScreenModel refused = CallerScreen(second->Received());
  const std::string row = refused.RowText(12);
  const size_t column = row.find(kOnAnotherNode);
  ASSERT_NE(column, std::string::npos) << row;
  EXPECT_EQ(column + 1, (80 - std::string(kOnAnotherNode).size()) / 2) << row;
  EXPECT_EQ(refused.Cell(12, static_cast<int>(column) + 1).attr, 0x0E);
  EXPECT_EQ(dir.Read("USER.DAT"), user_dat);
  EXPECT_EQ(dir.Read("JACKPOT.DAT"), JackpotFile(1000));
  EXPECT_FALSE(dir.Exists("KNBOX.BUL")) << "the second node entered no score";

  // The first node's call goes on and saves as usual.
  Quit(*first);
  EXPECT_EQ(dir.Read("USER.DAT"),
            PlayerRecord("JANE ROE", "12-22-2026", 4, 800, 900) + PlayerRecord("JOHN DOE", kToday, 9, 1000, 1000));
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

// The refusal stays on the caller's screen, the farewell not in its burst:
// until he presses a key (the door's clock standing still meanwhile), or
// until its time has passed. The call log says it was a refusal.
TEST(SharedDirectory, TheRefusalOfASecondNodeStaysUntilAKeyOrItsTime) {
  for (const bool key : {true, false}) {
    PlayDir dir;
    dir.AddBundledScreens();
    dir.Write("HOF.CHK", FameCheck(12, 26));
    std::unique_ptr<Call> first = StartNode(dir, 1, "John Doe", kFast);
    ASSERT_TRUE(first->EnterGame()) << first->Received();
    SteppedClock clock(dir, "2026-12-22 10:00:00");
    std::unique_ptr<Call> second = StartNode(dir, 2, "John Doe", "", 60, kNodeGameItems, {}, &clock);
    ASSERT_TRUE(second->AnswerProbe());
    ASSERT_TRUE(second->WaitFor("Press "));
    second->Send("\r");
    ASSERT_TRUE(second->WaitFor(kOnAnotherNode));
    ASSERT_TRUE(second->WaitFor("Press a key to return to the BBS"));
    EXPECT_EQ(second->Received().find("Thank you for using"), std::string::npos) << "the farewell came with it";
    if (key) {
      second->Send(" ");
    } else {
      clock.Set("2026-12-22 10:00:16");
    }
    EXPECT_TRUE(second->WaitFor("Thank you for using")) << key;
    EXPECT_EQ(second->Wait(), 0) << key;
    const std::string log = dir.Read("KNBOX.LOG");
    EXPECT_NE(log.find("node 2: call from John Doe ended after 0 minutes: refused: already playing on another node\n"),
              std::string::npos)
        << log;
    first->HangUp();
    EXPECT_EQ(first->Wait(), 0);
  }
}

struct CutShort {
  const char* name;
  int signal;        // 0: the caller hangs up
  int minutes_left;  // 2: the call runs out of time (at one minute left)
};

TEST(SharedDirectory, ACallCutShortOnANewDayKeepsTheGamesAndCashItHad) {
  const CutShort endings[] = {
      {"hang-up", 0, 60}, {"SIGHUP", SIGHUP, 60}, {"SIGTERM", SIGTERM, 60}, {"time limit", 0, 2}};
  for (const CutShort& ending : endings) {
    PlayDir dir;
    dir.AddBundledScreens();
    dir.Write("HOF.CHK", FameCheck(12, 26));
    // Yesterday's call used everything up.
    dir.Write("USER.DAT", PlayerRecord("JOHN DOE", "12-21-2026", 0, 0, 1500));
    std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast, ending.minutes_left);
    ASSERT_TRUE(call->EnterGame()) << ending.name << "\n" << call->Received();
    call->Send("B");
    ASSERT_TRUE(call->WaitFor("Bet How Much? $(1 - 10000) ")) << ending.name;
    call->Send("100\r");
    ASSERT_TRUE(call->WaitFor("How many rolls to match? (1-5) ")) << ending.name;
    call->Send("5\r");
    ASSERT_TRUE(call->WaitFor(CommandPrompt())) << ending.name;
    call->Send("R");
    ASSERT_TRUE(call->WaitFor(CommandPrompt())) << ending.name;
    const ScreenModel screen = CallerScreen(call->Received());
    const std::string games = Field(screen, 15, 68), cash = Field(screen, 17, 63);
    if (ending.minutes_left == 2) {
      // The time check ends the call at one minute left.
    } else if (ending.signal) {
      call->Signal(ending.signal);
    } else {
      call->HangUp();
    }
    EXPECT_EQ(call->Wait(Call::Ms(60000)), 0) << ending.name;
    const std::vector<StoredPlayer> players = Players(dir);
    ASSERT_EQ(players.size(), 1u) << ending.name;
    EXPECT_EQ(players[0].date, kToday) << ending.name;
    EXPECT_EQ(std::to_string(players[0].games), games) << ending.name;
    EXPECT_EQ(std::to_string(players[0].cash), cash) << ending.name;
    EXPECT_EQ(players[0].best, std::max(1500, players[0].cash)) << ending.name;
    const std::vector<Score> places = ListedPlaces(dir);
    ASSERT_FALSE(places.empty()) << ending.name;
    EXPECT_EQ(places[0].name, "John Doe") << ending.name;
    EXPECT_EQ(std::to_string(places[0].score), cash) << ending.name;

    // The next call of the day goes on from there.
    std::unique_ptr<Call> again = StartNode(dir, 1, "John Doe", kFast);
    ASSERT_TRUE(again->EnterGame()) << ending.name << "\n" << again->Received();
    EXPECT_NE(again->Received().find("WELCOME BACK!! "), std::string::npos) << ending.name;
    const ScreenModel next = CallerScreen(again->Received());
    EXPECT_EQ(Field(next, 15, 68), games) << ending.name;
    EXPECT_EQ(Field(next, 17, 63), cash) << ending.name;
    again->HangUp();
    EXPECT_EQ(again->Wait(), 0) << ending.name;
    EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << ending.name << ": " << dir.Read("PORTICO.ERR");
  }
}

// A node that never lets go of the ledger: the next call waits its few
// seconds, then ends in the error trap naming the file, instead of hanging.
TEST(SharedDirectory, ALockNeverGrantedEndsTheCallNamingTheFile) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  dir.Write("USER.DAT", PlayerRecord("JANE ROE", kToday, 4, 800, 900));
  const int held = open(dir.File("USER.DAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The ledger's gate: one byte at 2^40, far past any record.
  struct flock gate {};
  gate.l_type = F_WRLCK;
  gate.l_whence = SEEK_SET;
  gate.l_start = int64_t{1} << 40;
  gate.l_len = 1;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &gate), 0);
  std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(call->AnswerProbe());
  ASSERT_TRUE(call->WaitFor("Press "));
  call->Send("\r");
  EXPECT_EQ(call->Wait(), 0);
  close(held);
  EXPECT_NE(dir.Read("PORTICO.ERR").find("Portico: ERROR #  70 "), std::string::npos) << dir.Read("PORTICO.ERR");
  const std::string log = dir.Read("KNBOX.LOG");
  EXPECT_NE(log.find("USER.DAT"), std::string::npos) << log;
  EXPECT_NE(log.find("locked by another node"), std::string::npos) << log;
  EXPECT_EQ(dir.Read("USER.DAT"), PlayerRecord("JANE ROE", kToday, 4, 800, 900));
}

// An exclusive lock on the whole of a file in the play directory, as a
// node that stalls while holding it keeps it.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
  }
  ~HeldFile() {
    if (fd_ >= 0) close(fd_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// A node stalls holding JACKPOT.DAT while a caller plays: the next round
// that needs the jackpot ends his call through the error trap, which keeps
// every round he settled, in USER.DAT and in the top ten, as a call cut
// short does. The round that failed is neither shown settled nor saved.
TEST(SharedDirectory, ALockHeldPastTheBoundMidGameKeepsWhatWasPlayed) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  dir.Write("JACKPOT.DAT", JackpotFile(1000));
  std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(call->EnterGame()) << call->Received();
  bool lost = false;
  ASSERT_TRUE(fault::PlayRound(*call, 100, 5, lost)) << call->SinceMark();
  const std::string jackpot = dir.Read("JACKPOT.DAT");
  HeldFile stalled(dir.File("JACKPOT.DAT"));
  ASSERT_TRUE(stalled.Held());

  // One roll a round: a loss, or a win of the jackpot, needs JACKPOT.DAT;
  // any other win is settled without it.
  fault::ShownPlay before{};
  size_t failing_round_from = 0;
  for (int round = 0; round < 40 && call->Running(); ++round) {
    before = fault::PlayShown(*call);
    call->Send("B");
    ASSERT_TRUE(call->WaitFor("Bet How Much? $(1 - 10000) "));
    call->Send("100\r");
    ASSERT_TRUE(call->WaitFor("How many rolls to match? (1-5) "));
    call->Send("1\r");
    ASSERT_TRUE(call->WaitFor(CommandPrompt()));
    failing_round_from = call->Received().size();
    call->Send("R");
    ASSERT_TRUE(call->WaitUntil([&] { return call->SinceMark().find(CommandPrompt()) != std::string::npos; }) ||
                !call->Running());
    call->Mark();
  }
  EXPECT_EQ(call->Wait(), 0);
  const std::string last_round = call->Received().substr(failing_round_from);
  EXPECT_EQ(last_round.find("GAME OVER..."), std::string::npos) << "a loss shown that was never settled";
  EXPECT_EQ(last_round.find("YOU WIN"), std::string::npos) << "a win shown that was never settled";
  EXPECT_NE(dir.Read("PORTICO.ERR").find("Portico: ERROR #  70 "), std::string::npos) << dir.Read("PORTICO.ERR");
  EXPECT_NE(dir.Read("KNBOX.LOG").find("JACKPOT.DAT"), std::string::npos) << dir.Read("KNBOX.LOG");

  const std::vector<StoredPlayer> players = Players(dir);
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(std::to_string(players[0].games), before.games);
  EXPECT_EQ(std::to_string(players[0].cash), before.cash);
  EXPECT_EQ(players[0].best, std::max(1000, players[0].cash));
  const std::vector<Score> places = ListedPlaces(dir);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places[0].name, "John Doe");
  EXPECT_EQ(std::to_string(places[0].score), before.cash);
  EXPECT_EQ(dir.Read("JACKPOT.DAT"), jackpot);
}

// The month's first call is killed in its maintenance, while it waits for
// the ledger (before the champion is crowned) or for the top-ten list
// (after the ledger was set aside); the next node finishes the month:
// one row for it with the right champion, and a fresh ledger.
TEST(SharedDirectory, ANodeKilledInTheMonthsMaintenanceLeavesOneRowForTheMonth) {
  for (const char* stalled_on : {"USER.DAT", "KNBOX.BUL"}) {
    PlayDir dir;
    dir.AddBundledScreens();
    dir.Write("HOF.CHK", FameCheck(11, 26));
    dir.Write("HOF.DAT", FameRecord(10, 26, "MARY MAJOR", 2000));
    dir.Write("USER.DAT", PlayerRecord("ANN ARBOR", "11-02-2026", 0, 300, 1500) +
                              PlayerRecord("BOB SMITH", "11-20-2026", 4, 900, 2500));
    dir.Write("KNBOX.BUL", TopTenList({{2500, "Bob Smith"}, {1500, "Ann Arbor"}}));
    {
      HeldFile stalled(dir.File(stalled_on));
      ASSERT_TRUE(stalled.Held()) << stalled_on;
      // Real time: the killed node waits its five seconds for the lock.
      std::unique_ptr<Call> killed = StartNode(dir, 1, "Jane Roe", "@2026-12-01 10:00:00");
      ASSERT_TRUE(killed->AnswerProbe()) << stalled_on;
      ASSERT_TRUE(killed->WaitFor("Press ")) << stalled_on;
      killed->Send("\r");
      ASSERT_TRUE(killed->WaitFor("Performing Hall Of Fame Maintenance..")) << stalled_on;
      killed->Signal(SIGKILL);
      EXPECT_EQ(killed->Wait(), 128 + SIGKILL) << stalled_on;
    }
    std::unique_ptr<Call> next = StartNode(dir, 2, "John Doe", "@2026-12-01 10:05:00 x10");
    ASSERT_TRUE(next->EnterGame()) << stalled_on << "\n" << next->Received();
    Quit(*next);
    EXPECT_EQ(dir.Read("HOF.DAT"), FameRecord(10, 26, "MARY MAJOR", 2000) + FameRecord(11, 26, "BOB SMITH", 2500))
        << stalled_on;
    EXPECT_EQ(dir.Read("HOF.CHK"), FameCheck(12, 26)) << stalled_on;
    EXPECT_EQ(dir.Read("USER.DAT"), PlayerRecord("JOHN DOE", "12-01-2026", 9, 1000, 1000)) << stalled_on;
    EXPECT_EQ(ListedPlaces(dir)[0].name, "John Doe") << stalled_on;
    EXPECT_FALSE(dir.Exists(".USER.DAT.old")) << stalled_on;
    EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << stalled_on << ": " << dir.Read("PORTICO.ERR");
  }
}

// A node holds the record after the ledger's end, as one does whose
// player's record a restored, shorter USER.DAT left behind: a new player
// takes the record after it rather than being turned away.
TEST(SharedDirectory, ANewPlayerWhoMeetsAHeldRecordTakesTheNext) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  const std::string jane = PlayerRecord("JANE ROE", kToday, 4, 800, 900);
  dir.Write("USER.DAT", jane);
  const int held = open(dir.File("USER.DAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct flock second {};
  second.l_type = F_WRLCK;
  second.l_whence = SEEK_SET;
  second.l_start = 50;
  second.l_len = 50;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &second), 0);
  std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(call->EnterGame()) << call->Received();
  EXPECT_EQ(call->Received().find(kOnAnotherNode), std::string::npos);
  Quit(*call);
  close(held);
  EXPECT_EQ(dir.Read("USER.DAT"), jane + std::string(50, '\0') + PlayerRecord("JOHN DOE", kToday, 9, 1000, 1000));
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

TEST(SharedDirectory, ANodeKilledInItsCallHoldsNothingBack) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  std::unique_ptr<Call> killed = StartNode(dir, 1, "John Doe", kFast);
  std::unique_ptr<Call> other = StartNode(dir, 2, "Jane Roe", kFast);
  ASSERT_TRUE(killed->EnterGame()) << killed->Received();
  ASSERT_TRUE(other->EnterGame()) << other->Received();
  killed->Signal(SIGKILL);
  EXPECT_EQ(killed->Wait(), 128 + SIGKILL);

  // The same player on another node is let in at once: the record the
  // killed node held is free, and holds what its start-up wrote.
  std::unique_ptr<Call> again = StartNode(dir, 3, "John Doe", kFast);
  ASSERT_TRUE(again->EnterGame()) << again->Received();
  EXPECT_NE(again->Received().find("WELCOME BACK!! "), std::string::npos);
  EXPECT_EQ(again->Received().find(kOnAnotherNode), std::string::npos);
  // The other node plays and leaves as usual.
  Quit(*other);
  Quit(*again);
  EXPECT_EQ(dir.Read("USER.DAT"),
            PlayerRecord("JOHN DOE", kToday, 9, 1000, 1000) + PlayerRecord("JANE ROE", kToday, 9, 1000, 1000));
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

}  // namespace
}  // namespace knbox::e2e
