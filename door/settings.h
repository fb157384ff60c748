// The settings of the door and the game, in one table: each row is one
// setting, with its key in the settings file (KNBOX.INI in the play
// directory), its command-line option, what it sets, its range and its
// default. A setting comes from, weakest first: its default, the drop file
// (or the local test call), the settings file, the configuration file
// named on the command line, the command line itself; the strongest source
// that gives one wins, and every value remembers where it came from.
//
// The settings file holds one "key = value" a line; blank lines and lines
// that start with # or ; are comments; a value may stand in double quotes.
//
//   # KNBOX.INI
//   games_per_day = 25
//   bbs_name = "The Knuckle Board"
//
// A setting is added as one enumerator of Setting and one row of the
// table (settings.cpp); --help, the settings file, the options and the
// report of --check follow from the row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace knbox {

enum class Setting {
  kBbsName,
  kSysopName,
  kGamesPerDay,
  kStartingCash,
  kJackpotReset,
  kExitFile,
  kCharset,
  kBoards,
  kWebDir,
  kBulletinDir,
  kSyslog,
  kCount
};

constexpr size_t kSettingCount = static_cast<size_t>(Setting::kCount);

enum class SettingKind {
  kText,         // any text; the value as given
  kWholeNumber,  // least to most
  kYesNo,        // yes/no, y/n, true/false, on/off, 1/0; as an option alone, yes
  kChoice,       // one of choices, "a|b|c", compared ignoring case; empty when the default is none
};

struct SettingRow {
  Setting id = Setting::kCount;
  std::string_view key = {};     // in the settings file
  std::string_view option = {};  // the long option, "--games"
  char letter = 0;               // the door-kit option's letter ('B' for -B), or 0
  SettingKind kind = SettingKind::kText;
  int32_t least = 0, most = 0;       // kWholeNumber
  std::string_view choices = {};     // kChoice
  std::string_view fallback = {};    // the default, as the settings file writes it
  std::string_view value_name = {};  // the value in --help ("NAME", "N")
  std::string_view sets = {};        // what it sets, in the sysop's words
  std::string_view names = {};       // kText: what the value is, "the BBS's name"
  // An option that stands alone for one value (-U and --utf8 for
  // --charset utf-8): the letter's option, and this long one, give it.
  std::string_view alias = {};
  std::string_view alias_value = {};
  // kChoice: other names the choices go by, turned into the choice's own;
  // nothing for a name of none of them.
  std::optional<std::string> (*normalise)(std::string_view value) = nullptr;
};

// What an option of the row must be given: "the BBS's name", "a number
// from 1 to 50", "yes or no".
std::string NeedsText(const SettingRow& row);

std::span<const SettingRow> SettingRows();
const SettingRow& RowOf(Setting id);
// The row of a settings-file key (exact, lower case), or null.
const SettingRow* RowOfKey(std::string_view key);

// Weakest first.
enum class SettingSource { kDefault, kDropFile, kSettingsFile, kConfigFile, kCommandLine };

struct SettingValue {
  std::string text;  // normalised: numbers in decimal, yes/no as "yes"/"no"
  SettingSource source = SettingSource::kDefault;
  std::string where;  // "KNBOX.INI line 3", "--games", "default"
};

// The value's check: the normalised text, or nothing with what is wrong.
struct SettingCheck {
  std::optional<std::string> text;
  std::string problem;  // "is out of range (1 to 50)", "is not yes or no"
};
SettingCheck CheckSettingValue(const SettingRow& row, std::string_view value);

// "1 to 50", "yes or no", "cp437 or utf-8", "any text".
std::string RangeText(const SettingRow& row);

class Settings {
 public:
  Settings();

  // Takes value from source when no stronger source gave one. A value the
  // row does not accept leaves the row's default in its place, from that
  // source, as the configuration's checks do; the answer then says what
  // was wrong, what the source held (held, when the value was made from
  // it) and what is used instead, for the sysop.
  std::optional<std::string> Offer(Setting id, std::string_view value, SettingSource source, std::string where,
                                   std::string_view held = {});

  const SettingValue& Value(Setting id) const { return values_[static_cast<size_t>(id)]; }
  const std::string& Text(Setting id) const { return Value(id).text; }
  int32_t Number(Setting id) const;
  bool Yes(Setting id) const { return Text(id) == "yes"; }

 private:
  std::array<SettingValue, kSettingCount> values_;
};

// "KNBOX.INI" for the short name "KNBOX".
std::string SettingsFileName(std::string_view short_name);

// Reads the settings file's text into settings; one line for the sysop for
// each line it cannot use (an unknown key, a line without "=", a value
// out of range), naming the file (as shown) and the line.
std::vector<std::string> ReadSettingsText(std::string_view bytes, const std::string& shown_name, Settings& settings);

// The settings file name in the current directory, read as above; a file
// that is there but cannot be read is one line too. No file, no lines.
std::vector<std::string> ReadSettingsFile(const std::string& name, Settings& settings);

}  // namespace knbox
