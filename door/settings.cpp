/*
 * Turns setting values from any source into checked, normalised text, driven by one constant
 * table. A line of the settings file is split at its equals sign, its key looked up in the table
 * and its value handed to Settings::Offer, which ranks the source, checks the value by the row's
 * kind and stores the outcome. The table's order doubles as the index of both the rows and the
 * stored values. Problems come back as text for the caller to report; nothing is printed here.
 */
#include "door/settings.h"

#include <charconv>
#include <utility>

#include "door/call_log.h"
#include "services/dos.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/files/text_file.h"
#include "services/terminal_charset.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

using K = SettingKind;

// A character set by any of its names (IBM437, UTF8, ...), as cp437 or utf-8.
std::optional<std::string> CharsetChoice(std::string_view name) {
  const std::optional<Charset> charset = CharsetOfName(name);
  if (!charset) return std::nullopt;
  // Lower case gives the stored text the spelling the row's choices use, whichever name the value
  // came in by.
  return LowerCase(CharsetName(*charset));
}

// The table. Its order is the order --help, --check and the docs list them.
constexpr SettingRow kRows[] = {
    {.id = Setting::kBbsName,
     .key = "bbs_name",
     .option = "--bbs-name",
     .letter = 'B',
     .kind = K::kText,
     .fallback = "the BBS",
     .value_name = "NAME",
     .sets = "the BBS's name, over the hall of fame and in the farewell",
     .names = "the BBS's name"},
    {.id = Setting::kSysopName,
     .key = "sysop_name",
     .option = "--sysop-name",
     .letter = 'S',
     .kind = K::kText,
     .fallback = "Sysop",
     .value_name = "NAME",
     .sets = "the sysop's name",
     .names = "the sysop's name"},
    {.id = Setting::kGamesPerDay,
     .key = "games_per_day",
     .option = "--games",
     .kind = K::kWholeNumber,
     .least = 1,
     .most = 50,
     .fallback = "10",
     .value_name = "N",
     .sets = "games each player gets a day"},
    {.id = Setting::kStartingCash,
     .key = "starting_cash",
     .option = "--cash",
     .kind = K::kWholeNumber,
     .least = 100,
     .most = 5000,
     .fallback = "1000",
     .value_name = "N",
     .sets = "cash each player starts the day with"},
    {.id = Setting::kJackpotReset,
     .key = "jackpot_reset",
     .option = "--jackpot-reset",
     .kind = K::kYesNo,
     .fallback = "no",
     .sets = "the jackpot starts again at 100 each month"},
    {.id = Setting::kExitFile,
     .key = "exit_file",
     .option = "--exit-file",
     .kind = K::kText,
     .fallback = "NONE",
     .value_name = "FILE",
     .sets = "a screen shown to a caller who leaves the game, or NONE",
     .names = "the exit file's name or NONE"},
    {.id = Setting::kCharset,
     .key = "charset",
     .option = "--charset",
     .letter = 'U',
     .kind = K::kChoice,
     .choices = "cp437|utf-8",
     .fallback = "",
     .value_name = "SET",
     .sets = "the caller's terminal speaks SET, whatever the drop file, the telnet client or a probe of the "
             "terminal would say (-U, --utf8: utf-8); by default they tell, else cp437",
     .alias = "--utf8",
     .alias_value = "utf-8",
     .normalise = CharsetChoice},
    {.id = Setting::kBoards,
     .key = "boards",
     .option = "--boards",
     .kind = K::kYesNo,
     .fallback = "no",
     .sets = "standings by board for a door server: a name starting with a tag such as [ABC] plays for board "
             "ABC, which gets its own top ten and a line in the table of boards"},
    {.id = Setting::kWebDir,
     .key = "web_dir",
     .option = "--web-dir",
     .kind = K::kText,
     .fallback = "",
     .value_name = "DIR",
     .sets = "the scores for a web site written into DIR as KNBOX.json, KNBOX.inc.html and KNBOX.html",
     .names = "the folder to write the web files into"},
    {.id = Setting::kBulletinDir,
     .key = "bulletin_dir",
     .option = "--bulletin-dir",
     .kind = K::kText,
     .fallback = "",
     .value_name = "DIR",
     .sets = "a folder besides the play directory where the first line of KNBOX.BUL may put the bulletins",
     .names = "the folder the bulletins may go to"},
    {.id = Setting::kSyslog,
     .key = "syslog",
     .option = "--syslog",
     .kind = K::kYesNo,
     .fallback = "no",
     .sets = "each line of the call log goes to the system log too"},
};

