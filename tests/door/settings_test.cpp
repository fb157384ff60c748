/*
 * Pins how a setting's value is judged, which of several sources wins, and how a settings file
 * becomes values and notes. A value is checked against one row of the table, which yields a
 * normalised text or the words for what is wrong. A Settings object starts from the defaults and
 * takes offers, keeping the source and place beside the value in use. The readers fill such an
 * object and return the lines they could not use.
 */
#include "door/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

TEST(SettingRows, OneRowForEachSettingWithAKeyAndAnOption) {
  std::vector<std::string> keys, options;
  for (const SettingRow& row : SettingRows()) {
    // Addresses are compared, not contents, so both lookups have to return the table's own row and
    // not a copy.
    EXPECT_EQ(&RowOf(row.id), &row) << row.key;
    EXPECT_EQ(RowOfKey(row.key), &row) << row.key;
    // A search from position 0 backwards can match only at the start, so this is a prefix test.
    EXPECT_EQ(row.option.rfind("--", 0), 0u) << row.key;
    EXPECT_TRUE(CheckSettingValue(row, row.fallback).text.has_value()) << row.key << ": its default";
    for (const std::string& key : keys) EXPECT_NE(key, row.key);
    for (const std::string& option : options) EXPECT_NE(option, row.option);
    keys.emplace_back(row.key);
    options.emplace_back(row.option);
  }
  EXPECT_EQ(keys.size(), kSettingCount);
  // The lookup is exact about case. ReadSettingsText still takes JACKPOT_RESET, so folding a key
  // is not the lookup's work.
  EXPECT_EQ(RowOfKey("Games_Per_Day"), nullptr);
}

TEST(CheckSettingValue, AcceptsWhatTheRowAllowsAndSaysWhatIsWrong) {
  const struct {
    Setting id;
    const char* value;
    const char* text;  // nullptr: refused
    const char* problem;
  } cases[] = {
      {Setting::kGamesPerDay, "1", "1", ""},
      {Setting::kGamesPerDay, " 50 ", "50", ""},
      {Setting::kGamesPerDay, "+7", "7", ""},
      {Setting::kGamesPerDay, "0", nullptr, "is out of range (1 to 50)"},
      {Setting::kGamesPerDay, "51", nullptr, "is out of range (1 to 50)"},
      {Setting::kGamesPerDay, "99999999999999999999", nullptr, "is out of range (1 to 50)"},
      {Setting::kGamesPerDay, "12x", nullptr, "is not a whole number"},
      {Setting::kGamesPerDay, "", nullptr, "is not a whole number"},
      {Setting::kStartingCash, "100", "100", ""},
      {Setting::kStartingCash, "5001", nullptr, "is out of range (100 to 5000)"},
      {Setting::kJackpotReset, "Y", "yes", ""},
      {Setting::kJackpotReset, "On", "yes", ""},
      {Setting::kJackpotReset, "false", "no", ""},
      {Setting::kJackpotReset, "0", "no", ""},
      {Setting::kJackpotReset, "maybe", nullptr, "is not yes or no"},
      {Setting::kBbsName, "  The Pit  ", "The Pit", ""},
      {Setting::kExitFile, "", "", ""},
  };
  for (const auto& c : cases) {
    const SettingCheck check = CheckSettingValue(RowOf(c.id), c.value);
    // An accepted value is compared by its normalised text: +7 must come back as 7 and Y as yes.
    // The problem is compared only for refused values. The long run of nines does not fit a 64-bit
    // integer and must still be out of range, not "not a whole number".
    if (c.text) {
      EXPECT_EQ(check.text, std::string(c.text)) << RowOf(c.id).key << " '" << c.value << "'";
    } else {
      EXPECT_FALSE(check.text.has_value()) << RowOf(c.id).key << " '" << c.value << "'";
      EXPECT_EQ(check.problem, c.problem) << RowOf(c.id).key << " '" << c.value << "'";
    }
  }
}

TEST(CheckSettingValue, AChoiceIsOneOfItsWords) {
  // The row is built by hand, so the check has to work from the row it is given. The choices are
  // split at the bars, a match in another case gives the row's spelling, and the problem joins the
  // words with commas and a last "or".
  const SettingRow row{
      .id = Setting::kCount, .key = "charset", .kind = SettingKind::kChoice, .choices = "cp437|utf-8|ascii"};
  EXPECT_EQ(CheckSettingValue(row, "UTF-8").text, std::string("utf-8"));
  EXPECT_FALSE(CheckSettingValue(row, "latin1").text.has_value());
  EXPECT_EQ(CheckSettingValue(row, "latin1").problem, "is not cp437, utf-8 or ascii");
}

