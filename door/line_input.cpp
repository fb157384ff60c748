// Caller input: LineInput reads the caller's line and the local keyboard
// at once, with echo, backspace and word wrap, and on every pass runs the
// time checks, the carrier test, the status refresh and the sysop keys.
// PressEnter and PressEnterOrExit are the standard pauses.
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/door.h"
#include "door/time_rules.h"
#include "services/console/pc_keys.h"
#include "services/console/screen_size.h"

namespace knbox {
namespace {

// A character typed at this column or later starts a new line.
constexpr int kWrapColumn = 79;
constexpr size_t kMostWrappedLines = 20;
// Twenty full lines and one more bound what one input can hold.
constexpr size_t kMostInputLength = kMostWrappedLines * kScreenColumns + kScreenColumns;
// A waiting input reads the clock again at least this often, even with no
// check due: a clock set while it sleeps (by the sysop, by time
// synchronisation) is then followed within this many seconds.
constexpr int32_t kMostWaitSeconds = 2;

bool PrintableKey(const std::string& key) { return !key.empty() && static_cast<uint8_t>(key[0]) > 31; }

bool HighKey(const std::string& key) { return !key.empty() && static_cast<uint8_t>(key[0]) > 127; }

// The place before row, column on an 80-column screen: the end of the row
// above from column 1, and the top-left corner stays.
void StepBack(int16_t& row, int16_t& column) {
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = kScreenColumns;
  }
}

class LineEditor {
 public:
  enum class Outcome { kGoOn, kEnded, kReturnNow };

  LineEditor(Door& door, const InputRequest& request, int32_t started)
      : door_(door), state_(door.state), request_(request), started_(started), start_column_(door.state.Column) {}

  // True when the input ended normally and is to be finished.
  bool Run() {
    for (;;) {
      const Outcome outcome = Pass();
      if (outcome == Outcome::kEnded) return true;
      if (outcome == Outcome::kReturnNow) return false;
    }
  }

  void Finish() {
    if (state_.KeepLine == 1) {
      state_.KeepLine = 0;
    } else {
      door_.NewLines(1);
    }
    std::string whole;
    for (const std::string& line : wrapped_) whole += line;
    state_.InputResult = whole + state_.InputResult;
  }

 private:
  Outcome Pass() {
    // One "now" for the pass's own checks, read before the keyboard time-out
    // check: the input's time-out can then never come before the keyboard
    // time-out of the same moment, even when the clock ticks mid-pass.
    const int32_t now = door_.SecondsNow();
    door_.CheckTime(state_.LastActivity);
    RefreshStatus(now);
    const int byte = ReadCallerByte();
    const std::string key = door_.Console().ReadKey();
    if (byte == kBackspaceKey || key == "\b") Backspace();
    if (byte == kEnterKey || key == "\r") return Outcome::kEnded;
    TakeCharacter(byte, key, now);
    if (AutoReturnReached()) return Outcome::kEnded;
    if (!key.empty() && SysopEndsInput(key)) return Outcome::kReturnNow;
    if (TimedOut(now)) {
      state_.InputResult = "-1";
      return Outcome::kReturnNow;
    }
    // A NUL from the caller reads like "nothing came": sleep only when the
    // line really has nothing more, or a burst of NULs stalls the door.
    if (byte == 0 && key.empty() && waiting_ == 0) Wait(now);
    return Outcome::kGoOn;
  }

  void RefreshStatus(int32_t now) {
    if (now % kStatusRefreshSeconds != 0 || state_.LastStatusSecond == now) return;
    state_.LastStatusSecond = now;
    door_.StatusLine();
  }

  // The carrier is looked at when nothing is waiting (the kit raises the
  // event then), so a waiting pass costs one read and one look, and a burst
  // none: it is taken from what the kit holds.
  int ReadCallerByte() {
    if (door_.caller.LocalMode != 0) {
      // Without a line only a hang-up or terminate signal raises the event;
      // it ends a local call too, so the BBS still gets its drop file.
      if (door_.Line().CarrierLostEventRaised()) door_.CarrierLost();
      waiting_ = 0;
      return 0;
    }
    // Counted afresh each pass: a line reset or a chat in between may have
    // changed what the kit holds.
    waiting_ = door_.Line().CommBytesWaiting();
    // A byte a run of refused characters stopped at was read before these.
    int byte = std::exchange(held_byte_, 0);
    if (byte == 0 && waiting_ == 0) {
      if (door_.Line().CarrierLostEventRaised()) door_.CarrierLost();
      return 0;
    }
    // A NUL is read as nothing came, so a run of them is passed over at once.
    while (byte == 0 && waiting_ > 0) {
      byte = door_.Line().CommReadByte();
      --waiting_;
    }
    return DriversStar(byte) ? 0 : byte;
  }

