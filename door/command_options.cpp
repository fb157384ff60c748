/*
 * Reads the door's arguments and answers what follows from them. ParseCommandOptions walks the
 * words once: options go through TakeOption into a CommandOptions, the other words are joined into
 * its tail, which ParseCommandLine reads under the older conventions. The helpers share the index
 * k, which they move past a value they consume, and return false after Refuse, which ends the
 * walk. The setting rows drive both the parsing and the help text. StdioMayBeLine works on the
 * finished options and may open the configuration file to learn which drop file the call will use.
 */
#include "door/command_options.h"

#include <algorithm>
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
  // The order of the tests decides: %IRQ% wins over a number after the slash, and the first two
  // characters of the tail count only when there is a "*" but no slash. Only the first slash is
  // looked at.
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

// DropPathFromConfig replaces in this order, and a value put in by an earlier entry is searched
// for the later tokens too.
constexpr std::array<PathToken, 4> kTokens = {{
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
}};

// Only records the refusal. The caller must still return false, or the walk goes on and a later
// option could change wanted again.
void Refuse(CommandOptions& options, std::string problem) {
  options.wanted = Action::kRefuse;
  options.problem = std::move(problem);
}

// The whole text as a whole number in [least, most].
template <typename T>
std::optional<T> WholeNumber(const std::string& text, T least, T most) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank or plus sign and reports overflow as an error. With int16_t,
  // "12" passes, while "12x" stops early, "+3" and the empty text do not parse, and "32768" is out
  // of range.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < least || value > most) return std::nullopt;
  return value;
}

// The options of one call followed by a value, and what the value must be
// (-L stands alone); the settings' options are their rows'.
struct ValueOption {
  char letter;
  const char* needs;
};
constexpr ValueOption kValueOptions[] = {
    {'D', "the path of the drop file"},
    {'N', "a node number from 1 to 32767"},
    {'H', "the number of the socket's descriptor"},
};

// Door kits take their one-letter options in either case.
char OptionLetter(const std::string& arg) { return UpperCase(arg.substr(1, 1))[0]; }

bool IsLongOption(const std::string& arg) { return arg.rfind("--", 0) == 0; }

// The setting row of an option word: "--games", "--games=25", "-B", "-bName",
// or the alias of a row ("--utf8").
const SettingRow* SettingRowOf(const std::string& arg) {
  // A long option is compared up to its "=", but an alias must be the whole word. A letter of 0
  // marks a row without a short form. The first matching row wins, so rows that share a letter
  // would hide one another.
  const bool long_option = IsLongOption(arg);
  const std::string name = long_option ? arg.substr(0, arg.find('=')) : "";
  for (const SettingRow& row : SettingRows()) {
    const bool named = long_option ? row.option == name || (!row.alias.empty() && row.alias == arg)
                                   : row.letter != 0 && arg.size() >= 2 && OptionLetter(arg) == row.letter;
    if (named) return &row;
  }
  return nullptr;
}

