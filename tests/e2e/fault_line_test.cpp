// The line and the console misbehave: the sysop's console terminal goes
// away in the middle of a call, and a caller floods the line with bytes no
// keyboard sends. The door goes on for the caller, its memory stays bounded
// and his next ordinary keys work.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "tests/e2e/fault_support.h"

namespace knbox::e2e {
namespace {

using namespace fault;

// A console terminal the test owns, read by a thread of its own so the door
// never blocks on it, and closed when the test says.
class OwnConsole {
 public:
  OwnConsole() {
    char name[128];
    int slave = -1;
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    close(slave);
    name_ = name;
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) > 0) bytes_ += 1;
      }
    });
  }
  ~OwnConsole() { Close(); }
  void Close() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  const std::string& Name() const { return name_; }
  bool Drawn() const { return bytes_ > 0; }

 private:
  int master_ = -1;
  std::string name_;
  std::atomic<bool> stop_{false};
  std::atomic<long> bytes_{0};
  std::thread reader_;
};

// The door started through a shell that gives it the test's console.
CallOptions WithConsole(const OwnConsole& console) {
  CallOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", "KNBOX_CONSOLE=$FAULT_CONSOLE exec \"$0\" \"$@\"", KNBOX_BINARY_PATH, "door.cfg"};
  options.console = false;
  options.faketime = kFast;
  options.env["FAULT_CONSOLE"] = console.Name();
  options.env["TERM"] = "xterm";
  return options;
}

TEST(ConsoleGone, TheCallGoesOnHeadlessAndEndsNormally) {
  PlayDir dir;
  PrepareCall(dir);
  OwnConsole console;
  Call call(dir, WithConsole(console));
  std::string why;
  ASSERT_TRUE(PlayTo(call, "command", why)) << why;
  EXPECT_TRUE(console.Drawn());
  console.Close();
  // The caller plays a round and redraws his screen with the console gone.
  call.Send("B");
  ASSERT_TRUE(call.WaitFor("Bet How Much?")) << call.SinceMark();
  call.Send("500\r");
  ASSERT_TRUE(call.WaitFor("How many rolls to match?")) << call.SinceMark();
  call.Send("1\r");
  ASSERT_TRUE(call.WaitFor("Enter Command ")) << call.SinceMark();
  call.Send("R");
  ASSERT_TRUE(call.WaitFor("Enter Command ")) << call.SinceMark();
  call.Send("D");
  ASSERT_TRUE(call.WaitFor("COMMANDS")) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor("Enter Command ")) << call.SinceMark();
  EXPECT_TRUE(call.Running());
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_TRUE(WrittenBack(dir));
  EXPECT_TRUE(GameFilesAfter(dir, "rolled", why)) << why;
}

std::string ScreenText(const ScreenModel& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += screen.RowText(row) + "\n";
  return text;
}

// Bytes no keyboard sends: high bytes, NUL, control codes and (with
// sequences) escape sequences, broken ones among them. There is never a
// digit, a command letter or Enter, so the flood leaves the call where it
// was. XON and XOFF are left out: they are the line's flow control, and a
// caller who stops the door's output for a minute is taken for gone.
std::string Junk(std::mt19937& random, size_t size, bool sequences) {
  static const std::string kSequences[] = {"\x1b[",  "\x1b[A",       "\x1b[C",   "\x1bOA",  "\x1b[;f",
                                           "\x1b[m", "\x1b\x1b\x1b", "\x1b[?;l", "\x1b[[A", "\x1b]"};
  std::string junk;
  while (junk.size() < size) {
    const unsigned pick = random() % 8;
    if (pick == 0 && sequences) {
      junk += kSequences[random() % std::size(kSequences)];
    } else if (pick == 1) {
      junk += '\0';
    } else {
      unsigned char c = static_cast<unsigned char>(random());
      const bool keeps = sequences ? !(std::isalnum(c) || std::strchr("\r\n\b\x7f*+-.&?~\x11\x13", c))
                                   : (c >= 0x80 || (c < 0x20 && !std::strchr("\r\n\b\x11\x13", c)));
      junk += static_cast<char>(keeps ? c : 0x80 | c);
    }
  }
  return junk;
}

struct FloodCase {
  const char* name;
  const char* prompt;  // the step of the scripted call the flood starts at
  bool sequences;      // escape sequences, whose printable tails the prompt takes
  size_t bytes;
  // Each piece ends with the key and is sent once the door has answered
  // the last one with the text, so the line's buffer never fills up and the
  // prompt clears no typed-ahead piece away.
  std::string piece_end, answered;
  std::string after, answer;  // ordinary keys after the flood, and what they bring
};

TEST(LineFlood, TheDoorKeepsAnsweringInBoundedMemory) {
  const FloodCase cases[] = {
      {"at the command prompt", "command", false, 1 << 20, "~", "Enter Command ", "D", "COMMANDS"},
      {"at the bet prompt", "bet", true, 96 << 10, "\r", "Bet How Much?", "500\r", "How many rolls to match?"},
  };
  constexpr size_t kPiece = 1024;
  constexpr long kGrowthKb = 8 * 1024;
  for (const FloodCase& c : cases) {
    PlayDir dir;
    PrepareCall(dir);
    Call call(dir, FaultCall());
    std::string why;
    ASSERT_TRUE(PlayTo(call, c.prompt, why)) << c.name << ": " << why;
    const long before = ResidentKb(call.Pid());
    std::mt19937 random(42);
    long peak = before;
    for (size_t sent = 0; sent < c.bytes && call.Running(); sent += kPiece) {
      call.Mark();
      call.Send(Junk(random, kPiece, c.sequences) + c.piece_end);
      ASSERT_TRUE(call.WaitFor(c.answered)) << c.name << " after " << sent << " bytes";
      peak = std::max(peak, ResidentKb(call.Pid()));
    }
    ASSERT_TRUE(call.Running()) << c.name << ": ended with " << call.Wait() << ", the screen:\n"
                                << ScreenText(CallerScreen(call.Received()));
    EXPECT_LT(peak - before, kGrowthKb) << c.name << ": from " << before << " kB to " << peak << " kB";
    call.Mark();
    call.Send(c.after);
    EXPECT_TRUE(call.WaitFor(c.answer)) << c.name << ": " << ::testing::PrintToString(call.SinceMark());
    call.HangUp();
    EXPECT_EQ(call.Wait(), 0) << c.name;
    EXPECT_TRUE(WrittenBack(dir)) << c.name;
  }
}

}  // namespace
}  // namespace knbox::e2e
