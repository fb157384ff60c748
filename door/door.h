// The door framework: everything between the BBS, the caller and the sysop.
// A Door owns the caller record and the framework's state and works through
// the platform services it is given (line, local console, clock), so tests
// can build one over fakes. Procedures are members named as the framework
// names them; each lives in the file of its concept (startup.cpp,
// display.cpp, line_input.cpp, ...).
//
// EndCall, CarrierLost and ReportError never return: they end the program
// by throwing ProgramEnd, which only main catches.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "door/command_options.h"
#include "door/colours.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "services/clock.h"
#include "services/local_console.h"
#include "services/screen_model.h"
#include "services/serial_line.h"
#include "services/text_file.h"

namespace knbox {

// The framework's shared variables beside the caller record.
struct DoorState {
  std::string Title, Version, ShortName;
  int16_t Row = 1;     // output position shared by both screens, 1..23
  int16_t Column = 1;  // 1..80
  std::string InputResult;
  std::string CommandLine;  // the command tail, upper-cased
  int16_t FossilMode = 0;
  int16_t IrqNumber = 0;
  uint16_t FossilStatus = 0;
  int16_t RawOutput = 0;
  int32_t LastKeyCode = 0;
  int16_t KeepLine = 0;
  int32_t LastActivity = 0;
  int16_t DoorStartMinute = 0;
  int16_t NowMinute = 0;
  int16_t ElapsedMinutes = 0;
  int16_t TimeAdjust = 0;
  int16_t HelpLineShown = 0;
  int16_t ChatActive = 0;

  // A run-time error waiting to be logged by EndCall (code 0: none).
  int16_t PendingErrorCode = 0;
  int16_t PendingErrorLine = 0;
  // Delivery of CarrierLostEvent, on after each serial open.
  bool CarrierEventEnabled = false;
  // SetExitCode's code, used whatever code the program ends with.
  std::optional<int> ExitCode;
  // The second of the last 30-second status refresh.
  int32_t LastStatusSecond = -1;
  // Set while the local window spans rows 1 to 25 for a raw file or the shell.
  bool WideWindow = false;
  // Set by SysopKey when the sysop's Escape ends a chat (InputResult then
  // holds the escape character): LineInput checks it right after SysopKey,
  // clears it and returns at once, without a line end.
  bool EndInputNow = false;
  // The door-kit options found on the command line beside its original
  // words (door/command_options.h).
  CommandOptions Options;
};

// Display's arguments after the text and colours, in their order.
struct DisplayOptions {
  bool blink = false;
  bool bell = false;
  int row = 0;     // 0: current Row
  int column = 0;  // 0: current Column
  bool new_line = false;
  bool centre = false;  // centres on the 80-column line
  int text_case = 0;    // 1 upper, -1 lower
  bool codes = false;   // colour-code markup on
};

// LineInput's arguments, in their order.
struct InputRequest {
  int max_length = 0;   // 0: no limit
  int32_t timeout = 0;  // seconds, 0: none (sign ignored)
  int fg = 15;
  int bg = 0;
  bool auto_return = false;  // return when max_length is reached
  std::string prompt;
  int prompt_fg = 11;
  int prompt_bg = 0;
  int row = 0;  // 0: current
  int column = 0;
  bool echo = true;
};

// DrawBox's arguments, in their order.
struct BoxRequest {
  int top, left, bottom, right;
  int style;  // 1 single, 2 double, 3 double sides, 4 single sides, other: blanks
  int frame_fg, frame_bg;
  int fill_fg, fill_bg;  // both 0: no fill
  int fill_char;
  int shadow;  // 0..7 draws a shadow in that background; other values none
  std::string title;
  int title_fg, title_bg;
};

// A waiting input interrupted by the sysop (shell, chat): the local screen
// and the input's place and text, given back when the sysop is done.
struct InterruptedInput {
  ScreenImage screen;
  int16_t row, column;
  std::string typed;
};

class Door : public DropFileHost {
 public:
  Door(SerialLine& line, LocalConsole& console, Clock& clock);
  ~Door() override;

  CallerRecord caller;
  DoorState state;

  SerialLine& Line() { return line_; }
  LocalConsole& Console() { return console_; }
  ScreenModel& Screen() { return console_.Screen(); }
  Clock& GetClock() { return clock_; }

