/*
 * Forks and execs the door with its line and console wired to descriptors the test holds, then
 * plays both peers from the test's own thread. Nothing is read in the background: received_ and
 * console_out_ grow only while a wait, Send or Drain pumps. The waits pump in short slices until
 * their condition holds, the child ends or the deadline passes; after an exit they drain the rest
 * and look once more. Whoever reaps the child sets exited_, which keeps later calls from
 * signalling a pid the system may have given away.
 */
#include "tests/e2e/call.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <tuple>

namespace knbox::e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

PlayDir::PlayDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array, and path_ is taken only
  // afterwards.
  char tmpl[] = "/tmp/knbox-call-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

PlayDir::~PlayDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void PlayDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(File(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string, just like an empty one; Exists tells them apart.
std::string PlayDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool PlayDir::Exists(const std::string& name) const { return fs::exists(File(name)); }

void PlayDir::AddBundledScreens() const {
  const char* source = std::getenv("KNBOX_SOURCE");
  std::string screens = std::string(source ? source : KNBOX_SOURCE_DIR) + "/screens/";
  for (const char* name : {"INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"}) {
    fs::copy_file(screens + name, File(name), fs::copy_options::overwrite_existing);
  }
}

// The ending follows the last line too: {"a", "b"} gives "a\r\nb\r\n" by default, and no lines
// give an empty string.
std::string PlayDir::Lines(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

void PlayDir::WriteConfig(const std::string& name, const std::string& drop_file,
                          const std::vector<std::string>& game_items) const {
  // The items are told apart by position, so the four fixed lines must come first; with the six
  // default items the file has ten lines.
  std::vector<std::string> lines = {drop_file, "Test BBS", "Sam", "Sysop"};
  lines.insert(lines.end(), game_items.begin(), game_items.end());
  Write(name, Lines(lines));
}

SteppedClock::SteppedClock(const PlayDir& dir, const std::string& start) : path_(dir.File("faketime.rc")) {
  Set(start);
}

// Written under another name and renamed, so the door never reads half a time.
void SteppedClock::Set(const std::string& when) const {
  // The new file lies beside the old one because a rename replaces its target in one step only
  // within a file system.
  const std::string next = path_ + ".next";
  {
    // The inner scope closes and flushes the stream before the rename; otherwise an empty file
    // could take the clock's place.
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << when << "\n";
  }
  if (std::rename(next.c_str(), path_.c_str()) != 0) throw std::runtime_error("clock file");
}

std::string At(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f"; }

std::string CommandPrompt() { return At(21, 20) + "\x1b[0;32;40mEnter Command \x1b[0m"; }

ScreenModel CallerScreen(std::string_view bytes) {
  std::string shown;
  for (char ch : bytes) {
    if (ch != '\0') shown += ch;
  }
  ScreenModel screen;
  screen.SetWindow(1, kScreenRows);
  screen.WriteDevice(shown);
  return screen;
}

termios FreshTerminalSettings() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  termios t{};
  tcgetattr(slave, &t);
  close(slave);
  close(master);
  return t;
}

// Tries 0 up to and including most, but never beyond 59, so the 1 << 20 that FakeMinutesAtMost
// gives for an unknown clock costs 60 attempts at most.
std::string ExpectedForElapsed(const std::string& actual, int most, const std::function<std::string(int)>& expected) {
  for (int elapsed = 0; elapsed <= std::min(most, 59); ++elapsed) {
    std::string text = expected(elapsed);
    if (text == actual) return text;
  }
  return expected(0);
}

namespace {

// What has arrived on fd, without waiting.
ssize_t ReadArrived(int fd, char* into, size_t size) {
  // Gives 0 both when nothing is waiting and at end of file, and -1 on a read error, so a caller
  // loops while the result is positive.
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return 0;
  return read(fd, into, size);
}

// Raw mode stops echo, line buffering and CR/LF translation, so bytes cross the terminal
// unchanged.
void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
}

// A pseudo-terminal pair; gives the master and the slave's name.
int OpenPty(std::string& slave_name, const std::optional<termios>& settings = std::nullopt) {
  int master = -1, slave = -1;
  char name[128];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  if (settings) {
    tcsetattr(slave, TCSANOW, &*settings);
  } else {
    MakeRaw(slave);
  }
  // With the slave closed here, the master reports POLLHUP until the door opens the device, which
  // is what NoteLineSlave counts by. The settings last as long as the master stays open.
  close(slave);
  // A copy of the master in the door would keep the line alive after HangUp closes this one.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  slave_name = name;
  return master;
}

// Both ends of a TCP connection over the loopback: the caller's, the door's.
std::pair<int, int> LoopbackConnection() {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int caller = -1, door = -1;
  // The port is left 0, so the kernel picks a free one and getsockname reads it back for the
  // connect.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The connection completes in the listener's backlog, so one thread can connect first and
    // accept after. The accepted end carries no close-on-exec flag, since the door must inherit
    // it.
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), length) == 0) door = accept(listener, nullptr, nullptr);
  }
  close(listener);
  if (door < 0) throw std::runtime_error("loopback connection failed");
  return {caller, door};
}

