// Calls as today's BBSes make them with BBSDEV.DRP, and the caller's
// character set and screen size found without the sysop: BBSDEV.DRP over
// standard input and output and over an inherited socket, its refusals,
// UTF-8 and CP437 terminals found by the probe (also when they answer
// late, or never), the telnet client's CHARSET and window size, and the
// options that tell the set and leave the bytes as they always were.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/terminal_screen.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/text_search.h"

namespace knbox::e2e {
namespace {

using testing::Contains;
using testing::Count;
using namespace std::string_literals;
using SteadyClock = std::chrono::steady_clock;

const char* kFast = "@2026-12-22 10:00:00 x10";
constexpr int kSocketFd = 5;
// The UTF-8 probe: CR, a position request, "a with circumflex" in UTF-8,
// another request.
const std::string kUtf8Probe = "\r\x1b[6n\xC3\xA2\x1b[6n";
// A terminal's reports for it, its cursor on row 3.
const std::string kMovedOne = "\x1b[3;1R\x1b[3;2R";
const std::string kMovedTwo = "\x1b[3;1R\x1b[3;3R";
const std::string kBlankOne = "\r \r", kBlankTwo = "\r  \r";
// The double frame of the intro screen, in each set.
const std::string kFrameCp437 = "\xC9\xCD\xCD";
const std::string kFrameUtf8 = "\u2554\u2550\u2550";

std::vector<std::string> LogLines(const PlayDir& dir) { return testing::LinesOfFile(dir.Read("KNBOX.LOG"), "\n"); }

// A BBSDEV.DRP named in BBSDEV_DRP, the way the BBSes that write it start
// a door: no configuration file, no -D.
CallOptions BbsDevOptions(const PlayDir& dir, std::vector<std::string> lines, CallOptions::Line line) {
  dir.AddBundledScreens();
  dir.Write("BBSDEV.DRP", PlayDir::Lines(lines));
  CallOptions options;
  options.line = line;
  options.inherited_fd = kSocketFd;
  options.faketime = kFast;
  options.env = {{"BBSDEV_DRP", dir.File("BBSDEV.DRP")}, {"TZ", "UTC"}};
  return options;
}

// A DOOR.SYS call without a configuration file: nothing tells the
// caller's character set but what the door finds. In real time, so that the
// probe's wait is the door's own second, not a tenth of it.
CallOptions DoorSysCall(const PlayDir& dir, std::vector<std::string> extra_args = {}) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(testing::DoorSysLines("COM2:")));
  CallOptions options;
  options.args = {"-D", "DOOR.SYS"};
  options.args.insert(options.args.end(), extra_args.begin(), extra_args.end());
  return options;
}

bool LeaveByQuitting(Call& call) {
  call.Send("Q");
  for (int pause = 0; pause < 3; ++pause) {
    if (!call.WaitFor(") to Continue")) return false;
    call.Send("\r");
  }
  return true;
}