  // --- Start-up (startup.cpp) ---
  void DoorStartup(const std::string& command_tail);
  void DetectTerminal();
  // The configuration file left open after start-up (null for LOCAL).
  TextReader* ConfigStream() { return config_.get(); }
  void CloseConfig() { config_.reset(); }
  bool LocalTestCall() const;  // "LOCAL" or -L on the command line
  // Opens the serial line as start-up step 13 does (also for the line reset).
  void OpenLine();

  // --- Screen output (display.cpp, screen_files.cpp) ---
  void Display(std::string text, int fg, int bg, const DisplayOptions& options = {});
  void NewLines(int count);
  void ClearScreen(int bg);
  static std::pair<std::string, std::string> AnsiColour(int fg, int bg, bool graphics = true);
  static void StripCodes(std::string& text);
  void ShowScreenFile(const std::string& name, int pause, int clear);
  void ShowRawFile(const std::string& name, int pause, int no_stop);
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

  // --- Sysop console (status_line.cpp, sysop_keys.cpp, shell.cpp, chat.cpp) ---
  void StatusLine();
  void ToggleHelpLine();
  // Acts on LastKeyCode of a local key pressed during LineInput.
  void SysopKey();
  void ToggleLocalDisplay();
  void ShellToDos();
  void SysopChat();
  InterruptedInput InterruptInput();
  // Press Enter, then the saved screen is sent back and the input goes on.
  void ResumeInput(const InterruptedInput& input);
  // The time now as "hh:mm".
  std::string ClockHhMm();

  // --- End of call and the error trap (end_call.cpp, error_trap.cpp) ---
  [[noreturn]] void EndCall(std::string mode);
  [[noreturn]] void CarrierLost();
  [[noreturn]] void ReportError(int16_t location, int16_t code);
  // The error trap: runs body and hands a run-time failure thrown inside it
  // to ReportError.
  void RunTrapped(const std::function<void()>& body);
  // The error table's text for a code.
  static std::string ErrorText(int code);
  // Bell, cleared screen, "ERROR!" in block letters and a line at row 20,
  // column 20 (configuration errors and the write-back notice).
  void ErrorBanner(const std::string& line);

  // --- Screen helpers (box.cpp, clear_to_eol.cpp, screen_save.cpp) ---
  void DrawBox(const BoxRequest& box);
  void ClearToEol(int row, int column, int bg);
  ScreenImage SaveScreen();

  // --- Line and waiting (line_io.cpp) ---
  // Sends to the caller and then delivers a raised CarrierLostEvent.
  void Send(std::string_view bytes);
  // A step boundary: runs CarrierLost when the event is raised and delivery is on.
  void DeliverEvents();
  // Delay n x 18 ticks.
  void Delay(unsigned n);
  // The same wait, ended early by a local key.
  void DelayOrKey(unsigned n);
  // Waits for caller or sysop input for at most ms (keeps the view drawn).
  void WaitForInput(int64_t ms);
  void SetExitCode(int code) { state.ExitCode = code; }

  // --- DropFileHost ---
  ClockReading Now() override { return clock_.Now(); }
  std::string Env(const char* name) override;
  void CheckDropFile(const std::string& path, int location) override;
  [[noreturn]] void RefuseShortPcboardSys() override;
  std::string Title() override { return state.Title; }
  int16_t TimeAdjust() override { return state.TimeAdjust; }

 private:
  // Writes to the local screen through the console device when it is on.
  void LocalWrite(std::string_view bytes);
  // Ends the program with code (or the code SetExitCode stored).
  [[noreturn]] void EndProgram(int code);
  // Bell, cleared local window and "ERROR!" in block letters.
  void ShowErrorLetters();
  // A screen file's lines, paged every 21 lines.
  void ShowLines(const std::vector<std::string>& lines);

  SerialLine& line_;
  LocalConsole& console_;
  Clock& clock_;
  std::unique_ptr<TextReader> config_;
  bool reporting_error_ = false;
};

// Proper case for a name: CapitaliseWords, then a last word II, III or IV
// upper-cased again when the name has at least two spaces.
void NameCase(std::string& name);

}  // namespace knbox
