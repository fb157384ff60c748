#include "services/console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace knbox {
namespace {

// Signals whose default action ends the program and that nothing else in
// the door or the terminal library catches.
constexpr std::array<int, 6> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Read from signal handlers, hence plain storage.
struct Restore {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios saved{};
  char reset[256] = {};
  size_t reset_length = 0;
  bool hooks_installed = false;
};
Restore restore;

void RestoreNow() {
  if (!restore.armed) return;
  restore.armed = 0;
  if (restore.reset_length > 0) {
    ssize_t ignored = write(restore.fd, restore.reset, restore.reset_length);
    (void)ignored;
  }
  tcsetattr(restore.fd, TCSANOW, &restore.saved);
}

void OnFatalSignal(int signal_number) {
  RestoreNow();
  // The handler was installed to run once: the default action follows.
  raise(signal_number);
}

void InstallHooks() {
  if (restore.hooks_installed) return;
  restore.hooks_installed = true;
  std::atexit(RestoreNow);
  for (int signal_number : kFatalSignals) {
    struct sigaction current {};
    // Leave signals that someone else already handles (a debugger, a sanitiser).
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void ArmTerminalRestore(int fd, const termios& saved, std::string_view reset_bytes) {
  restore.armed = 0;
  restore.fd = fd;
  restore.saved = saved;
  restore.reset_length = std::min(reset_bytes.size(), sizeof restore.reset);
  std::memcpy(restore.reset, reset_bytes.data(), restore.reset_length);
  InstallHooks();
  restore.armed = 1;
}

void DisarmTerminalRestore() { restore.armed = 0; }

}  // namespace knbox
