// What the sysop is told, tried as a new sysop sets the door up: each
// set-up mistake names its file or device on standard error (unless that
// is the caller's line) and in the call log KNBOX.LOG, PORTICO.ERR keeps
// its line, and a drop file the door refuses is left byte for byte; every
// call has a start line and an end line that says how it ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/text_helpers.h"
#include "tests/e2e/call.h"
#include "tests/e2e/fault_support.h"
#include "tests/e2e/terminal_screen.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/text_search.h"

namespace knbox::e2e {
namespace {

using testing::Contains;
namespace fs = std::filesystem;

using fault::kFast;
const char* kStamp = "2026-12-22 10:00:";
const std::string kGameItems = "0\r\nN\r\n10\r\n1000\r\nN\r\nNONE\r\n";

std::vector<std::string> LogLines(const PlayDir& dir) { return LinesOfFile(dir.Read("KNBOX.LOG"), "\n"); }

// The log line holding part, or "" when there is none.
std::string LogLineWith(const PlayDir& dir, const std::string& part) {
  for (const std::string& line : LogLines(dir)) {
    if (Contains(line, part)) return line;
  }
  return "";
}

std::string Config(const std::string& drop_file, const std::string& rest = kGameItems) {
  return drop_file + "\r\nTest BBS\r\nSam\r\nSysop\r\n" + rest;
}

struct Mistake {
  const char* name;
  std::vector<std::string> args;      // "@" stands for the play directory; "!" runs the rest as nobody
  std::string config;                 // door.cfg, when not empty; a folder node1 is always there
  std::string drop_name, drop_bytes;  // a drop file, when named
  std::map<std::string, std::string> env;
  bool answer_probe;       // the failure comes after the ANSI probe
  std::string line;        // standard error and the log hold it ("@": the play directory)
  std::string portico;     // PORTICO.ERR's line begins so; empty: no PORTICO.ERR
  bool on_console = true;  // the console's terminal shows the line once given back (nobody cannot open it)
  int exit_code = 0;
  bool logged = true;  // a command-line mistake makes no KNBOX.LOG
};

std::string InDir(std::string text, const PlayDir& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.Path().size())) {
    text.replace(at, 1, dir.Path());
  }
  return text;
}