// A setting's option at args[k], moving k past its value. A yes-or-no
// setting's option alone says yes; --utf8=no says no. False once the
// command line is refused.
bool TakeSettingOption(const SettingRow& row, const std::vector<std::string>& args, size_t& k,
                       CommandOptions& options) {
  // Stays bound to the option word even after k has moved on to the value, so the messages below
  // still quote the option.
  const std::string& arg = args[k];
  const bool long_option = IsLongOption(arg);
  const size_t equals = arg.find('=');
  const std::string name = long_option ? arg.substr(0, equals) : arg.substr(0, 2);
  std::optional<std::string> value;
  // "--games=" yields an empty value rather than none, so the next word is not taken in its place.
  if (long_option && equals != std::string::npos) value = arg.substr(equals + 1);
  if (!long_option && arg.size() > 2) value = arg.substr(2);
  // The alias and the letter of an aliased row stand alone for one value.
  if (!row.alias_value.empty() && (arg == row.alias || !long_option)) {
    // The alias already stands for alias_value, so text attached to the letter is refused instead
    // of being dropped silently.
    if (value) {
      Refuse(options, "unknown option '" + arg + "'");
      return false;
    }
    options.chosen.push_back({row.id, std::string(row.alias_value), arg});
    return true;
  }
  // A yes-or-no option never takes the next word: that word stays in the walk and may be the
  // configuration file. Only the "=" form can say no, and the letter with text attached is
  // refused.
  if (row.kind == SettingKind::kYesNo && !value) {
    value = "yes";
  } else if (row.kind == SettingKind::kYesNo && !long_option) {
    Refuse(options, "unknown option '" + arg + "'");
    return false;
  }
  // The next word is taken whatever it looks like, even if it begins with "-". At the end of the
  // arguments value stays empty and the option is refused below.
  if (!value && k + 1 < args.size()) value = args[++k];
  if (!value) {
    Refuse(options, name + " needs " + NeedsText(row));
    return false;
  }
  const SettingCheck check = CheckSettingValue(row, *value);
  // A folder given must be named: none is its default, not a value.
  const bool unnamed = row.kind == SettingKind::kText && row.fallback.empty() && check.text && check.text->empty();
  if (unnamed) {
    Refuse(options, name + " needs " + NeedsText(row));
    return false;
  }
  if (!check.text) {
    Refuse(options, name + " needs " + NeedsText(row) + ", not '" + *value + "'");
    return false;
  }
  // What is kept is the text CheckSettingValue handed back, not the word as typed. A setting given
  // twice leaves two entries here, in the order of the command line.
  options.chosen.push_back({row.id, *check.text, name});
  return true;
}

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
      options.drop_file = value;
      return !Trim(value).empty();
    case 'N':
      // An unusable number leaves node empty, so the return value and the stored option cannot
      // disagree. The same holds for handle below, where -1 is accepted as well.
      options.node = WholeNumber<int16_t>(value, 1, std::numeric_limits<int16_t>::max());
      return options.node.has_value();
    case 'H':
      options.handle = WholeNumber<int>(value, -1, std::numeric_limits<int>::max());
      return options.handle.has_value();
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
  const bool other_command = options.wanted == Action::kAttach || options.wanted == Action::kWho;
  // Giving the same command twice is allowed; only the mix of the two is refused. For --dir the
  // value of wanted means nothing, which is why it is left out of these tests.
  if (arg != "--dir" && other_command && options.wanted != wanted) {
    Refuse(options, "--attach and --who do not go together");
    return false;
  }
  if (arg != "--dir" && options.wanted == Action::kCheck) {
    Refuse(options, "--check goes with a call's own arguments, not with --attach or --who");
    return false;
  }
  // --help and --version are answered before anything else.
  const bool answered_first = options.wanted == Action::kHelp || options.wanted == Action::kVersion;
  if (arg == "--who") {
    if (!answered_first) options.wanted = Action::kWho;
    return true;
  }
  const char* needs = arg == "--dir" ? "the play directory" : "a node number from 1 to 32767";
  // The value is required even when --help was given earlier: "--help --attach" is refused, not
  // answered with the help.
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
    options.play_directory = value;
    return true;
  }
  const std::optional<int16_t> node = WholeNumber<int16_t>(value, 1, std::numeric_limits<int16_t>::max());
  if (!node) {
    Refuse(options, arg + " needs " + needs + ", not '" + value + "'");
    return false;
  }
  if (!answered_first) options.wanted = Action::kAttach;
  options.attach_node = *node;
  return true;
}

