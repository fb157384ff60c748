// The console on a pseudo-terminal: the test holds the terminal's other
// side, reads what the sysop would see and types what the sysop would type.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/local_console.h"
#include "services/console/pc_keys.h"
#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
// Waits poll in short slices so that the deadline is looked at even when nothing arrives.
constexpr int kPollSliceMs = 100;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ~ScopedEnv() {
    // Newest first, because a name can be set twice: the fixture sets TERM to xterm, a test then
    // sets vt100, and undoing in reverse ends at the value from before both.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    // Copied before setenv, which may invalidate the pointer from getenv. No value means the
    // variable was unset, which is kept apart from set but empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Owns the master side and keeps it open for the whole test. If any step of the setup fails the
// path stays empty, which the fixture's SetUp checks.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
    // keeps this side out of programs that are started.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    winsize size{};
    // A new pseudo-terminal reports no size until one is set.
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  const std::string& Path() const { return path_; }

  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Reads what the console sent until wanted shows up in it.
  bool WaitForOutput(std::string_view wanted) {
    auto give_up = std::chrono::steady_clock::now() + kDeadline;
    // Searches everything since the last Forget, so text split over two reads is found, and text
    // already read counts without another read.
    while (seen_.find(wanted) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, kPollSliceMs) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Forgets what was read so far, so a later wait looks at new output only.
  void Forget() { seen_.clear(); }
  const std::string& Seen() const { return seen_; }

 private:
  int master_ = -1;
  std::string path_;
  std::string seen_;
};

// The last sequence starting with prefix sent before the first letter:
// the colour the terminal was told to show that letter in.
std::string LastBefore(const std::string& seen, const std::string& prefix, char letter) {
  // For ESC[31m ESC[40m % the prefix ESC[3 gives ESC[31m and the prefix ESC[4 gives ESC[40m. The
  // result runs through the closing m, and is empty if the letter or the prefix is missing.
  size_t at = seen.find(letter);
  size_t start = seen.rfind(prefix, at);
  if (at == std::string::npos || start == std::string::npos) return "";
  return seen.substr(start, seen.find('m', start) + 1 - start);
}

std::string WaitForKey(LocalConsole& console) {
  auto give_up = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < give_up) {
    std::string key = console.ReadKey();
    if (!key.empty()) return key;
    // The slice also bounds the time between two calls of ReadKey, so a key that needs no further
    // byte to be complete is still picked up.
    pollfd in{console.PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  return "";
}

class ConsoleViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(terminal.Path().empty()) << "no pseudo-terminal";
    // Set before Open, as the console is chosen and set up while it is made. A test that wants
    // other values must change them before Open too.
    env.Set("KNBOX_CONSOLE", terminal.Path());
    env.Set("TERM", "xterm");
    env.Set("LC_ALL", "C.UTF-8");
  }
  std::unique_ptr<LocalConsole> Open() {
    std::string why;
    // The first argument says whether the caller's line is on standard input; why receives the
    // reason when no terminal could be used.
    std::unique_ptr<LocalConsole> console = MakeLocalConsole(false, why);
    EXPECT_TRUE(console->Attached()) << why;
    EXPECT_GE(console->PollFd(), 0);
    return console;
  }

  // A console opened in a test body is destroyed before these members, so it closes while its
  // terminal still exists.
  PseudoTerminal terminal;
  ScopedEnv env;
};

TEST_F(ConsoleViewTest, DrawsTextGlyphsAndColours) {
  std::unique_ptr<LocalConsole> console = Open();
  console->Screen().WriteDevice("\x1b[3;5HHELLO \xcd\x01\x18");
  console->Refresh();
  EXPECT_TRUE(terminal.WaitForOutput("HELLO ")) << terminal.Seen();
  EXPECT_TRUE(terminal.WaitForOutput("\u2550\u263a\u2191")) << "double line, smiley, up arrow";

  // PC red is colour 1 of the terminal, PC blue its colour 4.
  console->Screen().WriteDevice("\x1b[0;31;40m%\x1b[0;37;44m&");
  console->Refresh();
  ASSERT_TRUE(terminal.WaitForOutput("%"));
  ASSERT_TRUE(terminal.WaitForOutput("&"));
  // LastBefore looks at the first % and the first &, so neither may appear in anything drawn
  // earlier.
  EXPECT_EQ(LastBefore(terminal.Seen(), "\x1b[3", '%'), "\x1b[31m");
  EXPECT_EQ(LastBefore(terminal.Seen(), "\x1b[4", '%'), "\x1b[40m");
  EXPECT_EQ(LastBefore(terminal.Seen(), "\x1b[3", '&'), "\x1b[37m");
  EXPECT_EQ(LastBefore(terminal.Seen(), "\x1b[4", '&'), "\x1b[44m");
}

