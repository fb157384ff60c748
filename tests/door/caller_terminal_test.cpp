#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/terminal_probe.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using namespace std::string_literals;

// The reports a terminal gives for the probe, its cursor on row 5.
const std::string kUtf8Answer = "\x1b[5;1R\x1b[5;2R";
const std::string kCp437Answer = "\x1b[5;1R\x1b[5;3R";

// A remote caller whose terminal answered the ANSI probe after 100 ms;
// the UTF-8 probe then waits Utf8ProbeWaitMs(100), a second.
class DetectCharsetTest : public ::testing::Test, public testing::DoorFixture {
 protected:
  void SetUp() override {
    RemoteAnsiCaller();
    door.state.CursorReportMs = 100;
  }
  // The terminal answers answer once the probe has been sent and at_ms
  // have passed.
  void AnswerAfter(int64_t at_ms, const std::string& answer) {
    clock.on_advance = [this, at_ms, answer](int64_t) {
      if (!answered_ && clock.MonotonicMs() >= at_ms && line.sent.find(kUtf8Probe) != std::string::npos) {
        line.Feed(answer);
        answered_ = true;
      }
    };
  }
  // What the caller is sent for a double line after the probe.
  std::string SentForFrame() {
    line.sent.clear();
    door.Send("\xCD");
    return line.sent;
  }

  bool answered_ = false;
};

TEST_F(DetectCharsetTest, ATerminalThatMovedOneColumnSpeaksUtf8) {
  AnswerAfter(30, kUtf8Answer);
  door.DetectCharset();
  EXPECT_EQ(door.state.CallerCharset, Charset::kUtf8);
  EXPECT_EQ(line.sent, std::string(kUtf8Probe) + "\r \r") << "the one column moved is blanked";
  EXPECT_LT(clock.MonotonicMs(), 200) << "the wait ends with the answer";
  EXPECT_EQ(SentForFrame(), "\u2550");
}

TEST_F(DetectCharsetTest, ATerminalThatMovedTwoColumnsSpeaksCp437) {
  AnswerAfter(30, kCp437Answer);
  door.DetectCharset();
  EXPECT_EQ(door.state.CallerCharset, Charset::kCp437);
  EXPECT_EQ(line.sent, std::string(kUtf8Probe) + "\r  \r");
  EXPECT_EQ(SentForFrame(), "\xCD");
}

TEST_F(DetectCharsetTest, AnswersCanComeLateOrInPieces) {
  const struct {
    const char* name;
    int64_t cursor_report_ms;
    int64_t at_ms;
    std::string answer;
    std::optional<Charset> charset;
  } cases[] = {
      {"half a second late", 100, 500, kUtf8Answer, Charset::kUtf8},
      {"a slow bridge, waited for longer", 900, 2500, kUtf8Answer, Charset::kUtf8},
      {"after a report left over from the ANSI probe", 100, 30, "\x1b[7;1R" + kUtf8Answer, Charset::kUtf8},
      {"between the caller's keys", 100, 30, "ab\x1b[5;1Rc\x1b[5;2R", Charset::kUtf8},
      {"too late", 100, 1100, kUtf8Answer, Charset::kCp437},
      {"a fixed answer", 100, 30, "\x1b[1;1R\x1b[1;1R", Charset::kCp437},
      {"on another row", 100, 30, "\x1b[5;1R\x1b[6;2R", Charset::kCp437},
      {"no reports at all", 100, 30, "[[[RRR", Charset::kCp437},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.state.CursorReportMs = c.cursor_report_ms;
    bool answered = false;
    f.clock.on_advance = [&](int64_t) {
      if (!answered && f.clock.MonotonicMs() >= c.at_ms) {
        f.line.Feed(c.answer);
        answered = true;
      }
    };
    f.door.DetectCharset();
    EXPECT_EQ(f.door.state.CallerCharset, c.charset) << c.name;
  }
}

TEST_F(DetectCharsetTest, ASilentTerminalIsCp437AfterTheWait) {
  door.DetectCharset();
  EXPECT_EQ(door.state.CallerCharset, Charset::kCp437);
  EXPECT_EQ(clock.MonotonicMs(), Utf8ProbeWaitMs(100));
  EXPECT_EQ(line.sent, std::string(kUtf8Probe) + "\r  \r");
}