// One option at args[k]; moves k past the value it took. False once the
// command line is refused.
bool TakeOption(const std::vector<std::string>& args, size_t& k, CommandOptions& options) {
  const std::string& arg = args[k];
  if (arg == "--help" || arg == "--version") {
    // Help is what a sysop who asks for both wants first.
    if (options.wanted != Action::kHelp) options.wanted = arg == "--help" ? Action::kHelp : Action::kVersion;
    return true;
  }
  if (arg == "--check") {
    if (options.wanted == Action::kAttach || options.wanted == Action::kWho) {
      Refuse(options, "--check goes with a call's own arguments, not with --attach or --who");
      return false;
    }
    // Replaces only the default action, so an earlier --help or --version keeps its place.
    if (options.wanted == Action::kRun) options.wanted = Action::kCheck;
    return true;
  }
  // An empty optional means the word is none of the sysop's commands and the search goes on; a
  // false inside it means refused. Testing *taken alone would confuse the two.
  if (const std::optional<bool> taken = TakeSysopCommand(args, k, options)) return *taken;
  if (arg.size() == 2 && UpperCase(arg) == "-L") {
    options.local = true;
    return true;
  }
  // Setting rows are searched before kValueOptions, so a row given the letter D, N or H would take
  // that option over. A bare -L has already been dealt with above.
  if (const SettingRow* row = SettingRowOf(arg)) return TakeSettingOption(*row, args, k, options);
  const ValueOption* option = IsLongOption(arg) ? nullptr : ValueOptionOf(arg);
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

// A lone "-" is too short to be an option and becomes part of the tail.
bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// The drop file the call will read: -D's, the configuration file's first
// line, or BBSDEV_DRP's. Empty when none can be had.
std::string DropFileOf(const CommandOptions& options, const EnvLookup& env) {
  try {
    const CommandLineOptions original = ParseCommandLine(UpperCase(options.tail), env("IRQ"));
    // A local call gives an empty path before either the environment or the configuration file is
    // looked at.
    if (original.Local) return {};
    const std::string direct = DirectDropFile(options, original.ConfigPath, env);
    // The configuration file is opened only when it is named and -D is not; DirectDropFile
    // consults BBSDEV_DRP only when there is no configuration path.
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
      options.tail += (options.tail.empty() ? "" : " ") + args[k];
    } else if (!TakeOption(args, k, options)) {
      // Words after the refused one are not read, so tail and the other fields may be incomplete;
      // only wanted and problem count then.
      return options;
    }
  }
  // Can be judged only after the last word, because --dir may come before the --attach or --who it
  // belongs to.
  if (!options.play_directory.empty() && options.wanted == Action::kRun) {
    Refuse(options, "--dir goes with --attach or --who");
  }
  return options;
}

void TakeChosenSettings(const CommandOptions& options, Settings& settings) {
  for (const ChosenSetting& chosen : options.chosen) {
    settings.Offer(chosen.id, chosen.text, SettingSource::kCommandLine, chosen.option);
  }
}

