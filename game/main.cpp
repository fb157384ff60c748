// KNUCKLEBOX as the BBS starts it: the real clock, serial line and local
// console under one Door, and the game run for the call.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "door/command_options.h"
#include "door/door.h"
#include "game/game.h"
#include "services/clock.h"
#include "services/environment.h"
#include "services/failure.h"
#include "services/local_console.h"
#include "services/serial_line.h"
#include "services/signals.h"
#include "services/sysop_notice.h"
#include "services/utf8_line.h"

namespace {

std::string ProgramName(const char* argv0) {
  const std::string path = argv0 ? argv0 : "knbox";
  return path.substr(path.find_last_of('/') + 1);
}

// --help, --version and a command line that cannot be used are answered
// here, before the door takes over the terminal; true when that ends the run.
bool Answered(const knbox::CommandOptions& options, const std::string& program) {
  using Action = knbox::CommandOptions::Action;
  switch (options.Wanted) {
    case Action::kHelp:
      std::fputs(knbox::UsageText(program).c_str(), stdout);
      return true;
    case Action::kVersion:
      std::printf("%s%s\n", knbox::kGameTitle, knbox::kGameVersion);
      return true;
    case Action::kRefuse:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), options.Problem.c_str(),
                   program.c_str());
      return true;
    case Action::kRun:
      break;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace knbox;
  const std::string program = ProgramName(argv[0]);
  const CommandOptions options = ParseCommandOptions(std::vector<std::string>(argv + 1, argv + argc));
  // Like the door's own start-up failures, these end with exit code 0.
  if (Answered(options, program)) return 0;
  InstallSignalHandlers();
  const bool stdio_is_line = StdioMayBeLine(options, [](const char* name) { return GetEnv(name); });
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<SerialLine> line = MakeSerialLine();
  if (options.Utf8) line = MakeUtf8Line(std::move(line));
  std::string why;
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(stdio_is_line, why);
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
  Door door(*line, *console, *clock);
  door.state.Options = options;
  door.state.StdioMayBeLine = stdio_is_line;
  int exit_code = 0;
  try {
    Game game(door, ClockDice(*clock));
    door.RunTrapped([&] { game.Run(options.Tail); });
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  // The console's terminal is given back first, so nothing wipes the lines.
  console.reset();
  for (const std::string& text : door.SysopLines()) WriteStderrLine(text);
  return exit_code;
}
