#include "services/console/local_console.h"

#include <unistd.h>

#include <deque>

#include "services/console/console_device.h"
#include "services/console/console_shell.h"
#include "services/console/console_view.h"
#include "services/console/key_decoder.h"
#include "services/environment.h"

namespace knbox {
namespace {

// As on the PC, a full keyboard buffer drops further keys.
constexpr size_t kKeyBufferSize = 32;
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
  explicit TerminalConsole(std::unique_ptr<ConsoleView> view) : view_(std::move(view)) { Refresh(); }

  bool Attached() const override { return !gone_; }

  std::string ReadKey() override {
    TakeKeys();
    if (keys_.empty()) return "";
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }

  bool KeyWaiting() override {
    TakeKeys();
    return !keys_.empty();
  }

  void FlushKeyboard() override {
    keys_.clear();
    decoder_ = KeyDecoder{};
    view_->DiscardInput();
  }

  void Bell() override {
    if (!gone_) view_->Beep();
  }
  void Refresh() override {
    if (!gone_) view_->Draw(screen_);
  }

  bool RunShell() override {
    if (gone_) return false;
    Refresh();
    view_->Suspend();
    bool ran = RunShellOnTerminal(view_->Fd());
    view_->Resume(screen_);
    return ran;
  }

  int PollFd() const override { return gone_ ? -1 : view_->Fd(); }

  void LeaveLines(const std::vector<std::string>& lines) override {
    if (!gone_) view_->LeaveLines(lines);
  }

 private:
  // Everything the terminal has sent so far, so none of it waits unseen
  // inside the terminal library while the door polls the descriptor.
  void TakeKeys() {
    if (gone_) return;
    for (int reads = 0; reads < kMostReadsAtOnce; ++reads) {
      TerminalInput input = view_->Read();
      if (input.kind == TerminalInput::Kind::kResized) {
        view_->Invalidate(screen_);
        continue;
      }
      std::string key = decoder_.Decode(input);
      if (!key.empty() && keys_.size() < kKeyBufferSize) keys_.push_back(key);
      if (input.kind == TerminalInput::Kind::kNothing && !decoder_.EscapePending()) {
        // A terminal that hung up reads as nothing forever while its
        // descriptor stays ready: the door goes on headless.
        if (view_->HungUp()) gone_ = true;
        return;
      }
    }
  }

  std::unique_ptr<ConsoleView> view_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  bool gone_ = false;
};

ConsoleSurroundings Surroundings(bool stdio_is_line) {
  ConsoleSurroundings around;
  around.named = GetEnv("KNBOX_CONSOLE");
  around.stdio_is_line = stdio_is_line;
  around.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  around.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  const char* name = around.stdin_is_terminal ? ttyname(STDIN_FILENO) : nullptr;
  if (name != nullptr) around.stdin_terminal = name;
  return around;
}

}  // namespace

std::unique_ptr<LocalConsole> MakeHeadlessConsole() { return std::make_unique<HeadlessConsole>(); }

std::unique_ptr<LocalConsole> MakeLocalConsole(bool stdio_is_line, std::string& why) {
  ConsoleSurroundings around = Surroundings(stdio_is_line);
  std::string device = ChooseConsoleDevice(around);
  if (device.empty()) {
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
