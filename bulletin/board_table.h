// Standings by board, kept beside the top-ten list on a door server (the
// boards setting): who plays for which board this month, each board's top
// ten, and the table of boards with their players, games and best cash,
// all published as bulletins a member BBS can show its callers.
//
// The month's players are one text file, "<short name>.BRD" (KNBOX.BRD),
// a line each, CR LF:
//   board   the tag (board_tag.h), upper case; empty for the home board
//   ","     games   the rounds he played to their end this month
//   ","     best    his best score this month
//   ","     name    his name as the top ten lists it (may hold commas)
// A player's line moves to the end when his best rises, so the lines stand
// in the order the players reached their bests. A board's top ten is its
// ten best players with a best above 0, the earlier of a tie first: the
// places the top-ten list gives the same players.
//
// The file and every board's bulletins are written under the top-ten
// list's lock, in the same step as the list (top_ten.h); they are started
// afresh with it each month.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/top_ten.h"
#include "services/shown_text.h"

namespace knbox {

struct BoardPlayer {
  std::string Board;
  int32_t Games = 0;
  int32_t Best = 0;
  std::string Name;
  bool operator==(const BoardPlayer&) const = default;
};
using BoardPlayers = std::vector<BoardPlayer>;

// One row of the table of boards.
struct BoardStanding {
  std::string Board;  // empty for the home board
  int32_t Players = 0;
  int32_t Games = 0;
  int32_t BestCash = 0;
  bool operator==(const BoardStanding&) const = default;
};

// "KNBOX.BRD"; "KNBOX-ABC.BLT" and "KNBOXG-ABC.BLT", a board's plain and
// ANSI bulletins; "KNBOX_BOARDS.BLT" and "KNBOXG_BOARDS.BLT", the table's.
// No tag holds "_", so the table's names are never a board's.
std::string BoardPlayersFileName(std::string_view short_name);
std::string BoardBulletinPath(std::string_view short_name, std::string_view board);
std::string BoardAnsiBulletinPath(std::string_view short_name, std::string_view board);
std::string BoardTablePath(std::string_view short_name);
std::string BoardTableAnsiPath(std::string_view short_name);

// The players in a file's bytes; a line without its three commas is
// passed over. Control bytes in a name read as blanks.
BoardPlayers ReadBoardPlayers(std::string_view bytes);
std::string BoardPlayersText(const BoardPlayers& players);
// The caller's call with its rounds and score: a new line for a player new
// this month; his best raised (and his line moved last) when the score
// beats it. The name is written as the top ten writes it (NameCase).
void EnterBoardPlayer(BoardPlayers& players, const ShownText& full_name, int32_t games, int32_t score);

// The board's top ten as a list (NO NAME with 0 below its players),
// naming the board's plain bulletin.
TopTenList BoardTopTen(const BoardPlayers& players, std::string_view board, std::string_view short_name);
// Every board that has players, the best cash first (then by tag).
std::vector<BoardStanding> BoardStandings(const BoardPlayers& players);
// The boards that have a line, each once, in the order first met.
std::vector<std::string> BoardsOf(const BoardPlayers& players);

// The heading of a board's bulletins: "KNUCKLEBOX Top Ten Scores [ABC]".
std::string BoardHeading(std::string_view title, std::string_view board);
// The home board's name in the table of boards.
inline constexpr const char* kHomeBoardName = "(home)";

// The table of boards as bulletins, headed by "<title> Standings By Board".
// The home board is kHomeBoardName.
std::string PlainBoardTableText(const std::vector<BoardStanding>& table, const ScoreContext& context);
std::string AnsiBoardTableText(const std::vector<BoardStanding>& table, const ScoreContext& context);

// The caller's board's bulletins, the table's and the players' file,
// written from players and their table.
void WriteBoards(const BoardPlayers& players, const std::vector<BoardStanding>& table, std::string_view board,
                 const ScoreContext& context);
// Every board's bulletins, the table's and the players' file deleted: a
// new month starts without them.
void DeleteBoardFiles(const BoardPlayers& players, std::string_view short_name);

}  // namespace knbox
