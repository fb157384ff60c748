/*
 * Supplies either a console that draws on a terminal or one that does nothing, and the factory
 * falls back to the second when no device is chosen or its view won't open. The terminal console
 * queues decoded keys in keys_, which ReadKey and KeyWaiting refill through TakeKeys before they
 * look. Once the terminal hangs up, gone_ stays set and drawing, beeping, the shell and polling
 * all stop.
 */
#include "services/console/local_console.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <deque>

#include "services/console/console_device.h"
#include "services/console/console_terminal.h"
#include "services/console/console_view.h"
#include "services/environment.h"
#include "services/file_descriptor.h"

namespace knbox {
namespace {

// Bounds one pass against a terminal that never stops sending.
constexpr int kMostReadsAtOnce = 128;

class HeadlessConsole : public LocalConsole {
 public:
  bool Attached() const override { return false; }
  std::string ReadKey() override { return ""; }
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void Bell() override {}
  void Refresh() override {}
  bool RunShell() override { return false; }
  int PollFd() const override { return -1; }
};

class TerminalConsole : public LocalConsole {
 public:
  // Members are initialised before this body runs, so Refresh sees gone_ as false and the first
  // screen is drawn at once.
  explicit TerminalConsole(std::unique_ptr<ConsoleView> view) : terminal_(std::move(view)) { Refresh(); }

  bool Attached() const override { return !gone_; }

  std::string ReadKey() override {
    TakeKeys();
    if (keys_.empty()) return "";
    // Copied out first, since pop_front destroys the element that front refers to.
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }

  bool KeyWaiting() override {
    TakeKeys();
    return !keys_.empty();
  }

  // Unread keys sit in two places, the queue here and the terminal's own input; clearing just one
  // would let old keys through.
  void FlushKeyboard() override {
    keys_.clear();
    terminal_.DiscardKeys();
  }

  void Bell() override {
    if (!gone_) terminal_.Beep();
  }
  void Refresh() override {
    if (!gone_) terminal_.Draw(screen_);
  }

  bool RunShell() override {
    if (gone_) return false;
    // Draws pending model changes before the shell gets the terminal.
    Refresh();
    return terminal_.RunShell(screen_);
  }

  // A hung-up terminal polls as ready at once, so handing out its descriptor would turn the door's
  // waits into a busy loop.
  int PollFd() const override { return gone_ ? -1 : terminal_.Fd(); }

  void LeaveLines(const std::vector<std::string>& lines) override {
    if (!gone_) terminal_.LeaveLines(lines);
  }

 private:
  // A terminal that hung up leaves the door headless.
  void TakeKeys() {
    // Keys queued before a hang-up stay in keys_ and can still be read; only the terminal is left
    // alone.
    if (gone_) return;
    const ConsoleTerminal::Taken taken =
        terminal_.TakeKeys(screen_, kMostReadsAtOnce, [this](const TerminalInput&, const std::string& key) {
          // A full queue keeps the oldest keys: with 32 waiting, the 33rd is lost.
          if (!key.empty() && keys_.size() < kKeyBufferSize) keys_.push_back(key);
          return true;
        });
    if (taken == ConsoleTerminal::Taken::kHungUp) gone_ = true;
  }

  ConsoleTerminal terminal_;
  std::deque<std::string> keys_;
  bool gone_ = false;
};

ConsoleSurroundings Surroundings(bool stdio_is_line) {
  ConsoleSurroundings around;
  around.named = GetEnv("KNBOX_CONSOLE");
  around.stdio_is_line = stdio_is_line;
  around.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  around.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  // ttyname may return null even for a terminal, and a std::string must not be assigned from null,
  // hence the check that follows.
  const char* name = around.stdin_is_terminal ? ttyname(STDIN_FILENO) : nullptr;
  if (name != nullptr) around.stdin_terminal = name;
  return around;
}

}  // namespace

std::unique_ptr<LocalConsole> MakeHeadlessConsole() { return std::make_unique<HeadlessConsole>(); }

ConsoleLook LookAtConsole(bool stdio_is_line) {
  const ConsoleSurroundings around = Surroundings(stdio_is_line);
  ConsoleLook look{.device = ChooseConsoleDevice(around), .named = around.named};
  if (look.device.empty()) return look;
  // O_NOCTTY keeps the terminal from becoming the controlling one, and O_NONBLOCK keeps open from
  // waiting for carrier on a serial line.
  const FileDescriptor terminal(open(look.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  winsize size{};
  if (terminal.Get() >= 0 && ioctl(terminal.Get(), TIOCGWINSZ, &size) == 0) {
    look.rows = size.ws_row;
    look.columns = size.ws_col;
  }
  return look;
}

std::unique_ptr<LocalConsole> MakeLocalConsole(bool stdio_is_line, std::string& why) {
  ConsoleSurroundings around = Surroundings(stdio_is_line);
  std::string device = ChooseConsoleDevice(around);
  if (device.empty()) {
    // A reason is given only when standard input and output looked usable: both terminals, no
    // console named, and not the caller's line. In the other cases with no device, why is left as
    // it was.
    if (around.named.empty() && around.stdin_is_terminal && around.stdout_is_terminal && !stdio_is_line) {
      why = "the terminal of standard input has no name";
    }
    return MakeHeadlessConsole();
  }
  std::unique_ptr<ConsoleView> view = ConsoleView::Open(device, why);
  if (!view) return MakeHeadlessConsole();
  return std::make_unique<TerminalConsole>(std::move(view));
}

}  // namespace knbox
