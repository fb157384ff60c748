#include "door/command_options.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

using Action = CommandOptions::Action;

std::string FirstWord(std::string_view tail) {
  std::string words = TrimLeft(tail);
  return Trim(words.substr(0, words.find(' ')));
}

// The IRQ element is read only when the tail holds a "/" or a "*".
int16_t IrqOf(std::string_view tail, std::string_view irq_env) {
  const size_t slash = tail.find('/');
  if (slash == std::string_view::npos && !Contains(tail, "*")) return 0;
  if (Contains(tail, "%IRQ%")) return ToInt16(LeadingNumber(irq_env));
  if (slash != std::string_view::npos) return ToInt16(LeadingNumber(tail.substr(slash + 1, 2)));
  return ToInt16(LeadingNumber(tail.substr(0, 2)));
}

struct PathToken {
  std::string_view token;
  const char* variable;
};

constexpr std::array<PathToken, 4> kTokens = {{
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
}};

void Refuse(CommandOptions& options, std::string problem) {
  options.Wanted = Action::kRefuse;
  options.Problem = std::move(problem);
}

// The whole text as a whole number in [least, most].
template <typename T>
std::optional<T> WholeNumber(const std::string& text, T least, T most) {
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < least || value > most) return std::nullopt;
  return value;
}

// Options that stand alone.
struct Switch {
  const char* name;
  bool CommandOptions::*flag;
};
constexpr Switch kSwitches[] = {
    {"-L", &CommandOptions::Local},
    {"--boards", &CommandOptions::Boards},
};

// Options followed by a value, and what the value must be.
struct ValueOption {
  char letter;
  const char* needs;
};
constexpr ValueOption kValueOptions[] = {
    {'D', "the path of the drop file"},
    {'N', "a node number from 1 to 32767"},
    {'H', "the number of the socket's descriptor"},
    {'B', "the BBS's name"},
    {'S', "the sysop's name"},
};

// Door kits take their one-letter options in either case.
char OptionLetter(const std::string& arg) { return UpperCase(arg.substr(1, 1))[0]; }

const ValueOption* ValueOptionOf(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') return nullptr;
  for (const ValueOption& option : kValueOptions) {
    if (option.letter == OptionLetter(arg)) return &option;
  }
  return nullptr;
}

// Takes the value of an option into options; false when it is unusable.
bool TakeValue(char letter, const std::string& value, CommandOptions& options) {
  switch (letter) {
    case 'D':
      options.DropFile = value;
      return !Trim(value).empty();
    case 'N':
      options.Node = WholeNumber<int16_t>(value, 1, std::numeric_limits<int16_t>::max());
      return options.Node.has_value();
    case 'H':
      options.Handle = WholeNumber<int>(value, -1, std::numeric_limits<int>::max());
      return options.Handle.has_value();
    case 'B':
      options.BbsName = value;
      return true;
    case 'S':
      options.SysopName = value;
      return true;
  }
  return false;
}

// The sysop's commands beside a running door: --who, --attach <node> and
// --dir <directory>. Nothing when arg is none of them, else false once the
// command line is refused.
std::optional<bool> TakeSysopCommand(const std::vector<std::string>& args, size_t& k, CommandOptions& options) {
  const std::string& arg = args[k];
  if (arg != "--who" && arg != "--attach" && arg != "--dir") return std::nullopt;
  const Action wanted = arg == "--who" ? Action::kWho : Action::kAttach;
  const bool other_command = options.Wanted == Action::kAttach || options.Wanted == Action::kWho;
  if (arg != "--dir" && other_command && options.Wanted != wanted) {
    Refuse(options, "--attach and --who do not go together");
    return false;
  }
  // --help and --version are answered before anything else.
  const bool answered_first = options.Wanted == Action::kHelp || options.Wanted == Action::kVersion;
  if (arg == "--who") {
    if (!answered_first) options.Wanted = Action::kWho;
    return true;
  }
  const char* needs = arg == "--dir" ? "the play directory" : "a node number from 1 to 32767";
  if (k + 1 >= args.size()) {
    Refuse(options, arg + " needs " + needs);
    return false;
  }
  const std::string& value = args[++k];
  if (arg == "--dir") {
    if (value.empty()) {
      Refuse(options, "--dir needs the play directory");
      return false;
    }
    options.PlayDirectory = value;
    return true;
  }
  const std::optional<int16_t> node = WholeNumber<int16_t>(value, 1, std::numeric_limits<int16_t>::max());
  if (!node) {
    Refuse(options, arg + " needs " + needs + ", not '" + value + "'");
    return false;
  }
  if (!answered_first) options.Wanted = Action::kAttach;
  options.AttachNode = *node;
  return true;
}

