// The sysop's console of a door that runs headless, as a BBS daemon starts
// it: `knbox --attach N` on the sysop's own terminal shows the door's whole
// local screen and takes the sysop keys, chat and the shell there; Ctrl-]
// leaves the call as it was; `knbox --who` lists the nodes playing. The
// node's socket is the door's user's alone, and one that a killed door left
// behind is taken over by the next door on the node; another user's socket
// is trusted by neither end.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/file_descriptor.h"
#include "services/link/console_protocol.h"
#include "services/link/node_socket.h"
#include "tests/e2e/call.h"
#include "tests/e2e/nodes.h"
#include "tests/e2e/sysop_terminal.h"
#include "tests/e2e/terminal_screen.h"
#include "tests/support/another_user.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kUp = "\x1bOA";
const char* kF5 = "\x1b[15~";
const char* kF10 = "\x1b[21~";
const char* kDetach = "\x1d";
constexpr uint8_t kNodeAttr = 0x4E;    // yellow on red
constexpr uint8_t kStatusAttr = 0x70;  // black on light grey

CallOptions Headless(std::vector<std::string> extra_args = {}) {
  CallOptions o;
  o.args = {"door.cfg"};
  o.args.insert(o.args.end(), extra_args.begin(), extra_args.end());
  o.console = false;
  o.faketime = "@2026-12-22 10:00:00 x10";
  return o;
}

std::vector<std::string> AttachTo(int node) { return {"--attach", std::to_string(node)}; }

// Waits on the call and the sysop's terminal at once.
bool WaitBoth(Call& call, SysopTerminal& sysop, const std::function<bool()>& done) {
  return call.WaitUntil([&] {
    sysop.Pump();
    return done();
  });
}

bool Shows(const TerminalScreen& screen, const std::string& text) {
  for (int row = 1; row <= TerminalScreen::kRows; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Waits until the attached screen shows the command prompt.
bool ShowsCommandPrompt(Call& call, SysopTerminal& sysop) {
  return WaitBoth(call, sysop, [&] { return Shows(sysop.Screen(), "Enter Command"); });
}

// How two cells may differ and still look the same: a blank shows only its
// background.
enum class Compare { kExactly, kAsSeen };

bool Same(ScreenCell a, ScreenCell b, Compare compare) {
  if (compare == Compare::kAsSeen && a.ch == ' ' && b.ch == ' ') return (a.attr & 0x70) == (b.attr & 0x70);
  return a == b;
}

// The first cell of rows first to last where the two screens differ, as
// "row,column: shown vs expected"; empty when they agree.
template <typename Shown, typename Expected>
std::string FirstDifference(const Shown& shown, const Expected& expected, int first, int last,
                            Compare compare = Compare::kExactly) {
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell a = shown.Cell(row, column), b = expected.Cell(row, column);
      if (Same(a, b, compare)) continue;
      std::ostringstream out;
      out << row << "," << column << ": '" << a.ch << "'/" << int(a.attr) << " vs '" << b.ch << "'/" << int(b.attr);
      return out.str();
    }
  }
  return "";
}

std::string StatusRowsProblem(const TerminalScreen& shown) {
  if (shown.Cell(24, 1) != ScreenCell{'1', kNodeAttr} || shown.Cell(24, 2) != ScreenCell{' ', kNodeAttr}) {
    return "node field: " + shown.RowText(24).substr(0, 2);
  }
  for (int row = 24; row <= 25; ++row) {
    for (int column = row == 24 ? 3 : 1; column <= kScreenColumns; ++column) {
      if (shown.Cell(row, column).attr != kStatusAttr)
        return "attribute at " + std::to_string(row) + "," + std::to_string(column);
    }
  }
  if (shown.RowText(24).find("John Doe") == std::string::npos) return "no caller on row 24: " + shown.RowText(24);
  if (shown.RowText(25).substr(59, 9) != "HOME=Help") return "row 25: " + shown.RowText(25);
  return "";
}

// The minutes left that row 25 of the sysop's screen shows.
std::string MinutesShown(const TerminalScreen& shown) { return shown.RowText(25).substr(70, 3); }

void LeaveGame(Call& call) {
  call.Send("Q");
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(call.WaitFor(") to Continue"));
    call.Send("\r");
  }
}