std::vector<Mistake> Mistakes() {
  const std::string door_sys = PlayDir::Lines(DoorSysLines());
  return {
      {"no arguments",
       {},
       "",
       "",
       "",
       {},
       false,
       "knbox: command line: no configuration file named",
       "",
       true,
       0,
       false},
      {"an unknown option",
       {"-x", "door.cfg"},
       "",
       "",
       "",
       {},
       false,
       "knbox: unknown option '-x'",
       "",
       false,
       2,
       false},
      {"missing configuration file",
       {"missing.cfg"},
       "",
       "",
       "",
       {},
       false,
       "knbox: configuration file @/missing.cfg: not found (error 53)",
       "Portico: ERROR #  53  in Line 0  ON "},
      {"configuration naming a missing drop file",
       {"door.cfg"},
       Config("@/node1/DOOR.SYS"),
       "",
       "",
       {},
       false,
       "knbox: drop file @/node1/DOOR.SYS: not found (error 53)",
       "Portico: ERROR #  53  in Line 30  ON "},
      {"-d naming a missing file",
       {"-d", "@/nowhere/DOOR32.SYS", "-n", "4"},
       "",
       "",
       "",
       {},
       false,
       "knbox: node 4: drop file @/nowhere/DOOR32.SYS: its folder does not exist (error 53)",
       "Portico: ERROR #  53  in Line 32  ON "},
      {"configuration of only four lines",
       {"door.cfg"},
       Config("@/DOOR.SYS", ""),
       "DOOR.SYS",
       door_sys,
       {},
       true,
       "knbox: node 1: configuration file @/door.cfg: ends too early",
       "Portico: ERROR #  62  in Line 0  ON "},
      {"DOOR.SYS content named DOOR32.SYS",
       {"-D", "@/DOOR32.SYS"},
       "",
       "DOOR32.SYS",
       door_sys,
       {},
       false,
       "knbox: drop file @/DOOR32.SYS: line 1 holds text where a number belongs",
       "Portico: ERROR #  13  in Line 32  ON "},
      {"empty DOOR.SYS",
       {"door.cfg"},
       Config("@/DOOR.SYS"),
       "DOOR.SYS",
       "",
       {},
       false,
       "knbox: drop file @/DOOR.SYS: names no caller (an empty file, or not a DOOR.SYS?) (error 62)",
       "Portico: ERROR #  62  in Line 30  ON "},
      {"DOOR.SYS without a name",
       {"door.cfg"},
       Config("@/DOOR.SYS"),
       "DOOR.SYS",
       PlayDir::Lines({"COM2:", "9600", "8", "1", "19200", "Y", "N", "Y", "Y", "\x01\t "}),
       {},
       false,
       "knbox: node 1: drop file @/DOOR.SYS: names no caller",
       "Portico: ERROR #  62  in Line 30  ON "},
      {"unreadable drop file",
       {"!", "-D", "@/DOOR.SYS"},
       "",
       "DOOR.SYS",
       door_sys,
       {},
       false,
       "knbox: drop file @/DOOR.SYS: permission denied (error 70)",
       "Portico: ERROR #  70  in Line 30  ON ",
       false},
      {"missing serial device",
       {"door.cfg"},
       Config("@/DOOR.SYS"),
       "DOOR.SYS",
       door_sys,
       {{"COM2", "/dev/knbox-no-such-port"}},
       false,
       "knbox: node 1: serial device /dev/knbox-no-such-port: cannot be opened as COM2: No such file or directory "
       "(error 68)",
       "Portico: ERROR #  68  in Line 0  ON "},
  };
}