TEST_F(ConsoleViewTest, AChangedRowIsDrawnWithoutRepaintingTheRest) {
  std::unique_ptr<LocalConsole> console = Open();
  console->Screen().WriteDevice("\x1b[2;1HFIRST ROW\x1b[9;1HNINTH ROW");
  console->Refresh();
  ASSERT_TRUE(terminal.WaitForOutput("NINTH ROW"));
  // The first paint contained FIRST as well; without this the last check would find it there.
  terminal.Forget();
  console->Screen().WriteDevice("\x1b[9;1HNINTH AGAIN");
  console->Refresh();
  // Waits for AGAIN alone, since the unchanged start of the row need not be sent a second time.
  ASSERT_TRUE(terminal.WaitForOutput("AGAIN"));
  EXPECT_EQ(terminal.Seen().find("FIRST"), std::string::npos);
}

struct KeyCase {
  const char* name;
  std::string typed;
  std::string key;
};
// Found by GoogleTest through overload lookup; a failure then shows the case name instead of raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// A zero byte followed by the scan code. The count is needed because a string made from the
// literal "\0" would be empty.
std::string Ext(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

class ConsoleKeyTest : public ConsoleViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ConsoleKeyTest, ArrivesAsThePcKey) {
  std::unique_ptr<LocalConsole> console = Open();
  // Typed after Open, when the terminal is in raw mode. With line editing on, it would hold
  // letters back until Enter and turn byte 3 into an interrupt.
  terminal.Type(GetParam().typed);
  EXPECT_EQ(WaitForKey(*console), GetParam().key) << GetParam().name;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. Accented types the two UTF-8 bytes of one letter and expects its single CP437 byte.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeyTest,
    ::testing::Values(KeyCase{"F3", "\x1bOR", Ext(scan::kF3)}, KeyCase{"F5", "\x1b[15~", Ext(scan::kF5)},
                      KeyCase{"F10", "\x1b[21~", Ext(scan::kF10)}, KeyCase{"Up", "\x1bOA", Ext(scan::kUp)},
                      KeyCase{"Home", "\x1bOH", Ext(scan::kHome)}, KeyCase{"AltN", "\x1bn", Ext(scan::kAltN)},
                      KeyCase{"AltX", "\x1bX", Ext(scan::kAltX)}, KeyCase{"Escape", "\x1b", "\x1b"},
                      KeyCase{"Enter", "\r", "\r"}, KeyCase{"Backspace", "\x7f", "\b"},
                      KeyCase{"CtrlC", "\x03", "\x03"}, KeyCase{"Letter", "q", "q"},
                      KeyCase{"Accented", "\xc3\xa9", "\x82"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleViewTest, KeysComeInTheOrderTyped) {
  std::unique_ptr<LocalConsole> console = Open();
  // A function key between two letters shows that the bytes of its sequence are neither split up
  // nor mixed with their neighbours.
  terminal.Type("a\x1bOSb");
  EXPECT_EQ(WaitForKey(*console), "a");
  EXPECT_EQ(WaitForKey(*console), Ext(scan::kF4));
  EXPECT_EQ(WaitForKey(*console), "b");
}

TEST_F(ConsoleViewTest, FlushDropsTheKeysWaiting) {
  std::unique_ptr<LocalConsole> console = Open();
  terminal.Type("x");
  auto give_up = std::chrono::steady_clock::now() + kDeadline;
  // The x must have arrived before the flush; otherwise it could come in afterwards and be taken
  // for the y.
  while (!console->KeyWaiting() && std::chrono::steady_clock::now() < give_up) {
    pollfd in{console->PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  console->FlushKeyboard();
  EXPECT_FALSE(console->KeyWaiting());
  terminal.Type("y");
  EXPECT_EQ(WaitForKey(*console), "y");
}

TEST_F(ConsoleViewTest, BellRingsTheTerminal) {
  std::unique_ptr<LocalConsole> console = Open();
  console->Bell();
  EXPECT_TRUE(terminal.WaitForOutput("\a"));
}

struct TerminalTypeCase {
  const char* name;
  const char* term;
  const char* locale;
};
void PrintTo(const TerminalTypeCase& c, std::ostream* out) { *out << c.name; }

class TerminalTypeTest : public ConsoleViewTest, public ::testing::WithParamInterface<TerminalTypeCase> {};

TEST_P(TerminalTypeTest, DrawsWithAFittingDescription) {
  // Replaces what SetUp stored; ScopedEnv keeps both old values and unwinds them.
  env.Set("TERM", GetParam().term);
  env.Set("LC_ALL", GetParam().locale);
  std::unique_ptr<LocalConsole> console = Open();
  console->Screen().WriteDevice("\x1b[1;33;44mSHOWN\xdb");
  console->Refresh();
  // The block must follow the text directly, so a terminal without colours passes as long as the
  // characters are right.
  EXPECT_TRUE(terminal.WaitForOutput("SHOWN\u2588")) << GetParam().name << ": " << terminal.Seen();
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest,
                         ::testing::Values(TerminalTypeCase{"xterm", "xterm", "C.UTF-8"},
                                           TerminalTypeCase{"ansi", "ansi", "C.UTF-8"},
                                           TerminalTypeCase{"vt100_without_colour", "vt100", "C.UTF-8"},
                                           TerminalTypeCase{"unknown_falls_back", "no-such-terminal-type", "C.UTF-8"},
                                           TerminalTypeCase{"unset_falls_back", "", "C.UTF-8"},
                                           TerminalTypeCase{"unset_locale_still_shows_glyphs", "xterm", "C"}),
                         [](const ::testing::TestParamInfo<TerminalTypeCase>& info) {
                           return std::string(info.param.name);
                         });

struct HeadlessCase {
  const char* name;
  const char* named;
  // Text that the reason must contain; empty means that there must be no reason at all, as when no
  // console was asked for.
  const char* reason_mentions;
};

TEST(HeadlessConsoleTest, RunsWithoutATerminal) {
  const HeadlessCase cases[] = {
      {"asked for none", "none", ""},
      {"not a terminal", "/dev/null", "/dev/null"},
      {"missing device", "/nonexistent/console", "/nonexistent/console"},
  };
  for (const HeadlessCase& c : cases) {
    // Made anew for each case, so the variable is back to its old value before the next one.
    ScopedEnv env;
    env.Set("KNBOX_CONSOLE", c.named);
    std::string why;
    std::unique_ptr<LocalConsole> console = MakeLocalConsole(false, why);
    EXPECT_FALSE(console->Attached()) << c.name;
    EXPECT_EQ(console->PollFd(), -1) << c.name;
    EXPECT_EQ(console->ReadKey(), "") << c.name;
    EXPECT_FALSE(console->KeyWaiting()) << c.name;
    EXPECT_FALSE(console->RunShell()) << c.name;
    if (*c.reason_mentions == '\0') {
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_NE(why.find(c.reason_mentions), std::string::npos) << c.name << ": " << why;
    }
    // The screen model keeps working without a terminal, so callers need not ask whether one is
    // attached before writing.
    console->Screen().WriteDevice("kept");
    EXPECT_EQ(console->Screen().RowText(1).substr(0, 4), "kept") << c.name;
  }
}

TEST(HeadlessConsoleTest, TheCallersLineIsNeverTheConsole) {
  ScopedEnv env;
  env.Set("KNBOX_CONSOLE", "");
  std::string why;
  EXPECT_FALSE(MakeLocalConsole(true, why)->Attached());
}

// Terminal modes belong to the device and not to a descriptor, so a fresh descriptor sees what the
// console has set. If the calls fail, all flags read as off.
termios TerminalModes(const std::string& path) {
  termios modes{};
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  tcgetattr(fd, &modes);
  close(fd);
  return modes;
}

// The crashes below are on purpose; their core files would only litter.
void NoCoreDump() {
  // Zero for both the soft and the hard limit. It is called only inside the child process, so the
  // test program keeps its own limits.
  rlimit none{};
  setrlimit(RLIMIT_CORE, &none);
}

// The door ends without closing its console; the terminal must still get
// its line editing and echo back.
TEST_F(ConsoleViewTest, AnEndWithoutClosingTheConsoleStillRestoresTheTerminal) {
  termios before = TerminalModes(terminal.Path());
  // Both flags must be on at the start, or finding them on afterwards would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);
  struct Ending {
    const char* name;
    void (*end)();
    std::function<bool(int)> predicate;
  };
  const Ending endings[] = {
      {"exit", [] { std::exit(3); }, ::testing::ExitedWithCode(3)},
      {"abort", [] { std::abort(); }, ::testing::KilledBySignal(SIGABRT)},
      {"quit", [] { raise(SIGQUIT); }, ::testing::KilledBySignal(SIGQUIT)},
  };
  for (const Ending& ending : endings) {
    // The block runs in a child process. Status 99 fits none of the predicates, so a console that
    // did not attach or did not leave line mode fails the case. Neither std::exit nor a signal
    // runs the destructors of locals, so the console object is never closed there.
    EXPECT_EXIT(
        {
          NoCoreDump();
          std::string why;
          std::unique_ptr<LocalConsole> console = MakeLocalConsole(false, why);
          if (!console->Attached() || (TerminalModes(terminal.Path()).c_lflag & ICANON)) std::_Exit(99);
          ending.end();
          console.reset();
        },
        ending.predicate, "")
        << ending.name;
    // Read once the child has ended, through the terminal that the parent still holds open.
    termios after = TerminalModes(terminal.Path());
    EXPECT_TRUE(after.c_lflag & ICANON) << ending.name;
    EXPECT_TRUE(after.c_lflag & ECHO) << ending.name;
  }
}

class ConsoleShellTest : public ConsoleViewTest {
 protected:
  testing::TempDir dir;
};

TEST_F(ConsoleShellTest, ShellRunsOnTheConsoleAndTheViewComesBack) {
  // The script stands in for the sysop's shell and prints its arguments and where its three
  // standard descriptors lead, read from /proc.
  const std::string shell = dir.Path() + "/shell";
  testing::TempDir::Write(shell,
                          "#!/bin/sh\n"
                          "echo \"args=$* in=$(readlink /proc/$$/fd/0) out=$(readlink /proc/$$/fd/1)"
                          " err=$(readlink /proc/$$/fd/2) end\"\n");
  // Without the execute bit the script could not be started.
  chmod(shell.c_str(), 0700);
  env.Set("SHELL", shell);

  std::unique_ptr<LocalConsole> console = Open();
  console->Screen().WriteDevice("\x1b[5;1HGAME BOARD");
  console->Refresh();
  ASSERT_TRUE(terminal.WaitForOutput("GAME BOARD"));
  // The board has to be seen a second time, so its first drawing must not count.
  terminal.Forget();

  EXPECT_TRUE(console->RunShell());
  const std::string& tty = terminal.Path();
  // The shell is started with -i and has the console's terminal as input, output and error. The
  // closing word makes the wait last until the whole line is there.
  EXPECT_TRUE(terminal.WaitForOutput("args=-i in=" + tty + " out=" + tty + " err=" + tty + " end")) << terminal.Seen();
  EXPECT_TRUE(terminal.WaitForOutput("GAME BOARD")) << "the whole model is drawn again";

  // Still the door's keyboard, still in raw mode.
  terminal.Type("\x03");
  // Had the shell's line mode stayed on, this byte would raise an interrupt instead of arriving as
  // a key.
  EXPECT_EQ(WaitForKey(*console), "\x03");
}

}  // namespace
}  // namespace knbox