// --charset <set>, and -U and --utf8 for --charset utf-8. Nothing when
// arg is none of them, else false once the command line is refused.
std::optional<bool> TakeCharset(const std::vector<std::string>& args, size_t& k, CommandOptions& options) {
  const std::string& arg = args[k];
  if (arg == "--utf8" || UpperCase(arg) == "-U") {
    options.CallerCharset = Charset::kUtf8;
    return true;
  }
  if (arg != "--charset") return std::nullopt;
  if (k + 1 >= args.size()) {
    Refuse(options, "--charset needs cp437 or utf-8");
    return false;
  }
  const std::string& value = args[++k];
  options.CallerCharset = CharsetOfName(value);
  if (!options.CallerCharset) Refuse(options, "--charset needs cp437 or utf-8, not '" + value + "'");
  return options.CallerCharset.has_value();
}

// One option at args[k]; moves k past the value it took. False once the
// command line is refused.
bool TakeOption(const std::vector<std::string>& args, size_t& k, CommandOptions& options) {
  const std::string& arg = args[k];
  if (arg == "--help" || arg == "--version") {
    // Help is what a sysop who asks for both wants first.
    if (options.Wanted != Action::kHelp) options.Wanted = arg == "--help" ? Action::kHelp : Action::kVersion;
    return true;
  }
  if (const std::optional<bool> taken = TakeSysopCommand(args, k, options)) return *taken;
  if (const std::optional<bool> taken = TakeCharset(args, k, options)) return *taken;
  if (arg == "--web-dir") {
    if (k + 1 >= args.size() || args[k + 1].empty()) {
      Refuse(options, "--web-dir needs the folder to write the web files into");
      return false;
    }
    options.WebDir = args[++k];
    return true;
  }
  if (arg == "--bulletin-dir") {
    if (k + 1 >= args.size() || args[k + 1].empty()) {
      Refuse(options, "--bulletin-dir needs the folder the bulletins may go to");
      return false;
    }
    options.BulletinFolder = args[++k];
    return true;
  }
  for (const Switch& s : kSwitches) {
    if (arg == s.name || (arg.size() == 2 && UpperCase(arg) == s.name)) {
      options.*s.flag = true;
      return true;
    }
  }
  const ValueOption* option = ValueOptionOf(arg);
  if (!option) {
    Refuse(options, "unknown option '" + arg + "'");
    return false;
  }
  const std::string name = arg.substr(0, 2);
  // The value may follow in the same word (-N3) or in the next one.
  const bool attached = arg.size() > 2;
  if (!attached && k + 1 >= args.size()) {
    Refuse(options, name + " needs " + option->needs);
    return false;
  }
  const std::string value = attached ? arg.substr(2) : args[++k];
  if (!TakeValue(option->letter, value, options)) {
    Refuse(options, name + " needs " + option->needs + ", not '" + value + "'");
    return false;
  }
  return true;
}

bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// The drop file the call will read: -D's, the configuration file's first
// line, or BBSDEV_DRP's. Empty when none can be had.
std::string DropFileOf(const CommandOptions& options, const EnvLookup& env) {
  try {
    const CommandLineOptions original = ParseCommandLine(UpperCase(options.Tail), env("IRQ"));
    if (original.Local) return {};
    const std::string direct = DirectDropFile(options, original.ConfigPath, env);
    if (!direct.empty() || original.ConfigPath.empty()) return direct;
    TextReader config = TextReader::Open(original.ConfigPath);
    return DropPathFromConfig(config.ReadLine(), env);
  } catch (const RuntimeFailure&) {
    // The start-up meets the same trouble and reports it.
    return {};
  }
}

}  // namespace

