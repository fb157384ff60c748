// The sysop's local console: the screen model, the keyboard as PC key codes,
// and the view that draws the model with ncursesw on a terminal (the one
// named by KNBOX_CONSOLE, else standard input/output when they are a terminal
// and not the caller's line). Without a terminal the console is headless:
// the model is kept, nothing is drawn and no key arrives. A console may also
// stand for another and add to it (console_link.h: the sysop's console
// attached over the node's socket).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "services/clock.h"
#include "services/console/call_status.h"
#include "services/console/screen_model.h"

namespace knbox {

// The keys a console holds unread: as on the PC, a full keyboard buffer
// drops further keys.
constexpr size_t kKeyBufferSize = 32;

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  // A console that stands for another shows that one's screen.
  virtual ScreenModel& Screen() { return screen_; }
  virtual const ScreenModel& Screen() const { return screen_; }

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
  // The door woke from a wait on PollFd: what the descriptors hold is taken
  // at the next look for keys, and not on every look between two waits.
  virtual void AfterWait() {}
  // The door's waits for anything but keys, on clock: a pause of ms, and a
  // wait of at most ms for one of fds (a lock another node holds, the
  // caller's answer to a probe). A console that serves the node's socket
  // answers it meanwhile, so a door in a pause still tells --who who is on;
  // keys stay for the door's next look.
  virtual void Pause(Clock& clock, int64_t ms) { clock.SleepMs(ms); }
  virtual void Wait(Clock& clock, std::span<const int> fds, int64_t ms) { clock.WaitReadable(fds, ms); }
  // The call's node, caller and minutes left, as the door last counted them.
  virtual void ShowCallStatus(const CallStatus&) {}
  // Serves the node's socket from now on, so that the sysop may attach to
  // the call; the door calls it once, when the call's node is final. Why
  // the call cannot be attached, for the sysop; empty when it can, or when
  // the console serves no socket.
  virtual std::string ServeNode(int) { return ""; }
  // Lines the console's terminal shows once it is given back, so nothing
  // wipes them; a terminal that is also standard error leaves them to it.
  virtual void LeaveLines(const std::vector<std::string>&) {}

 protected:
  ScreenModel screen_;
};

std::unique_ptr<LocalConsole> MakeHeadlessConsole();

// The console a call would have, as --check tells it: its terminal (empty:
// headless, named: KNBOX_CONSOLE said so) and that terminal's size (0 when
// it cannot be opened or says none).
struct ConsoleLook {
  std::string device;
  std::string named;  // KNBOX_CONSOLE
  int rows = 0, columns = 0;
};
ConsoleLook LookAtConsole(bool stdio_is_line);
// The real console; stdio_is_line: standard input/output are the caller's
// line (FOSSIL mode) and never the console. why receives the reason when it
// had to run headless.
std::unique_ptr<LocalConsole> MakeLocalConsole(bool stdio_is_line, std::string& why);

}  // namespace knbox