// The caller presses Enter after a chat or a shell and has the play screen
// back, drawn again from the saved cells.
void ExpectGameScreenBack(Call& call) {
  call.Send("\r");
  EXPECT_TRUE(call.WaitUntil([&] {
    const ScreenModel screen = CallerScreen(call.Received());
    return screen.RowText(21).find("Enter Command") != std::string::npos &&
           screen.RowText(1).find("Sysop") == std::string::npos &&
           screen.RowText(3).find("I'm back") == std::string::npos;
  })) << CallerScreen(call.Received()).RowText(21);
}

// The lines of a --who listing.
std::vector<std::string> ListedLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream out(output);
  for (std::string line; std::getline(out, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// What most tests here start from: node 1's play directory with the
// bundled screens, a DOOR.SYS and a configuration. StartCall runs its door
// (headless unless the options say otherwise) until the caller is in the
// game; AttachSysop starts the sysop's `knbox --attach 1` on it.
class NodeOne {
 public:
  NodeOne() {
    dir.AddBundledScreens();
    dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
    dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
  }

  bool StartCall(CallOptions options = Headless()) {
    call = std::make_unique<Call>(dir, std::move(options));
    return call->EnterGame();
  }
  void AttachSysop(std::map<std::string, std::string> env = {}) {
    sysop = std::make_unique<SysopTerminal>(dir, AttachTo(1), std::move(env));
  }
  // The caller hangs up; the door's exit code.
  int HangUp() {
    call->HangUp();
    return call->Wait();
  }

  PlayDir dir;
  std::unique_ptr<Call> call;
  std::unique_ptr<SysopTerminal> sysop;
};

class AttachConsole : public ::testing::Test, public NodeOne {};
class WhoIsOn : public AttachConsole {};

// The caller's screen and the status rows, cell for cell, on a terminal
// attached to a headless door; with a door that has a console of its own
// too, the attached terminal shows what that console shows.
TEST_F(AttachConsole, ShowsTheDoorsWholeLocalScreen) {
  struct Case {
    const char* name;
    bool own_console;
  } cases[] = {{"headless door", false}, {"door with its own console", true}};
  for (const Case& c : cases) {
    NodeOne node;
    CallOptions options = Headless();
    options.console = c.own_console;
    // The console's terminal as large as the PC's screen.
    options.env["LINES"] = "25";
    options.env["COLUMNS"] = "80";
    ASSERT_TRUE(node.StartCall(options)) << "case " << c.name;
    node.AttachSysop();
    Call& call = *node.call;
    SysopTerminal& sysop = *node.sysop;
    const bool same = WaitBoth(call, sysop, [&] {
      if (c.own_console) {
        TerminalScreen own;
        own.Feed(call.ConsoleOutput());
        return FirstDifference(sysop.Screen(), own, 1, 25).empty();
      }
      return FirstDifference(sysop.Screen(), CallerScreen(call.Received()), 1, 23, Compare::kAsSeen).empty() &&
             StatusRowsProblem(sysop.Screen()).empty();
    });
    if (!same && c.own_console) {
      TerminalScreen own;
      own.Feed(call.ConsoleOutput());
      ADD_FAILURE() << "case " << c.name << ": " << FirstDifference(sysop.Screen(), own, 1, 25);
    } else if (!same) {
      ADD_FAILURE() << "case " << c.name << ": "
                    << FirstDifference(sysop.Screen(), CallerScreen(call.Received()), 1, 23, Compare::kAsSeen) << " "
                    << StatusRowsProblem(sysop.Screen());
    }
    EXPECT_EQ(sysop.Screen().CursorRow(), 21) << "case " << c.name << ": the cursor at the command prompt";
    EXPECT_TRUE(sysop.Running()) << "case " << c.name << ": " << sysop.Output();
    EXPECT_EQ(node.HangUp(), 0) << "case " << c.name;
    EXPECT_EQ(sysop.Wait(), 0) << "case " << c.name << ": the attached console ends with the door";
    EXPECT_FALSE(node.dir.Exists(".knbox-node1.sock")) << "case " << c.name;
  }
}

TEST_F(AttachConsole, UpArrowGivesTheCallerFiveMinutes) {
  ASSERT_TRUE(StartCall());
  AttachSysop();
  ASSERT_TRUE(WaitBoth(*call, *sysop, [&] { return StatusRowsProblem(sysop->Screen()).empty(); }))
      << StatusRowsProblem(sysop->Screen());
  // The clock only takes minutes away: five more than before, or four
  // when a minute went by meanwhile, come from the key alone.
  const int before = std::stoi(MinutesShown(sysop->Screen()));
  sysop->Type(kUp);
  ASSERT_TRUE(WaitBoth(*call, *sysop,
                       [&] {
                         const int shown = std::stoi(MinutesShown(sysop->Screen()));
                         return shown == before + 5 || shown == before + 4;
                       }))
      << before << " before, now " << sysop->Screen().RowText(25);
  LeaveGame(*call);
  EXPECT_EQ(call->Wait(), 0);
  std::vector<std::string> lines = DoorSysLines();
  const std::string back = dir.Read("DOOR.SYS");
  const int most = call->FakeMinutesAtMost();
  lines[16] = "01-15-95";
  EXPECT_EQ(back, ExpectedForElapsed(back, most, [&](int e) {
              lines[18] = std::to_string(65 - e);
              return PlayDir::Lines(lines);
            }));
}

TEST_F(AttachConsole, ChatBothWays) {
  ASSERT_TRUE(StartCall());
  AttachSysop();
  ASSERT_TRUE(ShowsCommandPrompt(*call, *sysop));
  call->Mark();
  sysop->Type(kF10);
  ASSERT_TRUE(call->WaitFor("Sysop CHAT active at 10:0")) << call->SinceMark();
  sysop->Type("Hello caller");
  EXPECT_TRUE(call->WaitUntil([&] {
    return CallerScreen(call->Received()).RowText(3).find("Hello caller") != std::string::npos;
  })) << CallerScreen(call->Received()).RowText(3);
  call->Mark();
  sysop->Type("\r");
  ASSERT_TRUE(call->WaitFor("\r\n"));
  call->Send("Hi sysop\r");
  EXPECT_TRUE(WaitBoth(*call, *sysop, [&] { return sysop->Screen().RowText(4).find("Hi sysop") != std::string::npos; }))
      << "the caller's words on the attached screen: " << sysop->Screen().RowText(4);
  EXPECT_NE(sysop->Screen().RowText(3).find("Hello caller"), std::string::npos);
  sysop->Type("\x1b");
  ASSERT_TRUE(call->WaitFor("Sysop CHAT ended at 10:0")) << call->SinceMark();
  ASSERT_TRUE(call->WaitFor(") to Continue"));
  ExpectGameScreenBack(*call);
  EXPECT_EQ(HangUp(), 0);
}

// Ctrl-] detaches: the attaching command ends, the caller plays on, and
// the console can be attached again.
TEST_F(AttachConsole, DetachingLeavesTheCallGoing) {
  ASSERT_TRUE(StartCall());
  AttachSysop();
  ASSERT_TRUE(ShowsCommandPrompt(*call, *sysop));
  sysop->Type(kDetach);
  EXPECT_EQ(sysop->Wait(), 0);
  EXPECT_NE(sysop->Output().find("Detached from node 1"), std::string::npos) << sysop->Output();
  sysop.reset();
  call->Mark();
  call->Send("B");
  ASSERT_TRUE(call->WaitFor("Bet How Much?")) << call->SinceMark();
  call->Send("100\r");
  ASSERT_TRUE(call->WaitFor("How many rolls to match? (1-5) "));
  call->Send("1\r");
  ASSERT_TRUE(call->WaitFor(CommandPrompt()));

  AttachSysop();
  ASSERT_TRUE(ShowsCommandPrompt(*call, *sysop)) << "attached again after the detach";
  LeaveGame(*call);
  EXPECT_EQ(call->Wait(), 0);
  EXPECT_EQ(sysop->Wait(), 0);
}

TEST_F(AttachConsole, OneConsoleAtATime) {
  ASSERT_TRUE(StartCall());
  AttachSysop();
  ASSERT_TRUE(ShowsCommandPrompt(*call, *sysop));
  SysopTerminal second(dir, AttachTo(1));
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Output().find("Node 1 already has a console attached."), std::string::npos) << second.Output();
  EXPECT_TRUE(sysop->Running());

  SysopTerminal elsewhere(dir, AttachTo(7));
  EXPECT_EQ(elsewhere.Wait(), 1);
  EXPECT_NE(elsewhere.Output().find("No door is running on node 7"), std::string::npos) << elsewhere.Output();
  EXPECT_EQ(HangUp(), 0);
}

// F5 at the attached console runs the sysop's shell there, on his own
// terminal, while the caller is told and waits.
TEST_F(AttachConsole, ShellRunsOnTheAttachingTerminal) {
  ASSERT_TRUE(StartCall());
  AttachSysop({{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell> "}});
  ASSERT_TRUE(ShowsCommandPrompt(*call, *sysop));
  call->Mark();
  sysop->Type(kF5);
  ASSERT_TRUE(call->WaitFor("Sysop has exited to DOS ...")) << call->SinceMark();
  ASSERT_TRUE(WaitBoth(*call, *sysop, [&] { return sysop->Output().find("sysop-shell> ") != std::string::npos; }));
  sysop->Type("echo shell-$((6*7))\r");
  EXPECT_TRUE(WaitBoth(*call, *sysop, [&] { return sysop->Output().find("shell-42") != std::string::npos; }));
  sysop->Type("exit\r");
  ASSERT_TRUE(call->WaitFor("I'm back. Thanks for waiting!")) << call->SinceMark();
  ASSERT_TRUE(call->WaitFor(") to Continue"));
  EXPECT_EQ(call->Received().find("shell-42"), std::string::npos) << "nothing of the shell on the line";
  ExpectGameScreenBack(*call);
  EXPECT_TRUE(ShowsCommandPrompt(*call, *sysop)) << "the attached console is back";
  EXPECT_EQ(HangUp(), 0);
}

// Root plays another user here: even with the socket's mode opened up, the
// door lets such a client go without a word.
TEST_F(AttachConsole, AnotherUsersClientIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(StartCall());
  const std::string path = dir.File(".knbox-node1.sock");
  struct stat info {};
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  chmod(dir.Path().c_str(), 0711);
  struct Case {
    const char* name;
    mode_t mode;
    int exit_code;
  } cases[] = {{"socket as the door made it", 0600, testing::kNotConnected},
               {"socket opened up", 0666, testing::kLetGoUnanswered}};
  for (const Case& c : cases) {
    chmod(path.c_str(), c.mode);
    const pid_t child = testing::ConnectAsAnotherUser(path, link::Encode(link::Type::kHello, link::HelloPayload({})));
    int status = -1;
    ASSERT_TRUE(call->WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) << "case " << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << "case " << c.name;
  }
  EXPECT_EQ(HangUp(), 0);
}

// Another local user who may write the play directory (mode 0777) puts a
// socket of his where a door's is: before any door, as a link to a socket
// of his, or in place of a running door's. --attach and --who name him and
// send him nothing of what the sysop types; a door started on the node
// tells the sysop and leaves his socket alone.
TEST_F(AttachConsole, AnotherUsersSocketIsNeverTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  using At = testing::AnotherUsersSocket::At;
  struct Case {
    const char* name;
    At at;
    bool door_running;
    std::string found;
  } cases[] = {
      {"a planted socket", At::kPath, false, ".knbox-node1.sock belongs to user nobody, not root: not trusted"},
      {"a planted symbolic link", At::kLinkAtPath, false,
       ".knbox-node1.sock is a symbolic link made by user nobody: not followed"},
      {"a running door's socket replaced", At::kPath, true,
       ".knbox-node1.sock belongs to user nobody, not root: not trusted"},
  };
  for (const Case& c : cases) {
    NodeOne node;
    chmod(node.dir.Path().c_str(), 0777);
    if (c.door_running) {
      ASSERT_TRUE(node.StartCall()) << "case " << c.name;
    }
    testing::AnotherUsersSocket theirs(node.dir.File(".knbox-node1.sock"), c.at);
    ASSERT_TRUE(theirs.Listening()) << "case " << c.name;

    SysopTerminal attach(node.dir, AttachTo(1));
    attach.Type("my password\r\x1b[15~");
    EXPECT_EQ(attach.Wait(), 1) << "case " << c.name;
    EXPECT_NE(attach.Output().find("Not attached to node 1: " + c.found + "."), std::string::npos)
        << "case " << c.name << ": " << attach.Output();
    SysopTerminal who(node.dir, {"--who"});
    EXPECT_EQ(who.Wait(), 0) << "case " << c.name;
    EXPECT_NE(who.Output().find("Node 1    (not asked: " + c.found + ")"), std::string::npos)
        << "case " << c.name << ": " << who.Output();

    if (!c.door_running) {
      ASSERT_TRUE(node.StartCall()) << "case " << c.name;
      EXPECT_NE(node.dir.Read("KNBOX.LOG").find(c.found + "; left alone, so this call cannot be attached"),
                std::string::npos)
          << "case " << c.name << ": " << node.dir.Read("KNBOX.LOG");
    }
    EXPECT_EQ(theirs.Received(), "") << "case " << c.name << ": nothing reached him";
    EXPECT_EQ(node.HangUp(), 0) << "case " << c.name;
  }
}

// A door that asks for a shell nobody asked for is no door: the attached
// terminal runs none and detaches. The door here is the test, on a socket
// of the sysop's own.
TEST_F(AttachConsole, NoShellTheSysopDidNotAskFor) {
  const NodeSocketClaim claim = ListenOnNodeSocket(dir.File(".knbox-node1.sock"));
  ASSERT_EQ(claim.outcome, NodeSocketClaim::Outcome::kListening) << claim.why;
  AttachSysop({{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell> "}});
  pollfd in{claim.fd.Get(), POLLIN, 0};
  ASSERT_EQ(poll(&in, 1, 10000), 1);
  const FileDescriptor client(accept(claim.fd.Get(), nullptr, nullptr));
  ASSERT_GE(client.Get(), 0);
  const std::string screen = link::Encode(link::Type::kScreen, link::ScreenPayload(ScreenModel(), {}));
  const std::string shell = link::Encode(link::Type::kRunShell);
  ASSERT_EQ(send(client.Get(), (screen + shell).data(), screen.size() + shell.size(), MSG_NOSIGNAL),
            ssize_t(screen.size() + shell.size()));
  EXPECT_EQ(sysop->Wait(), 1);
  EXPECT_NE(sysop->Output().find("The door on node 1 sent what no door sends; detached."), std::string::npos)
      << sysop->Output();
  EXPECT_EQ(sysop->Output().find("sysop-shell> "), std::string::npos) << "no shell ran";
}

TEST_F(AttachConsole, AKilledDoorsSocketIsTakenOverByTheNextDoor) {
  ASSERT_TRUE(StartCall());
  call->Signal(SIGKILL);
  EXPECT_EQ(call->Wait(), 128 + SIGKILL);
  call.reset();
  ASSERT_TRUE(dir.Exists(".knbox-node1.sock")) << "left behind";
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  ASSERT_TRUE(StartCall());
  AttachSysop();
  EXPECT_TRUE(ShowsCommandPrompt(*call, *sysop)) << sysop->Output();
  EXPECT_EQ(HangUp(), 0);
}

// A second door started on a node that has one plays without the socket,
// tells the sysop so in the call log, and leaves the first door's socket.
TEST_F(AttachConsole, ASecondDoorOnTheNodePlaysWithoutTheSocket) {
  std::unique_ptr<Call> first = StartNode(dir, 1, "Ann Able", "@2026-12-22 10:00:00 x10");
  ASSERT_TRUE(first->EnterGame());
  std::unique_ptr<Call> second = StartNode(dir, 1, "Bob Baker", "@2026-12-22 10:00:00 x10");
  ASSERT_TRUE(second->EnterGame());
  EXPECT_NE(
      dir.Read("KNBOX.LOG").find("node 1 has another door running (.knbox-node1.sock): this call cannot be attached"),
      std::string::npos)
      << dir.Read("KNBOX.LOG");
  second->HangUp();
  EXPECT_EQ(second->Wait(), 0);
  ASSERT_TRUE(dir.Exists(".knbox-node1.sock")) << "the first door's socket stays";
  SysopTerminal sysop(dir, AttachTo(1));
  EXPECT_TRUE(WaitBoth(*first, sysop, [&] { return sysop.Screen().RowText(24).find("Ann Able") != std::string::npos; }))
      << sysop.Screen().RowText(24);
  first->HangUp();
  EXPECT_EQ(first->Wait(), 0);
}

// Two nodes in one play directory, one of them with a console attached;
// asked from the directory itself and from elsewhere with --dir.
TEST_F(WhoIsOn, ListsEveryNodePlaying) {
  std::unique_ptr<Call> node1 = StartNode(dir, 1, "Ann Able", "@2026-12-22 10:00:00 x10", 60);
  std::unique_ptr<Call> node2 = StartNode(dir, 2, "Bob Baker", "@2026-12-22 10:00:00 x10", 45);
  ASSERT_TRUE(node1->EnterGame());
  ASSERT_TRUE(node2->EnterGame());
  SysopTerminal watching(dir, AttachTo(2));
  ASSERT_TRUE(ShowsCommandPrompt(*node2, watching));

  PlayDir elsewhere;
  struct Case {
    const char* name;
    const PlayDir* from;
    std::vector<std::string> args;
  } cases[] = {{"in the play directory", &dir, {"--who"}}, {"with --dir", &elsewhere, {"--who", "--dir", dir.Path()}}};
  for (const Case& c : cases) {
    SysopTerminal who(*c.from, c.args);
    EXPECT_EQ(who.Wait(), 0) << "case " << c.name;
    const std::vector<std::string> lines = ListedLines(who.Output());
    ASSERT_EQ(lines.size(), 2u) << "case " << c.name << ": " << who.Output();
    const int most = std::max(node1->FakeMinutesAtMost(), node2->FakeMinutesAtMost());
    struct Expected {
      std::string start;
      int minutes;
      std::string console;
    } expected[] = {{"Node 1    Ann Able" + std::string(32, ' '), 60, "no console"},
                    {"Node 2    Bob Baker" + std::string(31, ' '), 45, "console attached"}};
    for (size_t i = 0; i < 2; ++i) {
      const std::string& line = lines[i];
      EXPECT_EQ(line.substr(0, 50), expected[i].start) << "case " << c.name;
      const std::string rest = line.substr(50);
      EXPECT_EQ(rest, ExpectedForElapsed(rest, most,
                                         [&](int e) {
                                           char text[64];
                                           std::snprintf(text, sizeof text, " %5d min left  %s",
                                                         expected[i].minutes - e, expected[i].console.c_str());
                                           return std::string(text);
                                         }))
          << "case " << c.name;
    }
  }
  node1->HangUp();
  node2->HangUp();
  EXPECT_EQ(node1->Wait(), 0);
  EXPECT_EQ(node2->Wait(), 0);

  SysopTerminal nobody(dir, {"--who"});
  EXPECT_EQ(nobody.Wait(), 0);
  EXPECT_NE(nobody.Output().find("No node is playing here."), std::string::npos) << nobody.Output();
}

// A door in a pause answers too: two nodes at the command prompt and two
// in the five seconds' pause after "UPDATING HIGH SCORES...", on the real
// clock, are all listed with their callers.
TEST_F(WhoIsOn, DoorsInAPauseAnswerToo) {
  const std::vector<std::string> callers = {"Ann Able", "Bob Baker", "Cy Cole", "Di Dale"};
  std::vector<std::unique_ptr<Call>> nodes;
  for (size_t i = 0; i < callers.size(); ++i) {
    nodes.push_back(StartNode(dir, static_cast<int>(i + 1), callers[i], ""));
    ASSERT_TRUE(nodes.back()->EnterGame()) << callers[i];
  }
  // The pause begins after the Q arrives and lasts 90 ticks of the PC's
  // timer: a listing done before then was made while both doors paused.
  const auto left = std::chrono::steady_clock::now();
  for (size_t i = 2; i < nodes.size(); ++i) nodes[i]->Send("Q");
  for (size_t i = 2; i < nodes.size(); ++i) ASSERT_TRUE(nodes[i]->WaitFor("UPDATING HIGH SCORES...")) << callers[i];

  SysopTerminal who(dir, {"--who"});
  EXPECT_EQ(who.Wait(), 0);
  ASSERT_LT(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(4900))
      << "the pauses ended before --who did: the machine was too slow to tell";
  const std::vector<std::string> lines = ListedLines(who.Output());
  ASSERT_EQ(lines.size(), callers.size()) << who.Output();
  for (size_t i = 0; i < callers.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 10 + callers[i].size()), "Node " + std::to_string(i + 1) + "    " + callers[i])
        << lines[i];
  }
  for (std::unique_ptr<Call>& node : nodes) node->HangUp();
  for (std::unique_ptr<Call>& node : nodes) EXPECT_EQ(node->Wait(), 0);
}

}  // namespace
}  // namespace knbox::e2e