TEST(SetupMistakes, EachNamesItsFileOnStandardErrorAndInTheLog) {
  for (const Mistake& m : Mistakes()) {
    PlayDir dir;
    dir.AddBundledScreens();
    fs::create_directory(dir.File("node1"));
    if (!m.config.empty()) dir.Write("door.cfg", InDir(m.config, dir));
    if (!m.drop_name.empty()) dir.Write(m.drop_name, m.drop_bytes);
    CallOptions options;
    options.faketime = kFast;
    for (const std::string& arg : m.args) options.args.push_back(InDir(arg, dir));
    if (!options.args.empty() && options.args[0] == "!") {
      // Root reads every file: the door runs as nobody, in a directory it may use.
      if (geteuid() != 0) continue;
      chmod(dir.Path().c_str(), 0777);
      chmod(dir.File(m.drop_name).c_str(), 0);
      options.binary = "/usr/bin/setpriv";
      // libfaketime's shared memory is root's.
      options.faketime.clear();
      options.args[0] = KNBOX_BINARY_PATH;
      options.args.insert(options.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    options.line = m.answer_probe ? CallOptions::Line::kSerialPty : CallOptions::Line::kNone;
    options.env = m.env;
    options.stderr_to = CallOptions::Stderr::kFile;
    Call call(dir, options);
    if (m.answer_probe) {
      EXPECT_TRUE(call.AnswerProbe()) << m.name;
    }
    EXPECT_EQ(call.Wait(), m.exit_code) << m.name;

    const std::string line = InDir(m.line, dir);
    EXPECT_TRUE(Contains(call.Stderr(), line)) << m.name << ": " << call.Stderr();
    if (m.logged) {
      const std::string logged = LogLineWith(dir, line.substr(std::string("knbox: ").size()));
      EXPECT_EQ(logged.rfind(options.faketime.empty() ? "20" : kStamp, 0), 0u)
          << m.name << ": " << dir.Read("KNBOX.LOG");
    } else {
      EXPECT_FALSE(dir.Exists("KNBOX.LOG")) << m.name;
    }
    EXPECT_FALSE(Contains(call.ConsoleOutput(), "requires ANSI")) << m.name;
    // After the terminal leaves its full-screen mode, nothing wipes it.
    const std::string& console = call.ConsoleOutput();
    const size_t restored = console.rfind("\x1b[?1049l");
    EXPECT_EQ(m.on_console && restored != std::string::npos && Contains(console.substr(restored), line), m.on_console)
        << m.name << ": " << (restored == std::string::npos ? console : console.substr(restored));
    if (m.portico.empty()) {
      EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << m.name;
    } else {
      const std::string portico = dir.Read("PORTICO.ERR");
      EXPECT_EQ(portico.substr(0, m.portico.size()), m.portico) << m.name;
      EXPECT_EQ(portico.size(), m.portico.size() + 10 + 4 + 8 + 2) << m.name << ": " << portico;
    }
    if (!m.drop_name.empty()) {
      EXPECT_EQ(dir.Read(m.drop_name), m.drop_bytes) << m.name << ": rewritten";
    }
  }
}

// A command-line mistake leaves no KNBOX.LOG in whatever directory the
// sysop stood in; a play directory's log gets its line. A usage error
// ends with 2, as commands do.
TEST(SetupMistakes, ACommandLineMistakeMakesNoLogWhereThereIsNone) {
  for (const bool play_directory : {false, true}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--games", "99"}, std::vector<std::string>{}}) {
      PlayDir dir;
      if (play_directory)
        dir.Write("KNBOX.LOG", "2026-12-22 09:00:00 node 1: call from John Doe ended after 0 minutes: quit\n");
      CallOptions options;
      options.args = args;
      options.line = CallOptions::Line::kNone;
      options.faketime = kFast;
      Call call(dir, options);
      EXPECT_EQ(call.Wait(), args.empty() ? 0 : 2) << args.size();
      EXPECT_EQ(dir.Exists("KNBOX.LOG"), play_directory) << args.size();
      if (play_directory) {
        EXPECT_EQ(LogLines(dir).size(), 2u) << dir.Read("KNBOX.LOG");
        EXPECT_NE(LogLineWith(dir, " command line: "), "") << dir.Read("KNBOX.LOG");
      }
    }
  }
}

// /FD with no connection on standard input and output: the sysop is told
// what is there instead, not that the carrier was lost; the caller (if
// any) gets the FOSSIL notice and the call ends as the BBS expects.
TEST(SetupMistakes, FossilModeWithoutAConnectionSaysWhatIsThere) {
  const struct {
    const char* name;
    const char* shell;  // the door's command line, run by sh in the play directory
    const char* line;
  } cases[] = {
      {"nothing", "exec \"$0\" door.cfg /FD", "standard input is /dev/null"},
      {"a file", "exec \"$0\" door.cfg /FD < DOOR.SYS", "standard input is a regular file"},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    dir.AddBundledScreens();
    dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
    dir.Write("door.cfg", Config(dir.File("DOOR.SYS")));
    CallOptions options;
    options.binary = "/bin/sh";
    options.args = {"-c", c.shell, KNBOX_BINARY_PATH};
    options.line = CallOptions::Line::kNone;
    options.faketime = kFast;
    options.stderr_to = CallOptions::Stderr::kFile;
    Call call(dir, options);
    EXPECT_EQ(call.Wait(), 0) << c.name;
    const std::string line = "node 1: standard input and output: " + std::string(c.line) +
                             ": not a connection the caller can be reached on (/FD)";
    EXPECT_TRUE(Contains(call.Stderr(), "knbox: " + line)) << c.name << ": " << call.Stderr();
    EXPECT_NE(LogLineWith(dir, line), "") << c.name << ": " << dir.Read("KNBOX.LOG");
    EXPECT_NE(LogLineWith(dir, "ended after 0 minutes: no caller's connection on standard input and output (/FD)"), "")
        << c.name << ": " << dir.Read("KNBOX.LOG");
    EXPECT_TRUE(call.WaitConsole("Fossil driver not initialized!")) << c.name;
    EXPECT_FALSE(Contains(dir.Read("KNBOX.LOG"), "carrier lost")) << c.name;
  }
}

// A missing or unreadable screen is "File not found!" for the caller and a
// line with the true reason for the sysop, once a call for each file.
TEST(SetupMistakes, AMissingScreenIsToldOnceACall) {
  PlayDir dir;
  fault::PrepareCall(dir);
  std::filesystem::remove(dir.File("INSTRUCT.REG"));
  fs::create_directory(dir.File("PAYOFF.SCR.d"));
  std::filesystem::remove(dir.File("PAYOFF.SCR"));
  fs::rename(dir.File("PAYOFF.SCR.d"), dir.File("PAYOFF.SCR"));
  CallOptions options = fault::FaultCall();
  options.stderr_to = CallOptions::Stderr::kFile;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  for (const char* key : {"I", "I", "P"}) {
    call.Mark();
    call.Send(key);
    ASSERT_TRUE(call.WaitFor("File not found!")) << key << ": " << call.SinceMark();
    ASSERT_TRUE(call.WaitFor(CommandPrompt())) << key << ": " << call.SinceMark();
  }
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  const std::string log = dir.Read("KNBOX.LOG");
  const std::string missing = "node 1: screen file " + dir.File("INSTRUCT.REG") + ": not found\n";
  const size_t first = log.find(missing);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(missing, first + 1), std::string::npos) << "told twice: " << log;
  EXPECT_TRUE(Contains(log, "node 1: screen file " + dir.File("PAYOFF.SCR") + ": not a regular file\n")) << log;
  EXPECT_TRUE(Contains(call.Stderr(), "knbox: " + missing)) << call.Stderr();
}

