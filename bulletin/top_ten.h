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
// Others may write the play directory, KNBOX.BUL's first line included, so
// the bulletins go where that line says only when it stays at home: in the
// play directory or in the folder the sysop names for bulletins. Another
// path is told to the sysop and the fresh list's place is used instead; a
// bulletin file of another user is never replaced; none of the three files
// is written through a symbolic link (file_io.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/clock.h"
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

// Who scores, and what the bulletins are headed with.
struct ScoreContext {
  ShownText full_name;     // the caller's shown name
  std::string short_name;  // the program's short name, e.g. "KNBOX"
  std::string title;       // the program's title, e.g. "KNUCKLEBOX"
  ClockReading now;
  // A folder besides the play directory that the bulletin path may name.
  std::string bulletin_folder{};
};

// "KNBOX.BUL", "KNBOX.BLT": the list file and the fresh list's bulletin.
std::string TopTenFileName(std::string_view short_name);
std::string FreshBulletinPath(std::string_view short_name);

// Enters the caller with the score and rewrites the list and both bulletins,
// whether the list changed or not. Lock waits run on clock. Both give what
// the sysop is to be told of where the bulletins went (WriteTopTen).
std::vector<std::string> RecordScore(int32_t score, const ScoreContext& context, Clock& clock);
// A new month's list: the plain and ANSI bulletins of a fresh list and the
// list file are deleted, then the caller is entered into a fresh list, all
// under the list's lock, so no score of the old month lands in the new one.
std::vector<std::string> StartTopTenAfresh(int32_t score, const ScoreContext& context, Clock& clock);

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

// The ANSI bulletin beside the plain one: a "G" at the end of the file name
// before its extension, the name held to 8 characters.
// "KNBOX.BLT" -> "KNBOXG.BLT", "TOPSCORE.BLT" -> "TOPSCORG.BLT".
std::string AnsiBulletinPath(std::string_view bulletin_path);

}  // namespace knbox
