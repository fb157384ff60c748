// The door framework: everything between the BBS, the caller and the sysop.
// A Door owns the caller record and the framework's state and works through
// the platform services it is given (line, local console, clock), so tests
// can build one over fakes. Procedures are members named as the framework
// names them; each lives in the file its section below names. The state
// and the argument records are in door_state.h, the colour-code functions
// in colour_codes.h.
//
// EndCall, CarrierLost and ReportError never return: they end the program
// by throwing ProgramEnd, which only main catches.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/settings.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "dropfiles/shown_caller.h"
#include "services/clock.h"
#include "services/console/local_console.h"
// The colour numbers that Display and the other output calls take.
#include "services/console/pc_colours.h"  // IWYU pragma: keep
#include "services/console/screen_model.h"
#include "services/files/text_file.h"
#include "services/line/serial_line.h"
#include "services/line/utf8_line.h"

namespace knbox {

// The clock the door hands out, for waits outside its own (a lock another
// node holds) and for its pauses: what the kit has collected for the caller
// goes out before any such wait, so he is not left looking at half a
// screen, and the console serves its node's socket meanwhile. A loss found
// then is delivered at the door's next step, as every kit event is.
class SendingClock : public Clock {
 public:
  SendingClock(Clock& clock, SerialLine& line, LocalConsole& console) : clock_(clock), line_(line), console_(console) {}
  ClockReading Now() override { return clock_.Now(); }
  int64_t MonotonicMs() override { return clock_.MonotonicMs(); }
  void SleepMs(int64_t ms) override;
  void WaitReadable(std::span<const int> fds, int64_t ms) override;

 private:
  Clock& clock_;
  SerialLine& line_;
  LocalConsole& console_;
};

class Door : public DropFileHost {
 public:
  // (door.cpp)
  Door(SerialLine& line, LocalConsole& console, Clock& clock);
  ~Door() override;

  CallerRecord caller;
  // The caller record's texts for every screen and log (shown_caller.h).
  ShownCaller shown;
  DoorState state;
  // The door's and the game's settings, from their sources (settings.h).
  Settings settings;

  SerialLine& Line() { return line_; }
  LocalConsole& Console() { return console_; }
  ScreenModel& Screen() { return console_.Screen(); }
  Clock& GetClock() { return sending_clock_; }

  // --- Start-up (startup.cpp) ---
  void DoorStartup(const std::string& command_tail);
  // The ANSI probe; it also notes how soon the terminal answered.
  void DetectTerminal();
  // The configuration file left open after start-up (null for LOCAL).
  TextReader* ConfigStream() { return config_.get(); }
  void CloseConfig() { config_.reset(); }
  bool LocalTestCall() const;  // "LOCAL" or -L on the command line
  // Opens the serial line as start-up does (also for the line reset).
  void OpenLine();

  // --- The caller's terminal: its character set and size (caller_terminal.cpp) ---
  // After DetectTerminal: the caller's character set where nothing has
  // told it yet, from the telnet client or the UTF-8 probe, else CP437.
  void DetectCharset();
  // A caller known to have a screen smaller than the game's is told once
  // what it needs; the call goes on.
  void WarnSmallScreen();

  // --- Screen output (display.cpp) ---
  void Display(std::string text, int fg, int bg, const DisplayOptions& options = {});
  // A full line's answer to `times` refused characters: for each, an empty
  // Display in white with the bell.
  void FullLineBell(int times);
  void NewLines(int count);
  void ClearScreen(int bg);

  // --- Screen files (screen_files.cpp) ---
  // links: kRefused for a file of the game's own (a bulletin), which no
  // symbolic link may stand for; screens may be links to a shared folder.
  void ShowScreenFile(const std::string& name, int pause, int clear, Links links = Links::kFollowed);
  // A screen file's text shown as ShowScreenFile shows the file.
  void ShowScreenText(std::string_view bytes, int pause, int clear);
  void ShowRawFile(const std::string& name, int pause, int no_stop);
  // The sysop's line for a screen file the caller was told is not found,
  // once a call for each file.
  void TellMissingScreen(const std::string& file);
  void RedrawSavedScreen(const ScreenImage& cells);

