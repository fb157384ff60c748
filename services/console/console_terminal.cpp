/*
 * Passes terminal reads through one decoder, which keeps a pending Escape between calls, and lends
 * the terminal to a shell.
 */
#include "services/console/console_terminal.h"

#include "services/console/console_shell.h"

namespace knbox {

ConsoleTerminal::Taken ConsoleTerminal::TakeKeys(ScreenModel& screen, int most_reads, const KeyReader& read) {
  for (int reads = 0; reads < most_reads; ++reads) {
    const TerminalInput input = view_->Read();
    if (input.kind == TerminalInput::Kind::kResized) view_->Invalidate(screen);
    if (!read(input, decoder_.Decode(input))) return Taken::kStopped;
    // An empty read ends the loop only once the decoder holds no pending Escape.
    if (input.kind == TerminalInput::Kind::kNothing && !decoder_.EscapePending()) {
      // A terminal that hung up reads as nothing forever while its
      // descriptor stays ready.
      return view_->HungUp() ? Taken::kHungUp : Taken::kAll;
    }
  }
  return Taken::kMore;
}

void ConsoleTerminal::DiscardKeys() {
  // A pending Escape must not join the next key typed.
  decoder_ = KeyDecoder{};
  view_->DiscardInput();
}

bool ConsoleTerminal::RunShell(ScreenModel& screen) {
  view_->Suspend();
  const bool ran = RunShellOnTerminal(view_->Fd());
  // Runs even when no shell started, since Suspend has already left full-screen mode.
  view_->Resume(screen);
  return ran;
}

}  // namespace knbox
