// Screen helpers on both screens: framed boxes (frame, optional title and
// filling, and a drop shadow that dims what lies under it), clearing a line
// to its end, and the local screen's image for putting it back after a
// shell or a chat.
#include <array>

#include "door/colour_codes.h"
#include "door/door.h"
#include "services/console/pc_colours.h"
#include "services/console/screen_size.h"

namespace knbox {
namespace {

struct BoxStyle {
  char top_left, top_right, bottom_left, bottom_right;
  char vertical, horizontal;
  char title_left, title_right;
};

constexpr std::array<BoxStyle, 4> kStyles = {{
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'},  // single
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'},  // double
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'},  // double sides
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'},  // double top and bottom
}};
constexpr BoxStyle kBlankStyle = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

const BoxStyle& StyleOf(int style) { return style >= 1 && style <= 4 ? kStyles[style - 1] : kBlankStyle; }

std::string Repeat(char ch, int count) { return std::string(count > 0 ? count : 0, ch); }

// Shows the characters of columns first..last of a row again at column at,
// dimmed: dark grey, or 8 below the foreground of the last one.
void DimCells(Door& door, int row, int first, int last, int at, int shadow_bg) {
  // Output cannot be placed below the text window.
  if (row < 1 || row > kLastTextRow) return;
  std::string chars;
  int last_fg = 0;
  for (int column = first; column <= last && column <= kScreenColumns; ++column) {
    ScreenCell cell = door.Screen().Cell(row, column);
    chars += static_cast<char>(cell.ch);
    last_fg = cell.attr & 0x0F;
  }
  if (chars.empty()) return;
  int fg = last_fg <= kDarkGrey ? kDarkGrey : last_fg - kDarkGrey;
  door.Display(chars, fg, shadow_bg, {.row = row, .column = at});
}

}  // namespace

void Door::DrawBox(const BoxRequest& box) {
  const BoxStyle& style = StyleOf(box.style);
  const int width = box.right - box.left - 1;
  const bool filling = box.fill_fg != 0 || box.fill_bg != 0;
  const bool shadow = box.shadow >= 0 && box.shadow <= 7;
  const std::string title = static_cast<int>(box.title.size()) > width - 4 ? std::string() : box.title;

  if (title.empty()) {
    Display(style.top_left + Repeat(style.horizontal, width) + style.top_right, box.frame_fg, box.frame_bg,
            {.row = box.top, .column = box.left});
  } else {
    const std::string padded = " " + title + " ";
    const int spare = width - static_cast<int>(padded.size());
    const int side = spare / 2 - 1;
    Display(style.top_left + Repeat(style.horizontal, side) + style.title_left, box.frame_fg, box.frame_bg,
            {.row = box.top, .column = box.left});
    Display(padded, box.title_fg, box.title_bg);
    Display(style.title_right + Repeat(style.horizontal, side + spare % 2) + style.top_right, box.frame_fg,
            box.frame_bg);
  }

  const std::string vertical(1, style.vertical);
  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    Display(vertical, box.frame_fg, box.frame_bg, {.row = row, .column = box.left});
    if (filling) Display(Repeat(static_cast<char>(box.fill_char), width), box.fill_fg, box.fill_bg);
    Display(vertical, box.frame_fg, box.frame_bg, {.row = row, .column = box.right});
    if (shadow) DimCells(*this, row, box.right + 1, box.right + 2, box.right + 1, box.shadow);
  }

  Display(style.bottom_left + Repeat(style.horizontal, width) + style.bottom_right, box.frame_fg, box.frame_bg,
          {.row = box.bottom, .column = box.left});
  if (shadow) {
    DimCells(*this, box.bottom, box.right + 1, box.right + 2, box.right + 1, box.shadow);
    DimCells(*this, box.bottom + 1, box.left + 2, box.right + 2, box.left + 2, box.shadow);
  }

  if (filling) Screen().SetAttr(MakeAttr(box.fill_fg, box.fill_bg));
}

void Door::ClearToEol(int row, int column, int bg) {
  if (row < 1 || row > kLastTextRow || column < 1 || column > kScreenColumns) return;
  auto [fore, back] = AnsiColour(kWhite, bg, caller.AnsiGraphics != 0);
  const std::string clear = fore + back + "\x1b[0K";

  // No line end after the clear: at the bottom row of the window it would
  // scroll the sysop's screen, and the cursor is placed again below anyway.
  if (caller.ScreenDisplay == -1) {
    Screen().SetCursor(row, column);
    LocalWrite(clear);
  }
  if (caller.LocalMode == 0) {
    Display("", 0, 0, {.row = row, .column = column});
    Send(clear);
  }
  Display("", kWhite, 0);
  Screen().SetCursor(state.Row, state.Column);
}

ScreenImage Door::SaveScreen() { return Screen().CopyScreen(); }

}  // namespace knbox
