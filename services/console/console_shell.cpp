#include "services/console/console_shell.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "services/environment.h"
#include "services/file_descriptor.h"

namespace knbox {
namespace {

constexpr const char* kDefaultShell = "/bin/sh";
constexpr int kExecFailed = 127;

// The door ignores these while the sysop's shell has the keyboard.
constexpr std::array<int, 2> kKeyboardSignals = {SIGINT, SIGQUIT};
// Dispositions the door changed that a shell must not inherit.
constexpr std::array<int, 7> kResetInChild = {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};

struct IgnoredSignals {
  IgnoredSignals() {
    for (size_t i = 0; i < kKeyboardSignals.size(); ++i) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(kKeyboardSignals[i], &ignore, &saved[i]);
    }
  }
  ~IgnoredSignals() {
    for (size_t i = 0; i < kKeyboardSignals.size(); ++i) sigaction(kKeyboardSignals[i], &saved[i], nullptr);
  }
  std::array<struct sigaction, kKeyboardSignals.size()> saved{};
};

bool IsControllingTerminal(int fd) {
  pid_t session = tcgetsid(fd);
  return session != -1 && session == getsid(0);
}

[[noreturn]] void ExecShell(const char* shell) {
  execl(shell, shell, "-i", static_cast<char*>(nullptr));
  execl(kDefaultShell, kDefaultShell, "-i", static_cast<char*>(nullptr));
  _exit(kExecFailed);
}

void WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

// A console other than the door's own terminal becomes the controlling
// terminal of a session of its own, so Ctrl-C and job control work in the
// shell. The session's leader stays to let the terminal go afterwards:
// a leader that simply ended would hang up a non-pseudo terminal for
// everyone, the door's view included.
[[noreturn]] void LeadShellSession(int terminal_fd, const char* shell) {
  pid_t shell_process = fork();
  if (shell_process == 0) ExecShell(shell);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, nullptr);
  if (shell_process > 0) WaitFor(shell_process);
  ioctl(terminal_fd, TIOCNOTTY);
  _exit(0);
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void StartShell(int terminal_fd, bool controlling, const char* shell) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal_number : kResetInChild) sigaction(signal_number, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int fd = 0; fd <= 2; ++fd) dup2(terminal_fd, fd);
  // The shell has the terminal as 0, 1 and 2 only.
  if (terminal_fd > 2) FileDescriptor(terminal_fd).Close();
  if (!controlling && setsid() != -1 && ioctl(STDIN_FILENO, TIOCSCTTY, 0) == 0) {
    LeadShellSession(STDIN_FILENO, shell);
  }
  ExecShell(shell);
}

// A shell with job control may leave its own process group in the
// foreground; the door takes its terminal back.
void TakeTerminalBack(int terminal_fd) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &saved);
  tcsetpgrp(terminal_fd, getpgrp());
  sigaction(SIGTTOU, &saved, nullptr);
}

}  // namespace

bool RunShellOnTerminal(int terminal_fd) {
  std::string shell = GetEnv("SHELL");
  if (shell.empty()) shell = kDefaultShell;
  bool controlling = IsControllingTerminal(terminal_fd);
  IgnoredSignals ignored;
  pid_t child = fork();
  if (child == -1) return false;
  if (child == 0) StartShell(terminal_fd, controlling, shell.c_str());
  WaitFor(child);
  if (controlling) TakeTerminalBack(terminal_fd);
  return true;
}

}  // namespace knbox
