// Calls cut short: the caller hangs up at each prompt of a scripted call,
// or the BBS sends SIGHUP or SIGTERM at a moment of the call. Every time the
// drop file is written back, the door exits 0, the line's and the console's
// terminal settings are as the door found them, and USER.DAT and JACKPOT.DAT
// hold what an interrupted call leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include "tests/e2e/fault_support.h"

namespace knbox::e2e {
namespace {

using namespace fault;

struct Ending {
  const char* name;
  int signal;  // 0: the caller hangs up
};

// checks_line: the line's pseudo-terminal is still there to look at (the
// caller did not hang up).
void CheckCallEnded(const PlayDir& dir, Call& call, const std::string& prompt, bool checks_line,
                    const std::string& label) {
  EXPECT_EQ(call.Wait(), 0) << label;
  EXPECT_TRUE(WrittenBack(dir)) << label;
  EXPECT_NE(dir.Read("DOOR.SYS").find("\r\nJohn Doe\r\n"), std::string::npos) << label;
  std::string why;
  EXPECT_TRUE(GameFilesAfter(dir, prompt, why)) << label << ": " << why;
  const termios raw = RawPtySettings();
  if (checks_line) {
    EXPECT_TRUE(SameSettings(call.LineSettings(), raw)) << label << ": the line's settings";
  }
  EXPECT_TRUE(SameSettings(call.ConsoleSettings(), raw)) << label << ": the console's settings";
}

TEST(CallCutShort, AtEveryPromptByHangUpOrSignal) {
  const Ending endings[] = {{"hang-up", 0}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
  for (const Ending& ending : endings) {
    for (const Step& step : ScriptedCall()) {
      const std::string label = std::string(ending.name) + " at " + step.prompt;
      PlayDir dir;
      PrepareCall(dir);
      Call call(dir, FaultCall());
      std::string why;
      ASSERT_TRUE(PlayTo(call, step.prompt, why)) << label << ": " << why << "\n" << call.Received();
      if (ending.signal) {
        call.Signal(ending.signal);
      } else {
        call.HangUp();
      }
      CheckCallEnded(dir, call, step.prompt, ending.signal != 0, label);
    }
  }
}

// A door killed outright (a supervisor's SIGKILL, the out-of-memory killer,
// a power cut) between rounds: every settled round is in USER.DAT, as its
// losses are in the jackpot.
TEST(CallCutShort, KilledOutrightBetweenRoundsKeepsEverySettledRound) {
  PlayDir dir;
  PrepareCall(dir);
  Call call(dir, FaultCall());
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  int losses = 0;
  for (int round = 0; round < 3; ++round) {
    bool lost = false;
    ASSERT_TRUE(PlayRound(call, 100, 5, lost)) << "round " << round + 1 << "\n" << call.SinceMark();
    losses += lost;
  }
  const ShownPlay shown = PlayShown(call);
  call.Signal(SIGKILL);
  EXPECT_EQ(call.Wait(), 128 + SIGKILL);

  const std::vector<StoredPlayer> players = Players(dir);
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(std::to_string(players[0].games), shown.games);
  EXPECT_EQ(std::to_string(players[0].cash), shown.cash);
  // The best cash grows when a call saves, and this one never saved.
  EXPECT_EQ(players[0].best, kStartingCash);
  EXPECT_EQ(StoredJackpot(dir), kSeedJackpot + 100 * losses);
}

// The sysop opens a chat and the caller hangs up inside it.
TEST(CallCutShort, InsideTheSysopsChat) {
  PlayDir dir;
  PrepareCall(dir);
  Call call(dir, FaultCall());
  std::string why;
  ASSERT_TRUE(PlayTo(call, "command", why)) << why;
  call.SendConsole("\x1b[21~");  // F10
  ASSERT_TRUE(call.WaitFor("Sysop CHAT active")) << call.SinceMark();
  call.Send("hello");
  call.HangUp();
  CheckCallEnded(dir, call, "command", false, "chat");
}

// SIGHUP or SIGTERM at a random step of the scripted call, sent while the
// door is busy drawing the screen a key asked for (the seed is fixed, so a
// failure can be replayed).
TEST(CallCutShort, BySignalsAtRandomMoments) {
  std::mt19937 random(20261222);
  const int signals[] = {SIGHUP, SIGTERM};
  for (int round = 0; round < 6; ++round) {
    const int sig = signals[round % 2];
    const size_t steps = random() % ScriptedCall().size();
    const std::string prompt = ScriptedCall()[steps].prompt;
    const std::string label =
        std::string(sig == SIGHUP ? "SIGHUP" : "SIGTERM") + " round " + std::to_string(round) + " near " + prompt;
    PlayDir dir;
    PrepareCall(dir);
    Call call(dir, FaultCall());
    std::string why;
    ASSERT_TRUE(PlayTo(call, prompt, why)) << label << ": " << why;
    const std::string keys[] = {"D", "I", "P", "T"};
    call.Send(keys[random() % 4]);
    call.Signal(sig);
    EXPECT_EQ(call.Wait(), 0) << label;
    EXPECT_TRUE(WrittenBack(dir)) << label;
    const termios raw = RawPtySettings();
    EXPECT_TRUE(SameSettings(call.LineSettings(), raw)) << label << ": the line's settings";
    EXPECT_TRUE(SameSettings(call.ConsoleSettings(), raw)) << label << ": the console's settings";
  }
}

}  // namespace
}  // namespace knbox::e2e