// LOCAL and /FD count only as whole words: a configuration under a folder
// whose name holds their letters plays a real call on the serial line.
TEST(SetupMistakes, AFolderNamedLikeASwitchIsAPath) {
  PlayDir dir;
  fault::PrepareCall(dir);
  fs::create_directory(dir.File("localgames"));
  fs::create_directory(dir.File("localgames/fdoors"));
  dir.WriteConfig("localgames/fdoors/door.cfg", dir.File("DOOR.SYS"));
  CallOptions options = fault::FaultCall();
  options.args = {dir.File("localgames/fdoors/door.cfg")};
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_NE(LogLineWith(dir, "node 1: call from John Doe, DOOR.SYS, 60 minutes left"), "") << dir.Read("KNBOX.LOG");
  EXPECT_TRUE(fault::WrittenBack(dir));
}

// With --syslog every line of KNBOX.LOG also goes to the system log. The
// door runs with a /dev/log of the test's own: a folder of its own mounted
// on /dev in a mount namespace.
TEST(CallLog, EachLineAlsoGoesToTheSystemLogWhenAskedFor) {
  if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
  PlayDir dir;
  fault::PrepareCall(dir, DoorSysLines("COM1:"));
  const std::string socket_path = dir.File("log.sock");
  const int log_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(log_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  CallOptions options;
  options.binary = "/usr/bin/unshare";
  options.args = {"-m",
                  "sh",
                  "-c",
                  "mount -t tmpfs tmpfs /dev && ln -s \"$PWD/log.sock\" /dev/log && exec \"$0\" \"$@\"",
                  KNBOX_BINARY_PATH,
                  "door.cfg",
                  "/FD",
                  "--syslog"};
  options.line = CallOptions::Line::kStdioSocket;
  options.console = false;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  std::string sent;
  char datagram[2048];
  for (ssize_t got; (got = recv(log_socket, datagram, sizeof datagram, 0)) > 0;)
    sent.append(datagram, got).append("\n");
  close(log_socket);
  for (const std::string& line : LogLines(dir)) {
    const std::string text = line.substr(std::string("2026-12-22 10:00:00 ").size());
    EXPECT_TRUE(Contains(sent, "knbox[")) << sent;
    EXPECT_TRUE(Contains(sent, ": " + text + "\n")) << text << "\n" << sent;
  }
  EXPECT_EQ(LogLines(dir).size(), 2u) << dir.Read("KNBOX.LOG");
}

// A stdio door's standard error is the caller's socket: the sysop's line
// goes to the log only, and the caller sees none of it.
TEST(SetupMistakes, NothingForTheSysopReachesTheCallersLine) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM1:")));
  dir.Write("door.cfg", Config(dir.File("DOOR.SYS"), ""));
  CallOptions options;
  options.args = {"door.cfg", "/FD"};
  options.line = CallOptions::Line::kStdioSocket;
  options.faketime = kFast;
  options.stderr_to = CallOptions::Stderr::kLine;
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe());
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_FALSE(Contains(call.Received(), "knbox:")) << call.Received();
  EXPECT_FALSE(Contains(call.Received(), "door.cfg")) << call.Received();
  EXPECT_NE(LogLineWith(dir, "configuration file " + dir.File("door.cfg") + ": ends too early"), "")
      << dir.Read("KNBOX.LOG");
}

