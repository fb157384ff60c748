// Whole-call harness: runs the built knbox as a BBS would, in a temporary
// play directory, with the caller's line as a pseudo-terminal named by COM<n>
// (or a socket pair as standard input and output with /FD, or a TCP
// connection whose door end the door inherits as a descriptor) and the sysop's
// console as another pseudo-terminal (or none). The test plays the caller and
// the sysop, then checks the bytes the caller received, the files left and
// the exit code. Every wait is for something to appear, with a deadline.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/screen_model.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/resident_memory.h"

namespace knbox::e2e {

// Every call starts from the shared drop files.
using namespace knbox::testing;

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

// A stopped clock the test sets: the door reads the time from a libfaketime
// timestamp file on every look, so the test moves time in exact steps while
// the door's own waits run in real time.
class SteppedClock {
 public:
  // start as "yyyy-mm-dd hh:mm:ss"; the file lives in dir.
  SteppedClock(const PlayDir& dir, const std::string& start);
  void Set(const std::string& when) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct CallOptions {
  std::vector<std::string> args;  // the door's command line
  // kInheritedSocket: a TCP connection over the loopback whose door end the
  // door inherits as descriptor inherited_fd, standard input and output
  // being /dev/null, as a BBS starts a socket door. kStdioPty: a
  // pseudo-terminal's slave as standard input and output, as Linux BBSes
  // run stdio doors.
  enum class Line { kSerialPty, kStdioSocket, kStdioPty, kInheritedSocket, kNone } line = Line::kSerialPty;
  // The BBS reads the door's line in its own rhythm, every few tens of
  // milliseconds, and stops the moment the door has exited: what the door
  // sent last and the BBS had not read by then is lost (WWIV does so).
  bool bbs_stops_reading_at_exit = false;
  int com_port = 2;  // COM<n> names the line's pseudo-terminal
  int inherited_fd = 5;
  bool console = true;                  // a pseudo-terminal console; else KNBOX_CONSOLE=none
  std::string faketime;                 // e.g. "@2026-12-22 10:00:00 x10"; empty: real time
  const SteppedClock* clock = nullptr;  // instead of faketime: a clock the test sets
  // Settings of the line's and the console's pseudo-terminals before the
  // door opens them; raw when none.
  std::optional<termios> line_settings;
  std::optional<termios> console_settings;
  std::map<std::string, std::string> env;
  std::string binary;  // default: $KNBOX_BINARY, else the built knbox
  // Where the door's standard error goes: /dev/null, a file (Call::Stderr
  // reads it), or the caller's line itself, as a stdio door's often is.
  enum class Stderr { kNull, kFile, kLine } stderr_to = Stderr::kNull;
  // The console's size (rows, columns) before the door opens it; when none
  // is given, the size a fresh pseudo-terminal has.
  std::optional<std::pair<int, int>> console_size;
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
  // The caller's connection breaks off: a reset instead of an orderly close.
  void ResetConnection();
  // Answers the probe, waits for the intro screen's pause, presses Enter and
  // waits for the first command prompt.
  bool EnterGame(Ms deadline = kDeadline);
  // Pumps until done() holds; false on the deadline.
  bool WaitUntil(const std::function<bool()>& done, Ms deadline = kDeadline);
  // How often the door was seen to close the serial line's device (its pty
  // slave) and to open it, the first opening included.
  int LineClosings() const { return line_closings_; }
  int LineOpenings() const { return line_openings_; }
  // The terminal settings of the line's and the console's pty slaves now.
  termios LineSettings() const;
  termios ConsoleSettings() const;
  // The most whole minutes the door's clock can have moved on since the
  // call started, from the real time passed and the faketime speed-up
  // (a "@... hh:mm:ss xN" start); large when the clock is not faked.
  int FakeMinutesAtMost() const;

  // What the door wrote to standard error (CallOptions::Stderr::kFile).
  std::string Stderr() const;

  // The sysop's console.
  void SendConsole(std::string_view bytes);
  // The console's terminal takes a new size. It is not the door's
  // controlling terminal, so no SIGWINCH tells the door.
  void ResizeConsole(int rows, int columns);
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
  size_t PumpAsTheBbs(int ms);
  // Reads until nothing more is waiting.
  void Drain();
  // What one look at the line's master says about its slave.
  void NoteLineSlave(bool open);

  pid_t pid_ = -1;
  int pid_fd_ = -1;  // readable once the door has exited
  bool stops_reading_at_exit_ = false;
  bool reading_stopped_ = false;
  int line_fd_ = -1;     // caller's end: pty master or socket
  int console_fd_ = -1;  // console pty master
  int exit_code_ = -1;
  bool exited_ = false;
  size_t mark_ = 0;
  std::string received_;
  std::string console_out_;
  std::string line_name_;     // the line's pty slave
  std::string console_name_;  // the console's pty slave
  std::string faketime_;
  bool clock_faked_ = false;  // libfaketime preloaded, which keeps shared memory per pid
  std::string stderr_path_;
  std::chrono::steady_clock::time_point started_;
  // Line pty slave held open by the door: unknown until first seen.
  enum class Slave { kUnknown, kOpen, kClosed } line_slave_ = Slave::kUnknown;
  int line_closings_ = 0;
  int line_openings_ = 0;
};

// The bytes of the ANSI position sequence ESC [ row ; col f.
std::string At(int row, int column);

// The command prompt under the play screen.
std::string CommandPrompt();

// The caller's screen after the bytes: an 80 x 25 ANSI terminal, which
// shows nothing for NUL.
ScreenModel CallerScreen(std::string_view bytes);

// The settings a fresh pseudo-terminal starts with (cooked, echo on).
termios FreshTerminalSettings();

// The door's clock may pass minute boundaries during a call: the text of
// expected(elapsed) for the elapsed minutes 0 to most that equals actual,
// else that of expected(0), so a mismatch shows against the usual case.
std::string ExpectedForElapsed(const std::string& actual, int most, const std::function<std::string(int)>& expected);

}  // namespace knbox::e2e
