// The door's state and the argument records of its procedures: what the
// Door keeps beside the caller record, and what pure decision code (the
// sysop keys, the time rules, the status rows) reads and changes without
// needing the whole Door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/command_options.h"
#include "door/play_files.h"
#include "services/clock.h"
#include "services/console/screen_model.h"
#include "services/terminal_charset.h"

namespace knbox {

// How a call ended, for the call log.
enum class CallEnd {
  kQuit,
  kLogOff,
  kCarrierLost,
  kSignal,  // SIGHUP or SIGTERM, named in the log
  kTimeExpired,
  kKeyboardTimeout,
  kSysop,
  kNoAnsi,
  kNoConnection,  // /FD, and standard input and output are no connection
  kAlreadyPlaying,
  kNoGamesToday,
  kBrokeToday,
  kError
};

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
  // The clock when the door started, for the length of the call in the log.
  ClockReading StartReading;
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
  // Standard input and output are, or may turn out to be, the caller's line.
  bool StdioMayBeLine = false;
  // The game's files in the play directory (door/play_files.h), named by
  // the game before start-up.
  std::vector<PlayFile> GameFiles;
  // What the settings file held that could not be used, one line each,
  // told to the sysop at start-up (door/settings.h).
  std::vector<std::string> SettingsNotes;
  // The configuration file named on the command line, as given.
  std::string ConfigPath;
  // Set while the drop file is read, and left set when the reading stops
  // short or the file gives no caller: such a file is never written back.
  bool DropFileUnread = false;
  // The call log has the call's start line and is waiting for its end line.
  bool CallLogged = false;
  // Why EndCall was called; a log-off ("G") counts as kLogOff whatever is set.
  CallEnd EndReason = CallEnd::kQuit;
  // How many milliseconds after its first position request the caller's
  // terminal answered DetectTerminal; nothing when it did not.
  std::optional<int64_t> CursorReportMs;
  // The character set the caller is sent, once something has told it.
  std::optional<Charset> CallerCharset;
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

}  // namespace knbox
