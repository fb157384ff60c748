// The game's files byte by byte, for whole-call tests to lay out a node's
// history and to compare with what a call leaves behind: USER.DAT and
// HOF.DAT records, HOF.CHK, and the top-ten list with its two bulletins.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "services/files/record_file.h"
#include "services/number_text.h"

namespace knbox::e2e {

// A USER.DAT record: name (30), date mm-dd-yyyy (10), games (16-bit),
// cash and best cash (32-bit).
inline std::string PlayerRecord(const std::string& name, const std::string& date, int16_t games, int32_t cash,
                                int32_t best) {
  std::string record(50, '\0');
  PutText(record, 0, 30, name);
  PutText(record, 30, 10, date);
  PutInt16(record, 40, games);
  PutInt32(record, 42, cash);
  PutInt32(record, 46, best);
  return record;
}

// A HOF.DAT record: the period " m/yy" (6), the name (30) and the cash.
inline std::string FameRecord(int month, int year, const std::string& name, int32_t cash) {
  std::string record(40, '\0');
  PutText(record, 0, 6, NumberText(month) + "/" + NumberText(year).substr(1));
  PutText(record, 6, 30, name);
  PutInt32(record, 36, cash);
  return record;
}

constexpr const char* kNoWinner = "*** No Winner ***";

// HOF.CHK: the month in record 1 and the two-digit year in record 2, each a
// single-precision value in the record's first four bytes.
inline std::string FameCheck(int month, int year) {
  std::string file(132, '\0');
  PutSingle(file, 0, static_cast<float>(month));
  PutSingle(file, 128, static_cast<float>(year));
  return file;
}

// JACKPOT.DAT as the game writes it.
inline std::string JackpotFile(int32_t jackpot) {
  std::string file(4, '\0');
  PutInt32(file, 0, jackpot);
  return file;
}

struct Score {
  int32_t score;
  std::string name;
};

// The ten places: the given entries, then "NO NAME" with 0.
inline std::vector<Score> TenPlaces(std::vector<Score> entries) {
  entries.resize(10, Score{0, "NO NAME"});
  return entries;
}

// A caller entered into a list as the game enters one: listed at most once,
// below an equal score, the entry given up (his old one, else the tenth)
// dropped.
inline std::vector<Score> Entered(std::vector<Score> places, const Score& caller) {
  places = TenPlaces(places);
  auto listed = std::find_if(places.begin(), places.end(), [&](const Score& s) { return s.name == caller.name; });
  if (listed != places.end() && listed->score >= caller.score) return places;
  auto below = std::find_if(places.begin(), places.end(), [&](const Score& s) { return s.score < caller.score; });
  if (below == places.end()) return places;
  const auto place = below - places.begin();
  const auto given_up = listed != places.end() ? listed - places.begin() : 9;
  places.erase(places.begin() + given_up);
  places.insert(places.begin() + place, caller);
  return places;
}

inline const std::string kCrLf = "\r\n";

// KNBOX.BUL as rewritten: the bulletin's name, then "score ,name" lines.
inline std::string TopTenList(const std::vector<Score>& places) {
  std::string text = "KNBOX.BLT" + kCrLf;
  for (const Score& s : TenPlaces(places)) text += NumberItem(s.score) + "," + s.name + kCrLf;
  return text;
}

inline std::string Indented(const std::string& text) { return std::string((80 - text.size()) / 2, ' ') + text; }

inline std::string UpdatedLine(const std::string& date, const std::string& hhmm) {
  return "Last updated on " + date + " at " + hhmm;
}

inline std::string PlaceText(int place, const std::string& name) { return NumberText(place) + ". " + name; }

inline const std::string kTopTenTitle = "KNUCKLEBOX Top Ten Scores";

// KNBOX.BLT: centred titles, a rule, the ten places with right-aligned
// scores; a board's bulletin has a title of its own.
inline std::string PlainBulletin(const std::vector<Score>& places, const std::string& date, const std::string& hhmm,
                                 const std::string& title = kTopTenTitle) {
  std::string text = Indented(title) + kCrLf + Indented(UpdatedLine(date, hhmm)) + kCrLf;
  const std::string rule(79, '=');
  text += rule + kCrLf;
  int place = 0;
  for (const Score& s : TenPlaces(places)) {
    ++place;
    std::string line = std::string(place == 10 ? 9 : 10, ' ') + PlaceText(place, s.name);
    line += line.size() > 56 ? kCrLf + std::string(56, ' ') : std::string(56 - line.size(), ' ');
    text += line + FormatTemplate("##########", s.score) + kCrLf;
  }
  return text + rule + kCrLf;
}

// KNBOXG.BLT: the same in colour, placed with cursor moves.
inline std::string AnsiBulletin(const std::vector<Score>& places, const std::string& date, const std::string& hhmm,
                                const std::string& title = kTopTenTitle) {
  const std::string updated = UpdatedLine(date, hhmm);
  auto right = [](size_t n) { return "\x1b[" + std::to_string(n) + "C"; };
  std::string text = "\x1b[1;37;40m" + right((80 - title.size()) / 2) + title + kCrLf;
  text += "\x1b[1;32;40m" + right((80 - updated.size()) / 2) + updated + kCrLf;
  const std::string rule = "\x1b[1;33;40m" + std::string(79, '\xCD') + kCrLf;
  text += rule;
  int place = 0;
  for (const Score& s : TenPlaces(places)) {
    ++place;
    const std::string colour = place == 1 ? "\x1b[1;31;40m" : "\x1b[1;36;40m";
    text += colour + right(place == 10 ? 10 : 11) + PlaceText(place, s.name);
    text += colour + "\x1b[" + std::to_string(45 - static_cast<int>(s.name.size())) + "C" +
            FormatTemplate("##########", s.score) + kCrLf;
  }
  return text + rule;
}

// The "hh:mm" of a plain bulletin's update line for date when it lies
// between 10:00, when the calls start, and most minutes later; otherwise a
// text that says what was found, so a comparison shows it.
inline std::string UpdateTimeIn(const std::string& plain, const std::string& date, int most) {
  const std::string mark = UpdatedLine(date, "");
  const size_t at = plain.find(mark);
  if (at == std::string::npos) return "no update line for " + date;
  const std::string hhmm = plain.substr(at + mark.size(), 5);
  for (int minute = 0; minute <= std::min(most, 59); ++minute) {
    if (hhmm == "10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute)) return hhmm;
  }
  return "not during the call: " + hhmm;
}

}  // namespace knbox::e2e
