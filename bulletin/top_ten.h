// The top-ten list of the best scores and the two bulletins made from it,
// a plain one and an ANSI one, that the BBS shows to all its callers.
//
// The list file, "<short name>.BUL" (KNBOX.BUL), is a text file:
//   line 1      the plain bulletin's path, as the sysop may have edited it
//   lines 2-11  places 1 to 10: the score, a comma, the name
// A fresh list names "<short name>.BLT" and holds "0,NO NAME" ten times;
// a rewritten entry is the score's number text, one space, "," and the name.
// Each of the three files is written whole under a temporary name and then
// renamed over the old one, so another node never reads a half-written file.
//
// Many nodes enter scores: a score is read, placed and written as one step
// under the lock of the list file (file_lock.h). The list file is renamed
// last, so the lock, which stays with the old file, covers every write; a
// node waiting for it finds the file replaced and locks the new one.
//
// Beside the list, when asked for, the same step keeps the standings by
// board (board_table.h) and writes the scores for the web (web_scores.h),
// all before the list file is renamed, so under the same lock. Without
// them the list and its bulletins are exactly what they are with them.
//
// Others may write the play directory, KNBOX.BUL's first line included, so
// the bulletins go where that line says only when it stays at home: in the
// play directory or in the folder the sysop names for bulletins. Another
// path is told to the sysop and the fresh list's place is used instead; a
// bulletin file of another user is never replaced; none of the three files
// is written through a symbolic link (file_io.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/clock.h"
#include "services/failure.h"
#include "services/shown_text.h"

namespace knbox {

struct ScoreEntry {
  int32_t Score = 0;
  std::string Name;
  bool operator==(const ScoreEntry&) const = default;
};

struct TopTenList {
  std::string BulletinPath;
  std::array<ScoreEntry, 10> Entries;
};

// A month of the hall of fame as HOF.DAT holds it, for the web files,
// which show its texts without their padding.
struct FameEntry {
  std::string Period;  // " 3/95 "
  std::string Name;    // blank padded
  int32_t Cash = 0;
};

// What the web files show beside the lists, and where they go.
struct WebFacts {
  std::string web_dir;  // the folder they are written into; empty: none are
  int32_t jackpot = 0;
  std::vector<FameEntry> hall_of_fame;
};

// Who scores, and what the bulletins are headed with.
struct ScoreContext {
  ShownText full_name;     // the caller's shown name
  std::string short_name;  // the program's short name, e.g. "KNBOX"
  std::string title;       // the program's title, e.g. "KNUCKLEBOX"
  ClockReading now;
  // The standings by board are kept (board_table.h).
  bool boards = false;
  // The rounds the caller played to their end in this call, for them.
  int32_t games = 0;
  WebFacts web{};
  // A folder besides the play directory that the bulletin path may name.
  std::string bulletin_folder{};
};

// What the sysop is told once a score is entered: a line for each place a
// bulletin could not go, and the failure of a web file.
struct ScoreNotices {
  std::vector<std::string> told;
  std::optional<RuntimeFailure> web_failure;
};

// "KNBOX.BUL", "KNBOX.BLT": the list file and the fresh list's bulletin.
std::string TopTenFileName(std::string_view short_name);
std::string FreshBulletinPath(std::string_view short_name);

// Enters the caller with the score and rewrites the list and both bulletins,
// whether the list changed or not, with the standings by board and the web
// files beside them when the context asks for them. Lock waits run on
// clock. The web folder is the sysop's to keep writable: when a web file
// cannot be written, everything else is, and that failure is handed back
// for the sysop with where the bulletins could not go (WriteTopTen); any
// other failure is thrown.
[[nodiscard]] ScoreNotices RecordScore(int32_t score, const ScoreContext& context, Clock& clock);
// A new month's list: the plain and ANSI bulletins of a fresh list and the
// list file are deleted, with every board's files, then the caller is
// entered into a fresh list, all under the list's lock, so no score of the
// old month lands in the new one. Notices as RecordScore's.
[[nodiscard]] ScoreNotices StartTopTenAfresh(int32_t score, const ScoreContext& context, Clock& clock);

// The list in a list file's bytes; a missing or nearly empty (under 10
// bytes) file is a fresh list. A list of fewer than 11 lines is error 62.
// Control bytes in a name read as blanks.
TopTenList ReadTopTen(std::string_view bytes, std::string_view short_name);
// The caller with the score: listed at most once, below an entry he ties
// with; a better score of his own leaves the list as it is.
void EnterScore(TopTenList& list, int32_t score, const ShownText& full_name);
// Writes the plain bulletin, the ANSI bulletin and the list file; one line
// for the sysop for a bulletin path that does not stay at home, and one for
// each bulletin not written because another user's file is in its place.
std::vector<std::string> WriteTopTen(const TopTenList& list, const ScoreContext& context);
// Where the plain bulletin goes: the list's bulletin path when it stays at
// home, else the fresh list's, with why for the sysop.
struct BulletinPlace {
  std::string path;
  std::string why;
};
BulletinPlace PlaceOfBulletin(const std::string& bulletin_path, const ScoreContext& context);

// The texts of the three files.
std::string TopTenText(const TopTenList& list);
std::string PlainBulletinText(const TopTenList& list, const ScoreContext& context);
std::string AnsiBulletinText(const TopTenList& list, const ScoreContext& context);
// The same bulletins under another heading (a board's top ten).
std::string PlainBulletinText(const TopTenList& list, const std::string& title, const ClockReading& now);
std::string AnsiBulletinText(const TopTenList& list, const std::string& title, const ClockReading& now);
// "KNUCKLEBOX Top Ten Scores" for the title "KNUCKLEBOX"; "Last updated on
// 12-22-2026 at 10:05".
std::string TopTenHeading(std::string_view title);
std::string UpdatedText(const ClockReading& now);

// The ANSI bulletin beside the plain one: a "G" at the end of the file name
// before its extension, the name held to 8 characters.
// "KNBOX.BLT" -> "KNBOXG.BLT", "TOPSCORE.BLT" -> "TOPSCORG.BLT".
std::string AnsiBulletinPath(std::string_view bulletin_path);

}  // namespace knbox
