/*
 * Runs a program as a child on a new pseudo-terminal and keeps the master end, through which a
 * test types and reads. Output is collected only by Pump, which Wait calls repeatedly and Running
 * calls once at exit, so a test has to pump before it looks at the screen.
 */
#include "tests/e2e/sysop_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace knbox::e2e {

SysopTerminal::SysopTerminal(const PlayDir& dir, std::vector<std::string> args,
                             std::map<std::string, std::string> env) {
  winsize size{};
  size.ws_row = TerminalScreen::kRows;
  size.ws_col = TerminalScreen::kColumns;
  const char* built = std::getenv("KNBOX_BINARY");
  std::string binary = built ? built : KNBOX_BINARY_PATH;
  // A TERM given by the test wins over xterm, while LC_ALL is overwritten whatever the test gave.
  if (!env.count("TERM")) env["TERM"] = "xterm";
  env["LC_ALL"] = "C.UTF-8";
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv = {binary.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // _exit keeps a failed child from running the test program's own exit handlers.
    _exit(127);
  }
  // Programs started later must not inherit the master, or closing it here would not hang up this
  // terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

SysopTerminal::~SysopTerminal() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void SysopTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(master_, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

void SysopTerminal::Pump(int ms) {
  for (;;) {
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, ms) != 1 || !(in.revents & POLLIN)) return;
    char buffer[8192];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return;
    output_.append(buffer, static_cast<size_t>(got));
    screen_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
    // Only the first poll waits; later rounds take just what is already there.
    ms = 0;
  }
}

bool SysopTerminal::Running() {
  if (exited_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Collects the last output written before the exit.
    Pump();
    return false;
  }
  return true;
}

int SysopTerminal::Wait(Call::Ms deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      return -1;
    }
    // Reading while waiting also keeps a full terminal buffer from blocking the program.
    Pump(20);
  }
  return exit_code_;
}

}  // namespace knbox::e2e
