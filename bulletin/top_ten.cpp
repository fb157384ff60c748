#include "bulletin/top_ten.h"

#include <utility>

#include "bulletin/board_table.h"
#include "bulletin/board_tag.h"
#include "bulletin/web_scores.h"
#include "services/dos.h"
#include "services/files/dos_path.h"
#include "services/files/file_io.h"
#include "services/files/record_file.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// A shorter list file is a leftover of a failed write, not a list.
constexpr size_t kSmallestList = 10;

// A fresh list is made as file text, so it passes through the same parser as a stored one. Its
// scores are 0, so a score of 0 ties with all ten places and is not listed.
std::string FreshTopTenText(std::string_view short_name) {
  TextWriter text;
  text.Line(FreshBulletinPath(short_name));
  for (int place = 1; place <= 10; ++place) text.Line("0,NO NAME");
  return text.Text();
}

// The names go to every caller in the bulletins: whatever a sysop's editor
// left in the list is shown as plain text.
ScoreEntry ParseEntry(const std::string& line) {
  size_t comma = line.find(',');
  if (comma == std::string::npos) return {};
  return {Int32Of(std::string_view(line).substr(0, comma)), ShownText(line.substr(comma + 1)).Text()};
}

}  // namespace

std::string TopTenFileName(std::string_view short_name) { return Trim(short_name) + ".BUL"; }

std::string FreshBulletinPath(std::string_view short_name) { return Trim(short_name) + ".BLT"; }

TopTenList ReadTopTen(std::string_view bytes, std::string_view short_name) {
  TextReader reader =
      TextReader::FromBytes(bytes.size() < kSmallestList ? FreshTopTenText(short_name) : std::string(bytes));
  TopTenList list;
  list.BulletinPath = reader.ReadLine();
  for (ScoreEntry& entry : list.Entries) entry = ParseEntry(reader.ReadLine());
  return list;
}

void EnterScore(TopTenList& list, int32_t score, const ShownText& full_name) {
  auto& entries = list.Entries;
  std::string name = full_name.Text();
  const std::string key = UpperCase(name);
  size_t given_up = entries.size() - 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (UpperCase(entries[i].Name) != key) continue;
    if (entries[i].Score >= score) return;
    given_up = i;
    break;
  }
  size_t place = 0;
  while (place < entries.size() && entries[place].Score >= score) ++place;
  if (place == entries.size()) return;
  for (size_t i = given_up; i > place; --i) entries[i] = entries[i - 1];
  NameCase(name);
  entries[place] = {score, name};
}

std::string TopTenText(const TopTenList& list) {
  TextWriter text;
  text.Line(list.BulletinPath);
  for (const ScoreEntry& entry : list.Entries) text.Line(NumberItem(entry.Score) + "," + entry.Name);
  return text.Text();
}

BulletinPlace PlaceOfBulletin(const std::string& bulletin_path, const ScoreContext& context) {
  std::vector<std::string> homes = {"."};
  if (!context.bulletin_folder.empty()) homes.push_back(context.bulletin_folder);
  if (LiesInside(bulletin_path, homes)) return {bulletin_path, ""};
  const std::string fresh = FreshBulletinPath(context.short_name);
  const std::string elsewhere = context.bulletin_folder.empty() ? "" : " and " + context.bulletin_folder;
  return {fresh, TopTenFileName(context.short_name) + " names the bulletin " + AbsoluteDosPath(bulletin_path) +
                     ", which is not in the play directory" + elsewhere +
                     " (or its folder is missing): the bulletins go to " + fresh + " and " + AnsiBulletinPath(fresh) +
                     " here"};
}

