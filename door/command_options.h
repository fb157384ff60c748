// The command-line conventions of Linux door kits, beside the original
// command line: -D <drop file>, -N <node>, -H <descriptor>, -L, --help and
// --version, and an option for each setting of door/settings.h (-B, -S,
// -U, --games, ...); --check, which tests a call's arguments instead of
// playing; and the sysop's own commands beside a running door: --attach
// <node>, --who and --dir <play directory>. The words that are
// not options make up the original command line and keep their own
// meaning (configuration file, LOCAL, /FD, the IRQ). Here too the reading
// of that original command line, and the drop-file path of the
// configuration file's first line that both lead to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/settings.h"

namespace knbox {

using EnvLookup = std::function<std::string(const char* name)>;

// The original command line as the BBS gives it: the configuration file's
// path, LOCAL for the sysop's test call, /FD for a line through a FOSSIL
// driver (both only as whole words, so a path may hold their letters),
// and the IRQ of a directly driven UART ("/" and two characters,
// or %IRQ% for the IRQ environment variable).
struct CommandLineOptions {
  std::string ConfigPath;  // the first word; empty when none was given
  bool Local = false;
  bool Fossil = false;
  int16_t IrqNumber = 0;
};

// upper_tail is the command tail already upper-cased; irq_env the value of
// the IRQ environment variable. A number too large for the IRQ is error 6.
CommandLineOptions ParseCommandLine(std::string_view upper_tail, std::string_view irq_env);

// True for a word of the original command line that is a switch, never a
// configuration file's path: /FD, LOCAL, %IRQ%, "*", "/" and one or two
// characters (an IRQ). upper_word is upper-cased.
bool IsSwitchWord(std::string_view upper_word);

// The drop-file path of the configuration file's first line: upper-cased,
// trimmed, and the first occurrence of each of %PCBDRIVE%, %PCBDIR%,
// %PCBNODE% and %WCNODEID%, in that order, replaced whole by its variable's
// value (an absent variable gives an empty text).
std::string DropPathFromConfig(std::string_view config_line, const EnvLookup& env);

// A setting given as an option, its value already checked.
struct ChosenSetting {
  Setting id;
  std::string text;
  std::string option;  // as the sysop wrote it, "-B", "--games"
};

struct CommandOptions {
  enum class Action { kRun, kHelp, kVersion, kRefuse, kAttach, kWho, kCheck };
  Action wanted = Action::kRun;
  std::string problem;                // kRefuse: what was wrong, for the sysop
  std::string tail;                   // the other words, joined by spaces
  std::string drop_file;              // -D: read instead of a configuration file
  std::optional<int16_t> node;        // -N
  std::optional<int> handle;          // -H: the caller's telnet socket
  bool local = false;                 // -L: a local test call
  std::vector<ChosenSetting> chosen;  // the settings given as options, in their order
  int16_t attach_node = 0;            // --attach: the node whose console to take
  std::string play_directory;         // --dir: where --attach and --who look
};

// args: the program's arguments after its name.
CommandOptions ParseCommandOptions(const std::vector<std::string>& args);

// The settings the command line gives, offered as the strongest source.
void TakeChosenSettings(const CommandOptions& options, Settings& settings);

// What --help shows; program is the name the door was started by,
// settings_file the settings file's name.
std::string UsageText(const std::string& program, const std::string& settings_file);

// True when standard input and output are, or may turn out to be, the
// caller's line, so they must never become the sysop's console: /FD, an
// inherited descriptor, or a DOOR32.SYS or BBSDEV.DRP call (which may name
// them or fall back to them).
bool StdioMayBeLine(const CommandOptions& options, const EnvLookup& env);

// The environment variable in which a BBS names its BBSDEV.DRP.
constexpr const char* kBbsDevVariable = "BBSDEV_DRP";

// The drop file named without a configuration file: -D's, else, when no
// configuration file is named either (config_path empty), the one in
// BBSDEV_DRP. Empty when there is none.
std::string DirectDropFile(const CommandOptions& options, std::string_view config_path, const EnvLookup& env);

}  // namespace knbox