  // --- Caller input (line_input.cpp) ---
  void LineInput(const InputRequest& request);
  void KeyCode(const std::string& key);
  void ClearInput(int which);
  void PressEnter();
  void PressEnterOrExit();

  // --- Time keeping (time_keeping.cpp) ---
  int32_t SecondsNow();
  void TimeAccounting();
  void CheckTime(int32_t& last_activity);
  // Whether CheckTime resets the line in a caller's silence: a remote call
  // with more than a minute left.
  bool LineResetsWhenIdle() const;
  // The caller's minutes are at their end: CheckTime ends the call.
  bool TimeUsedUp() const;

  // --- The sysop's bottom rows and local display (status_line.cpp) ---
  void StatusLine();
  void ToggleHelpLine();
  void ToggleLocalDisplay();
  // The time now as "hh:mm".
  std::string ClockHhMm();

  // --- Sysop keys (sysop_keys.cpp) ---
  // Acts on LastKeyCode of a local key pressed during LineInput.
  void SysopKey();

  // --- Shell and the interrupted input (shell.cpp) ---
  void ShellToDos();
  InterruptedInput InterruptInput();
  // Press Enter, then the saved screen is sent back and the input goes on.
  void ResumeInput(const InterruptedInput& input);

  // --- Chat (chat.cpp) ---
  void SysopChat();

  // --- End of call (end_call.cpp) ---
  [[noreturn]] void EndCall(std::string mode);
  [[noreturn]] void CarrierLost();
  // What the end of the call runs once, however it ends: the game saves
  // there what a call cut short has not saved. EndCall runs it before the
  // drop file is written back, a failure inside it logged as the end of
  // call's pending error; the error trap runs it before its report, given
  // the file that failed, a failure inside it told to the sysop beside the
  // first one.
  using CallSave = std::function<void(const std::string& failed_file)>;
  void AtEndOfCall(CallSave save) { end_of_call_ = std::move(save); }

  // --- The error trap (error_trap.cpp) ---
  // subject: the file or device that failed; detail: what was wrong with
  // it when the code says too little. Both go to the sysop's line.
  [[noreturn]] void ReportError(int16_t location, int16_t code, const std::string& subject = {},
                                const std::string& detail = {});
  // Runs body and hands a run-time failure thrown inside it to ReportError.
  void RunTrapped(const std::function<void()>& body);
  // Bell, cleared screen, "ERROR!" in block letters and a line at row 20,
  // column 20 (configuration errors and the write-back notice).
  void ErrorBanner(const std::string& line);

  // --- Call log and the sysop's lines (call_log.cpp) ---
  // A line for the sysop: to the call log now, and kept (SysopLines) for
  // the console's terminal and standard error once the door is done. A
  // command-line mistake (create_log false) makes no new call log.
  void TellSysop(const std::string& text, bool create_log = true);
  // Lines about this call's node, each told after the node and lead
  // ("settings file ").
  void TellNodeLines(const std::vector<std::string>& lines, const std::string& lead = {});
  // The line naming a failure, its file or device and what was wrong.
  void TellFailure(int code, const std::string& subject, const std::string& detail = {});
  void LogCallStart();
  // The end line, once, after a start line; how: HowCallEnded's words.
  void LogCallEnd(const std::string& how);
  // What main leaves on the console and writes to standard error once the
  // console is restored; standard error gets none of them when it was
  // found to be the caller's line.
  const std::vector<std::string>& SysopLines() const { return sysop_lines_; }
  bool StderrWasCallersLine() const { return stderr_was_line_; }

