/*
 * Keeps the month's players as a list read from their text file and derives the rest from it: a
 * board's top ten, the table of boards and the bulletins. A call's result needs ReadBoardPlayers,
 * EnterBoardPlayer and BoardStandings in that order, before WriteBoards puts the outcome on disk.
 * The list's order is data, since the earlier line wins a tie, so the rankings sort pointers or
 * rows of their own and leave the list alone. No lock is taken here: the caller must hold it from
 * the read to the write.
 */
#include "bulletin/board_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "bulletin/board_tag.h"
#include "bulletin/bulletin_layout.h"
#include "services/dos.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

using namespace bulletin_layout;

// A count of games that stops at the largest a field holds.
int32_t AddCapped(int32_t a, int32_t b) {
  // The sum is made in 64 bits, because a 32-bit one would overflow before std::min could cap it:
  // 2147483647 + 5 stays 2147483647.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::max()));
}

// "KNBOX" + mark + suffix + ".BLT".
std::string BulletinName(std::string_view short_name, std::string_view mark, std::string_view suffix) {
  return Trim(short_name) + std::string(mark) + std::string(suffix) + ".BLT";
}

// The three fields before the third comma, and the text after it.
bool SplitFields(const std::string& line, std::string (&fields)[3], std::string& rest) {
  // Cuts at the first three commas only, so "ABC,3,2500,Smith, Bob" leaves "Smith, Bob" whole in
  // rest. On false the fields may be partly filled and rest is untouched, so neither may be used.
  size_t from = 0;
  for (std::string& field : fields) {
    const size_t comma = line.find(',', from);
    if (comma == std::string::npos) return false;
    field = line.substr(from, comma - from);
    from = comma + 1;
  }
  rest = line.substr(from);
  return true;
}

// The heading and the rows share this layout, which keeps them in line: 10 blanks, the name in 12,
// then 10, 10 and 15 columns aligned right, 57 in all. A text too long for its column widens the
// line and is not cut.
std::string TableLine(const std::string& board, const std::string& players, const std::string& games,
                      const std::string& best) {
  auto right = [](const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
  };
  std::string name = board;
  name.resize(std::max<size_t>(name.size(), 12), ' ');
  return std::string(10, ' ') + name + right(players, 10) + right(games, 10) + right(best, 15);
}

// The heading must stay first and the table's order must be kept: AnsiBoardTableText picks its
// colours by a line's index.
std::vector<std::string> TableLines(const std::vector<BoardStanding>& table) {
  std::vector<std::string> lines = {TableLine("Board", "Players", "Games", "Best Cash")};
  for (const BoardStanding& row : table) {
    lines.push_back(TableLine(row.Board.empty() ? kHomeBoardName : row.Board, PlainDigits(row.Players),
                              PlainDigits(row.Games), PlainDigits(row.BestCash)));
  }
  return lines;
}

std::string TableHeading(std::string_view title) { return std::string(title) + " Standings By Board"; }

}  // namespace

std::string BoardPlayersFileName(std::string_view short_name) { return Trim(short_name) + ".BRD"; }

std::string BoardBulletinPath(std::string_view short_name, std::string_view board) {
  return BulletinName(short_name, "-", board);
}

std::string BoardAnsiBulletinPath(std::string_view short_name, std::string_view board) {
  return BulletinName(short_name, "G-", board);
}

std::string BoardTablePath(std::string_view short_name) { return BulletinName(short_name, "_", "BOARDS"); }

std::string BoardTableAnsiPath(std::string_view short_name) { return BulletinName(short_name, "G_", "BOARDS"); }

BoardPlayers ReadBoardPlayers(std::string_view bytes) {
  TextReader reader = TextReader::FromBytes(std::string(bytes));
  BoardPlayers players;
  while (!reader.AtEnd()) {
    std::string fields[3], name;
    // The board names files: anything but a tag or the home board's
    // empty field is no line of ours.
    if (!SplitFields(reader.ReadLine(), fields, name)) continue;
    // Boards are compared letter for letter from here on, so "abc" and "ABC" must become one tag
    // now.
    const std::string board = UpperCase(fields[0]);
    if (!board.empty() && !IsBoardTag(board)) continue;
    players.push_back({board, Int32Of(fields[1]), Int32Of(fields[2]), ShownText(name).Text()});
  }
  return players;
}

// The name goes last because it may hold commas; SplitFields stops at the third and would misread
// the counts behind a name.
std::string BoardPlayersText(const BoardPlayers& players) {
  TextWriter text;
  for (const BoardPlayer& p : players) {
    text.Line(p.Board + "," + PlainDigits(p.Games) + "," + PlainDigits(p.Best) + "," + p.Name);
  }
  return text.Text();
}

void EnterBoardPlayer(BoardPlayers& players, const ShownText& full_name, int32_t games, int32_t score) {
  std::string name = full_name.Text();
  NameCase(name);
  // Players are matched by the whole name without regard to case, tag included: the same handle
  // under two tags makes two lines.
  const std::string key = UpperCase(name);
  auto found =
      std::find_if(players.begin(), players.end(), [&](const BoardPlayer& p) { return UpperCase(p.Name) == key; });
  // A newcomer is entered even with a score of 0. His board then counts him and his games, while
  // BoardTopTen passes him over.
  if (found == players.end()) {
    players.push_back({BoardOf(full_name), games, score, name});
    return;
  }
  found->Games = AddCapped(found->Games, games);
  // A score that only equals the best leaves the line where it is, so the player keeps his place
  // ahead of those who reached that figure later.
  if (score <= found->Best) return;
  // Copied before the erase, which invalidates found, and after the games were added, so the moved
  // line carries the new count.
  BoardPlayer raised = *found;
  raised.Best = score;
  raised.Name = name;
  players.erase(found);
  players.push_back(raised);
}

