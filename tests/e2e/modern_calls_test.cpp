// Calls as today's Linux BBS packages make them: DOOR32.SYS over an
// inherited telnet socket, its fallback to standard input and output, the
// door-kit command line, and a caller whose terminal speaks UTF-8 and
// follows ECMA-48: a clear leaves its cursor where it was, so every clear
// the door sends is followed by a cursor home.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/terminal_screen.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

using namespace std::string_literals;

const char* kFast = "@2026-12-22 10:00:00 x10";
constexpr int kSocketFd = 5;
// The door's own requests when it takes the socket over.
const std::string kGreeting = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s;
// What a telnet client sends as it connects, and its answers to the greeting.
const std::string kClientOpening =
    "\xFF\xFD\x03\xFF\xFB\x18\xFF\xFB\x1F\xFF\xFB\x20\xFF\xFB\x21\xFF\xFB\x22\xFF\xFB\x27\xFF\xFD\x05"
    "\xFF\xFD\x01\xFF\xFD\x00\xFF\xFB\x00"s;

std::string Door32Sys(const std::string& comm_type, const std::string& handle) {
  return PlayDir::Lines(
      {comm_type, handle, "38400", "Synchronet BBS 3.19", "12", "John Doe", "Johnny", "50", "45", "1", "3"});
}

// The caller's bytes as a telnet client hands them to its terminal:
// negotiation and sub-negotiation taken out, IAC IAC as one 0xFF.
// A DOOR32.SYS call on the telnet socket the door inherits as kSocketFd.
CallOptions InheritedSocketCall() {
  CallOptions options;
  options.args = {"-D", "DOOR32.SYS"};
  options.line = CallOptions::Line::kInheritedSocket;
  options.inherited_fd = kSocketFd;
  options.faketime = kFast;
  return options;
}

std::string WithoutTelnet(const std::string& bytes) {
  std::string out;
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] != '\xFF' || k + 1 == bytes.size()) {
      out += bytes[k];
    } else if (bytes[k + 1] == '\xFF') {
      out += '\xFF';
      ++k;
    } else if (bytes[k + 1] == '\xFA') {
      const size_t end = bytes.find("\xFF\xF0", k);
      k = end == std::string::npos ? bytes.size() : end + 1;
    } else {
      k += (bytes[k + 1] >= '\xFB' && bytes[k + 1] <= '\xFE') ? 2 : 1;
    }
  }
  return out;
}

bool ValidUtf8(const std::string& bytes) {
  for (size_t k = 0; k < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[k]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == 0 || k + length > bytes.size()) return false;
    for (size_t j = 1; j < length; ++j) {
      if ((static_cast<unsigned char>(bytes[k + j]) & 0xC0) != 0x80) return false;
    }
    k += length;
  }
  return true;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool AnswerLeavingPauses(Call& call) {
  for (int pause = 0; pause < 3; ++pause) {
    if (!call.WaitFor(") to Continue")) return false;
    call.Send("\r");
  }
  return true;
}

struct HangUpCase {
  const char* name;
  bool reset;
};
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class Door32SocketCall : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(Door32SocketCall, TheGameSeesOnlyKeysAndAHangUpWritesNothingBack) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("INTRO.SCR", "\x1b[2JWelcome\xFF to the pit\r\n");
  const std::string door32 = Door32Sys("2", std::to_string(kSocketFd));
  dir.Write("DOOR32.SYS", door32);
  Call call(dir, InheritedSocketCall());

  ASSERT_TRUE(call.WaitFor(kGreeting)) << call.Received();
  EXPECT_EQ(call.Received().rfind(kGreeting, 0), 0u) << "the greeting comes first";
  call.Send(kClientOpening);
  ASSERT_TRUE(call.WaitFor("\x1b[6n"));
  call.Send(
      "\x1b[2\xFF\xF1"
      "4;80R");
  ASSERT_TRUE(call.WaitFor("Welcome\xFF\xFF to the pit")) << "0xFF goes out doubled";
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send(
      "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"
      "\r\0"s);
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  call.Send("B");
  ASSERT_TRUE(call.WaitFor("Bet How Much? $(1 - 10000) "));
  // Printable bytes inside a sub-negotiation would change the bet.
  call.Send(
      "5\xFF\xFB\x18\xFF\xFA\x18\x00"
      "ANSI\xFF\xF0"
      "00\r\n"s);
  ASSERT_TRUE(call.WaitFor("How many rolls to match? (1-5) ")) << call.SinceMark();
  const ScreenModel screen = CallerScreen(WithoutTelnet(call.Received()));
  EXPECT_NE(screen.RowText(19).find("500"), std::string::npos) << screen.RowText(19);
  for (const char* refusal : {"\xFF\xFE\x18", "\xFF\xFE\x20", "\xFF\xFC\x05"}) {
    EXPECT_NE(call.Received().find(refusal), std::string::npos) << "options the door does not take";
  }
  EXPECT_EQ(call.Received().find("\xFF\xFE\x1F"), std::string::npos) << "the window size it asked for";

  if (GetParam().reset) {
    call.ResetConnection();
  } else {
    call.HangUp();
  }
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), door32);
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

