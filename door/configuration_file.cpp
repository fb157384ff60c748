/*
 * Takes the configuration file apart strictly in reading order: plain lines go into the caller
 * record, then items go through GameItems to the settings. The functions share nothing but the
 * reader's position, so each must be called where the one before it stopped. What the settings
 * object to comes back as notes for the caller to pass on.
 */
#include "door/configuration_file.h"

#include <optional>
#include <string_view>

#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// Zero and negative numbers become 1, so "0" and "-3" both give 1 and "4" stays 4.
int16_t AtLeastOne(std::string_view text) {
  const int16_t n = ToInt16(LeadingNumber(text));
  return n > 0 ? n : int16_t{1};
}

// The items at the reader, each offered with the line it stood on.
class GameItems {
 public:
  GameItems(TextReader& config, Settings& settings, const std::string& shown_name)
      : config_(config), settings_(settings), shown_name_(shown_name) {}

  std::string Next() {
    // Taken before the read, which may move the reader on to a later line.
    line_ = config_.LineNumber();
    return config_.ReadItem();
  }
  void Offer(Setting id, std::string_view value, std::string_view held = {}) {
    const std::string where = shown_name_ + " line " + std::to_string(line_);
    const std::optional<std::string> problem = settings_.Offer(id, value, SettingSource::kConfigFile, where, held);
    if (problem) notes_.push_back(where + ": " + *problem);
  }
  // Hands the notes over and gives them up, so it is called once, after the last Offer.
  std::vector<std::string> Notes() { return std::move(notes_); }

 private:
  TextReader& config_;
  Settings& settings_;
  const std::string& shown_name_;
  int line_ = 0;
  std::vector<std::string> notes_;
};

std::string YesIfY(const std::string& item) { return UpperCase(item) == "Y" ? "yes" : "no"; }

}  // namespace

void ReadConfigLines(TextReader& config, CallerRecord& c, const EnvLookup& env) {
  c.DropFilePath = DropPathFromConfig(config.ReadLine(), env);
  c.BbsName = Trim(config.ReadLine());
  c.SysopFirstName = Trim(config.ReadLine());
  c.SysopLastName = Trim(config.ReadLine());
  c.SysopName = c.SysopFirstName + " " + c.SysopLastName;
}

// Where the file has ended, the record's fields keep the values they had.
void ReadGtUserLines(TextReader& config, CallerRecord& c) {
  if (!config.AtEnd()) {
    c.ComPortText = config.ReadLine();
    c.ComPort = AtLeastOne(c.ComPortText);
  }
  if (!config.AtEnd()) c.NodeNumber = AtLeastOne(config.ReadLine());
}

std::vector<std::string> OfferFirstGameItems(TextReader& config, Settings& settings, const std::string& shown_name) {
  GameItems items(config, settings, shown_name);
  // Still read, to bring the reader to item 2.
  items.Next();  // not used
  items.Offer(Setting::kJackpotReset, YesIfY(items.Next()));
  return items.Notes();
}

std::vector<std::string> OfferOtherGameItems(TextReader& config, Settings& settings, const std::string& shown_name) {
  GameItems items(config, settings, shown_name);
  const std::string games = items.Next();
  items.Offer(Setting::kGamesPerDay, std::to_string(Int16Of(games)), games);
  const std::string cash = items.Next();
  items.Offer(Setting::kStartingCash, std::to_string(Int32Of(cash)), cash);
  const std::string show = items.Next();
  // Read whatever item 5 says, so a note on the exit file names this item's line. "y" and "A.TXT"
  // offer A.TXT; "N" and "A.TXT" offer NONE.
  const std::string file = items.Next();
  items.Offer(Setting::kExitFile, UpperCase(show) == "Y" ? file : "NONE");
  return items.Notes();
}

}  // namespace knbox