// The list file keeps the path as the sysop wrote it, wherever the
// bulletins went.
std::vector<std::string> WriteTopTen(const TopTenList& list, const ScoreContext& context) {
  const BulletinPlace place = PlaceOfBulletin(list.BulletinPath, context);
  std::vector<std::string> told;
  if (!place.why.empty()) told.push_back(place.why);
  TextWriter plain, top_ten, ansi;
  plain.Raw(PlainBulletinText(list, context));
  top_ten.Raw(TopTenText(list));
  ansi.Raw(AnsiBulletinText(list, context));
  for (const auto& [bulletin, path] : {std::pair{&plain, place.path}, std::pair{&ansi, AnsiBulletinPath(place.path)}}) {
    const std::string owner = ForeignOwner(ResolveDosPath(path));
    if (owner.empty()) {
      bulletin->ReplaceFile(path, Links::kRefused);
    } else {
      told.push_back("the bulletin " + AbsoluteDosPath(path) + " belongs to user " + owner + ": not replaced");
    }
  }
  top_ten.ReplaceFile(TopTenFileName(context.short_name), Links::kRefused);
  return told;
}

namespace {

// The month's players of every board, as the players' file holds them.
BoardPlayers StoredBoardPlayers(const std::string& short_name) {
  const std::string name = BoardPlayersFileName(short_name);
  return FileExists(name) != 0 ? ReadBoardPlayers(ReadFileBytes(name)) : BoardPlayers{};
}

// The month's players of every board and their table, with the boards on.
struct Boards {
  BoardPlayers players;
  std::vector<BoardStanding> table;
};

// The web files of the whole list and of the caller's board; their failure
// is handed back rather than thrown.
std::optional<RuntimeFailure> PublishScores(const TopTenList& list, const Boards* boards, const ScoreContext& context) {
  if (context.web.web_dir.empty()) return std::nullopt;
  try {
    WebScores scores{context.title, "", context.now, list, {}, context.web};
    if (boards) scores.boards = boards->table;
    WriteWebScores(scores, context.short_name);
    const std::string board = BoardOf(context.full_name);
    if (!boards || board.empty()) return std::nullopt;
    WebScores own{context.title, board, context.now, BoardTopTen(boards->players, board, context.short_name), {},
                  context.web};
    for (const BoardStanding& row : boards->table) {
      if (row.Board == board) own.boards.push_back(row);
    }
    WriteWebScores(own, context.short_name);
  } catch (const RuntimeFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

// The list entered, and everything kept beside it, written under the list's
// lock: the board files and the web files first, the list file last.
ScoreNotices WriteStandings(const TopTenList& list, BoardPlayers players, int32_t score, const ScoreContext& context) {
  std::optional<Boards> boards;
  if (context.boards) {
    EnterBoardPlayer(players, context.full_name, context.games, score);
    boards = Boards{std::move(players), {}};
    boards->table = BoardStandings(boards->players);
    WriteBoards(boards->players, boards->table, BoardOf(context.full_name), context);
  }
  ScoreNotices notices;
  notices.web_failure = PublishScores(list, boards ? &*boards : nullptr, context);
  notices.told = WriteTopTen(list, context);
  return notices;
}

}  // namespace

ScoreNotices RecordScore(int32_t score, const ScoreContext& context, Clock& clock) {
  const LockedFile locked = OpenLocked(TopTenFileName(context.short_name), 1, clock);
  TopTenList list = ReadTopTen(locked.file.Bytes(), context.short_name);
  EnterScore(list, score, context.full_name);
  return WriteStandings(list, context.boards ? StoredBoardPlayers(context.short_name) : BoardPlayers{}, score, context);
}

// The boards' files of the old month go whether the boards are on or not,
// so none is left behind when the sysop turned them off during the month.
ScoreNotices StartTopTenAfresh(int32_t score, const ScoreContext& context, Clock& clock) {
  const std::string list_name = TopTenFileName(context.short_name);
  const LockedFile locked = OpenLocked(list_name, 1, clock);
  const std::string bulletin = FreshBulletinPath(context.short_name);
  for (const std::string& name : {bulletin, AnsiBulletinPath(bulletin), list_name}) DeleteFile(name);
  const BoardPlayers old_month = StoredBoardPlayers(context.short_name);
  DeleteBoardFiles(old_month, context.short_name);
  if (!context.web.web_dir.empty()) {
    for (const std::string& board : BoardsOf(old_month)) {
      if (!board.empty()) DeleteWebScores(context.web.web_dir, context.short_name, board);
    }
  }
  TopTenList list = ReadTopTen("", context.short_name);
  EnterScore(list, score, context.full_name);
  return WriteStandings(list, {}, score, context);
}

}  // namespace knbox
