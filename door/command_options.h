// The command-line conventions of Linux door kits, beside the original
// command line: -D <drop file>, -N <node>, -H <descriptor>, -L, -B <BBS
// name>, -S <sysop name>, -U (or --utf8), --help and --version. The words
// that are not options make up the original command line and keep their
// own meaning (configuration file, LOCAL, /FD, the IRQ).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/drop_path.h"

namespace knbox {

struct CommandOptions {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action Wanted = Action::kRun;
  std::string Problem;                    // kRefuse: what was wrong, for the sysop
  std::string Tail;                       // the other words, joined by spaces
  std::string DropFile;                   // -D: read instead of a configuration file
  std::optional<int16_t> Node;            // -N
  std::optional<int> Handle;              // -H: the caller's telnet socket
  bool Local = false;                     // -L: a local test call
  std::optional<std::string> BbsName;     // -B
  std::optional<std::string> SysopName;   // -S
  bool Utf8 = false;                      // -U, --utf8: the caller's terminal speaks UTF-8
};

// args: the program's arguments after its name.
CommandOptions ParseCommandOptions(const std::vector<std::string>& args);

// What --help shows; program is the name the door was started by.
std::string UsageText(const std::string& program);

// True when standard input and output are, or may turn out to be, the
// caller's line, so they must never become the sysop's console: /FD, an
// inherited descriptor, or a DOOR32.SYS call (which falls back to them).
bool StdioMayBeLine(const CommandOptions& options, const EnvLookup& env);

}  // namespace knbox
