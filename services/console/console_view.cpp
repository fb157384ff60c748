#include "services/console/console_view.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "services/console/pc_colours.h"
#include "services/console/terminal_restore.h"
#include "services/cp437.h"
#include "services/environment.h"
#include "services/file_descriptor.h"
#include "services/sysop_notice.h"

// ncursesw's wide-character calls.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// Last: it defines a macro for every capability name.
#include <term.h>

namespace knbox {
namespace {

// Long enough for the bytes of one key to arrive together, short enough
// that a lone Escape feels immediate.
constexpr int kEscapeDelayMs = 25;
constexpr int kMostKeysDiscarded = 256;
constexpr int kColourCount = 8;
constexpr int kPairsNeeded = kColourCount * kColourCount;
// Basic types nearly every terminal can stand in for.
constexpr const char* kFallbackTypes[] = {"ansi", "vt100"};

// Pair 0 is the terminal's default colours, taken as light grey on black, so
// the pair of a PC colour combination is numbered with that one at 0.
int PairFor(int pc_foreground, int pc_background) {
  return (SwapColourOrder(pc_background) * kColourCount + SwapColourOrder(pc_foreground)) ^ 7;
}

void DefineColourPairs() {
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int pair = 1; pair < kPairsNeeded; ++pair) {
    int combination = pair ^ 7;
    init_pair(static_cast<short>(pair), static_cast<short>(combination % kColourCount),
              static_cast<short>(combination / kColourCount));
  }
}

// CP437 glyphs need a UTF-8 character type; an unset locale means no one
// chose, and the terminals of today take UTF-8.
void UseWideCharacters() {
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(nl_langinfo(CODESET)) == "ANSI_X3.4-1968") std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::vector<std::string> TerminalTypes() {
  std::vector<std::string> types;
  std::string named = GetEnv("TERM");
  if (!named.empty()) types.push_back(named);
  for (const char* fallback : kFallbackTypes) types.emplace_back(fallback);
  return types;
}

enum class Description { kMissing, kCannotPosition, kUsable };

// Asks the terminal database alone: a terminal library screen made for a
// type it lacks is never given back. A type without cursor addressing
// (dumb) cannot show a screen at all.
Description Describe(const std::string& type, int fd) {
  int found = 0;
  if (setupterm(type.c_str(), fd, &found) != OK) return Description::kMissing;
  char* position = tigetstr("cup");
  const bool positions = position != nullptr && position != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return positions ? Description::kUsable : Description::kCannotPosition;
}

// The notice on the last row of a console smaller than the door's screen.
std::string SizeNotice() {
  return " Console " + std::to_string(COLS) + "x" + std::to_string(LINES) + ": KNBOX needs " +
         std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) + " ";
}

std::string* collected_output = nullptr;
int Collect(int ch) {
  collected_output->push_back(static_cast<char>(ch));
  return ch;
}

// What endwin would send to leave full-screen mode, for the paths that
// cannot call it.
std::string ResetBytes() {
  std::string bytes;
  collected_output = &bytes;
  for (const char* capability : {"rmcup", "sgr0", "cnorm"}) {
    char* text = tigetstr(capability);
    if (text != nullptr && text != reinterpret_cast<char*>(-1)) tputs(text, 1, Collect);
  }
  collected_output = nullptr;
  return bytes;
}