namespace {

constexpr size_t kUsageColumn = 23;
constexpr size_t kUsageWidth = 79;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    // With no further space find gives npos, which min turns into the end of the text. Runs of
    // spaces yield no empty words.
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// One entry of --help: the option, then its text from kUsageColumn on (on
// the next line when the option is wider).
std::string UsageEntry(const std::string& option, const std::string& text) {
  std::string entry = "  " + option;
  // Leaves at least two spaces between option and text: "  -N NODE" is 9 characters and gets 14
  // spaces, while an entry of 22 or more moves its text to the next line.
  entry += entry.size() + 1 < kUsageColumn ? std::string(kUsageColumn - entry.size(), ' ')
                                           : "\n" + std::string(kUsageColumn, ' ');
  return entry + text + "\n";
}

// The row's options, its text cut to lines of the help's width, and its
// key with its range and default.
std::string SettingUsage(const SettingRow& row) {
  std::string option = std::string(row.option);
  if (!row.value_name.empty()) option += " " + std::string(row.value_name);
  if (row.letter != 0 && row.alias_value.empty()) option = std::string("-") + row.letter + ", " + option;
  std::string text = UsageEntry(option, "");
  // Drops UsageEntry's line end so that the wrapped text starts at the column already reached.
  text.pop_back();
  std::string line;
  for (const std::string& word : Words(row.sets)) {
    // Leaves 79 - 23 = 56 characters for a line of text. A longer word is not cut: it gets a line
    // of its own, since an empty line is never broken.
    if (!line.empty() && kUsageColumn + line.size() + 1 + word.size() > kUsageWidth) {
      text += line + "\n" + std::string(kUsageColumn, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  text += line + "\n";
  // Such a row needs a letter as well, because it is printed here without a test; the letter was
  // left out of the first entry since it stands for the alias.
  if (!row.alias_value.empty()) {
    text += UsageEntry(std::string("-") + row.letter + ", " + std::string(row.alias),
                       std::string(row.option) + " " + std::string(row.alias_value));
  }
  const std::string fallback = row.fallback.empty() ? "none" : std::string(row.fallback);
  return text + UsageEntry("", std::string(row.key) + " = " + RangeText(row) + "; default " + fallback);
}

}  // namespace

std::string UsageText(const std::string& program, const std::string& settings_file) {
  // Seven spaces, the width of "Usage: ", so that the further forms line up under the first.
  const std::string indent = "       " + program;
  std::string text = "Usage: " + program + " CONFIG-FILE [LOCAL] [/FD] [/nn | %IRQ%] [options]\n" + indent +
                     " -D DROP-FILE [CONFIG-FILE] [/FD] [options]\n" + indent + " -L [options]\n" + indent +
                     " --check ARGUMENTS-OF-A-CALL\n" + indent + " --attach NODE [--dir DIR]\n" + indent +
                     " --who [--dir DIR]\n" +
                     "\n"
                     "KNUCKLEBOX, a dice game door for BBSes.\n"
                     "\n";
  text += UsageEntry("CONFIG-FILE", "configuration: drop-file path, BBS name, sysop's first and");
  text += UsageEntry("", "last name, then the game's settings");
  text += UsageEntry("LOCAL, -L", "a local test call at this keyboard; no drop file");
  text += UsageEntry("/FD", "the caller's connection is standard input and output");
  text += UsageEntry("-D DROP-FILE", "the drop file (DOOR32.SYS, BBSDEV.DRP, DOOR.SYS, ...), in");
  text += UsageEntry("", "place of the configuration file's first line (with neither,");
  text += UsageEntry("", "the BBSDEV.DRP named in BBSDEV_DRP)");
  text += UsageEntry("-N NODE", "the node number");
  text += UsageEntry("-H DESCRIPTOR", "the caller's telnet socket, left open by the BBS");
  text += "\nSettings, as options or as \"key = value\" lines in " + settings_file +
          " in the play\ndirectory (the command line wins, then the configuration file):\n";
  // Takes its entries from the rows that SettingRowOf searches, so a new row shows up in the help
  // without a change here.
  for (const SettingRow& row : SettingRows()) text += SettingUsage(row);
  text += "\nThe sysop's commands:\n";
  text += UsageEntry("--check", "with the arguments the BBS passes: tests everything a call");
  text += UsageEntry("", "would use, without playing; each finding OK, WARNING or");
  text += UsageEntry("", "PROBLEM with advice, then the verdict (exit 0 or 1)");
  text += UsageEntry("--attach NODE", "this terminal becomes the sysop's console of the door");
  text += UsageEntry("", "running on NODE (Ctrl-] detaches)");
  text += UsageEntry("--who", "the nodes playing: caller, minutes left, console attached");
  text += UsageEntry("--dir DIR", "the play directory for --attach and --who (default: here)");
  text += UsageEntry("--help", "this text");
  text += UsageEntry("--version", "the game's name and version");
  return text;
}

bool StdioMayBeLine(const CommandOptions& options, const EnvLookup& env) {
  // Comes first: -L settles the matter even when /FD or -H is also given.
  if (options.local) return false;
  // handle counts as soon as -H was given, whatever its number, so -H -1 also answers true.
  // Deciding here spares the look into the configuration file.
  if (ContainsWord(UpperCase(options.tail), "/FD") || options.handle) return true;
  const int16_t code = SelectDropFile(DropFileOf(options, env));
  return code == kDoor32Sys || code == kBbsDevDrp;
}

std::string DirectDropFile(const CommandOptions& options, std::string_view config_path, const EnvLookup& env) {
  if (!options.drop_file.empty()) return options.drop_file;
  return config_path.empty() ? env(kBbsDevVariable) : std::string();
}

CommandLineOptions ParseCommandLine(std::string_view upper_tail, std::string_view irq_env) {
  CommandLineOptions options;
  // The first word is taken as it stands, switch or not: "LOCAL /FD" gives the path LOCAL and sets
  // both flags.
  options.ConfigPath = FirstWord(upper_tail);
  options.Local = ContainsWord(upper_tail, "LOCAL");
  options.Fossil = ContainsWord(upper_tail, "/FD");
  options.IrqNumber = IrqOf(upper_tail, irq_env);
  return options;
}

bool IsSwitchWord(std::string_view upper_word) {
  if (upper_word == "/FD" || upper_word == "LOCAL" || upper_word == "%IRQ%" || upper_word == "*") return true;
  // Goes by length alone: "/5" and "/10" are switches, and so is any other slash word of two or
  // three characters, while "/TMP" is not.
  return upper_word.size() >= 2 && upper_word.size() <= 3 && upper_word[0] == '/';
}

std::string DropPathFromConfig(std::string_view config_line, const EnvLookup& env) {
  // Upper-casing comes before the replacement because the tokens are in capitals; the values put
  // in afterwards keep their own case and blanks.
  std::string path = Trim(UpperCase(config_line));
  for (const PathToken& t : kTokens) {
    const size_t at = path.find(t.token);
    if (at != std::string::npos) path.replace(at, t.token.size(), env(t.variable));
  }
  return path;
}

}  // namespace knbox