// The play directory cannot be written: the line still reaches the sysop on
// standard error, naming the file the door could not make.
TEST(SetupMistakes, AnUnwritablePlayDirectoryIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.Write("door.cfg", Config("DOOR.SYS"));
  CallOptions options;
  options.binary = "/usr/bin/unshare";
  options.args = {"-m",
                  "sh",
                  "-c",
                  "mount --bind \"$PWD\" \"$PWD\" && mount -o remount,bind,ro \"$PWD\" && cd \"$PWD\" && "
                  "exec \"$0\" \"$@\"",
                  KNBOX_BINARY_PATH,
                  "door.cfg"};
  options.faketime = kFast;
  options.stderr_to = CallOptions::Stderr::kFile;
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe());
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_TRUE(Contains(call.Stderr(), "knbox: node 1: file " + dir.Path() + "/")) << call.Stderr();
  EXPECT_TRUE(Contains(call.Stderr(), ": cannot be written (read-only or in use) (error 75)")) << call.Stderr();
  EXPECT_FALSE(dir.Exists("KNBOX.LOG"));
  EXPECT_FALSE(dir.Exists("USER.DAT"));
}

// --- How calls end ---

std::string At10(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-12-22 10:%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

// Presses Enter through the pauses of a caller leaving the game.
bool EnterUntilEnd(Call& call) {
  for (int k = 0; k < 40 && call.Running(); ++k) {
    call.Send("\r");
    call.WaitUntil([&] { return !call.Running(); }, Call::Ms(500));
  }
  return !call.Running();
}

struct Ending {
  const char* name;
  int minutes_left;  // line 19 of DOOR.SYS
  std::function<void(Call&, const SteppedClock&)> play;
  int exit_code;
  std::string how;  // the end line after "ended ": the call's own length, then how it ended
};

std::vector<Ending> Endings() {
  const auto enter = [](Call& call) { ASSERT_TRUE(call.EnterGame()) << call.Received(); };
  return {
      {"quit", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.Send("Q");
         EXPECT_TRUE(EnterUntilEnd(call));
       },
       0, "after 0 minutes: quit"},
      {"log-off", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.Send("E");
         EXPECT_TRUE(EnterUntilEnd(call));
       },
       62, "after 0 minutes: log-off"},
      {"carrier lost", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.HangUp();
       },
       0, "after 0 minutes: carrier lost"},
      {"sysop", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.SendConsole("\x1b[19~");
       },
       0, "after 0 minutes: ended by the sysop"},
      {"time expired", 2,
       [&](Call& call, const SteppedClock& clock) {
         enter(call);
         clock.Set(At10(60));
         EXPECT_TRUE(call.WaitFor("your time has expired!")) << call.SinceMark();
       },
       0, "after 1 minute: time expired"},
      {"keyboard time-out", 60,
       [&](Call& call, const SteppedClock& clock) {
         enter(call);
         clock.Set(At10(301));
         EXPECT_TRUE(call.WaitFor("Keyboard timeout")) << call.SinceMark();
       },
       0, "after 5 minutes: keyboard time-out"},
      {"SIGTERM from the BBS", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.Signal(SIGTERM);
       },
       0, "after 0 minutes: signal SIGTERM"},
      {"SIGHUP from the BBS", 60,
       [&](Call& call, const SteppedClock&) {
         enter(call);
         call.Signal(SIGHUP);
       },
       0, "after 0 minutes: signal SIGHUP"},
      {"no ANSI terminal", 60,
       [&](Call& call, const SteppedClock&) { EXPECT_TRUE(call.WaitFor("requires ANSI")) << call.Received(); }, 0,
       "after 0 minutes: no ANSI terminal"},
  };
}