TopTenList BoardTopTen(const BoardPlayers& players, std::string_view board, std::string_view short_name) {
  std::vector<const BoardPlayer*> ranked;
  for (const BoardPlayer& p : players) {
    if (p.Board == board && p.Best > 0) ranked.push_back(&p);
  }
  // The sort must be stable: equal bests stay in the list's order, the earlier first. The pointers
  // lead into players, which must not change while they are in use.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const BoardPlayer* a, const BoardPlayer* b) { return a->Best > b->Best; });
  TopTenList list;
  list.BulletinPath = BoardBulletinPath(short_name, board);
  for (size_t i = 0; i < list.Entries.size(); ++i) {
    list.Entries[i] = i < ranked.size() ? ScoreEntry{ranked[i]->Best, ranked[i]->Name} : ScoreEntry{0, "NO NAME"};
  }
  return list;
}

std::vector<BoardStanding> BoardStandings(const BoardPlayers& players) {
  std::map<std::string, BoardStanding> rows;
  for (const BoardPlayer& p : players) {
    BoardStanding& row = rows[p.Board];
    // The first player sets the best whatever it is; against the row's starting 0 a board whose
    // bests are all negative would show 0. The test needs Players as it was before this player is
    // counted.
    if (row.Players == 0 || p.Best > row.BestCash) row.BestCash = p.Best;
    row.Board = p.Board;
    ++row.Players;
    row.Games = AddCapped(row.Games, p.Games);
  }
  std::vector<BoardStanding> table;
  for (const auto& [board, row] : rows) table.push_back(row);
  // The map hands the rows over by tag, and the stable sort keeps that order among equals: ABC
  // 2500, XYZ 2500 and home 3000 come out as home, ABC, XYZ.
  std::stable_sort(table.begin(), table.end(),
                   [](const BoardStanding& a, const BoardStanding& b) { return a.BestCash > b.BestCash; });
  return table;
}

std::vector<std::string> BoardsOf(const BoardPlayers& players) {
  std::vector<std::string> boards;
  for (const BoardPlayer& p : players) {
    if (std::find(boards.begin(), boards.end(), p.Board) == boards.end()) boards.push_back(p.Board);
  }
  return boards;
}

std::string BoardHeading(std::string_view title, std::string_view board) {
  return TopTenHeading(title) + " [" + std::string(board) + "]";
}

std::string PlainBoardTableText(const std::vector<BoardStanding>& table, const ScoreContext& context) {
  return PlainFramed(TableHeading(context.title), context.now, TableLines(table));
}

std::string AnsiBoardTableText(const std::vector<BoardStanding>& table, const ScoreContext& context) {
  std::vector<std::string> lines = TableLines(table);
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = Colour(i == 0 ? kYellow : i == 1 ? kRed : kCyan) + lines[i];
  return AnsiFramed(TableHeading(context.title), context.now, lines);
}

void WriteBoards(const BoardPlayers& players, const std::vector<BoardStanding>& table, std::string_view board,
                 const ScoreContext& context) {
  const std::string& short_name = context.short_name;
  // The home board has no bulletins of its own, only its row in the table. Other boards' bulletins
  // are not rewritten, since a call changes only its own player's line.
  if (!board.empty()) {
    const TopTenList list = BoardTopTen(players, board, short_name);
    const std::string heading = BoardHeading(context.title, board);
    TextWriter plain, ansi;
    plain.Raw(PlainBulletinText(list, heading, context.now));
    ansi.Raw(AnsiBulletinText(list, heading, context.now));
    plain.ReplaceFile(BoardBulletinPath(short_name, board), Links::kRefused);
    ansi.ReplaceFile(BoardAnsiBulletinPath(short_name, board), Links::kRefused);
  }
  TextWriter plain, ansi, file;
  plain.Raw(PlainBoardTableText(table, context));
  ansi.Raw(AnsiBoardTableText(table, context));
  file.Raw(BoardPlayersText(players));
  plain.ReplaceFile(BoardTablePath(short_name), Links::kRefused);
  ansi.ReplaceFile(BoardTableAnsiPath(short_name), Links::kRefused);
  file.ReplaceFile(BoardPlayersFileName(short_name), Links::kRefused);
}

// The bulletins' names come from the players' tags, so the list must be read before its file is
// deleted here.
void DeleteBoardFiles(const BoardPlayers& players, std::string_view short_name) {
  for (const std::string& board : BoardsOf(players)) {
    if (board.empty()) continue;
    DeleteFile(BoardBulletinPath(short_name, board));
    DeleteFile(BoardAnsiBulletinPath(short_name, board));
  }
  DeleteFile(BoardTablePath(short_name));
  DeleteFile(BoardTableAnsiPath(short_name));
  DeleteFile(BoardPlayersFileName(short_name));
}

}  // namespace knbox