  // --- Screen helpers (box.cpp) ---
  void DrawBox(const BoxRequest& box);
  void ClearToEol(int row, int column, int bg);
  ScreenImage SaveScreen();

  // --- Line and waiting (line_io.cpp) ---
  // Sends to the caller and then delivers a raised CarrierLostEvent.
  void Send(std::string_view bytes);
  // A step boundary: runs CarrierLost when the event is raised and delivery is on.
  void DeliverEvents();
  // Sends what the kit has collected, then delivers the events: every wait
  // starts here, so one screen goes out in one write.
  void FlushLine();
  // Delay n x 18 ticks.
  void Delay(unsigned n);
  // The same wait, ended early by a local key.
  void DelayOrKey(unsigned n);
  // Waits for caller or sysop input for at most ms (keeps the view drawn).
  void WaitForInput(int64_t ms);
  // Work the caller need not wait for: run once, the next time the door
  // waits for his input, once what he was sent has gone out. A call that
  // ends before then leaves it undone.
  void WhenCallerWaits(std::function<void()> work) { when_caller_waits_.push_back(std::move(work)); }
  // Sends what has collected and waits at most ms for the caller's answer:
  // each byte he sends goes to take, and the wait ends as soon as take
  // says the answer is whole. False when it did not come.
  bool AwaitAnswer(int64_t ms, const std::function<bool(int byte)>& take);
  void SetExitCode(int code) { state.ExitCode = code; }

  // --- DropFileHost (door.cpp) ---
  ClockReading Now() override { return clock_.Now(); }
  std::string Env(const char* name) override;
  void CheckDropFile(const std::string& path, int location) override;
  [[noreturn]] void RefuseShortPcboardSys() override;
  std::string Title() override { return state.Title; }
  int16_t TimeAdjust() override { return state.TimeAdjust; }

 private:
  // The configuration file and the drop file into the caller record, with
  // the names the settings give (startup.cpp).
  // drop_option: the drop file the command line (or BBSDEV_DRP) names.
  void ReadCallFiles(const std::string& command_tail, const std::string& drop_option);
  // Writes to the local screen through the console device when it is on
  // (line_io.cpp).
  void LocalWrite(std::string_view bytes);
  // Ends the program with code, or the code SetExitCode stored (line_io.cpp).
  [[noreturn]] void EndProgram(int code);
  // Bell, cleared local window and "ERROR!" in block letters (error_trap.cpp).
  void ShowErrorLetters();
  // The end of call's save, run by the error trap for a failure in
  // failed_file (error_trap.cpp).
  void SaveBeforeReport(const std::string& failed_file);
  // A screen file's lines, paged every 21 lines (screen_files.cpp).
  void ShowLines(const std::vector<std::string>& lines);
  // The cleared screen (or the home position) and the lines (screen_files.cpp).
  void ShowScreenLines(const std::vector<std::string>& lines, int pause, int clear);
  // Appends a stamped line to the call log; false when it could not
  // (call_log.cpp).
  bool WriteCallLog(const std::string& text, bool create = true);
  // Standard error is the caller's line, or may be (call_log.cpp).
  bool StderrIsCallersLine() const;
  // The character set the option or the drop file gives, taken before the
  // line is opened (caller_terminal.cpp).
  void TakeToldCharset();
  // The caller is sent CP437 or UTF-8 from now on (caller_terminal.cpp).
  void UseCharset(Charset charset);

  // The kit's line in the caller's character set.
  Utf8Line line_;
  LocalConsole& console_;
  Clock& clock_;
  SendingClock sending_clock_{clock_, line_, console_};
  std::unique_ptr<TextReader> config_;
  bool reporting_error_ = false;
  CallSave end_of_call_;
  std::vector<std::function<void()>> when_caller_waits_;
  std::vector<std::string> sysop_lines_;
  std::set<std::string> told_screens_;
  bool stderr_was_line_ = false;
};

}  // namespace knbox
