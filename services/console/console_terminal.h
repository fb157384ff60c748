// The sysop's terminal as a console: the view that draws a screen model on
// it and the decoder that turns its keyboard into PC keys. The door's own
// console and the terminal of `knbox --attach` are both one: each takes
// the keys typed (following a resize and noticing a hang-up on the way)
// and runs the sysop's shell on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/console/console_view.h"
#include "services/console/key_decoder.h"
#include "services/console/screen_model.h"

namespace knbox {

class ConsoleTerminal {
 public:
  explicit ConsoleTerminal(std::unique_ptr<ConsoleView> view) : view_(std::move(view)) {}

  int Fd() const { return view_->Fd(); }
  void Draw(ScreenModel& screen) { view_->Draw(screen); }
  void Beep() { view_->Beep(); }
  void LeaveLines(const std::vector<std::string>& lines) { view_->LeaveLines(lines); }

  // Told each read of the keyboard as read, and the PC key it completes
  // ("" when none); false stops the reading. After a resize the next Draw
  // draws the whole screen.
  using KeyReader = std::function<bool(const TerminalInput& input, const std::string& key)>;
  enum class Taken { kAll, kMore, kStopped, kHungUp };
  // Reads what the terminal has sent, so none of it waits unseen inside the
  // terminal library, at most most_reads times (kMore when more may wait).
  Taken TakeKeys(ScreenModel& screen, int most_reads, const KeyReader& read);
  // Drops the keys typed so far, read or not.
  void DiscardKeys();
  // Runs the sysop's shell on the terminal and then draws screen again;
  // false when the shell could not be started.
  bool RunShell(ScreenModel& screen);

 private:
  std::unique_ptr<ConsoleView> view_;
  KeyDecoder decoder_;
};

}  // namespace knbox
