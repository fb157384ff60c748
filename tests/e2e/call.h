// Whole-call harness: runs the built knbox as a BBS would, in a temporary
// play directory, with the caller's line as a pseudo-terminal named by COM<n>
// (or a socket pair as standard input and output with /FD) and the sysop's
// console as another pseudo-terminal (or none). The test plays the caller and
// the sysop, then checks the bytes the caller received, the files left and
// the exit code. Every wait is for something to appear, with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace knbox::e2e {

// A temporary directory holding the door's files for one call.
class PlayDir {
 public:
  PlayDir();
  ~PlayDir();
  PlayDir(const PlayDir&) = delete;
  PlayDir& operator=(const PlayDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies the bundled screens (INTRO.SCR, INSTRUCT.REG, PAYOFF.SCR).
  void AddBundledScreens() const;
  // A configuration file: drop-file path, BBS name, sysop names, then the
  // game's items (defaults: none, N, 10, 1000, N, NONE).
  void WriteConfig(const std::string& name, const std::string& drop_file,
                   const std::vector<std::string>& game_items = {"0", "N", "10", "1000", "N", "NONE"}) const;
  // Lines joined with CR LF (and a final CR LF).
  static std::string Lines(const std::vector<std::string>& lines, std::string_view end = "\r\n");

 private:
  std::string path_;
};

struct CallOptions {
  std::vector<std::string> args;   // the door's command line
  enum class Line { kSerialPty, kStdioSocket, kNone } line = Line::kSerialPty;
  int com_port = 2;                // COM<n> names the line's pseudo-terminal
  bool console = true;             // a pseudo-terminal console; else KNBOX_CONSOLE=none
  std::string faketime;            // e.g. "@2026-12-22 10:00:00 x10"; empty: real time
  std::map<std::string, std::string> env;
  std::string binary;              // default: $KNBOX_BINARY, else the built knbox
};

class Call {
 public:
  using Ms = std::chrono::milliseconds;
  static constexpr Ms kDeadline{30000};

  Call(const PlayDir& dir, CallOptions options);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // The caller's side of the line.
  void Send(std::string_view bytes);
  // Waits until the caller has received text after the mark (the end of
  // the last match); moves the mark past it. False on the deadline.
  bool WaitFor(std::string_view text, Ms deadline = kDeadline);
  // Everything the caller received, and what arrived since the last mark.
  const std::string& Received() const { return received_; }
  std::string SinceMark() const { return received_.substr(mark_); }
  void Mark() { mark_ = received_.size(); }
  // Answers the ANSI probe (ESC[6n) as an ANSI terminal does.
  bool AnswerProbe(Ms deadline = kDeadline);
  // The caller hangs up: the line's peer is closed.
  void HangUp();

  // The sysop's console.
  void SendConsole(std::string_view bytes);
  bool WaitConsole(std::string_view text, Ms deadline = kDeadline);
  const std::string& ConsoleOutput() const { return console_out_; }

  void Signal(int sig);
  // Waits for the door to end; its exit code, or -1 on the deadline (then
  // the door is killed). A door killed by a signal gives 128 + the signal.
  int Wait(Ms deadline = kDeadline);
  bool Running();
  pid_t Pid() const { return pid_; }

 private:
  // Reads whatever the line and the console have, waiting at most ms; gives
  // the number of bytes read.
  size_t Pump(int ms);
  // Reads until nothing more is waiting.
  void Drain();

  pid_t pid_ = -1;
  int line_fd_ = -1;     // caller's end: pty master or socket
  int console_fd_ = -1;  // console pty master
  int exit_code_ = -1;
  bool exited_ = false;
  size_t mark_ = 0;
  std::string received_;
  std::string console_out_;
};

// The bytes of the ANSI position sequence ESC [ row ; col f.
std::string At(int row, int column);

}  // namespace knbox::e2e