TEST(CallLog, EveryCallHasAStartAndAnEndLineSayingHowItEnded) {
  for (const Ending& e : Endings()) {
    PlayDir dir;
    SteppedClock clock(dir, At10(0));
    dir.AddBundledScreens();
    dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines("COM2:", "9600", e.minutes_left)));
    dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
    CallOptions options;
    options.args = {"door.cfg"};
    options.clock = &clock;
    Call call(dir, options);
    e.play(call, clock);
    EXPECT_EQ(call.Wait(), e.exit_code) << e.name;
    const std::vector<std::string> lines = LogLines(dir);
    ASSERT_EQ(lines.size(), 2u) << e.name << ": " << dir.Read("KNBOX.LOG");
    EXPECT_EQ(lines[0], "2026-12-22 10:00:00 node 1: call from John Doe, DOOR.SYS, " + std::to_string(e.minutes_left) +
                            " minutes left")
        << e.name;
    EXPECT_EQ(lines[1].substr(lines[1].find(" node ")), " node 1: call from John Doe ended " + e.how) << e.name;
    EXPECT_FALSE(Contains(dir.Read("KNBOX.LOG"), "SECRET")) << e.name << ": the password";
  }
}

// A call cut short by a failure ends its log with the error and the file.
TEST(CallLog, AnErrorEndsTheCallWithItsCodeAndFile) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.Write("door.cfg", Config(dir.File("DOOR.SYS"), ""));
  CallOptions options;
  options.args = {"door.cfg"};
  options.faketime = kFast;
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe());
  EXPECT_EQ(call.Wait(), 0);
  const std::vector<std::string> lines = LogLines(dir);
  ASSERT_EQ(lines.size(), 3u) << dir.Read("KNBOX.LOG");
  EXPECT_TRUE(Contains(lines[0], "node 1: call from John Doe, DOOR.SYS, 60 minutes left")) << lines[0];
  EXPECT_TRUE(Contains(lines[1], "node 1: configuration file " + dir.File("door.cfg") + ": ends too early"))
      << lines[1];
  EXPECT_TRUE(Contains(lines[2], "node 1: call from John Doe ended after 0 minutes: error 62, " + dir.File("door.cfg")))
      << lines[2];
}

// A local test call with no terminal to play on ends at once and says why;
// so does one whose console cannot position the cursor (TERM=dumb).
TEST(LocalTestCall, WithoutATerminalEndsAtOnceSayingWhy) {
  const struct {
    const char* name;
    bool console;
    std::string term;
    std::vector<std::string> lines;
  } cases[] = {
      {"no console", false, "", {"knbox: local test call: no terminal to play on"}},
      {"dumb terminal",
       true,
       "dumb",
       {"knbox: the console's terminal (TERM=dumb) cannot position the cursor",
        "knbox: local test call: no terminal to play on"}},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    dir.AddBundledScreens();
    CallOptions options;
    options.args = {"LOCAL"};
    options.line = CallOptions::Line::kNone;
    options.console = c.console;
    if (!c.term.empty()) options.env["TERM"] = c.term;
    options.stderr_to = CallOptions::Stderr::kFile;
    Call call(dir, options);
    EXPECT_EQ(call.Wait(Call::Ms(5000)), 0) << c.name;
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Contains(call.Stderr(), line)) << c.name << ": " << call.Stderr();
    }
  }
}