  // FOSSIL drivers of some BBSes pass their own "*" through.
  bool DriversStar(int byte) const { return state_.FossilMode != 0 && byte == '*'; }

  void Backspace() {
    if (!state_.InputResult.empty()) {
      // What was never shown is dropped without touching either screen.
      if (request_.echo) EraseLastOnScreens();
      state_.InputResult.pop_back();
    }
    if (state_.InputResult.empty() && !wrapped_.empty()) ReopenLastLine();
  }

  void EraseLastOnScreens() {
    if (door_.caller.ScreenDisplay == -1) {
      int row = state_.Row, column = state_.Column;
      door_.Screen().LocalBackspace(row, column);
      state_.Row = static_cast<int16_t>(row);
      state_.Column = static_cast<int16_t>(column);
    } else {
      StepBack(state_.Row, state_.Column);
    }
    if (door_.caller.LocalMode == 0) door_.Send("\b \b");
    door_.Screen().SetCursor(state_.Row, state_.Column);
  }

  void ReopenLastLine() {
    state_.InputResult = wrapped_.back();
    wrapped_.pop_back();
    wrapped_length_ = 0;
    for (const std::string& line : wrapped_) wrapped_length_ += line.size();
    const int line_start = wrapped_.empty() ? start_column_ : 1;
    state_.Column = static_cast<int16_t>(state_.InputResult.size() + line_start);
    state_.Row = static_cast<int16_t>(std::max(1, state_.Row - 1));
    door_.Display("", kWhite, 0, {.row = state_.Row, .column = state_.Column});
  }

  void TakeCharacter(int byte, const std::string& key, int32_t now) {
    if (!PrintableKey(key) && byte <= 31) return;
    if (HighKey(key) || byte > 127) return;
    state_.LastActivity = now;
    if (Full()) {
      door_.FullLineBell(1 + (key.empty() ? TakeRefusedRun() : 0));
      return;
    }
    const char ch = PrintableKey(key) ? key[0] : static_cast<char>(byte);
    if (request_.echo) {
      state_.RawOutput = 1;
      door_.Display(std::string(1, ch), request_.fg, request_.bg, {.codes = true});
    }
    state_.InputResult += ch;
    Wrap();
  }

  // The characters after this one that the kit already holds and a full
  // line refuses too, taken now: each would be a pass of its own that finds
  // the same second and only rings the bell again. NULs and the driver's
  // stars between them are nothing; any other byte ends the run and is the
  // next pass's byte. The run is scanned where the kit holds it and taken
  // in one step.
  int TakeRefusedRun() {
    const std::string_view waiting = door_.Line().CommPeekWaiting().substr(0, static_cast<size_t>(waiting_));
    int count = 0;
    size_t taken = 0;
    while (taken < waiting.size()) {
      const int byte = static_cast<unsigned char>(waiting[taken++]);
      if (byte == 0 || DriversStar(byte)) continue;
      if (byte < 32 || byte > 127) {
        held_byte_ = byte;
        break;
      }
      ++count;
    }
    door_.Line().CommSkipWaiting(taken);
    waiting_ -= static_cast<int>(taken);
    return count;
  }

  size_t Length() const { return state_.InputResult.size() + wrapped_length_; }

  bool Full() const {
    if (request_.max_length > 0 && !request_.auto_return && Length() >= static_cast<size_t>(request_.max_length))
      return true;
    if (Length() >= kMostInputLength) return true;
    // A 21st wrapped line is refused: the last line may not reach the wrap column.
    return request_.echo && wrapped_.size() == kMostWrappedLines && state_.Column >= kWrapColumn;
  }

  void Wrap() {
    if (state_.Column <= kWrapColumn) return;
    // A word longer than the line is searched again at every key (a paste
    // without spaces up to the line's limit), so the search goes by blocks.
    const std::string& line = state_.InputResult;
    const void* last_space = memrchr(line.data(), ' ', line.size());
    if (last_space == nullptr) return;
    const size_t space = static_cast<size_t>(static_cast<const char*>(last_space) - line.data());
    const std::string tail = state_.InputResult.substr(space + 1);
    wrapped_.push_back(state_.InputResult.substr(0, space + 1));
    wrapped_length_ += space + 1;
    state_.Column = static_cast<int16_t>(std::max<int>(1, state_.Column - static_cast<int>(tail.size())));
    door_.Display(std::string(tail.size(), ' '), request_.fg, request_.bg,
                  {.row = state_.Row, .column = state_.Column, .new_line = true});
    door_.Display(tail, request_.fg, request_.bg);
    state_.InputResult = tail;
  }

