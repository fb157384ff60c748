// The caller's terminal beyond ANSI: which character set it is sent, and a
// word to a caller whose screen is smaller than the game's.
//
// The character set is the first of: the sysop's option, the drop file
// (BBSDEV.DRP's line 12), the telnet client's CHARSET choice, the UTF-8
// probe; otherwise CP437. A set the drop file names that the door does not
// speak is said in the call log and played as CP437.
#include <optional>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/door.h"
#include "door/terminal_probe.h"
#include "dropfiles/drop_files.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// The caller's screen shows rows 1 to kLastTextRow; the line end after the
// last of them needs one more.
constexpr int kRowsNeeded = kLastTextRow + 1;

// Asks the caller's terminal how far one UTF-8 character moves its cursor
// (terminal_probe.h), and erases the character again.
bool ProbeUtf8(Door& door, int64_t wait_ms) {
  std::optional<bool> moved_one;
  Utf8ProbeReader reader;
  door.Line().CommPurgeInput();
  door.Send(kUtf8Probe);
  door.AwaitAnswer(wait_ms, [&](int byte) {
    moved_one = reader.Take(static_cast<uint8_t>(byte));
    return moved_one.has_value();
  });
  door.Send(Utf8ProbeEraser(moved_one.value_or(false)));
  door.Line().CommPurgeInput();
  return moved_one.value_or(false);
}

// The size the caller's screen is known to have, each side 0 where it is
// not known: the telnet client's own word, else the drop file's.
CallerTerminal KnownScreen(const CallerTerminal& told, const CallerRecord& caller) {
  CallerTerminal screen;
  screen.columns = told.columns > 0 ? told.columns : caller.ScreenColumns;
  screen.rows = told.rows > 0 ? told.rows : caller.ScreenRows;
  return screen;
}

// In lines short enough for a screen of 40 columns.
std::vector<std::string> SmallScreenNotice(const CallerTerminal& screen) {
  std::string size;
  if (screen.columns > 0 && screen.rows > 0) {
    size = std::to_string(screen.columns) + " columns by " + std::to_string(screen.rows) + " rows.";
  } else if (screen.columns > 0) {
    size = std::to_string(screen.columns) + " columns wide.";
  } else {
    size = std::to_string(screen.rows) + " rows high.";
  }
  return {"Your screen is " + size,
          "This game is drawn for " + std::to_string(kScreenColumns) + " columns",
          "and " + std::to_string(kRowsNeeded) + " rows, so parts of it will",
          "not show right. A larger window,",
          "if you can make one, shows it whole.",
          "",
          "Press ENTER to go on."};
}

}  // namespace

void Door::TakeToldCharset() {
  if (const std::optional<Charset> forced = CharsetOfName(settings.Text(Setting::kCharset))) {
    UseCharset(*forced);
    return;
  }
  const std::string named = Trim(caller.TerminalCharset);
  if (named.empty()) return;
  if (const std::optional<Charset> charset = CharsetOfName(named)) {
    UseCharset(*charset);
    return;
  }
  WriteCallLog(NodePrefix(caller.NodeNumber) + DropFileKindName(caller.DropFileType) + " names the character set " +
               ShownText(named).Text() + ", which the door does not send: the caller is sent CP437");
  UseCharset(Charset::kCp437);
}

void Door::UseCharset(Charset charset) {
  state.CallerCharset = charset;
  line_.SpeakUtf8(charset == Charset::kUtf8);
}

void Door::DetectCharset() {
  if (caller.LocalMode != 0 || state.CallerCharset) return;
  std::optional<Charset> found = line_.Terminal().charset;
  // Only a terminal that answered the ANSI probe answers this one.
  if (!found && state.CursorReportMs) {
    const bool utf8 = ProbeUtf8(*this, Utf8ProbeWaitMs(*state.CursorReportMs));
    // The client's choice may have come while the probe waited; it goes first.
    found = line_.Terminal().charset;
    if (!found && utf8) found = Charset::kUtf8;
  }
  UseCharset(found.value_or(Charset::kCp437));
}

void Door::WarnSmallScreen() {
  if (caller.LocalMode != 0) return;
  const CallerTerminal screen = KnownScreen(line_.Terminal(), caller);
  const bool narrow = screen.columns > 0 && screen.columns < kScreenColumns;
  const bool low = screen.rows > 0 && screen.rows < kRowsNeeded;
  if (!narrow && !low) return;
  ClearScreen(0);
  for (const std::string& line : SmallScreenNotice(screen)) Display(line, kWhite, 0, {.new_line = true});
  LineInput({.max_length = 80, .fg = 0, .bg = 0, .prompt = "", .echo = false});
}

}  // namespace knbox