INSTANTIATE_TEST_SUITE_P(Ways, Door32SocketCall,
                         ::testing::Values(HangUpCase{"Close", false}, HangUpCase{"Reset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A client opens a sub-negotiation and sends 10 MB into it at the command
// prompt: the door keeps none of it (the Q keys would end the call had any
// reached the game) and answers the next command as usual.
TEST(TelnetSocketCall, ATenMegabyteSubnegotiationLeavesTheDoorsMemoryAlone) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR32.SYS", Door32Sys("2", std::to_string(kSocketFd)));
  Call call(dir, InheritedSocketCall());
  ASSERT_TRUE(call.WaitFor(kGreeting)) << call.Received();
  call.Send(kClientOpening);
  ASSERT_TRUE(call.WaitFor("\x1b[6n"));
  call.Send("\x1b[24;80R");
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));

  constexpr long kGrowthKb = 300;
  const std::string piece(64 << 10, 'Q');
  call.Send("\xFF\xFA\x18" + piece);
  const long before = ResidentKb(call.Pid());
  long peak = before;
  for (int k = 1; k < 160 && call.Running(); ++k) {
    call.Send(piece);
    peak = std::max(peak, ResidentKb(call.Pid()));
  }
  ASSERT_TRUE(call.Running()) << "ended with " << call.Wait();
  call.Mark();
  call.Send(
      "\xFF\xF0"
      "D");
  EXPECT_TRUE(call.WaitFor(CommandPrompt())) << ::testing::PrintToString(call.SinceMark());
  // The prompt comes once the door has read all there was.
  peak = std::max(peak, ResidentKb(call.Pid()));
  if (kResidentMemoryTells) {
    EXPECT_LT(peak - before, kGrowthKb) << "from " << before << " kB to " << peak << " kB";
  }
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

TEST(Door32StdioCall, NoUsableDescriptorMeansStandardInputAndOutput) {
  const struct {
    const char* name;
    const char* comm_type;
    const char* handle;
  } cases[] = {{"telnet with -1", "2", "-1"},
               {"telnet with a closed descriptor", "2", "200"},
               {"serial with a closed descriptor", "1", "200"}};
  for (const auto& c : cases) {
    PlayDir dir;
    dir.AddBundledScreens();
    const std::string door32 = Door32Sys(c.comm_type, c.handle);
    dir.Write("DOOR32.SYS", door32);
    CallOptions options;
    options.args = {"-D", "DOOR32.SYS"};
    options.line = CallOptions::Line::kStdioSocket;
    options.faketime = kFast;
    Call call(dir, options);
    ASSERT_TRUE(call.EnterGame()) << c.name << ": " << call.Received();
    EXPECT_EQ(call.Received().find("\xFF\xFB"), std::string::npos) << c.name << ": no telnet here";
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << c.name;
    EXPECT_EQ(dir.Read("DOOR32.SYS"), door32) << c.name;
  }
}

// WWIV on Linux: DOOR32.SYS always says local (comm type 0), with LF line
// ends and line 9 in seconds; the sysop's /FD or -H wins and the call is
// the caller's, on those descriptors.
std::string WwivDoor32Sys() {
  return PlayDir::Lines({"0", "0", "38400", "WWIV 5.9.0", "1", "John Doe", "Johnny", "50", "15180", "1", "1"}, "\n");
}

// WWIV runs a stdio door on a pseudo-terminal and stops reading it the
// moment the door exits: the farewell must have left by then.
TEST(WwivCall, ALocalDoor32WithFdIsTheCallersAndTheFarewellArrives) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("door32.sys", WwivDoor32Sys());
  CallOptions options;
  options.args = {"-D", dir.File("door32.sys"), "-N", "1", "/FD"};
  options.line = CallOptions::Line::kStdioPty;
  options.bbs_stops_reading_at_exit = true;
  options.faketime = kFast;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.Send("Q");
  for (int k = 0; k < 40 && call.Running(); ++k) {
    call.Send("\r");
    call.WaitUntil([&] { return !call.Running(); }, Call::Ms(500));
  }
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_NE(call.Received().find("Thank you for using "), std::string::npos) << call.Received();
  EXPECT_NE(call.Received().find(" reloads."), std::string::npos) << call.Received();
}

TEST(WwivCall, ALocalDoor32WithAHandleReadsTheSocketAndEndsWithTheCaller) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("door32.sys", WwivDoor32Sys());
  CallOptions options = InheritedSocketCall();
  options.args = {"-D", dir.File("door32.sys"), "-N", "1", "-H", std::to_string(kSocketFd)};
  Call call(dir, options);
  ASSERT_TRUE(call.WaitFor(kGreeting)) << "the door speaks telnet on the socket: " << call.Received();
  call.Send(kClientOpening);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.HangUp();
  EXPECT_EQ(call.Wait(Call::Ms(10000)), 0) << "the door outlived its caller";
}