// A line on the terminal given back: its own line end, since the
// terminal may still turn LF into a bare line feed.
void WriteLine(int fd, const std::string& line) {
  const std::string bytes = line + "\r\n";
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace

struct CloseFile {
  void operator()(FILE* file) const { std::fclose(file); }
};
struct DeleteScreen {
  void operator()(SCREEN* screen) const { delscreen(screen); }
};

// The terminal library's screen writes through a stream on the terminal's
// descriptor: the stream owns the descriptor, and goes after the screen.
struct ConsoleView::Impl {
  std::unique_ptr<FILE, CloseFile> file;
  std::unique_ptr<SCREEN, DeleteScreen> screen;
  bool colours = false;
  termios saved{};

  void Select() const { set_term(screen.get()); }
};

std::unique_ptr<ConsoleView> ConsoleView::Open(const std::string& path, std::string& why) {
  // Non-blocking only while opening: a serial terminal without carrier would wait.
  FileDescriptor terminal(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  const int fd = terminal.Get();
  if (fd < 0) {
    why = "cannot open the console " + path;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (!isatty(fd) || tcgetattr(fd, &impl->saved) != 0) {
    why = path + " is not a terminal";
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  impl->file.reset(fdopen(fd, "r+"));
  if (!impl->file) {
    why = "cannot open the console " + path;
    return nullptr;
  }
  terminal.Release();
  UseWideCharacters();
  for (const std::string& type : TerminalTypes()) {
    const Description description = Describe(type, fd);
    if (description == Description::kMissing) continue;
    if (description == Description::kCannotPosition) {
      why = "the console's terminal (TERM=" + type + ") cannot position the cursor; running without a console";
      return nullptr;
    }
    impl->screen.reset(newterm(type.c_str(), impl->file.get(), impl->file.get()));
    break;
  }
  if (!impl->screen) {
    why = "no terminal description fits the console (TERM=" + GetEnv("TERM") + ")";
    return nullptr;
  }
  return std::unique_ptr<ConsoleView>(new ConsoleView(std::move(impl)));
}

ConsoleView::ConsoleView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), fd_(fileno(impl_->file.get())) {
  impl_->Select();
  // raw rather than cbreak: Ctrl-C or Ctrl-Z on the console must not kill
  // or stop the door in the middle of a call.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors() && start_color() == OK && COLORS >= kColourCount && COLOR_PAIRS >= kPairsNeeded) {
    impl_->colours = true;
    DefineColourPairs();
  }
  ArmTerminalRestore(fd_, impl_->saved, ResetBytes());
}

ConsoleView::~ConsoleView() {
  impl_->Select();
  endwin();
  const std::array<int, 1> terminal = {fd_};
  if (!StderrIsOneOf(terminal)) {
    std::fflush(impl_->file.get());
    for (const std::string& line : parting_lines_) WriteLine(fd_, line);
  }
  DisarmTerminalRestore();
}

// A console that is not the door's controlling terminal gets no SIGWINCH
// when it is resized, so its size is looked at on every draw.
void ConsoleView::FollowSize(ScreenModel& screen) {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  impl_->Select();
  if (!is_term_resized(size.ws_row, size.ws_col)) return;
  resizeterm(size.ws_row, size.ws_col);
  Invalidate(screen);
}

void ConsoleView::Draw(ScreenModel& screen) {
  FollowSize(screen);
  std::bitset<kScreenRows>& dirty = screen.DirtyRows();
  int visibility = screen.CursorShown() ? 1 : 0;
  if (dirty.none() && screen.CursorRow() == drawn_row_ && screen.CursorColumn() == drawn_column_ &&
      visibility == drawn_visibility_) {
    return;
  }
  impl_->Select();
  for (int row = 1; row <= kScreenRows; ++row) {
    if (dirty.test(row - 1)) DrawRow(screen, row);
  }
  dirty.reset();
  if (LINES < kScreenRows || COLS < kScreenColumns) DrawSizeNotice();
  if (visibility != drawn_visibility_) curs_set(visibility);
  wmove(stdscr, screen.CursorRow() - 1, screen.CursorColumn() - 1);
  wrefresh(stdscr);
  drawn_row_ = screen.CursorRow();
  drawn_column_ = screen.CursorColumn();
  drawn_visibility_ = visibility;
}

// The notice takes the whole last row: what the door's row drew there
// before must not show beside it.
void ConsoleView::DrawSizeNotice() {
  wattrset(stdscr, A_REVERSE);
  mvwaddnstr(stdscr, LINES - 1, 0, SizeNotice().c_str(), COLS);
  wattrset(stdscr, A_NORMAL);
  wclrtoeol(stdscr);
}

void ConsoleView::DrawRow(const ScreenModel& screen, int row) {
  if (row > LINES) return;
  int shown_columns = std::min(kScreenColumns, COLS);
  for (int column = 1; column <= shown_columns; ++column) {
    ScreenCell cell = screen.Cell(row, column);
    int foreground = 0, background = 0;
    SplitAttr(cell.attr, foreground, background);
    attr_t attrs = A_NORMAL;
    if (foreground & 8) attrs |= A_BOLD;
    if (foreground & 16) attrs |= A_BLINK;
    foreground &= 7;
    short pair = 0;
    if (impl_->colours) {
      pair = static_cast<short>(PairFor(foreground, background));
    } else if (background != 0) {
      attrs |= A_REVERSE;
    }
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t shown{};
    setcchar(&shown, glyph, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
  }
}

TerminalInput ConsoleView::Read() {
  impl_->Select();
  wint_t code = 0;
  int result = wget_wch(stdscr, &code);
  if (result == KEY_CODE_YES && code == KEY_RESIZE) return {TerminalInput::Kind::kResized, 0};
  if (result == KEY_CODE_YES) return {TerminalInput::Kind::kKeyCode, static_cast<uint32_t>(code)};
  if (result == OK) return {TerminalInput::Kind::kCharacter, static_cast<uint32_t>(code)};
  return {};
}

bool ConsoleView::HungUp() const {
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ConsoleView::Invalidate(ScreenModel& screen) {
  impl_->Select();
  screen.DirtyRows().set();
  clearok(curscr, TRUE);
  drawn_visibility_ = -1;
}

void ConsoleView::DiscardInput() {
  impl_->Select();
  flushinp();
  // Keys the library already took in; bounded against a terminal that
  // never stops sending.
  wint_t code = 0;
  for (int i = 0; i < kMostKeysDiscarded && wget_wch(stdscr, &code) != ERR; ++i) {
  }
}

void ConsoleView::Beep() {
  impl_->Select();
  beep();
}

void ConsoleView::Suspend() {
  impl_->Select();
  endwin();
}

void ConsoleView::Resume(ScreenModel& screen) {
  Invalidate(screen);
  Draw(screen);
}

}  // namespace knbox
