// The top ten's two bulletins, the whole list's or a board's: the plain one, laid
// out with spaces for any terminal, and the ANSI one, laid out with cursor
// moves and colours.
#include "bulletin/bulletin_layout.h"
#include "bulletin/top_ten.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

using namespace bulletin_layout;

// The plain bulletin's scores start in this column.
constexpr size_t kScoreColumn = 57;

std::string PlaceText(int place, const ScoreEntry& entry) { return NumberText(place) + ". " + entry.Name; }

std::string ScoreText(const ScoreEntry& entry) { return FormatTemplate("##########", entry.Score); }

}  // namespace

namespace bulletin_layout {

std::string PlainFramed(const std::string& title, const ClockReading& now, const std::vector<std::string>& body) {
  const std::string updated = UpdatedText(now);
  TextWriter text;
  text.Line(std::string(Indent(title), ' ') + title);
  text.Line(std::string(Indent(updated), ' ') + updated);
  // The rule stops at 79 columns, one short of the line's 80, so that a terminal which wraps at
  // the last column shows no blank line after it.
  text.Line(std::string(79, '='));
  for (const std::string& line : body) text.Line(line);
  text.Line(std::string(79, '='));
  return text.Text();
}

std::string AnsiFramed(const std::string& title, const ClockReading& now, const std::vector<std::string>& body) {
  const std::string updated = UpdatedText(now);
  // Byte CD is the double horizontal line in the PC's character set, code page 437; it is a single
  // byte and not UTF-8.
  const std::string rule = Colour(kYellow) + std::string(79, '\xCD');
  TextWriter text;
  text.Line(Colour(kWhite) + Forward(Indent(title)) + title);
  text.Line(Colour(kGreen) + Forward(Indent(updated)) + updated);
  text.Line(rule);
  for (const std::string& line : body) text.Line(line);
  text.Line(rule);
  return text.Text();
}

}  // namespace bulletin_layout

std::string TopTenHeading(std::string_view title) { return std::string(title) + " Top Ten Scores"; }

std::string UpdatedText(const ClockReading& now) {
  return "Last updated on " + DateText(now) + " at " + Left(TimeText(now), 5);
}

std::string PlainBulletinText(const TopTenList& list, const ScoreContext& context) {
  return PlainBulletinText(list, TopTenHeading(context.title), context.now);
}

std::string AnsiBulletinText(const TopTenList& list, const ScoreContext& context) {
  return AnsiBulletinText(list, TopTenHeading(context.title), context.now);
}

std::string PlainBulletinText(const TopTenList& list, const std::string& title, const ClockReading& now) {
  std::vector<std::string> places;
  for (int place = 1; place <= 10; ++place) {
    const ScoreEntry& entry = list.Entries[place - 1];
    // Place 10 has one more digit, so it gets one blank less and the dots and names line up.
    std::string line = std::string(place == 10 ? 9 : 10, ' ') + PlaceText(place, entry);
    // Up to 56 characters fit before the score's column. A longer line is broken, and its score
    // stands alone on the next line behind 56 blanks, still in column 57; the entry then holds two
    // lines of the bulletin.
    if (line.size() > kScoreColumn - 1) {
      line += "\r\n" + std::string(kScoreColumn - 1, ' ');
    } else {
      line.resize(kScoreColumn - 1, ' ');
    }
    places.push_back(line + ScoreText(entry));
  }
  return PlainFramed(title, now, places);
}

std::string AnsiBulletinText(const TopTenList& list, const std::string& title, const ClockReading& now) {
  std::vector<std::string> places;
  for (int place = 1; place <= 10; ++place) {
    const ScoreEntry& entry = list.Entries[place - 1];
    const std::string colour = Colour(place == 1 ? kRed : kCyan);
    // Name and gap together make 45 columns, so the scores start in one column whatever the name's
    // length: a name of 8 letters is followed by a move of 37.
    const int name_gap = 45 - static_cast<int>(entry.Name.size());
    places.push_back(colour + Forward(place == 10 ? 10 : 11) + PlaceText(place, entry) + colour + Forward(name_gap) +
                     ScoreText(entry));
  }
  return AnsiFramed(title, now, places);
}

// Puts a "G" at the end of the name before its first dot, keeping within the eight characters DOS
// allows there: "KNBOX.BLT" becomes "KNBOXG.BLT", but "ABCDEFGH.BLT" gives up its last letter and
// becomes "ABCDEFGG.BLT".
std::string AnsiBulletinPath(std::string_view bulletin_path) {
  // Linux paths separate folders with "/", DOS paths with "\".
  size_t split = bulletin_path.find_last_of("\\/");
  // Only the part after the last separator is changed, so a dot in a folder's name is never taken
  // for the extension's.
  size_t start = split == std::string_view::npos ? 0 : split + 1;
  std::string folder(bulletin_path.substr(0, start));
  std::string name(bulletin_path.substr(start));
  size_t dot = name.find('.');
  if (dot == std::string::npos) {
    // Without an extension, at most seven characters are kept to leave room for the "G": "SCORES"
    // becomes "SCORESG".
    name = Left(name, 7) + "G";
  } else if (dot == 8) {
    name = name.substr(0, 7) + "G" + name.substr(8);
  } else {
    name.insert(dot, "G");
  }
  return folder + name;
}

}  // namespace knbox