  bool AutoReturnReached() const {
    return request_.max_length > 0 && request_.auto_return && Length() >= static_cast<size_t>(request_.max_length);
  }

  // The sysop's key; true when the handler ended the input (a chat's Escape).
  bool SysopEndsInput(const std::string& key) {
    state_.LastActivity = door_.SecondsNow();
    door_.KeyCode(key);
    door_.SysopKey();
    if (!state_.EndInputNow) return false;
    state_.EndInputNow = false;
    return true;
  }

  bool TimedOut(int32_t now) const { return InputTimedOut(now, started_, request_.timeout); }

  // Sleeps until input comes or the next second at which a check acts; the
  // checks count whole seconds, so they act at the same seconds as they
  // would if every second were looked at.
  void Wait(int32_t now) {
    const int32_t seconds = SecondsToNextCheck({.now = now,
                                                .last_activity = state_.LastActivity,
                                                .input_started = started_,
                                                .input_timeout = request_.timeout,
                                                .line_resets = door_.LineResetsWhenIdle(),
                                                .time_used_up = door_.TimeUsedUp()},
                                               kMostWaitSeconds);
    door_.WaitForInput(MsUntilSecondAfter(door_.GetClock().Now(), now, seconds));
  }

  Door& door_;
  DoorState& state_;
  const InputRequest& request_;
  const int32_t started_;
  const int start_column_;
  std::vector<std::string> wrapped_;
  size_t wrapped_length_ = 0;
  // Caller's bytes the kit held after this pass's read.
  int waiting_ = 0;
  // A byte read past a run of refused characters, not yet handled.
  int held_byte_ = 0;
};

}  // namespace

void Door::LineInput(const InputRequest& request) {
  Screen().ShowCursor(true);
  state.InputResult.clear();
  state.LastActivity = SecondsNow();
  const int32_t started = state.LastActivity;
  Display(request.prompt, request.prompt_fg, request.prompt_bg,
          {.row = request.row, .column = request.column, .codes = true});
  // Typing starts after the prompt, where a reopened first line ends.
  LineEditor editor(*this, request, started);
  if (editor.Run()) editor.Finish();
}

void Door::KeyCode(const std::string& key) {
  const int low = key.size() > 0 ? static_cast<uint8_t>(key[0]) : 0;
  const int high = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  state.LastKeyCode = low + high * 256;
}

void Door::ClearInput(int which) {
  if (which != 2) line_.CommPurgeInput();
  if (which != 1) console_.FlushKeyboard();
}

void Door::PressEnter() {
  if (state.Row == kLastTextRow) NewLines(1);
  const bool ansi = caller.AnsiDetected == -1;
  const int16_t row = state.Row, column = state.Column;
  if (ansi) {
    ClearToEol(kLastTextRow, 1, 0);
    Display(" Press (%}ENTER}) to Continue ", kLightRed, 0,
            {.row = kLastTextRow, .column = 1, .centre = true, .codes = true});
  } else {
    if (state.Row < kLastTextRow) NewLines(1);
    Display(std::string(27, ' ') + " Press (ENTER) to Continue ", kWhite, 0);
  }
  state.KeepLine = 1;
  LineInput({.max_length = 80, .fg = 0, .bg = 0, .prompt = "", .prompt_fg = kLightCyan, .echo = false});
  if (ansi) {
    ClearToEol(kLastTextRow, 1, 0);
    state.Row = row;
    state.Column = column;
  }
}

void Door::PressEnterOrExit() {
  if (state.Row == kLastTextRow) {
    NewLines(1);
  } else {
    ClearToEol(kLastTextRow, 1, 0);
  }
  const bool ansi = caller.AnsiDetected == -1;
  const int16_t row = state.Row, column = state.Column;
  if (ansi) {
    Display(" Press (%}ENTER}) to Continue or (%}E}) to Exit ", kLightRed, 0,
            {.row = kLastTextRow, .column = 1, .centre = true, .codes = true});
  } else {
    if (state.Row < kLastTextRow) NewLines(1);
    Display(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", kWhite, 0, {.new_line = true});
  }
  state.KeepLine = 1;
  LineInput({.max_length = 1,
             .fg = kLightGreen,
             .bg = 0,
             .auto_return = true,
             .prompt = "",
             .prompt_fg = kLightCyan,
             .echo = false});
  if (ansi) {
    ClearToEol(kLastTextRow, 1, 0);
    state.Row = row;
    state.Column = column;
  }
}

}  // namespace knbox