// A console smaller than 80 x 25 shows what fits and what it needs; grown,
// it is drawn whole.
TEST(SmallConsole, ShowsItsSizeAndIsRedrawnWholeWhenItGrows) {
  PlayDir dir;
  fault::PrepareCall(dir);
  CallOptions options = fault::FaultCall();
  options.console_size = std::make_pair(20, 60);
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  EXPECT_TRUE(call.WaitConsole(" Console 60x20: KNBOX needs 80x25 ")) << call.ConsoleOutput();
  const size_t grown_at = call.ConsoleOutput().size();
  call.ResizeConsole(25, 80);
  call.Send("D");  // the door reads its keyboard at its next wait
  ASSERT_TRUE(call.WaitUntil([&] {
    TerminalScreen screen;
    screen.Feed(call.ConsoleOutput().substr(grown_at));
    return screen.RowText(24).find("John Doe") != std::string::npos;
  })) << call.ConsoleOutput().substr(grown_at);
  TerminalScreen screen;
  screen.Feed(call.ConsoleOutput().substr(grown_at));
  for (int row = 1; row <= TerminalScreen::kRows; ++row) {
    EXPECT_EQ(screen.RowText(row).find("KNBOX needs"), std::string::npos) << "row " << row;
  }
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// 80x24, the usual default window: the last row is the size notice alone,
// nothing of the status row it covers shows beside it.
TEST(SmallConsole, At80x24TheNoticeTakesTheWholeStatusRow) {
  PlayDir dir;
  fault::PrepareCall(dir);
  CallOptions options = fault::FaultCall();
  options.console_size = std::make_pair(24, 80);
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  ASSERT_TRUE(call.WaitConsole(" Console 80x24: KNBOX needs 80x25 ")) << call.ConsoleOutput();
  call.Send("D");  // a redraw: the status rows are drawn again under the notice
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  ASSERT_TRUE(call.WaitUntil([&] {
    TerminalScreen screen;
    screen.Feed(call.ConsoleOutput());
    return Contains(screen.RowText(21), "Enter Command");
  })) << call.ConsoleOutput();
  TerminalScreen screen;
  screen.Feed(call.ConsoleOutput());
  EXPECT_EQ(TrimRight(screen.RowText(24)), " Console 80x24: KNBOX needs 80x25") << screen.RowText(24);
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// T before anyone has left the game: the ten empty places the bulletin
// will first hold, not "File not found!", and nothing written.
TEST(TopTen, BeforeAnyoneLeftShowsTheEmptyList) {
  PlayDir dir;
  fault::PrepareCall(dir);
  CallOptions options = fault::FaultCall();
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  call.Mark();
  call.Send("T");
  ASSERT_TRUE(call.WaitFor("KNUCKLEBOX Top Ten Scores")) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor("Press ")) << call.SinceMark();
  const std::string shown = call.SinceMark();
  EXPECT_FALSE(Contains(call.Received(), "File not found!"));
  const ScreenModel screen = CallerScreen(call.Received());
  for (int place = 1; place <= 10; ++place) {
    const std::string entry = (place < 10 ? " " : "") + std::to_string(place) + ". NO NAME";
    bool found = false;
    for (int row = 1; row <= kScreenRows; ++row) found = found || Contains(screen.RowText(row), entry);
    EXPECT_TRUE(found) << "place " << place;
  }
  for (const char* name : {"KNBOX.BUL", "KNBOX.BLT", "KNBOXG.BLT"}) EXPECT_FALSE(dir.Exists(name)) << name;
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// T in a game that has a list: the ANSI bulletin when it is there, else
// "File not found!" as the leaving sequence shows it, never an empty list
// that hides the scores KNBOX.BUL holds.
TEST(TopTen, WithAListShowsTheBulletinOrSaysItIsMissing) {
  const std::string list = "KNBOX.BLT\r\n1500 ,MARY MAJOR\r\n" + [] {
    std::string places;
    for (int i = 2; i <= 10; ++i) places += "0,NO NAME\r\n";
    return places;
  }();
  const struct {
    const char* name;
    std::string list;      // KNBOX.BUL; empty: none
    std::string bulletin;  // KNBOXG.BLT; empty: none
    const char* expected;  // what the caller sees
  } cases[] = {
      {"list and bulletin", list, "\x1b[2J MARY MAJOR ON THE BULLETIN\r\n", "MARY MAJOR ON THE BULLETIN"},
      {"bulletin deleted", list, "", "File not found!"},
      {"bulletins moved elsewhere", "BULLETIN/KNBOX.BLT\r\n" + list.substr(list.find("\r\n") + 2), "",
       "File not found!"},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    fault::PrepareCall(dir);
    dir.Write("KNBOX.BUL", c.list);
    if (!c.bulletin.empty()) dir.Write("KNBOXG.BLT", c.bulletin);
    Call call(dir, fault::FaultCall());
    ASSERT_TRUE(call.EnterGame()) << "case " << c.name;
    const size_t from = call.Received().size();
    call.Mark();
    call.Send("T");
    EXPECT_TRUE(call.WaitFor(c.expected)) << "case " << c.name << ": " << call.SinceMark();
    // The hall of fame follows what T showed of the top ten: after a pause
    // under the bulletin, after the notice's own wait without one.
    if (!c.bulletin.empty()) {
      EXPECT_TRUE(call.WaitFor("to Continue")) << "case " << c.name << ": " << call.SinceMark();
      call.Send("\r");
    }
    EXPECT_TRUE(call.WaitFor("HALL OF FAME")) << "case " << c.name << ": " << call.SinceMark();
    EXPECT_FALSE(Contains(call.Received().substr(from), "NO NAME")) << "case " << c.name;
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
  }
}

// A node directory the door cannot write in, holding a drop file it can:
// the minutes still reach the BBS, written over the file in place.
TEST(WriteBack, RewritesInPlaceWhereNoFileCanBeMadeBesideIt) {
  if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
  PlayDir dir;
  dir.AddBundledScreens();
  fs::create_directory(dir.File("node"));
  fs::create_directory(dir.File("node-rw"));
  const std::string old_bytes = PlayDir::Lines(DoorSysLines());
  dir.Write("node/DOOR.SYS", old_bytes);
  dir.WriteConfig("door.cfg", dir.File("node/DOOR.SYS"));
  CallOptions options;
  options.binary = "/usr/bin/unshare";
  options.args = {"-m",
                  "sh",
                  "-c",
                  "mount --bind node node-rw && mount --bind node node && mount -o remount,bind,ro node && "
                  "mount --bind node-rw/DOOR.SYS node/DOOR.SYS && exec \"$0\" \"$@\"",
                  KNBOX_BINARY_PATH,
                  "door.cfg"};
  options.faketime = kFast;
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  const std::string back = dir.Read("node/DOOR.SYS");
  EXPECT_NE(back, old_bytes);
  const std::vector<std::string> lines = LinesOfFile(back, "\r\n");
  ASSERT_GE(lines.size(), 19u) << back;
  EXPECT_EQ(lines[9], "John Doe");
  EXPECT_EQ(lines.size(), 52u);
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
  for (const auto& entry : fs::directory_iterator(dir.File("node"))) {
    EXPECT_EQ(entry.path().filename(), "DOOR.SYS") << "left behind";
  }
}

}  // namespace
}  // namespace knbox::e2e
