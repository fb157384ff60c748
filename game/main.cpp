// KNUCKLEBOX as the BBS starts it: the real clock, serial line and local
// console under one Door, and the game run for the call. Also the sysop's
// commands beside running doors (--attach and --who) and the test of a
// call's set-up (--check).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/check.h"
#include "door/call_log.h"
#include "door/command_options.h"
#include "door/door.h"
#include "door/settings.h"
#include "game/game.h"
#include "services/clock.h"
#include "services/console/local_console.h"
#include "services/environment.h"
#include "services/failure.h"
#include "services/line/serial_line.h"
#include "services/link/attach_client.h"
#include "services/link/console_link.h"
#include "services/signals.h"
#include "services/sysop_notice.h"

namespace {

std::string ProgramName(const char* argv0) {
  const std::string path = argv0 ? argv0 : "knbox";
  return path.substr(path.find_last_of('/') + 1);
}

int AttachConsole(const knbox::CommandOptions& options) {
  const knbox::AttachOutcome outcome = knbox::AttachConsole(options.play_directory, options.attach_node);
  if (!outcome.message.empty()) {
    std::fprintf(outcome.exit_code == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
  }
  return outcome.exit_code;
}

int ListPlayingNodes(const knbox::CommandOptions& options, const std::string& program) {
  std::string problem;
  const std::vector<knbox::NodeAnswer> answers = knbox::AskPlayingNodes(options.play_directory, problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
    return 1;
  }
  if (answers.empty()) std::puts("No node is playing here.");
  for (const knbox::NodeAnswer& answer : answers) std::puts(knbox::WhoLine(answer).c_str());
  return 0;
}

// --help, --version, a command line that cannot be used and the sysop's
// commands are answered here, before the door takes over the terminal; the
// exit code when that ends the run.
std::optional<int> Answered(const knbox::CommandOptions& options, const std::string& program) {
  using Action = knbox::CommandOptions::Action;
  switch (options.wanted) {
    case Action::kHelp:
      std::fputs(knbox::UsageText(program, knbox::SettingsFileName(knbox::kGameShortName)).c_str(), stdout);
      return 0;
    case Action::kVersion:
      std::printf("%s%s\n", knbox::kGameTitle, knbox::kGameVersion);
      return 0;
    // A usage error, as commands report one.
    case Action::kRefuse:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), options.problem.c_str(), program.c_str());
      knbox::AppendToCallLog(knbox::kGameShortName, knbox::MakeSystemClock()->Now(),
                             knbox::FailureText(0, "command line", "", options.problem, 0), {.create = false});
      return 2;
    case Action::kAttach:
      return AttachConsole(options);
    case Action::kWho:
      return ListPlayingNodes(options, program);
    case Action::kCheck:
      return knbox::RunCheck({.options = options,
                              .program = program,
                              .short_name = knbox::kGameShortName,
                              .game_files = knbox::GamePlayFiles(knbox::kGameShortName),
                              .screens = knbox::GameScreens()});
    case Action::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace knbox;
  const std::string program = ProgramName(argv[0]);
  const CommandOptions options = ParseCommandOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> code = Answered(options, program)) return *code;
  InstallSignalHandlers();
  const bool stdio_is_line = StdioMayBeLine(options, [](const char* name) { return GetEnv(name); });
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<SerialLine> line = MakeSerialLine();
  std::string why;
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(stdio_is_line, why);
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
  console = MakeLinkedConsole(std::move(console));
  Door door(*line, *console, *clock);
  door.state.Options = options;
  door.state.StdioMayBeLine = stdio_is_line;
  door.state.SettingsNotes = ReadSettingsFile(SettingsFileName(kGameShortName), door.settings);
  TakeChosenSettings(options, door.settings);
  int exit_code = 0;
  try {
    Game game(door, ClockDice(*clock));
    door.RunTrapped([&] { game.Run(options.tail); });
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  // The console's terminal is given back first, so nothing wipes the lines.
  console->LeaveLines(door.SysopLines());
  console.reset();
  if (!door.StderrWasCallersLine()) {
    for (const std::string& text : door.SysopLines()) WriteStderrLine(text);
  }
  return exit_code;
}