CommandOptions ParseCommandOptions(const std::vector<std::string>& args) {
  CommandOptions options;
  for (size_t k = 0; k < args.size(); ++k) {
    if (!IsOption(args[k])) {
      options.Tail += (options.Tail.empty() ? "" : " ") + args[k];
    } else if (!TakeOption(args, k, options)) {
      return options;
    }
  }
  if (!options.PlayDirectory.empty() && options.Wanted == Action::kRun) {
    Refuse(options, "--dir goes with --attach or --who");
  }
  return options;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " CONFIG-FILE [LOCAL] [/FD] [/nn | %IRQ%]\n"
         "       " +
         program +
         " -D DROP-FILE [options]\n"
         "       " +
         program +
         " -L [options]\n"
         "       " +
         program +
         " --attach NODE [--dir DIR]\n"
         "       " +
         program +
         " --who [--dir DIR]\n"
         "\n"
         "KNUCKLEBOX, a dice game door for BBSes.\n"
         "\n"
         "  CONFIG-FILE    configuration: drop-file path, BBS name, sysop's first and\n"
         "                 last name, then the game's settings\n"
         "  LOCAL, -L      a local test call at this keyboard; no drop file\n"
         "  /FD            the caller's connection is standard input and output\n"
         "  -D DROP-FILE   the drop file itself (DOOR32.SYS, BBSDEV.DRP, DOOR.SYS,\n"
         "                 ...); no configuration file, the game's settings default\n"
         "                 (with neither, the BBSDEV.DRP named in BBSDEV_DRP)\n"
         "  -N NODE        the node number\n"
         "  -H DESCRIPTOR  the caller's telnet socket, left open by the BBS\n"
         "  -B NAME        the BBS's name\n"
         "  -S NAME        the sysop's name\n"
         "  --charset SET  the caller's terminal speaks SET, cp437 or utf-8; without\n"
         "                 it the drop file, the telnet client or a probe of the\n"
         "                 terminal tells, else cp437\n"
         "  -U, --utf8     --charset utf-8\n"
         "  --boards       standings by board for a door server: a name starting with\n"
         "                 a tag such as [ABC] plays for board ABC, which gets its own\n"
         "                 top ten (KNBOX-ABC.BLT, KNBOXG-ABC.BLT) and a line in the\n"
         "                 table of boards (KNBOX_BOARDS.BLT, KNBOXG_BOARDS.BLT)\n"
         "  --web-dir DIR  the scores for a web site written into DIR as KNBOX.json,\n"
         "                 KNBOX.inc.html and KNBOX.html\n"
         "  --bulletin-dir DIR\n"
         "                 a folder besides the play directory where the first\n"
         "                 line of KNBOX.BUL may put the bulletins\n"
         "  --attach NODE  this terminal becomes the sysop's console of the door\n"
         "                 running on NODE (Ctrl-] detaches)\n"
         "  --who          the nodes playing: caller, minutes left, console attached\n"
         "  --dir DIR      the play directory for --attach and --who (default: here)\n"
         "  --help         this text\n"
         "  --version      the game's name and version\n";
}

bool StdioMayBeLine(const CommandOptions& options, const EnvLookup& env) {
  if (options.Local) return false;
  if (Contains(UpperCase(options.Tail), "/FD") || options.Handle) return true;
  const int16_t code = SelectDropFile(DropFileOf(options, env));
  return code == kDoor32Sys || code == kBbsDevDrp;
}

std::string DirectDropFile(const CommandOptions& options, std::string_view config_path, const EnvLookup& env) {
  if (!options.DropFile.empty()) return options.DropFile;
  return config_path.empty() ? env(kBbsDevVariable) : std::string();
}

CommandLineOptions ParseCommandLine(std::string_view upper_tail, std::string_view irq_env) {
  CommandLineOptions options;
  options.ConfigPath = FirstWord(upper_tail);
  options.Local = Contains(upper_tail, "LOCAL");
  options.Fossil = Contains(upper_tail, "/FD");
  options.IrqNumber = IrqOf(upper_tail, irq_env);
  return options;
}

std::string DropPathFromConfig(std::string_view config_line, const EnvLookup& env) {
  std::string path = Trim(UpperCase(config_line));
  for (const PathToken& t : kTokens) {
    const size_t at = path.find(t.token);
    if (at != std::string::npos) path.replace(at, t.token.size(), env(t.variable));
  }
  return path;
}

}  // namespace knbox