// Nothing is sent where the character set is known, or where the
// terminal did not answer the ANSI probe.
TEST_F(DetectCharsetTest, NoProbeWhereItWouldTellNothing) {
  const struct {
    const char* name;
    std::optional<Charset> told;    // by the option or the drop file
    std::optional<Charset> telnet;  // by the client's CHARSET
    std::optional<int64_t> report;  // the ANSI probe's answer
    int16_t local;
    std::optional<Charset> charset;
  } cases[] = {
      {"told UTF-8", Charset::kUtf8, std::nullopt, 100, 0, Charset::kUtf8},
      {"told CP437", Charset::kCp437, Charset::kUtf8, 100, 0, Charset::kCp437},
      {"the telnet client chose UTF-8", std::nullopt, Charset::kUtf8, 100, 0, Charset::kUtf8},
      {"no answer to the ANSI probe", std::nullopt, std::nullopt, std::nullopt, 0, Charset::kCp437},
      {"a local call", std::nullopt, std::nullopt, 100, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.caller.LocalMode = c.local;
    f.door.state.CallerCharset = c.told;
    f.line.terminal.charset = c.telnet;
    f.door.state.CursorReportMs = c.report;
    f.door.DetectCharset();
    EXPECT_EQ(f.door.state.CallerCharset, c.charset) << c.name;
    EXPECT_EQ(f.line.sent, "") << c.name;
    EXPECT_EQ(f.clock.MonotonicMs(), 0) << c.name;
  }
}

TEST_F(DetectCharsetTest, TheTelnetClientsChoiceDuringTheProbeGoesFirst) {
  clock.on_advance = [this](int64_t) {
    if (answered_) return;
    line.terminal.charset = Charset::kCp437;
    line.Feed(kUtf8Answer);
    answered_ = true;
  };
  door.DetectCharset();
  EXPECT_EQ(door.state.CallerCharset, Charset::kCp437);
}

// A caller whose screen is known to be smaller than 80 x 24 is told so
// once, and the call goes on after his Enter.
TEST(WarnSmallScreen, TellsACallerWithASmallScreenWhatTheGameNeeds) {
  const struct {
    const char* name;
    int16_t drop_columns, drop_rows;
    int telnet_columns, telnet_rows;
    const char* told;  // empty: nothing is sent
  } cases[] = {
      {"unknown", 0, 0, 0, 0, ""},
      {"80 x 24 from the drop file", 80, 24, 0, 0, ""},
      {"132 x 50 from telnet", 0, 0, 132, 50, ""},
      {"small in the drop file", 40, 16, 0, 0, "Your screen is 40 columns by 16 rows."},
      {"narrow in telnet", 0, 0, 64, 0, "Your screen is 64 columns wide."},
      {"short in telnet", 0, 0, 0, 20, "Your screen is 20 rows high."},
      {"telnet's own word goes first", 80, 24, 40, 20, "Your screen is 40 columns by 20 rows."},
      {"one side from each", 0, 12, 80, 0, "Your screen is 80 columns by 12 rows."},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    // The call started at the clock's 10:00 with its hour left.
    f.door.state.DoorStartMinute = 600;
    f.door.caller.LogonMinute = 600;
    f.door.caller.ScreenColumns = c.drop_columns;
    f.door.caller.ScreenRows = c.drop_rows;
    f.line.terminal.columns = c.telnet_columns;
    f.line.terminal.rows = c.telnet_rows;
    f.line.Feed("\r");
    f.door.WarnSmallScreen();
    if (*c.told == '\0') {
      EXPECT_EQ(f.line.sent, "") << c.name;
      EXPECT_FALSE(f.line.input.empty()) << c.name << ": no key is taken";
      continue;
    }
    EXPECT_NE(f.line.sent.find(c.told), std::string::npos) << c.name << ": " << f.line.sent;
    EXPECT_NE(f.line.sent.find("This game is drawn for 80 columns"), std::string::npos) << c.name;
    EXPECT_NE(f.line.sent.find("Press ENTER to go on."), std::string::npos) << c.name;
    EXPECT_TRUE(f.line.input.empty()) << c.name << ": the Enter is taken";
  }
}

}  // namespace
}  // namespace knbox
