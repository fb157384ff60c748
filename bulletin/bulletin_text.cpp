// The two bulletins: the plain one, laid out with spaces for any terminal,
// and the ANSI one, laid out with cursor moves and colours.
#include <algorithm>

#include "bulletin/top_ten.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr char kEsc = '\x1b';
// The plain bulletin's scores start in this column.
constexpr size_t kScoreColumn = 57;

std::string TitleText(const ScoreContext& context) { return context.title + " Top Ten Scores"; }

std::string UpdatedText(const ScoreContext& context) {
  return "Last updated on " + DateText(context.now) + " at " + Left(TimeText(context.now), 5);
}

int Indent(const std::string& text) { return std::max(0, (80 - static_cast<int>(text.size())) / 2); }

std::string PlaceText(int place, const ScoreEntry& entry) { return NumberText(place) + ". " + entry.Name; }

std::string ScoreText(const ScoreEntry& entry) { return FormatTemplate("##########", entry.Score); }

std::string Colour(const char* sgr) { return std::string(1, kEsc) + "[" + sgr + "m"; }

std::string Forward(int columns) { return std::string(1, kEsc) + "[" + PlainDigits(columns) + "C"; }

}  // namespace

std::string PlainBulletinText(const TopTenList& list, const ScoreContext& context) {
  const std::string title = TitleText(context), updated = UpdatedText(context);
  TextWriter text;
  text.Line(std::string(Indent(title), ' ') + title);
  text.Line(std::string(Indent(updated), ' ') + updated);
  text.Line(std::string(79, '='));
  for (int place = 1; place <= 10; ++place) {
    const ScoreEntry& entry = list.Entries[place - 1];
    std::string line = std::string(place == 10 ? 9 : 10, ' ') + PlaceText(place, entry);
    if (line.size() > kScoreColumn - 1) {
      line += "\r\n" + std::string(kScoreColumn - 1, ' ');
    } else {
      line.resize(kScoreColumn - 1, ' ');
    }
    text.Line(line + ScoreText(entry));
  }
  text.Line(std::string(79, '='));
  return text.Text();
}

std::string AnsiBulletinText(const TopTenList& list, const ScoreContext& context) {
  const std::string title = TitleText(context), updated = UpdatedText(context);
  const std::string rule = Colour("1;33;40") + std::string(79, '\xCD');
  TextWriter text;
  text.Line(Colour("1;37;40") + Forward(Indent(title)) + title);
  text.Line(Colour("1;32;40") + Forward(Indent(updated)) + updated);
  text.Line(rule);
  for (int place = 1; place <= 10; ++place) {
    const ScoreEntry& entry = list.Entries[place - 1];
    const std::string colour = Colour(place == 1 ? "1;31;40" : "1;36;40");
    const int name_gap = 45 - static_cast<int>(entry.Name.size());
    text.Line(colour + Forward(place == 10 ? 10 : 11) + PlaceText(place, entry) + colour + Forward(name_gap) +
              ScoreText(entry));
  }
  text.Line(rule);
  return text.Text();
}

std::string AnsiBulletinPath(std::string_view bulletin_path) {
  // Linux paths separate folders with "/", DOS paths with "\".
  size_t split = bulletin_path.find_last_of("\\/");
  size_t start = split == std::string_view::npos ? 0 : split + 1;
  std::string folder(bulletin_path.substr(0, start));
  std::string name(bulletin_path.substr(start));
  size_t dot = name.find('.');
  if (dot == std::string::npos) {
    name = Left(name, 7) + "G";
  } else if (dot == 8) {
    name = name.substr(0, 7) + "G" + name.substr(8);
  } else {
    name.insert(dot, "G");
  }
  return folder + name;
}

}  // namespace knbox