struct LineCase {
  const char* name;
  CallOptions::Line line;
  const char* comm;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class BbsDevCall : public ::testing::TestWithParam<LineCase> {};

// The name, node, time limit, character set and BBS name come from the
// file; the file is left as the BBS wrote it.
TEST_P(BbsDevCall, PlaysEndToEndFromTheFile) {
  PlayDir dir;
  std::vector<std::string> lines = testing::BbsDevLines("2026-12-22T10:30:30Z");
  lines[1] = GetParam().comm;
  lines[2] = GetParam().line == CallOptions::Line::kInheritedSocket ? std::to_string(kSocketFd) : "";
  lines[11] = "UTF-8";
  Call call(dir, BbsDevOptions(dir, lines, GetParam().line));
  ASSERT_TRUE(call.WaitFor("\x1b[6n")) << call.Received();
  call.Send("\x1b[1;1R");
  ASSERT_TRUE(call.WaitFor("Press ")) << call.Received();
  EXPECT_TRUE(Contains(call.Received(), kFrameUtf8)) << "UTF-8, as the file says";
  EXPECT_FALSE(Contains(call.Received(), "\xC3\xA2")) << "no probe where the file tells";
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt())) << call.SinceMark();
  ASSERT_TRUE(LeaveByQuitting(call)) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor("The Knuckle Board")) << "the farewell names the file's BBS";
  EXPECT_EQ(call.Wait(), 0);

  const std::vector<std::string> log = LogLines(dir);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(Contains(log[0], "node 3: call from John Doe, BBSDEV.DRP, 30 minutes left")) << log[0];
  EXPECT_TRUE(Contains(dir.Read("USER.DAT"), "JOHN DOE")) << "the alias is the player";
  EXPECT_EQ(dir.Read("BBSDEV.DRP"), PlayDir::Lines(lines)) << "never written back";
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
  if (GetParam().line == CallOptions::Line::kInheritedSocket) {
    EXPECT_EQ(call.Received().rfind("\xFF\xFB\x01", 0), 0u) << "telnet on the socket";
  } else {
    EXPECT_FALSE(Contains(call.Received(), "\xFF\xFB")) << "no telnet on standard input and output";
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, BbsDevCall,
                         ::testing::Values(LineCase{"Stdio", CallOptions::Line::kStdioSocket, "stdio"},
                                           LineCase{"Socket", CallOptions::Line::kInheritedSocket, "socket"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each refusal ends the call at once with a line that names the file, the
// line and what it held, on standard error and in the call log.
TEST(BbsDevRefusal, NamesTheFileTheLineAndWhatItHeld) {
  const struct {
    const char* name;
    size_t line;
    const char* text;
    const char* said;
  } cases[] = {
      {"version", 1, "2.0", "line 1 holds '2.0': version 2 of the format"},
      {"comm type", 2, "fossil", "line 2 holds 'fossil': a connection that does not exist on Linux"},
      {"descriptor", 3, "77", "line 3 holds '77': no descriptor 77 is open to the door"},
      {"time stamp", 11, "tomorrow", "line 11 holds 'tomorrow': not an RFC 3339 time stamp"},
      {"line count", 20, "", "holds more than 19 lines; the format has exactly 19"},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    std::vector<std::string> lines = testing::BbsDevLines();
    if (c.line == 3) lines[1] = "socket";
    if (c.line > lines.size()) lines.resize(c.line);
    lines[c.line - 1] = c.text;
    CallOptions options = BbsDevOptions(dir, lines, CallOptions::Line::kStdioSocket);
    options.stderr_to = CallOptions::Stderr::kFile;
    Call call(dir, options);
    EXPECT_EQ(call.Wait(), 0) << c.name;
    const std::string said = "drop file " + dir.File("BBSDEV.DRP") + ": " + c.said;
    EXPECT_TRUE(Contains(call.Stderr(), "knbox: " + said)) << c.name << ": " << call.Stderr();
    EXPECT_TRUE(Contains(dir.Read("KNBOX.LOG"), said)) << c.name << ": " << dir.Read("KNBOX.LOG");
    EXPECT_FALSE(Contains(call.Received(), "\x1b[6n")) << c.name << ": the caller is not played to";
    EXPECT_EQ(dir.Read("BBSDEV.DRP"), PlayDir::Lines(lines)) << c.name;
  }
}

// The bytes of the caller's screen once the probe's own have come and
// gone, the intro not yet drawn: each set's terminal shows the probe's
// character where it was written, and nothing once it is erased.
template <typename Screen>
void ExpectProbeErased(const std::string& received, const std::string& blank, char32_t shown_first) {
  const size_t probe = received.find(kUtf8Probe);
  ASSERT_NE(probe, std::string::npos);
  const size_t erased = probe + kUtf8Probe.size();
  ASSERT_EQ(received.substr(erased, blank.size()), blank) << "the erasing follows the probe";
  Screen before, after;
  before.Feed(received.substr(0, erased));
  after.Feed(received.substr(0, erased + blank.size()));
  EXPECT_EQ(before.Cell(1, 1).ch, shown_first) << "the probe's character is seen";
  EXPECT_EQ(after.RowText(1), std::string(80, ' ')) << "and gone";
}

// The caller's screen on a CP437 terminal, in the shape TerminalScreen has.
struct Cp437Screen {
  std::string bytes;
  void Feed(const std::string& more) { bytes += more; }
  ScreenCell Cell(int row, int column) const { return CallerScreen(bytes).Cell(row, column); }
  std::string RowText(int row) const { return CallerScreen(bytes).RowText(row); }
};

TEST(ProbedCall, AUtf8TerminalGetsUtf8AndACp437TerminalCp437) {
  const struct {
    const char* name;
    std::string answer, blank, frame, other_frame;
  } cases[] = {
      {"UTF-8", kMovedOne, kBlankOne, kFrameUtf8, kFrameCp437},
      {"CP437", kMovedTwo, kBlankTwo, kFrameCp437, kFrameUtf8},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    Call call(dir, DoorSysCall(dir));
    ASSERT_TRUE(call.AnswerProbe()) << c.name;
    ASSERT_TRUE(call.WaitFor(kUtf8Probe)) << c.name << ": " << call.Received();
    call.Send(c.answer);
    ASSERT_TRUE(call.WaitFor("Press ")) << c.name << ": " << call.SinceMark();
    EXPECT_TRUE(Contains(call.Received(), c.frame)) << c.name;
    EXPECT_FALSE(Contains(call.Received(), c.other_frame)) << c.name;
    if (c.blank == kBlankOne) {
      ExpectProbeErased<TerminalScreen>(call.Received(), c.blank, U'\x83');
    } else {
      ExpectProbeErased<Cp437Screen>(call.Received(), c.blank, U'\xC3');
    }
    call.Send("\r");
    ASSERT_TRUE(call.WaitFor(CommandPrompt())) << c.name;
    call.Send("B");
    ASSERT_TRUE(call.WaitFor("Bet How Much? ")) << c.name;
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << c.name;
  }
}

// Callers behind a slow bridge answer both probes late; the door waits for
// them in real time, as long as it waited for the ANSI answer and more.
TEST(ProbedCall, AnAnswerHalfASecondLateIsWaitedFor) {
  const struct {
    const char* name;
    bool ansi_late;
  } cases[] = {{"only the UTF-8 answer late", false}, {"both answers late", true}};
  for (const auto& c : cases) {
    PlayDir dir;
    Call call(dir, DoorSysCall(dir));
    const auto half_a_second_after = [&call](SteadyClock::time_point seen) {
      const auto due = seen + std::chrono::milliseconds(500);
      return call.WaitUntil([due] { return SteadyClock::now() >= due; });
    };
    ASSERT_TRUE(call.WaitFor("\x1b[6n")) << c.name;
    if (c.ansi_late) {
      ASSERT_TRUE(half_a_second_after(SteadyClock::now())) << c.name;
    }
    call.Send("\x1b[3;1R");
    ASSERT_TRUE(call.WaitFor(kUtf8Probe)) << c.name;
    ASSERT_TRUE(half_a_second_after(SteadyClock::now())) << c.name;
    call.Send(kMovedOne);
    ASSERT_TRUE(call.WaitFor("Press ")) << c.name;
    EXPECT_TRUE(Contains(call.Received(), kFrameUtf8)) << c.name;
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << c.name;
  }
}

TEST(ProbedCall, ATerminalThatNeverAnswersGetsCp437WithoutTheUtf8Probe) {
  PlayDir dir;
  std::vector<std::string> lines = testing::BbsDevLines();
  lines[11] = "";  // no character set named
  Call call(dir, BbsDevOptions(dir, lines, CallOptions::Line::kStdioSocket));
  ASSERT_TRUE(call.WaitFor("Press ")) << call.Received();
  EXPECT_EQ(Count(call.Received(), "\x1b[6n"), 2u) << "the ANSI probe's two attempts, nothing more";
  EXPECT_FALSE(Contains(call.Received(), "\xC3\xA2"));
  EXPECT_TRUE(Contains(call.Received(), kFrameCp437));
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// What the door sends when it is told the caller's set is what a probed
// call sends without the probe's bytes: -U, --charset and BBSDEV.DRP's
// line 12 send exactly what a call of that set always did.
TEST(ToldCall, TheOptionsSendTheBytesOfTheirSetAndNoProbe) {
  const auto until_intro = [](std::vector<std::string> args, const std::string& answer) {
    PlayDir dir;
    Call call(dir, DoorSysCall(dir, args));
    EXPECT_TRUE(call.AnswerProbe());
    if (!answer.empty()) {
      EXPECT_TRUE(call.WaitFor(kUtf8Probe));
      call.Send(answer);
    }
    EXPECT_TRUE(call.WaitFor("Press "));
    call.HangUp();
    call.Wait();
    std::string received = call.Received();
    return received.substr(0, received.find("Press "));
  };
  const std::string probed_utf8 = until_intro({}, kMovedOne);
  const std::string probed_cp437 = until_intro({}, kMovedTwo);
  const auto without_probe = [](std::string bytes, const std::string& blank) {
    return bytes.erase(bytes.find(kUtf8Probe), kUtf8Probe.size() + blank.size());
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {"-U", {"-U"}, without_probe(probed_utf8, kBlankOne)},
      {"--utf8", {"--utf8"}, without_probe(probed_utf8, kBlankOne)},
      {"--charset utf-8", {"--charset", "utf-8"}, without_probe(probed_utf8, kBlankOne)},
      {"--charset cp437", {"--charset", "cp437"}, without_probe(probed_cp437, kBlankTwo)},
  };
  for (const auto& c : cases) EXPECT_EQ(until_intro(c.args, ""), c.expected) << c.name;
}

// On a telnet socket the client's own word goes before the probe: its
// CHARSET choice tells the set, its window size the screen.
TEST(TelnetCall, TheClientsCharsetAndWindowSize) {
  PlayDir dir;
  std::vector<std::string> lines = testing::BbsDevLines();
  lines[1] = "socket";
  lines[2] = std::to_string(kSocketFd);
  lines[5] = lines[6] = "";  // no screen size
  lines[11] = "";            // no character set
  CallOptions options = BbsDevOptions(dir, lines, CallOptions::Line::kInheritedSocket);
  // In real time the negotiation is over long before the ANSI probe's wait.
  options.faketime.clear();
  Call call(dir, options);
  ASSERT_TRUE(call.WaitFor("\xFF\xFD\x1F")) << "the door asks for the window size";
  call.Send(
      "\xFF\xFB\x1F\xFF\xFA\x1F\x00\x28\x00\x14\xFF\xF0"
      "\xFF\xFB\x2A"s);
  ASSERT_TRUE(call.WaitFor("\xFF\xFD\x2A")) << "and takes the offer to choose a set";
  call.Send("\xFF\xFA\x2A\x01;UTF-8;ISO-8859-1\xFF\xF0");
  ASSERT_TRUE(call.WaitFor("\xFF\xFA\x2A\x02UTF-8\xFF\xF0")) << call.Received();
  // The ANSI probe goes out before the choice is answered or after it.
  ASSERT_TRUE(Contains(call.Received(), "\x1b[6n") || call.WaitFor("\x1b[6n"));
  call.Send("\x1b[1;1R");
  ASSERT_TRUE(call.WaitFor("Your screen is 40 columns by 20 rows.")) << call.Received();
  ASSERT_TRUE(call.WaitFor("Press ENTER to go on."));
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor("Press ")) << "the call goes on to the intro";
  EXPECT_TRUE(Contains(call.Received(), kFrameUtf8));
  EXPECT_FALSE(Contains(call.Received(), "\xC3\xA2")) << "no probe once the client has chosen";
  EXPECT_EQ(Count(call.Received(), "Your screen is"), 1u) << "told once";
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

TEST(SmallScreenCall, ABbsDevCallerWithASmallScreenIsToldAndPlays) {
  PlayDir dir;
  std::vector<std::string> lines = testing::BbsDevLines();
  lines[5] = "40";
  lines[6] = "16";
  Call call(dir, BbsDevOptions(dir, lines, CallOptions::Line::kStdioSocket));
  ASSERT_TRUE(call.AnswerProbe());
  ASSERT_TRUE(call.WaitFor("Your screen is 40 columns by 16 rows.")) << call.Received();
  ASSERT_TRUE(call.WaitFor("Press ENTER to go on."));
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor("Press ")) << call.SinceMark();
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt())) << call.SinceMark();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

}  // namespace
}  // namespace knbox::e2e
