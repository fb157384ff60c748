// The sysop's local console: the screen model, the keyboard as PC key codes,
// and the view that draws the model with ncursesw on a terminal (the one
// named by KNBOX_CONSOLE, else standard input/output when they are a terminal
// and not the caller's line). Without a terminal the console is headless:
// the model is kept, nothing is drawn and no key arrives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "services/screen_model.h"

namespace knbox {

// Extended keys arrive as a zero byte and the scan code.
namespace scan {
constexpr int kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF7 = 0x41, kF8 = 0x42,
              kF9 = 0x43, kF10 = 0x44, kHome = 0x47, kUp = 0x48, kLeft = 0x4B,
              kRight = 0x4D, kDown = 0x50, kAltN = 0x31, kAltX = 0x2D;
}

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  ScreenModel& Screen() { return screen_; }
  const ScreenModel& Screen() const { return screen_; }

  virtual bool Attached() const = 0;
  // One key: "" when none, one character, or a zero byte and the scan code.
  virtual std::string ReadKey() = 0;
  virtual bool KeyWaiting() = 0;
  virtual void FlushKeyboard() = 0;
  virtual void Bell() = 0;
  // Draws what changed in the model (cheap when nothing did).
  virtual void Refresh() = 0;
  // Runs the sysop's shell interactively on the console terminal only;
  // false when there is no console.
  virtual bool RunShell() = 0;
  // Descriptor to wait on for keys; -1 when none.
  virtual int PollFd() const = 0;

 protected:
  ScreenModel screen_;
};

std::unique_ptr<LocalConsole> MakeHeadlessConsole();
// The real console; stdio_is_line: standard input/output are the caller's
// line (FOSSIL mode) and never the console. why receives the reason when it
// had to run headless.
std::unique_ptr<LocalConsole> MakeLocalConsole(bool stdio_is_line, std::string& why);

// CP437 character to the Unicode code point shown for it (control codes as
// their PC glyphs).
char32_t Cp437ToUnicode(uint8_t ch);
// The CP437 character shown as a code point; '?' when the set has none.
uint8_t UnicodeToCp437(char32_t code_point);

}  // namespace knbox