// RowOf and Settings index by the enumerator's number without searching, so a row out of place
// would answer for another setting. The final size test catches an enumerator added at the end
// without a row, which the loop alone would pass.
constexpr bool RowsInOrder() {
  for (size_t k = 0; k < std::size(kRows); ++k) {
    if (static_cast<size_t>(kRows[k].id) != k) return false;
  }
  return std::size(kRows) == kSettingCount;
}
static_assert(RowsInOrder(), "one row for each Setting, in its order");

// Both word lists must stay in lower case: the value is lowered before an exact comparison with
// them.
constexpr std::string_view kYesWords[] = {"yes", "y", "true", "on", "1"};
constexpr std::string_view kNoWords[] = {"no", "n", "false", "off", "0"};

bool OneOf(std::string_view word, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

// Gives the number back in plain decimal, so "+007" is stored as "7". The whole text must be
// digits after any sign: "12x" stops short of the end and is refused, as is an empty value.
SettingCheck CheckNumber(const SettingRow& row, const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // std::from_chars does not accept a leading plus, so it is stepped over here; a plus on its own
  // then leaves nothing to parse and is refused.
  const char* start = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const auto [stop, error] = std::from_chars(start, end, value);
  if (text.empty() || error == std::errc::invalid_argument || stop != end) return {{}, "is not a whole number"};
  // Too many digits for 64 bits is a whole number all the same: from_chars reads past them all and
  // reports an overflow, so the value gets the range message and not the one above.
  if (error != std::errc() || value < row.least || value > row.most)
    return {{}, "is out of range (" + RangeText(row) + ")"};
  return {std::to_string(value), ""};
}

SettingCheck CheckChoice(const SettingRow& row, const std::string& text) {
  const std::string lower = LowerCase(text);
  // An empty value is a valid answer only where the default is empty too, meaning that nothing was
  // chosen. It must be let through before the normaliser, which knows only names.
  if (lower.empty() && row.fallback.empty()) return {lower, ""};
  // A row with a normaliser leaves the decision to it entirely; its choices then serve only the
  // wording of the message.
  if (row.normalise) {
    if (std::optional<std::string> choice = row.normalise(lower)) return {*choice, ""};
    return {{}, "is not " + RangeText(row)};
  }
  std::string_view rest = row.choices;
  // Takes one choice off the front each time round. With "cp437|utf-8" the first bar is at 5, so
  // "cp437" is compared and "utf-8" remains; that has no bar, so it is compared whole and the rest
  // becomes empty, ending the loop.
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    if (rest.substr(0, bar) == lower) return {lower, ""};
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
  }
  return {{}, "is not " + RangeText(row)};
}

// A value in double quotes stands without them.
std::string Unquoted(std::string_view value) {
  // Only one pair of quotes is taken off, and a single quote mark alone stays as it is, since it
  // cannot be both ends.
  std::string text = Trim(value);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// Expects a trimmed line, so an indented # still counts. A # further along, after a value, is part
// of the value.
bool IsComment(const std::string& line) { return line.empty() || line[0] == '#' || line[0] == ';'; }

}  // namespace

std::span<const SettingRow> SettingRows() { return kRows; }

// The id must be a real setting: kCount would index past the table's end.
const SettingRow& RowOf(Setting id) { return kRows[static_cast<size_t>(id)]; }

