// Whole screens for the caller: screen files shown line by line with
// paging (or at once when they animate), files sent byte for byte, and a
// saved local screen sent back.
#include <algorithm>
#include <string_view>
#include <vector>

#include "door/call_log.h"
#include "door/clear_home.h"
#include "door/door.h"
#include "services/console/pc_colours.h"
#include "services/console/screen_size.h"
#include "services/dos.h"
#include "services/files/dos_path.h"
#include "services/files/text_file.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr int kLinesPerPage = 21;
constexpr size_t kRawPiece = 256;
constexpr unsigned kNotFoundDelay = 2;

constexpr std::string_view kNotFound = "File not found!";

// The caller is only told that a file is missing; the sysop's screen also
// names the file the door looked for, after the notice on the same row.
// Cells are put directly, so neither screen's cursor moves.
void NameMissingFileLocally(Door& door, const std::string& file) {
  if (door.caller.ScreenDisplay != -1) return;
  ScreenModel& screen = door.Screen();
  const int row = screen.CursorRow() - 1;
  if (row < 1) return;
  const size_t at = screen.RowText(row).find(kNotFound);
  if (at == std::string::npos) return;
  const uint8_t attr = screen.Cell(row, static_cast<int>(at) + 1).attr;
  int column = static_cast<int>(at + kNotFound.size()) + 1;
  for (char ch : " (" + ResolveDosPath(file) + ")") {
    if (column > kScreenColumns) break;
    screen.PutCell(row, column++, static_cast<uint8_t>(ch), attr);
  }
}

// The caller sees "File not found!" whatever kept the file from him; the
// sysop is told the true reason, once a call for each file.
void FileNotFound(Door& door, const std::string& file) {
  door.TellMissingScreen(file);
  door.NewLines(1);
  door.Display(std::string(kNotFound), kLightRed, 0, {.bell = true, .new_line = true, .centre = true});
  NameMissingFileLocally(door, file);
  door.Delay(kNotFoundDelay);
}

std::vector<std::string> ReadLines(TextReader reader) {
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// Cursor moves and the cursor save cannot be shown line by line: such a
// file is drawn in one piece.
bool IsAnimation(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string upper = UpperCase(line);
    for (std::string_view move : {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"}) {
      if (Contains(upper, move)) return true;
    }
  }
  return false;
}

// A clear's home may wait for the next piece, leaving nothing to send yet.
void SendUnlessEmpty(Door& door, const std::string& bytes) {
  if (!bytes.empty()) door.Send(bytes);
}

bool IsStopKey(int byte) { return byte == 'Q' || byte == 'q' || byte == 'X' || byte == 'x' || byte == ' '; }

struct CellColours {
  int fg, bg;
  bool blink;
  bool operator==(const CellColours&) const = default;
};

CellColours ColoursOf(uint16_t cell) {
  int fg = 0, bg = 0;
  SplitAttr(cell >> 8, fg, bg);
  return {fg & ~kBlink, bg, (fg & kBlink) != 0};
}

}  // namespace

void Door::TellMissingScreen(const std::string& file) {
  const std::string path = AbsoluteDosPath(file);
  if (!told_screens_.insert(path).second) return;
  TellSysop(FailureText(caller.NodeNumber, "screen file", path, ReadReasonOfCode(WhyNotReadable(file)), 0));
}

void Door::ShowScreenFile(const std::string& name, int pause, int clear, Links links) {
  const std::string file = Trim(name);
  if (FileExists(file) == 0) return FileNotFound(*this, file);
  ShowScreenLines(ReadLines(TextReader::Open(file, links)), pause, clear);
}

void Door::ShowScreenText(std::string_view bytes, int pause, int clear) {
  ShowScreenLines(ReadLines(TextReader::FromBytes(std::string(bytes))), pause, clear);
}

void Door::ShowScreenLines(const std::vector<std::string>& lines, int pause, int clear) {
  if (clear == 1) {
    ClearScreen(0);
  } else {
    Display("", kWhite, 0, {.row = 1, .column = 1});
  }

  if (IsAnimation(lines)) {
    std::string whole;
    for (const std::string& line : lines) whole += line;
    LocalWrite(whole + "\r\n");
    if (caller.LocalMode == 0) Send(HomeAfterClear().Pass(whole + '\0'));
    state.Row = static_cast<int16_t>(std::clamp<size_t>(lines.size(), 1, kLastTextRow));
  } else {
    ShowLines(lines);
  }
  if (pause == 1) PressEnter();
}

void Door::ShowLines(const std::vector<std::string>& lines) {
  int shown = 0;
  // The NUL after each line settles a clear at its end.
  HomeAfterClear to_caller;
  for (const std::string& line : lines) {
    if (caller.ScreenDisplay == -1) Screen().SetAttr(kWhiteOnBlack);
    LocalWrite(line + "\r\n");
    if (caller.LocalMode == 0) Send(to_caller.Pass(line + '\0' + "\r\n"));
    state.Row++;
    state.Column = 1;
    if (++shown % kLinesPerPage != 0) continue;
    PressEnterOrExit();
    if (UpperCase(state.InputResult) == "E") return;
    ClearScreen(0);
  }
}

void Door::ShowRawFile(const std::string& name, int pause, int no_stop) {
  const std::string file = Trim(name);
  if (FileExists(file) == 0) return FileNotFound(*this, file);
  {
    // The file may draw over the status rows.
    const WholeScreenWindow whole(Screen());
    state.WideWindow = true;

    // Every byte of the file is sent, the last one included.
    const std::string bytes = ReadFileBytes(file);
    HomeAfterClear to_caller;
    for (size_t at = 0; at < bytes.size(); at += kRawPiece) {
      if (caller.LocalMode == 0 && no_stop == 0 && IsStopKey(line_.CommReadByte())) break;
      if (!console_.ReadKey().empty() && no_stop == 0) break;
      std::string_view piece = std::string_view(bytes).substr(at, kRawPiece);
      LocalWrite(piece);
      if (caller.LocalMode == 0) SendUnlessEmpty(*this, to_caller.Pass(piece));
    }
    if (caller.LocalMode == 0) SendUnlessEmpty(*this, to_caller.Finish());
  }
  state.WideWindow = false;
  if (pause == 1) PressEnter();
}

void Door::RedrawSavedScreen(const ScreenImage& cells) {
  ClearScreen(0);
  CellColours current = ColoursOf(cells[0]);
  for (int row = 1; row <= kLastTextRow; ++row) {
    std::string run;
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint16_t cell = cells[(row - 1) * kScreenColumns + (column - 1)];
      std::string ch(1, static_cast<char>(cell & 0xFF));
      CellColours colours = ColoursOf(cell);
      if (colours == current) {
        run += ch;
        continue;
      }
      Display(run, current.fg, current.bg, {.blink = current.blink});
      Display(ch, colours.fg, colours.bg, {.blink = colours.blink});
      run.clear();
      current = colours;
    }
    Display(run, current.fg, current.bg, {.blink = current.blink, .new_line = row < kLastTextRow});
  }
}

}  // namespace knbox
