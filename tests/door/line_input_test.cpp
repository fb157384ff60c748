/*
 * Exercises how the door reads a line from a caller or from the sysop's keyboard. Bytes are fed to
 * a fake line or keys pressed on a fake console, LineInput runs until Enter, a full line, a
 * time-out or the end of the call, and the result is read from state.InputResult. Time moves when
 * the door waits, and the on_wait script uses those moments to type, drop the carrier or look at
 * unsent output. Further tests cover word wrap over several rows, the Press Enter prompts, and
 * bursts of noise or refused keys, which must be answered without a wait for each byte.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/game.h"
#include "services/console/pc_keys.h"
#include "tests/support/door_fixture.h"
#include "tests/support/text_search.h"

namespace knbox {
namespace {

using testing::Contains;
using testing::Count;
using testing::TempDir;

// A remote ANSI caller at a prompt on row 5. A script may act on the line
// and the keyboard whenever the door waits; a door that never stops
// waiting fails the test instead of hanging it.
class LineInputTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override {
    RemoteAnsiCaller();
    door.caller.DropFilePath = "DOOR.SYS";
    door.caller.BbsName = "Test BBS";
    door.state.Title = kGameTitle;
    // Minute 600 is 10:00, the time at which the test clock starts, so the time checks begin with
    // no minutes used.
    door.state.DoorStartMinute = 600;
    door.caller.LogonMinute = 600;
    door.state.Row = 5;
    door.state.Column = 1;
    // Runs at every clock advance. The limit is checked before the script, so a script that keeps
    // feeding a stuck input cannot hold off the failure.
    clock.on_advance = [this](int64_t) {
      if (clock.MonotonicMs() > kGiveUpMs) throw std::runtime_error("the input never ended");
      if (on_wait) on_wait(clock.MonotonicMs());
    };
  }

  // Returns the text through state.InputResult, where LineInput leaves it.
  std::string Input(const InputRequest& request) {
    door.LineInput(request);
    return door.state.InputResult;
  }

  // One hour of simulated time, well beyond the longest wait that a test here expects.
  static constexpr int64_t kGiveUpMs = 3600 * 1000;
  std::function<void(int64_t)> on_wait;
};

// With auto_return the input ends on the key that fills it, and later keys stay unread for the
// next prompt. Without it a full line refuses each further key with a bell until Enter comes:
// "abcdef" at a limit of 3 gives "abc" and three bells. A limit of 0 means none.
TEST_F(LineInputTest, MaximumLengthAndAutoReturn) {
  const struct {
    const char* name;
    int max_length;
    bool auto_return;
    const char* typed;
    const char* result;
    size_t bells;
    const char* left_unread;
  } cases[] = {
      {"hot key", 1, true, "bq", "b", 0, "q"},
      {"third key returns", 3, true, "abcd", "abc", 0, "d"},
      {"fourth key rings", 3, false, "abcd\r", "abc", 1, ""},
      {"each further key rings", 3, false, "abcdef\r", "abc", 3, ""},
      {"no limit", 0, false, "abcdef\r", "abcdef", 0, ""},
      {"Enter before the limit", 3, true, "a\r", "a", 0, ""},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so output and unread keys of the previous case have to go
    // first.
    line.sent.clear();
    line.input.clear();
    line.Feed(c.typed);
    EXPECT_EQ(Input({.max_length = c.max_length, .auto_return = c.auto_return, .prompt = ""}), c.result)
        << "case " << c.name;
    EXPECT_EQ(Count(line.sent, "\a"), c.bells) << "case " << c.name;
    EXPECT_EQ(std::string(line.input.begin(), line.input.end()), c.left_unread) << "case " << c.name;
  }
}

TEST_F(LineInputTest, WhichCharactersAreTaken) {
  const struct {
    const char* name;
    int16_t fossil;
    // A std::string, because one row holds a NUL that its explicit length of 6 keeps. The \xC8
    // stands in a literal of its own, since the b after it would otherwise be read as another hex
    // digit.
    std::string typed;
    std::string result;
  } cases[] = {
      {"backspace", 0, "ab\bc\r", "ac"},
      {"backspace on nothing", 0, "\b\ba\r", "a"},
      {"bytes above 127 ignored", 0,
       "a\xC8"
       "b\r",
       "ab"},
      {"127 taken", 0, "a\x7F\r", "a\x7F"},
      {"control bytes ignored", 0, std::string("a\x01\x1b\0b\r", 6), "ab"},
      {"star kept on a UART line", 0, "a*b\r", "a*b"},
      {"star dropped in FOSSIL mode", 1, "a*b\r", "ab"},
      {"code characters kept", 0, "{B{\r", "{B{"},
  };
  for (const auto& c : cases) {
    // Set for every case, as the mode would otherwise carry over from the one before.
    door.state.FossilMode = c.fossil;
    line.Feed(c.typed);
    EXPECT_EQ(Input({}), c.result) << "case " << c.name;
  }
}

// Colour 14 is 8 for bright plus 6, sent as 1;33, and background 1 is sent as 44: the ANSI numbers
// order the colours differently from the PC ones. A backspace steps back, overwrites with a space
// and steps back again.
TEST_F(LineInputTest, EchoesInTheInputColoursAndErasesWithBackspace) {
  line.Feed("ab\b\r");
  EXPECT_EQ(Input({.fg = 14, .bg = 1, .prompt = ""}), "a");
  EXPECT_TRUE(Contains(line.sent, "\x1b[5;1f\x1b[1;33;44ma\x1b[0m")) << line.sent;
  EXPECT_TRUE(Contains(line.sent, "\b \b")) << line.sent;
  EXPECT_EQ(console.Screen().RowText(5).substr(0, 3), "a  ");
}

TEST_F(LineInputTest, TypingUnseenShowsAndErasesNothing) {
  // Keeps the line end out of the output, so that the column check sees whether typing alone moved
  // the position.
  door.state.KeepLine = 1;
  line.Feed("secret\b\r");
  EXPECT_EQ(Input({.prompt = "", .echo = false}), "secre");
  EXPECT_FALSE(Contains(line.sent, "s")) << line.sent;
  EXPECT_FALSE(Contains(line.sent, "\b")) << line.sent;
  EXPECT_EQ(door.state.Column, 1);
}

// The door tracks the column itself and cannot rely on the local screen. From column 10, a and b
// lead to 12, the backspace returns to 11, c is placed there and the position ends at 12.
TEST_F(LineInputTest, BackspaceKeepsThePositionWithTheLocalDisplayOff) {
  door.caller.ScreenDisplay = 0;
  door.state.Column = 10;
  door.state.KeepLine = 1;
  line.Feed("ab\bc\r");
  EXPECT_EQ(Input({}), "ac");
  EXPECT_EQ(door.state.Column, 12);
  EXPECT_TRUE(Contains(line.sent, "\x1b[5;11f\x1b[1;37;40mc")) << line.sent;
}

// KeepLine holds for one input: it is reset to 0 when that input ends, and the next one sends its
// line end again.
TEST_F(LineInputTest, KeepLineLeavesTheLineOpenOnce) {
  door.state.KeepLine = 1;
  line.Feed("a\r");
  Input({});
  EXPECT_FALSE(Contains(line.sent, "\r\n"));
  EXPECT_EQ(door.state.KeepLine, 0);
  line.Feed("b\r");
  Input({});
  EXPECT_TRUE(Contains(line.sent, "\r\n"));
}

TEST_F(LineInputTest, LocalKeysCountAndWinOverTheCallersByte) {
  console.Press("L");
  line.Feed("R");
  on_wait = [this](int64_t) {
    // Enter is pressed once the L has been taken, so the result shows what became of the caller's
    // R: it is not in the text.
    if (console.keys.empty()) console.Press("\r");
  };
  EXPECT_EQ(Input({}), "L");
  EXPECT_EQ(door.state.LastKeyCode, 'L');
}

// An extended key has a code of its scan code times 256, as its first byte is zero. The up key
// leaves TimeAdjust at -5 and adds nothing to the text.
TEST_F(LineInputTest, ExtendedLocalKeysGoToTheSysopAndAreNotTyped) {
  door.caller.MinutesLeft = 60;
  console.PressScan(scan::kUp);
  on_wait = [this](int64_t) {
    if (line.input.empty()) line.Feed("\r");
  };
  EXPECT_EQ(Input({}), "");
  EXPECT_EQ(door.state.LastKeyCode, scan::kUp * 256);
  EXPECT_EQ(door.state.TimeAdjust, -5);
}

// Escape replaces what was typed: the h is dropped and the result is the escape alone. The flag
// that ends the input is cleared again, or it would also end the next one.
TEST_F(LineInputTest, TheSysopsEscapeEndsAChatLineAtOnce) {
  door.state.ChatActive = 1;
  console.Press("h");
  console.Press("\x1b");
  EXPECT_EQ(Input({}), "\x1b");
  EXPECT_FALSE(door.state.EndInputNow);
  EXPECT_FALSE(Contains(line.sent, "\r\n"));
}

TEST_F(LineInputTest, TimeOutGivesMinusOneAndTypingDoesNotRestartIt) {
  bool typed = false;
  on_wait = [this, &typed](int64_t ms) {
    if (ms > 10000 && !typed) {
      line.Feed("x");
      typed = true;
    }
  };
  // A limit of 30 seconds. The x arrives after 10 seconds, so a restarted limit would end after
  // 40; the door wakes every two seconds, which allows an end of up to 32.
  EXPECT_EQ(Input({.timeout = -30, .prompt = ""}), "-1");
  EXPECT_GT(clock.MonotonicMs(), 30000);
  EXPECT_LE(clock.MonotonicMs(), 32000);
  EXPECT_FALSE(Contains(line.sent, "\r\n"));
}

// With no check due a silent caller costs one wake-up every two seconds,
// each a wait on the line and the keyboard.
TEST_F(LineInputTest, WaitsWithoutInputUntilTheNextCheck) {
  on_wait = [this](int64_t ms) {
    if (ms >= 20000 && line.input.empty()) line.Feed("\r");
  };
  Input({});
  // 20 seconds at one wake-up per two seconds make 10 waits, with one more allowed for reading the
  // Enter.
  EXPECT_GE(clock.waits, 20000 / 2000);
  EXPECT_LE(clock.waits, 20000 / 2000 + 1);
  EXPECT_EQ(clock.slept_ms, 0) << "the waits are on the line, not blind sleeps";
}

// The prompt, every echo and every bell reach the caller before the door
// sleeps: nothing is left collected in the kit at any wait.
TEST_F(LineInputTest, NothingWaitsUnsentWhileTheDoorSleeps) {
  // One key is fed per wait, so each echo has to be flushed before the next key can come. At a
  // limit of 2 the text goes ab, a, ac, and Enter ends it.
  const std::string keys[] = {"a", "b", "\b", "c", "\r"};
  size_t next = 0;
  size_t unsent_at_waits = 0;
  on_wait = [&](int64_t) {
    // Summed over all waits, so bytes left unsent at any one of them make the total differ from 0.
    unsent_at_waits += line.unflushed;
    if (next < std::size(keys) && line.input.empty()) line.Feed(keys[next++]);
  };
  EXPECT_EQ(Input({.max_length = 2, .prompt = "Name? "}), "ac");
  EXPECT_EQ(unsent_at_waits, 0u);
  EXPECT_GE(line.flushes, 4);
  EXPECT_TRUE(Contains(line.sent, "Name? "));
}

TEST_F(LineInputTest, RefreshesTheStatusEveryThirtySeconds) {
  door.caller.MinutesLeft = 60;
  door.caller.MinutesLeftNow = 60;
  on_wait = [this](int64_t ms) {
    if (ms >= 91000 && line.input.empty()) line.Feed("\r");
  };
  Input({});
  EXPECT_EQ(door.caller.MinutesLeftNow, 59);
  // The clock starts at second 36000 of the day. Refreshes every 30 seconds make the last one
  // before 91 seconds fall on 36000 + 90.
  EXPECT_EQ(door.state.LastStatusSecond, 36090);
}

// The loss is noticed while waiting for a key, and the ending writes the drop file back without
// any key pressed.
TEST_F(LineInputTest, ALostCarrierEndsTheCall) {
  on_wait = [this](int64_t ms) {
    if (ms >= 1000) line.DropCarrier();
  };
  EXPECT_EQ(ExitCodeOf([&] { Input({}); }), 0);
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
  EXPECT_FALSE(door.state.CarrierEventEnabled);
}

// A local call has no carrier to lose, but an event signalled on the line still ends it with the
// drop file written.
TEST_F(LineInputTest, AHangUpSignalEndsALocalCall) {
  door.caller.LocalMode = 1;
  door.caller.BaudRate = "LOCAL";
  on_wait = [this](int64_t ms) {
    if (ms >= 1000) line.event = true;
  };
  EXPECT_EQ(ExitCodeOf([&] { Input({}); }), 0);
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
}

TEST_F(LineInputTest, ALocalCallReadsNoLine) {
  door.caller.LocalMode = 1;
  line.Feed("r\r");
  on_wait = [this](int64_t) {
    if (console.keys.empty()) console.Press("\r");
  };
  console.Press("k");
  EXPECT_EQ(Input({}), "k");
  // Both bytes fed to the line are still there: a local call must not take them.
  EXPECT_EQ(line.input.size(), 2u);
}

// In a prompt the braces are a colour code: they are not sent, and the B between them gets a
// colour of its own before the text returns to colour 7. The same characters typed by a caller are
// kept as plain text.
TEST_F(LineInputTest, ShowsThePromptWithCodes) {
  line.Feed("\r");
  Input({.prompt = "<{B{>et", .prompt_fg = 7, .row = 21, .column = 20});
  EXPECT_TRUE(Contains(line.sent, "\x1b[21;20f\x1b[0;37;40m<\x1b[0m\x1b[1;33;40mB\x1b[0m\x1b[0;37;40m>et"))
      << line.sent;
}

// A long sentence typed from column 1 of row 5.
const std::string kWords = "the quick brown fox jumps over the lazy dog and then it runs far away ";  // 70
// 79 characters, so that from column 1 the last word reaches the right edge and the next key makes
// the line wrap.
const std::string kSentence = kWords + "from here";                                                   // 79

// The wrap takes "here" off row 5 and starts row 6 with it. Just the display is broken into rows:
// the result is the sentence as typed, with no line break in it.
TEST_F(LineInputTest, WordWrapCarriesTheLastWordToTheNextLine) {
  line.Feed(kSentence + " now\r");
  EXPECT_EQ(Input({}), kSentence + " now");
  EXPECT_EQ(console.Screen().RowText(5).substr(0, 75), kWords + "from ");
  EXPECT_EQ(console.Screen().RowText(6).substr(0, 10), "here now  ");
}

TEST_F(LineInputTest, BackspaceOverTheStartOfTheNextLineReopensTheLine) {
  door.state.KeepLine = 1;
  // "here" moved down; four backspaces empty the new line and reopen row 5.
  line.Feed(kSentence + "\b\b\b\b");
  on_wait = [this](int64_t) {
    // Waits until the four erasures have been sent, then removes the space after "from" and types
    // an s. That makes 70 + 5 characters on row 5, so the position ends in column 76.
    if (line.input.empty() && Contains(line.sent, "\b \b\b \b\b \b\b \b")) line.Feed("\bs\r");
  };
  EXPECT_EQ(Input({}), kWords + "froms");
  EXPECT_EQ(door.state.Row, 5);
  EXPECT_EQ(door.state.Column, 76);
}

TEST_F(LineInputTest, AReopenedFirstLineEndsAfterThePrompt) {
  door.state.KeepLine = 1;
  const std::string prompt = "Message:  ";
  // The prompt takes 10 columns, so 10 characters are cut from the words: 10 + 60 + 9 again fills
  // 79 columns. The five backspaces remove "here" and the space before it, which leaves the column
  // at 1 + 10 + 60 + 4 = 75.
  const std::string words = kWords.substr(10);
  line.Feed(words + "from here" + "\b\b\b\b\b");
  on_wait = [this](int64_t) {
    if (line.input.empty()) line.Feed("\r");
  };
  EXPECT_EQ(Input({.prompt = prompt}), words + "from");
  EXPECT_EQ(door.state.Column, static_cast<int>(1 + prompt.size() + words.size() + 4));
}

// Words of nine letters and a space are typed far beyond the limit. After twenty wraps further
// keys are refused with a bell, but Enter is still taken. What was accepted must be an unbroken
// start of the typed text, with nothing lost at the wraps.
TEST_F(LineInputTest, OneInputHoldsAtMostTwentyOneLines) {
  std::string typed;
  while (typed.size() < 3000) typed += "abcdefghi ";
  line.Feed(typed + "\r");
  door.state.Row = 1;
  const std::string result = Input({});
  EXPECT_EQ(door.state.Row, 1 + 20 + 1) << "twenty wraps and the line end";
  EXPECT_LT(result.size(), 21u * 80);
  EXPECT_GT(result.size(), 20u * 70);
  EXPECT_EQ(result, typed.substr(0, result.size()));
  EXPECT_GT(Count(line.sent, "\a"), 0u);
}

TEST_F(LineInputTest, AnUnseenUnlimitedInputIsBounded) {
  line.Feed(std::string(5000, 'a') + "\r");
  const std::string result = Input({.prompt = "", .echo = false});
  // Without echo nothing wraps, so a count sets the limit: 20 * 80 + 80 = 1680 characters. The
  // rest is refused, and Enter still ends the input.
  EXPECT_EQ(result, std::string(20 * 80 + 80, 'a'));
}

// The code is the first byte plus 256 times the second, so "ab" gives 97 + 98 * 256. An empty key
// gives 0, and 0xE0 must come out as 224, not as a negative number.
TEST(KeyCode, FirstByteLowSecondHigh) {
  const struct {
    std::string key;
    int32_t code;
  } cases[] = {{"", 0}, {"A", 65}, {std::string("\0H", 2), 0x4800}, {"ab", 97 + 98 * 256}, {"\xE0", 224}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.door.KeyCode(c.key);
    EXPECT_EQ(f.door.state.LastKeyCode, c.code) << "key of " << c.key.size() << " bytes";
  }
}

// 1 clears the line, 2 the keyboard; 0 and 3 both clear the two.
TEST(ClearInput, LineKeyboardOrBoth) {
  const struct {
    int which;
    bool purged, flushed;
  } cases[] = {{1, true, false}, {2, false, true}, {0, true, true}, {3, true, true}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    f.line.Feed("abc");
    f.console.Press("k");
    f.door.ClearInput(c.which);
    EXPECT_EQ(f.line.input.empty(), c.purged) << "selector " << c.which;
    EXPECT_EQ(f.console.keys.empty(), c.flushed) << "selector " << c.which;
  }
}

TEST_F(LineInputTest, PressEnterWaitsForEnterAndPutsThePositionBack) {
  const struct {
    const char* name;
    int16_t ansi;
    std::string shown;
  } cases[] = {
      {"ANSI caller", -1, "\x1b[23;26f\x1b[1;31;40m Press (\x1b[0m"},
      {"plain caller", 0, "\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue "},
  };
  for (const auto& c : cases) {
    door.caller.AnsiDetected = c.ansi;
    door.state.Row = 7;
    door.state.Column = 12;
    line.sent.clear();
    // Keys other than Enter are passed over without an echo, so xyz must not show up in the
    // output.
    line.Feed("xyz\r");
    door.PressEnter();
    EXPECT_TRUE(Contains(line.sent, c.shown)) << "case " << c.name << ": " << line.sent;
    EXPECT_FALSE(Contains(line.sent, "xyz")) << "case " << c.name;
    EXPECT_EQ(door.state.KeepLine, 0) << "case " << c.name;
    // Row and column are checked for the ANSI caller alone; the plain prompt begins with a line
    // end and is not placed by cursor position.
    if (c.ansi == -1) {
      EXPECT_EQ(door.state.Row, 7) << "case " << c.name;
      EXPECT_EQ(door.state.Column, 12) << "case " << c.name;
    }
  }
}

// Any first key is enough, without Enter, and it is returned in the case typed.
TEST_F(LineInputTest, PressEnterOrExitTakesOneKey) {
  const struct {
    const char* name;
    int16_t ansi;
    std::string shown;
  } cases[] = {
      {"ANSI caller", -1, "\x1b[23;19f\x1b[1;31;40m Press (\x1b[0m"},
      {"plain caller", 0, std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit\r\n"},
  };
  for (const auto& c : cases) {
    door.caller.AnsiDetected = c.ansi;
    door.state.Row = 7;
    line.sent.clear();
    line.Feed("eq");
    door.PressEnterOrExit();
    EXPECT_EQ(door.state.InputResult, "e") << "case " << c.name;
    EXPECT_TRUE(Contains(line.sent, c.shown)) << "case " << c.name << ": " << line.sent;
    // The q was never read and would otherwise answer the next case's prompt.
    line.input.clear();
  }
}

// A caller's line noise (NUL bytes, bytes above 127) at a prompt: ignored,
// and read at once, so a burst of it never stalls the door behind its own
// waits before the caller's real keys.
struct NoiseCase {
  const char* name;
  std::string noise;
};

TEST(LineInputNoise, IsSkippedWithoutWaitingAndTheKeysAfterItCount) {
  const NoiseCase cases[] = {
      {"NUL bytes", std::string(2000, '\0')},
      {"bytes above 127", std::string(2000, '\xE9')},
      {"NUL after each high byte",
       [] {
         std::string s;
         // The explicit length keeps the NUL, which would otherwise end the literal. 1000 pairs
         // make 2000 bytes, as many as in the other cases.
         for (int i = 0; i < 1000; ++i) s += std::string("\xFF\0", 2);
         return s;
       }()},
  };
  for (const NoiseCase& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.state.DoorStartMinute = 600;
    f.door.caller.LogonMinute = 600;
    // The real keys come directly behind the noise, so a door that waited for each ignored byte
    // would need about 2000 waits to reach them.
    f.line.Feed(c.noise + "500\r");
    f.door.LineInput({.max_length = 0, .timeout = 300, .prompt = "Bet? "});
    EXPECT_EQ(f.door.state.InputResult, "500") << c.name;
    // At most the waits of the time checks, never one per byte of noise.
    EXPECT_LT(f.clock.waits, 5) << c.name;
  }
}

// Characters a full line refuses that the line already holds are answered
// in one pass; the caller, the result and the local screen must be as if
// each had come on its own.
TEST(LineInputBurst, AtAFullLineIsAnsweredAsKeysTypedOneByOne) {
  const struct {
    const char* name;
    int16_t fossil;
    std::string typed;
    const char* result;
    size_t bells;
    // Rows that leave this out get a caller with ANSI.
    int16_t ansi = -1;
  } cases[] = {
      {"refused characters", 0, "abcdefgh\r", "abc", 5},
      {"a caller without ANSI", 0, "abcdefgh\r", "abc", 5, 0},
      {"a backspace among them", 0, "abcde\bfg\r", "abf", 3},
      {"noise among them", 0,
       std::string("abcd\0\x01\xC8"
                   "e*f\r",
                   11),
       "abc", 4},
      {"a star in FOSSIL mode", 1, "abcd*e\r", "abc", 2},
      {"Enter ends the run", 0, "abcde\rfg", "abc", 2},
  };
  for (const auto& c : cases) {
    // The assignment in the loop fills these by position, so their order has to stay the same in
    // both places. Index 0 holds the run with one byte at a time, which serves as the reference.
    struct Seen {
      std::string sent, result, screen;
      int16_t row, column;
    } seen[2];
    for (const size_t most : {size_t{1}, SIZE_MAX}) {
      testing::DoorFixture f;
      f.RemoteAnsiCaller();
      f.door.state.DoorStartMinute = 600;
      f.door.caller.LogonMinute = 600;
      f.door.state.FossilMode = c.fossil;
      f.door.caller.AnsiDetected = c.ansi;
      f.door.state.Row = 5;
      f.door.state.Column = 1;
      // Has to be set before LineInput runs, as it limits how many of the fed bytes the door can
      // see at once.
      f.line.most_waiting = most;
      f.line.Feed(c.typed);
      f.door.LineInput({.max_length = 3, .prompt = "Bet? "});
      seen[most == 1 ? 0 : 1] = {f.line.sent, f.door.state.InputResult, f.door.Screen().RowText(5), f.door.state.Row,
                                 f.door.state.Column};
      EXPECT_EQ(Count(f.line.sent, "\a"), c.bells) << c.name;
    }
    // Compares every byte sent, so the order of bells, echoes and cursor movements must agree too,
    // not just the number of bells.
    EXPECT_EQ(seen[1].sent, seen[0].sent) << c.name;
    EXPECT_EQ(seen[1].result, c.result) << c.name;
    EXPECT_EQ(seen[1].result, seen[0].result) << c.name;
    EXPECT_EQ(seen[1].screen, seen[0].screen) << c.name;
    EXPECT_EQ(seen[1].row, seen[0].row) << c.name;
    EXPECT_EQ(seen[1].column, seen[0].column) << c.name;
  }
}

}  // namespace
}  // namespace knbox