// The pointer goes into the constant table, so it stays good for the whole run.
const SettingRow* RowOfKey(std::string_view key) {
  for (const SettingRow& row : kRows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// The one check for values of every kind. Free text always passes, even when empty, while an empty
// number or yes/no value is refused.
SettingCheck CheckSettingValue(const SettingRow& row, std::string_view value) {
  const std::string text = Trim(value);
  switch (row.kind) {
    case K::kText:
      return {text, ""};
    case K::kWholeNumber:
      return CheckNumber(row, text);
    case K::kYesNo: {
      const std::string lower = LowerCase(text);
      if (OneOf(lower, kYesWords)) return {"yes", ""};
      if (OneOf(lower, kNoWords)) return {"no", ""};
      return {{}, "is not yes or no"};
    }
    case K::kChoice:
      return CheckChoice(row, text);
  }
  return {{}, "cannot be used"};
}

std::string RangeText(const SettingRow& row) {
  switch (row.kind) {
    case K::kText:
      return "any text";
    case K::kWholeNumber:
      return std::to_string(row.least) + " to " + std::to_string(row.most);
    case K::kYesNo:
      return "yes or no";
    case K::kChoice: {
      std::string words(row.choices);
      const size_t last = words.rfind('|');
      // The last bar has to be replaced first, while it can still be told from the others: "a|b|c"
      // becomes "a|b or c", then "a, b or c".
      if (last != std::string::npos) words.replace(last, 1, " or ");
      for (size_t bar = words.find('|'); bar != std::string::npos; bar = words.find('|')) words.replace(bar, 1, ", ");
      return words;
    }
  }
  return "";
}

std::string NeedsText(const SettingRow& row) {
  switch (row.kind) {
    case K::kText:
      return std::string(row.names);
    case K::kWholeNumber:
      return "a number from " + RangeText(row);
    case K::kYesNo:
    case K::kChoice:
      return RangeText(row);
  }
  return "";
}

// Defaults are stored without a check, so the table must hold them in normalised form: Yes
// compares with exactly "yes". Their source is the weakest, so an offer from anywhere replaces
// them.
Settings::Settings() {
  for (const SettingRow& row : kRows) values_[static_cast<size_t>(row.id)] = {std::string(row.fallback), {}, "default"};
}

std::optional<std::string> Settings::Offer(Setting id, std::string_view value, SettingSource source, std::string where,
                                           std::string_view held) {
  SettingValue& current = values_[static_cast<size_t>(id)];
  // A weaker source is dropped unchecked and without a message. An equal one goes on, so when a
  // key stands twice in the settings file the later line wins.
  if (current.source > source) return std::nullopt;
  const SettingRow& row = RowOf(id);
  const SettingCheck check = CheckSettingValue(row, value);
  // A refused value still takes the place under its own source: the default replaces even a good
  // value from a weaker source, and weaker ones offered later stay out.
  current = {check.text.value_or(std::string(row.fallback)), source, std::move(where)};
  if (check.text) return std::nullopt;
  // For example, games_per_day = 99 gives "games_per_day '99' is out of range (1 to 50): 10 is
  // used".
  return std::string(row.key) + " '" + Trim(held.empty() ? value : held) + "' " + check.problem + ": " +
         std::string(row.fallback) + " is used";
}

// Meant for whole-number rows, whose stored text has passed a range of 32-bit limits and so fits.
// Text that does not start with a number gives 0.
int32_t Settings::Number(Setting id) const {
  int32_t value = 0;
  const std::string& text = Text(id);
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string SettingsFileName(std::string_view short_name) { return Trim(short_name) + ".INI"; }

std::vector<std::string> ReadSettingsText(std::string_view bytes, const std::string& shown_name, Settings& settings) {
  std::vector<std::string> notes;
  TextReader reader = TextReader::FromBytes(std::string(bytes));
  // The count goes up in the loop header, so comments and refused lines are counted too and a
  // note's line number matches the file.
  for (int number = 1; !reader.AtEnd(); ++number) {
    const std::string line = Trim(ControlsToBlanks(reader.ReadLine()));
    if (IsComment(line)) continue;
    const std::string where = shown_name + " line " + std::to_string(number);
    // The first equals sign divides the line, so a value may hold others.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      notes.push_back(where + ": '" + line + "' is not key = value");
      continue;
    }
    const std::string key = LowerCase(Trim(line.substr(0, equals)));
    const SettingRow* row = RowOfKey(key);
    if (!row) {
      notes.push_back(where + ": unknown setting '" + key + "'");
      continue;
    }
    const std::optional<std::string> problem =
        settings.Offer(row->id, Unquoted(line.substr(equals + 1)), SettingSource::kSettingsFile, where);
    if (problem) notes.push_back(where + ": " + *problem);
  }
  return notes;
}

std::vector<std::string> ReadSettingsFile(const std::string& name, Settings& settings) {
  const int16_t why = WhyNotReadable(name);
  // A missing file is normal and leaves the settings as they were; any other reason becomes a
  // note.
  if (why == kFileNotFound) return {};
  const std::string shown = AbsoluteDosPath(name);
  if (why != 0) return {shown + ": " + ReadReasonOfCode(why)};
  // The file can still fail between the check above and the reading. The bytes are read whole
  // before the first line is offered, so a failed read changes no setting.
  try {
    return ReadSettingsText(ReadFileBytes(name), shown, settings);
  } catch (const RuntimeFailure& failure) {
    return {shown + ": " + ReasonOfCode(failure.code)};
  }
}

}  // namespace knbox