TEST(DropFileOptionCall, DoorSysWithoutAConfigurationFile) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM2:")));
  CallOptions options;
  options.args = {"-D", "DOOR.SYS", "-N", "3"};
  options.faketime = kFast;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.Send("Q");
  ASSERT_TRUE(AnswerLeavingPauses(call)) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor("the BBS")) << "the farewell names no configured BBS";
  EXPECT_EQ(call.Wait(), 0);
  const std::vector<std::string> back = LinesOf(dir.Read("DOOR.SYS"));
  ASSERT_GE(back.size(), 19u);
  EXPECT_EQ(back[3], "3") << "the node from -N";
  EXPECT_EQ(back[9], "John Doe");
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

// A DOOR.SYS call, in a play directory with the bundled screens, from a
// caller whose terminal speaks UTF-8.
CallOptions Utf8DoorSysCall(const PlayDir& dir) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM2:")));
  CallOptions options;
  options.args = {"-D", "DOOR.SYS", "-U"};
  options.faketime = kFast;
  return options;
}

TEST(Utf8Call, ThePlayScreenFrameArrivesAsBoxDrawing) {
  PlayDir dir;
  Call call(dir, Utf8DoorSysCall(dir));
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  EXPECT_NE(call.Received().find("\u2554\u2550\u2550\u2550"), std::string::npos) << "double frame";
  EXPECT_NE(call.Received().find("\u2557"), std::string::npos);
  EXPECT_EQ(call.Received().find("\xC9\xCD"), std::string::npos) << "no CP437 frame bytes";
  EXPECT_TRUE(ValidUtf8(call.Received()));
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

struct FramedScreen {
  const char* title;
  int title_row, title_column, bottom_row;
};

// The frame's corners and the title where the bundled screen puts them.
void ExpectDrawnFromTopLeft(const TerminalScreen& screen, const FramedScreen& expected) {
  EXPECT_EQ(screen.Cell(1, 1).ch, 0xC9) << screen.RowText(1);
  EXPECT_EQ(screen.Cell(1, 78).ch, 0xBB) << screen.RowText(1);
  EXPECT_EQ(screen.Cell(expected.bottom_row, 1).ch, 0xC8) << screen.RowText(expected.bottom_row);
  const std::string title_row = screen.RowText(expected.title_row);
  EXPECT_EQ(title_row.find(expected.title), static_cast<size_t>(expected.title_column - 1)) << title_row;
}

TEST(Ecma48Caller, TheIntroAndThePayoffTableAreDrawnFromTheTopLeft) {
  PlayDir dir;
  Call call(dir, Utf8DoorSysCall(dir));
  ASSERT_TRUE(call.AnswerProbe()) << call.Received();
  ASSERT_TRUE(call.WaitFor("Press ")) << call.Received();
  {
    TerminalScreen screen;
    screen.Feed(call.Received());
    ExpectDrawnFromTopLeft(screen, {"K N U C K L E B O X", 3, 30, 19});
  }
  EXPECT_NE(call.Received().find("\x1b[1;37;40m\x1b[2J\x1b[H"), std::string::npos) << "the door's own clear";
  EXPECT_NE(call.Received().find("\x1b[2J\x1b[H\x1b[0;1;34;40m"), std::string::npos) << "the clear in INTRO.SCR";
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));

  // The cursor is at the prompt under the play screen when the payoff
  // table's own clear comes.
  call.Send("P");
  ASSERT_TRUE(call.WaitFor("Press ")) << call.SinceMark();
  {
    TerminalScreen screen;
    screen.Feed(call.Received());
    ExpectDrawnFromTopLeft(screen, {"KNUCKLEBOX PAYOFF TABLE", 3, 28, 22});
  }
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// The program started by hand: what it prints and its exit code, 2 for a
// usage error as with any command.
TEST(CommandLineAnswers, HelpVersionAndRefusalsEndAtOnce) {
  const struct {
    const char* args;
    const char* output_start;
    int exit_code;
  } cases[] = {
      {"--help", "Usage: knbox CONFIG-FILE", 0},
      {"--version", "KNUCKLEBOX v2.2b\n", 0},
      {"-x", "knbox: unknown option '-x'\nTry 'knbox --help'.\n", 2},
      {"-D", "knbox: -D needs the path of the drop file\n", 2},
      {"-D DOOR.SYS -N zero", "knbox: -N needs a node number from 1 to 32767, not 'zero'\n", 2},
  };
  const char* binary = std::getenv("KNBOX_BINARY");
  for (const auto& c : cases) {
    PlayDir dir;
    const std::string command = "cd " + dir.Path() + " && KNBOX_CONSOLE=none " + (binary ? binary : KNBOX_BINARY_PATH) +
                                " " + c.args + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.args;
    EXPECT_EQ(output.rfind(c.output_start, 0), 0u) << c.args << ": " << output;
    EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << c.args;
    EXPECT_FALSE(dir.Exists("KNBOX.LOG")) << c.args;
  }
}

}  // namespace
}  // namespace knbox::e2e