TEST(Settings, TheStrongestSourceWinsAndEachValueSaysWhere) {
  Settings s;
  EXPECT_EQ(s.Number(Setting::kGamesPerDay), 10);
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).where, "default");
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).source, SettingSource::kDefault);
  s.Offer(Setting::kGamesPerDay, "20", SettingSource::kSettingsFile, "KNBOX.INI line 1");
  s.Offer(Setting::kGamesPerDay, "30", SettingSource::kCommandLine, "--games");
  // Offered last but weaker than the command line, so 30 stays: strength decides, not the order of
  // arrival.
  s.Offer(Setting::kGamesPerDay, "25", SettingSource::kConfigFile, "knbox.cfg line 7");
  EXPECT_EQ(s.Number(Setting::kGamesPerDay), 30);
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).where, "--games");
  s.Offer(Setting::kStartingCash, "3000", SettingSource::kConfigFile, "knbox.cfg line 8");
  s.Offer(Setting::kStartingCash, "4000", SettingSource::kSettingsFile, "KNBOX.INI line 2");
  EXPECT_EQ(s.Number(Setting::kStartingCash), 3000);
  s.Offer(Setting::kBbsName, "File BBS", SettingSource::kSettingsFile, "KNBOX.INI line 3");
  // The drop file ranks below the settings file, so coming later does not help it.
  s.Offer(Setting::kBbsName, "Drop BBS", SettingSource::kDropFile, "the drop file");
  EXPECT_EQ(s.Text(Setting::kBbsName), "File BBS");
}

// What the configuration's checks do: a value out of range gives the
// default, from that source (a weaker source's value does not show
// through), and the sysop's words say what was held and what is used.
TEST(Settings, AValueOutOfRangeGivesTheDefaultAndSaysSo) {
  Settings s;
  s.Offer(Setting::kGamesPerDay, "20", SettingSource::kSettingsFile, "KNBOX.INI line 1");
  // The value judged is 0, but the note quotes the last argument, so the sysop reads 'none'.
  EXPECT_EQ(s.Offer(Setting::kGamesPerDay, "0", SettingSource::kConfigFile, "knbox.cfg line 7", "none"),
            std::string("games_per_day 'none' is out of range (1 to 50): 10 is used"));
  EXPECT_EQ(s.Number(Setting::kGamesPerDay), 10);
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).where, "knbox.cfg line 7");
  // This 0 is out of range too, yet no note comes back, because the stronger configuration file
  // already holds the setting.
  EXPECT_EQ(s.Offer(Setting::kGamesPerDay, "0", SettingSource::kSettingsFile, "x"), std::nullopt)
      << "a weaker source is not looked at";
}

TEST(ReadSettingsText, KeyValueLinesWithCommentsAndQuotes) {
  Settings s;
  const std::vector<std::string> notes = ReadSettingsText(
      "# KNBOX.INI\r\n"
      "\r\n"
      "games_per_day = 25\r\n"
      "  ; a comment after blanks\n"
      "starting_cash=3000\n"
      "bbs_name = \"  The Knuckle Board \"\n"
      "JACKPOT_RESET\t=\tyes\n"
      "exit_file = GOODBYE.ANS",
      "/srv/KNBOX.INI", s);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_EQ(s.Number(Setting::kGamesPerDay), 25);
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).where, "/srv/KNBOX.INI line 3");
  EXPECT_EQ(s.Value(Setting::kGamesPerDay).source, SettingSource::kSettingsFile);
  EXPECT_EQ(s.Number(Setting::kStartingCash), 3000);
  EXPECT_EQ(s.Text(Setting::kBbsName), "The Knuckle Board");
  EXPECT_TRUE(s.Yes(Setting::kJackpotReset));
  EXPECT_EQ(s.Text(Setting::kExitFile), "GOODBYE.ANS");
}

TEST(ReadSettingsText, EachLineItCannotUseIsOneNote) {
  Settings s;
  const std::vector<std::string> notes = ReadSettingsText(
      "games_per_day = 99\n"
      "gams_per_day = 5\n"
      "starting cash 3000\n"
      "syslog = perhaps\n"
      "starting_cash = 2000\n",
      "/srv/KNBOX.INI", s);
  const std::vector<std::string> expected = {
      "/srv/KNBOX.INI line 1: games_per_day '99' is out of range (1 to 50): 10 is used",
      "/srv/KNBOX.INI line 2: unknown setting 'gams_per_day'",
      "/srv/KNBOX.INI line 3: 'starting cash 3000' is not key = value",
      "/srv/KNBOX.INI line 4: syslog 'perhaps' is not yes or no: no is used",
  };
  // The whole list is compared, so the good fifth line must add no note. Only a refused value
  // names a default, since an unknown key or a line without an equals sign has none.
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(s.Number(Setting::kStartingCash), 2000) << "the good lines are taken";
}

TEST(ReadSettingsFile, AMissingFileIsNoNoteAndAFolderIsOne) {
  testing::TempDir dir;
  Settings s;
  EXPECT_TRUE(ReadSettingsFile("KNBOX.INI", s).empty());
  testing::TempDir::Write("knbox.ini", "games_per_day = 7\n");
  EXPECT_TRUE(ReadSettingsFile("KNBOX.INI", s).empty()) << "the name is matched ignoring case";
  EXPECT_EQ(s.Number(Setting::kGamesPerDay), 7);
  mkdir("OTHER.INI", 0755);
  // The note gives the full path although a relative name was passed.
  EXPECT_EQ(ReadSettingsFile("OTHER.INI", s), std::vector<std::string>{dir.Path() + "/OTHER.INI: not a regular file"});
}

}  // namespace
}  // namespace knbox
