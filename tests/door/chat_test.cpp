/*
 * Plays whole sysop chats against a simulated clock, line and console, then checks what the caller
 * was sent and what state the door is left in. A test fills script and calls the door; the door's
 * waits advance the clock, which calls OnWait, and that runs the next step while ChatActive is
 * set. The steps must be in place before the blocking call, and one of them has to press the
 * sysop's Escape, or the wait limit ends the test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/console/pc_keys.h"
#include "tests/support/sysop_fixture.h"
#include "tests/support/text_search.h"

namespace knbox {
namespace {

using testing::Contains;
using testing::Count;

// What the caller reads: the bytes sent without the ANSI sequences.
std::string Plain(const std::string& sent) {
  // An ESC that does not start a sequence stays in the text. A sequence is skipped up to its final
  // letter, which the loop's own increment steps over, so "\x1b[1;37;40mB" gives "B".
  std::string text;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != '\x1b' || i + 1 >= sent.size() || sent[i + 1] != '[') {
      text += sent[i];
      continue;
    }
    i += 2;
    while (i < sent.size() && !std::isalpha(static_cast<unsigned char>(sent[i]))) ++i;
  }
  return text;
}

// A Door in a game prompt. Each wait of the door while a chat runs plays the
// next step of the test's script; once the chat has ended every wait with
// nothing to read answers Enter, for the pause and the interrupted input.
class ChatTest : public testing::SysopConsoleTest {
 protected:
  void SetUp() override {
    SysopConsoleTest::SetUp();
    WaitingAt(10, 20);
    clock.on_advance = [this](int64_t) { OnWait(); };
  }

  // Both start minutes follow the clock: 23:58 is stored as 1438.
  void StartAt(int hour, int minute) {
    clock.Set(2026, 12, 22, hour, minute, 0);
    door.state.DoorStartMinute = static_cast<int16_t>(hour * 60 + minute);
    door.caller.LogonMinute = door.state.DoorStartMinute;
  }

  void OnWait() {
    // Turns an endless wait into a test failure; the count runs on across the cases of one test.
    if (++waits > 20000) throw std::runtime_error("the door never stopped waiting");
    if (door.state.ChatActive) {
      if (next_step < script.size()) script[next_step++]();
      return;
    }
    // Enter is fed just when both queues are empty, so that keys a test has queued are read first.
    if (Contains(line.sent, "Sysop CHAT ended") && line.input.empty() && console.keys.empty()) line.Feed("\r");
  }

  // Moves the clock within the same date, so 00:03 after 23:58 reads as an earlier time and the
  // door has to count across midnight.
  void At(int hour, int minute) { clock.Set(2026, 12, 22, hour, minute, 0); }

  std::vector<std::function<void()>> script;
  size_t next_step = 0;
  int waits = 0;
};

// The length of the chat is expected as a negative time_adjust: 10:58 to 11:03 gives -5.
struct ChatCase {
  const char* name;
  int start_hour, start_minute, typed_hour, typed_minute, end_hour, end_minute;
  int16_t time_adjust;
  const char* started;
  const char* ended;
};

const ChatCase kChatCases[] = {
    {"ten to eleven", 10, 58, 11, 1, 11, 3, -5, "Sysop CHAT active at 10:58", "Sysop CHAT ended at 11:03"},
    {"across midnight", 23, 58, 0, 1, 0, 3, -5, "Sysop CHAT active at 23:58", "Sysop CHAT ended at 00:03"},
    {"within the minute", 9, 30, 9, 30, 9, 30, 0, "Sysop CHAT active at 09:30", "Sysop CHAT ended at 09:30"},
};

TEST_F(ChatTest, ChatMinutesAreGivenBack) {
  for (const ChatCase& c : kChatCases) {
    StartAt(c.start_hour, c.start_minute);
    door.state.TimeAdjust = 0;
    // Text left from the previous case would satisfy the searches below and make OnWait send Enter
    // too early.
    line.sent.clear();
    next_step = 0;
    script = {
        [&] {
          At(c.typed_hour, c.typed_minute);
          line.Feed("hi\r");
        },
        [&] {
          At(c.end_hour, c.end_minute);
          console.Press("\x1b");
        },
    };
    door.SysopChat();

    EXPECT_EQ(door.state.TimeAdjust, c.time_adjust) << "case " << c.name;
    EXPECT_NE(line.sent.find(c.started), std::string::npos) << "case " << c.name;
    EXPECT_NE(line.sent.find(c.ended), std::string::npos) << "case " << c.name;
    EXPECT_NE(Plain(line.sent).find("hi\r\n"), std::string::npos) << "case " << c.name;
  }
}

TEST_F(ChatTest, InterruptedInputGoesOnAfterTheChat) {
  StartAt(10, 0);
  console.Screen().WriteDevice("\x1b[2;1HGAME SCREEN");
  door.state.InputResult = "HEL";
  script = {[&] { console.Press("\x1b"); }};
  door.SysopChat();

  EXPECT_EQ(door.state.InputResult, "HEL");
  EXPECT_EQ(door.state.Row, 10);
  EXPECT_EQ(door.state.Column, 20);
  EXPECT_EQ(door.state.ChatActive, 0);
  EXPECT_FALSE(door.state.EndInputNow);
  EXPECT_EQ(console.Screen().RowText(2).substr(0, 11), "GAME SCREEN");
  size_t ended = line.sent.find("Sysop CHAT ended");
  size_t pause = line.sent.find("Press");
  ASSERT_NE(ended, std::string::npos);
  // Needed beside the order check, because a missing pause is npos, which is greater than any
  // position found.
  EXPECT_NE(pause, std::string::npos);
  EXPECT_LT(ended, pause) << "the caller is asked for Enter after the chat ends";
}

TEST_F(ChatTest, OnlyTheSysopsEscapeEndsTheChat) {
  StartAt(10, 0);
  script = {
      [&] {
        line.Feed("\x1bok\r");
        console.PressScan(scan::kF10);
      },
      [&] { console.Press("\x1b"); },
  };
  door.SysopChat();

  // The second step runs only if the chat outlives the caller's escape byte.
  EXPECT_EQ(next_step, 2u) << "the caller's escape byte ended the chat";
  EXPECT_NE(Plain(line.sent).find("ok\r\n"), std::string::npos);
  EXPECT_EQ(Count(line.sent, "Sysop CHAT active"), 1u) << "F10 during a chat started another";
}

TEST_F(ChatTest, ChatWithTheDisplayOffIsShownAndBlankedAgain) {
  StartAt(10, 0);
  door.caller.ScreenDisplay = 0;
  std::string shown;
  script = {[&] {
    // Has to be read while the chat runs, as the screen is blank again once SysopChat returns.
    shown = console.Screen().RowText(1);
    console.Press("\x1b");
  }};
  door.SysopChat();

  EXPECT_EQ(shown.substr(0, 20), "Sysop CHAT active at");
  EXPECT_EQ(door.caller.ScreenDisplay, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.Screen().RowText(row), std::string(80, ' ')) << "row " << row;
}

TEST_F(ChatTest, F10InsideAnInputChatsAndTheInputEndsNormally) {
  StartAt(10, 0);
  console.Press("H");
  console.Press("E");
  // The chat opens in the middle of the input, and the letters typed before it have to survive.
  console.PressScan(scan::kF10);
  script = {[&] { console.Press("\x1b"); }};
  door.LineInput({.max_length = 20, .prompt = "Bet? "});

  EXPECT_EQ(door.state.InputResult, "HE");
  EXPECT_EQ(Count(line.sent, "Sysop CHAT active"), 1u);
  EXPECT_EQ(door.state.ChatActive, 0);
}

}  // namespace
}  // namespace knbox