termios SlaveSettings(const std::string& name) {
  termios t{};
  // O_NOCTTY keeps the slave from becoming the test's controlling terminal. It is open only
  // between two pumps, so it does not count as an opening by the door.
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + name);
  tcgetattr(fd, &t);
  close(fd);
  return t;
}

}  // namespace

Call::Call(const PlayDir& dir, CallOptions options) : faketime_(options.faketime), started_(Clock::now()) {
  std::string binary = options.binary;
  if (binary.empty()) {
    const char* b = std::getenv("KNBOX_BINARY");
    binary = b ? b : KNBOX_BINARY_PATH;
  }
  // The harness writes its own entries over this copy, so a COM<n> or KNBOX_CONSOLE it sets wins
  // over the test's; TERM is only filled in when the test gave none.
  std::map<std::string, std::string> env = options.env;
  int child_stdio = -1;
  int inherited = -1;
  if (options.line == CallOptions::Line::kSerialPty) {
    line_fd_ = OpenPty(line_name_, options.line_settings);
    env["COM" + std::to_string(options.com_port)] = line_name_;
  } else if (options.line == CallOptions::Line::kStdioPty) {
    line_fd_ = OpenPty(line_name_, options.line_settings);
  } else if (options.line == CallOptions::Line::kStdioSocket) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair failed");
    line_fd_ = pair[0];
    fcntl(line_fd_, F_SETFD, FD_CLOEXEC);
    child_stdio = pair[1];
  } else if (options.line == CallOptions::Line::kInheritedSocket) {
    std::tie(line_fd_, inherited) = LoopbackConnection();
  }
  if (options.console) {
    console_fd_ = OpenPty(console_name_, options.console_settings);
    if (options.console_size) ResizeConsole(options.console_size->first, options.console_size->second);
    env["KNBOX_CONSOLE"] = console_name_;
    if (!env.count("TERM")) env["TERM"] = "xterm";
  } else {
    env["KNBOX_CONSOLE"] = "none";
  }
  const char* libfaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  if (options.clock) {
    env["LD_PRELOAD"] = libfaketime;
    env["FAKETIME_TIMESTAMP_FILE"] = options.clock->Path();
    // Without this libfaketime would keep using a cached time for a while after SteppedClock::Set.
    env["FAKETIME_NO_CACHE"] = "1";
    // A stopped monotonic clock would stop every wait of the door.
    env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    env["FAKETIME_DONT_RESET"] = "1";
    clock_faked_ = true;
  } else if (!options.faketime.empty()) {
    env["LD_PRELOAD"] = libfaketime;
    env["FAKETIME"] = options.faketime;
    env["FAKETIME_DONT_RESET"] = "1";
    clock_faked_ = true;
  }
  if (env.count("LD_PRELOAD")) {
    // A sanitizer build must accept the preloaded library ahead of its runtime.
    std::string asan = env.count("ASAN_OPTIONS") ? env["ASAN_OPTIONS"] : "";
    // Options already given are kept and the new one appended: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0". The test's own environment counts only when
    // options.env names none.
    if (const char* inherited = std::getenv("ASAN_OPTIONS"); asan.empty() && inherited) asan = inherited;
    env["ASAN_OPTIONS"] = (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0";
  }

  // The file lies next to the play directory, not in it, so it never appears among the door's
  // files, and ~Call has to remove it.
  if (options.stderr_to == CallOptions::Stderr::kFile) stderr_path_ = dir.Path() + ".stderr";
  const std::string line_slave = line_name_;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Codes 126, 125 and 127 mark a failed chdir, descriptor move and exec. _exit skips the exit
    // handlers and stdio buffers copied from the test process.
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    setsid();
    int null_fd = open("/dev/null", O_RDWR);
    // Opened only in the child, so the test never holds the slave; O_NOCTTY matters because a new
    // session leader would otherwise gain it as controlling terminal.
    if (options.line == CallOptions::Line::kStdioPty) child_stdio = open(line_slave.c_str(), O_RDWR | O_NOCTTY);
    int in = child_stdio >= 0 ? child_stdio : null_fd;
    dup2(in, 0);
    dup2(in, 1);
    int err = null_fd;
    if (options.stderr_to == CallOptions::Stderr::kFile) {
      err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (options.stderr_to == CallOptions::Stderr::kLine) {
      // An inherited socket leaves line_slave empty; the open then fails and standard error falls
      // back to /dev/null.
      err = child_stdio >= 0 ? child_stdio : open(line_slave.c_str(), O_RDWR | O_NOCTTY);
    }
    dup2(err < 0 ? null_fd : err, 2);
    // This comes after the standard descriptors are set, since inherited_fd may be the number
    // null_fd or err received. If the socket already has the wanted number, closing it would lose
    // it.
    if (inherited >= 0 && inherited != options.inherited_fd) {
      if (dup2(inherited, options.inherited_fd) < 0) _exit(125);
      close(inherited);
    }
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (auto& a : options.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // The door must hold the only copies of its ends, or its exit would not show as end of file
  // here.
  if (child_stdio >= 0) close(child_stdio);
  if (inherited >= 0) close(inherited);
  stops_reading_at_exit_ = options.bbs_stops_reading_at_exit;
  if (stops_reading_at_exit_) pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

Call::~Call() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (line_fd_ >= 0) close(line_fd_);
  if (console_fd_ >= 0) close(console_fd_);
  if (pid_fd_ >= 0) close(pid_fd_);
  if (!stderr_path_.empty()) std::remove(stderr_path_.c_str());
  if (clock_faked_ && pid_ > 0) {
    // A door killed or ended with _exit leaves libfaketime's shared memory
    // behind in /dev/shm, a pair of files for each such call of each run.
    std::remove(("/dev/shm/faketime_shm_" + std::to_string(pid_)).c_str());
    std::remove(("/dev/shm/sem.faketime_sem_" + std::to_string(pid_)).c_str());
  }
}

std::string Call::Stderr() const {
  std::ifstream in(stderr_path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Call::ResizeConsole(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(console_fd_, TIOCSWINSZ, &size);
}

// The BBS of bbs_stops_reading_at_exit: it looks at the line only when its
// own rhythm says so, and once the door has exited never again.
size_t Call::PumpAsTheBbs(int ms) {
  if (reading_stopped_) return 0;
  pollfd exited{pid_fd_, POLLIN, 0};
  // The wait on the process sets the reading rhythm and comes before the read, so bytes sent just
  // before the exit stay unread although the kernel still has them. The 1 ms minimum also applies
  // to Drain's Pump(0). The console is not read in this mode.
  if (poll(&exited, 1, std::max(ms, 1)) > 0) {
    reading_stopped_ = true;
    return 0;
  }
  size_t total = 0;
  char buf[8192];
  for (ssize_t got; (got = ReadArrived(line_fd_, buf, sizeof buf)) > 0;) {
    received_.append(buf, static_cast<size_t>(got));
    total += static_cast<size_t>(got);
  }
  return total;
}

size_t Call::Pump(int ms) {
  if (stops_reading_at_exit_) return PumpAsTheBbs(ms);
  pollfd fds[2];
  int n = 0;
  int line_index = -1, console_index = -1;
  if (line_fd_ >= 0) {
    line_index = n;
    fds[n++] = {line_fd_, POLLIN, 0};
  }
  if (console_fd_ >= 0) {
    console_index = n;
    fds[n++] = {console_fd_, POLLIN, 0};
  }
  if (n == 0) {
    // Sleeping keeps the wait loops from spinning once there is nothing left to poll.
    usleep(ms * 1000);
    return 0;
  }
  const int ready = poll(fds, n, ms);
  if (ready < 0) return 0;
  // Done before the timeout return, because a poll that times out has no POLLHUP and so shows the
  // slave is open.
  if (line_index >= 0) NoteLineSlave((fds[line_index].revents & POLLHUP) == 0);
  if (ready == 0) return 0;
  size_t total = 0;
  char buf[8192];
  auto drain = [&](int index, int fd, std::string& into) {
    // A hangup can come with last bytes still waiting, so it is read as well; a failing read adds
    // nothing.
    if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) {
      into.append(buf, static_cast<size_t>(got));
      total += static_cast<size_t>(got);
    }
  };
  drain(line_index, line_fd_, received_);
  drain(console_index, console_fd_, console_out_);
  // A pty master reports POLLHUP while nobody holds the slave; don't spin.
  if ((line_index >= 0 && (fds[line_index].revents & POLLHUP)) ||
      (console_index >= 0 && (fds[console_index].revents & POLLHUP))) {
    if (total == 0) usleep(2000);
  }
  return total;
}

// Counts changes between looks: closed, open, closed, open gives two openings and one closing. A
// first look that finds it closed counts as neither, and a change undone between two looks goes
// unseen.
void Call::NoteLineSlave(bool open) {
  const Slave now = open ? Slave::kOpen : Slave::kClosed;
  if (now == line_slave_) return;
  if (now == Slave::kOpen) ++line_openings_;
  if (line_slave_ == Slave::kOpen) ++line_closings_;
  line_slave_ = now;
}

void Call::Drain() {
  while (Pump(0) > 0) {
  }
}

void Call::Send(std::string_view bytes) {
  while (!bytes.empty() && line_fd_ >= 0) {
    ssize_t put = write(line_fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        // Reading meanwhile lets a door that is stuck on its own output get on and take input.
        Pump(5);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

// With "abcabc" received and the mark at 0, waiting for "bc" moves the mark to 3, and again to 6.
// A failed wait leaves it in place.
bool Call::WaitFor(std::string_view text, Ms deadline) {
  auto until = Clock::now() + deadline;
  for (;;) {
    size_t at = received_.find(text, mark_);
    if (at != std::string::npos) {
      mark_ = at + text.size();
      return true;
    }
    if (Clock::now() >= until) return false;
    if (!Running()) {
      Drain();
      if (received_.find(text, mark_) == std::string::npos) return false;
      // The text came with the last bytes; the next turn finds it and moves the mark before the
      // deadline is looked at.
      continue;
    }
    Pump(20);
  }
}

bool Call::AnswerProbe(Ms deadline) {
  if (!WaitFor("\x1b[6n", deadline)) return false;
  Send("\x1b[1;1R");
  return true;
}

void Call::HangUp() {
  if (line_fd_ >= 0) close(line_fd_);
  // Pump and Send skip a negative descriptor, and ~Call does not close it twice; what was received
  // stays readable.
  line_fd_ = -1;
}

void Call::ResetConnection() {
  if (line_fd_ < 0) return;
  // Lingering for zero seconds makes close drop unsent data and send a TCP reset.
  linger abort{1, 0};
  setsockopt(line_fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  HangUp();
}

bool Call::EnterGame(Ms deadline) {
  // The comma expression fits Send, which returns nothing, into the chain. Each wait gets the full
  // deadline, so the whole may take three times as long.
  return AnswerProbe(deadline) && WaitFor("Press ", deadline) && (Send("\r"), true) &&
         WaitFor(CommandPrompt(), deadline);
}

bool Call::WaitUntil(const std::function<bool()>& done, Ms deadline) {
  auto until = Clock::now() + deadline;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // deadline.
  while (!done()) {
    if (Clock::now() >= until) return false;
    if (!Running()) {
      Drain();
      return done();
    }
    Pump(20);
  }
  return true;
}

termios Call::LineSettings() const { return SlaveSettings(line_name_); }

termios Call::ConsoleSettings() const { return SlaveSettings(console_name_); }

int Call::FakeMinutesAtMost() const {
  int h = 0, m = 0, sec = 0;
  double speed = 0;
  // Starred fields are not counted, so 4 means hour, minute, second and speed were all read; a
  // start without a speed gives the large value.
  if (std::sscanf(faketime_.c_str(), "@%*d-%*d-%*d %d:%d:%d x%lf", &h, &m, &sec, &speed) != 4) {
    return 1 << 20;
  }
  const double real = std::chrono::duration<double>(Clock::now() - started_).count();
  // The start's seconds count towards the first minute: from 10:00:50 at x1, 15 real seconds give
  // 65 / 60, so 1. From 10:00:00 at x10, 30 seconds give 5.
  return static_cast<int>(std::floor((sec + real * speed) / 60.0));
}

void Call::SendConsole(std::string_view bytes) {
  if (console_fd_ >= 0) {
    ssize_t put = write(console_fd_, bytes.data(), bytes.size());
    (void)put;
  }
}

bool Call::WaitConsole(std::string_view text, Ms deadline) {
  auto until = Clock::now() + deadline;
  // There is no mark here, so text shown at any earlier time matches at once.
  while (console_out_.find(text) == std::string::npos) {
    if (Clock::now() >= until) return false;
    if (!Running()) {
      Drain();
      return console_out_.find(text) != std::string::npos;
    }
    Pump(20);
  }
  return true;
}

void Call::Signal(int sig) {
  if (!exited_) kill(pid_, sig);
}

bool Call::Running() {
  if (exited_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    // A door killed by SIGKILL, signal 9, gives 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int Call::Wait(Ms deadline) {
  auto until = Clock::now() + deadline;
  // Pumping while waiting keeps the door from blocking on a full line or console buffer and so
  // never ending.
  while (Running()) {
    if (Clock::now() >= until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      return -1;
    }
    Pump(20);
  }
  Drain();
  return exit_code_;
}

}  // namespace knbox::e2e
