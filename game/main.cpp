// KNUCKLEBOX as the BBS starts it: the real clock, serial line and local
// console under one Door, and the game run for the call.
#include <cstdio>
#include <memory>
#include <string>

#include "door/door.h"
#include "game/game.h"
#include "services/clock.h"
#include "services/failure.h"
#include "services/local_console.h"
#include "services/serial_line.h"
#include "services/signals.h"
#include "services/text_helpers.h"

namespace {

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace knbox;
  InstallSignalHandlers();
  const std::string tail = CommandTail(argc, argv);
  // With /FD the BBS's connection is standard input and output, so they
  // can never be the sysop's console.
  const bool stdio_is_line = Contains(UpperCase(tail), "/FD");
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<SerialLine> line = MakeSerialLine();
  std::string why;
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(stdio_is_line, why);
  if (!why.empty()) std::fprintf(stderr, "knbox: %s\n", why.c_str());
  try {
    Door door(*line, *console, *clock);
    Game game(door);
    door.RunTrapped([&] { game.Run(tail); });
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
