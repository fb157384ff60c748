/*
 * Turns one WebScores value into three texts, JSON, an HTML fragment and a whole page, and writes
 * them under a common stem in the web folder. The page wraps the same fragment that is written on
 * its own, so the two show the same tables. Helpers build upwards from cell to table to fragment,
 * and text is escaped where it enters a cell, heading or JSON value, while the outer layers join
 * finished markup unchanged. Nothing is kept between calls. Writing and deleting derive their file
 * names through the same two helpers, so a board's files can be found again when a new month
 * starts.
 */
#include "bulletin/web_scores.h"

#include <cstdio>

#include "bulletin/board_tag.h"
#include "services/dos.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"
#include "services/web_text.h"

namespace knbox {
namespace {

// The look of the ANSI bulletin: bright colours of the PC's palette on
// black, in the PC's fixed-width letters where the reader has such a font.
constexpr const char* kDefaultStyle = R"(body { background: #000; color: #aaa; margin: 2em 1em;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace; }
.knbox { max-width: 44em; margin: 0 auto; }
.knbox h2 { color: #fff; text-align: center; font-size: 1.3em; font-weight: bold; margin: 1.2em 0 .2em; }
.knbox-updated { color: #5f5; text-align: center; margin: 0 0 .6em; }
.knbox table { width: 100%; border-collapse: collapse; border-top: 3px double #ff5; border-bottom: 3px double #ff5; }
.knbox th { color: #ff5; font-weight: normal; text-align: left; padding: .3em .6em; }
.knbox td { color: #5ff; padding: .15em .6em; }
.knbox tr.knbox-first td { color: #f55; }
.knbox .knbox-cash, .knbox .knbox-count { text-align: right; }
.knbox-jackpot { color: #ff5; text-align: center; margin: .8em 0; }
.knbox-jackpot .knbox-cash { color: #fff; }
)";

std::string MonthText(const ClockReading& now) {
  char text[16];
  // Zero padding keeps the width fixed: year 1995 and month 3 give "1995-03".
  std::snprintf(text, sizeof text, "%04d-%02d", now.year, now.month);
  return text;
}

// The date and time are joined by "T", so 10:05:09 adds "T10:05:09" to the date; no time zone is
// appended.
std::string WrittenText(const ClockReading& now) {
  char time[16];
  std::snprintf(time, sizeof time, "T%02d:%02d:%02d", now.hour, now.minute, now.second);
  return IsoDateText(now) + time;
}

// An empty board becomes a bare null rather than an empty string, so a reader can tell "no board"
// from a tag. Callers must not add quotes of their own.
std::string JsonBoard(std::string_view board) { return board.empty() ? "null" : JsonString(board); }

// The result is plain text, not HTML: both the fragment's h2 and the default page's title escape
// it themselves.
std::string Heading(const WebScores& scores) {
  return scores.board.empty() ? TopTenHeading(scores.title) : BoardHeading(scores.title, scores.board);
}

// The content goes in as it stands, so callers pass either digits or text already run through
// HtmlText.
std::string Cell(const char* css, const std::string& html) {
  return "<td class=\"" + std::string(css) + "\">" + html + "</td>";
}

// A table of the page: its head cells, then a row for each line; the first
// row marked when marked_first.
std::string HtmlTable(const char* css, const std::string& heads, const std::vector<std::string>& rows,
                      bool marked_first) {
  // The heads and each row are finished cells and are not escaped again here.
  std::string html = "<table class=\"" + std::string(css) + "\">\n<thead><tr>" + heads + "</tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    html += std::string(marked_first && i == 0 ? "<tr class=\"knbox-first\">" : "<tr>") + rows[i] + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Places come from the position in the list, index 0 being "1.", so the entries must already be in
// order. The array has a fixed size, so a fresh list still shows ten rows.
std::string TopTenTable(const WebScores& scores) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < scores.top_ten.Entries.size(); ++i) {
    const ScoreEntry& entry = scores.top_ten.Entries[i];
    rows.push_back(Cell("knbox-place", std::to_string(i + 1) + ".") + Cell("knbox-name", HtmlText(entry.Name)) +
                   Cell("knbox-cash", PlainDigits(entry.Score)));
  }
  return HtmlTable("knbox-top-ten",
                   "<th class=\"knbox-place\">Place</th><th class=\"knbox-name\">Name</th><th "
                   "class=\"knbox-cash\">Cash</th>",
                   rows, true);
}

std::string BoardsTable(const WebScores& scores) {
  std::vector<std::string> rows;
  for (const BoardStanding& row : scores.boards) {
    // The home board has an empty tag and is shown here under kHomeBoardName, whereas the JSON
    // gives null for it.
    rows.push_back(Cell("knbox-board", HtmlText(row.Board.empty() ? kHomeBoardName : row.Board)) +
                   Cell("knbox-count", PlainDigits(row.Players)) + Cell("knbox-count", PlainDigits(row.Games)) +
                   Cell("knbox-cash", PlainDigits(row.BestCash)));
  }
  return "<h2>" + HtmlText(scores.title) + " Standings By Board</h2>\n" +
         HtmlTable("knbox-boards",
                   "<th class=\"knbox-board\">Board</th><th class=\"knbox-count\">Players</th><th "
                   "class=\"knbox-count\">Games</th><th class=\"knbox-cash\">Best Cash</th>",
                   rows, true);
}

std::string FameTable(const WebScores& scores) {
  std::vector<std::string> rows;
  for (const FameEntry& entry : scores.facts.hall_of_fame) {
    // The period loses blanks on both sides (" 3/95 " becomes "3/95"), the name only its padding
    // on the right.
    rows.push_back(Cell("knbox-period", HtmlText(Trim(entry.Period))) +
                   Cell("knbox-name", HtmlText(TrimRight(entry.Name))) + Cell("knbox-cash", PlainDigits(entry.Cash)));
  }
  // No row is marked as first here, unlike in the other two tables.
  return "<h2>" + HtmlText(scores.title) + " Hall Of Fame</h2>\n" +
         HtmlTable("knbox-fame",
                   "<th class=\"knbox-period\">Month</th><th class=\"knbox-name\">Name</th><th "
                   "class=\"knbox-cash\">Cash</th>",
                   rows, false);
}

// A JSON array of the items, one a line.
std::string JsonArray(const std::vector<std::string>& items) {
  // Items must already be valid JSON. The separator goes before each item except the first, so no
  // trailing comma arises, which JSON forbids; no items give "[]".
  std::string json = "[";
  for (size_t i = 0; i < items.size(); ++i) json += (i == 0 ? "\n    " : ",\n    ") + items[i];
  return json + (items.empty() ? "]" : "\n  ]");
}

std::string WebPath(std::string_view web_dir, const std::string& name) {
  std::string path(web_dir);
  // A slash is added only when missing: "web" and "web/" both give "web/KNBOX". An empty folder
  // leaves the bare name, not a path from the root.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// "KNBOX" with board "ABC" gives "KNBOX-ABC"; with no board it is "KNBOX", the whole list's files.
std::string Stem(std::string_view short_name, std::string_view board) {
  return Trim(short_name) + (board.empty() ? "" : "-" + std::string(board));
}

// The sysop's own file when there is one, else the default.
std::string SysopPart(const std::string& name, const std::string& fallback) {
  // The sysop's bytes are used unchanged and unescaped. Existence alone decides, so an empty file
  // replaces the default with nothing.
  return FileExists(name) != 0 ? ReadFileBytes(name) : fallback;
}

}  // namespace

std::string ScoresJson(const WebScores& scores) {
  std::vector<std::string> places, boards, fame;
  for (size_t i = 0; i < scores.top_ten.Entries.size(); ++i) {
    const ScoreEntry& entry = scores.top_ten.Entries[i];
    places.push_back("{\"place\": " + std::to_string(i + 1) + ", \"name\": " + JsonString(entry.Name) +
                     ", \"board\": " + JsonBoard(BoardOf(ShownText(entry.Name))) +
                     ", \"cash\": " + PlainDigits(entry.Score) + "}");
  }
  for (const BoardStanding& row : scores.boards) {
    boards.push_back("{\"board\": " + JsonBoard(row.Board) + ", \"players\": " + PlainDigits(row.Players) +
                     ", \"games\": " + PlainDigits(row.Games) + ", \"best_cash\": " + PlainDigits(row.BestCash) + "}");
  }
  for (const FameEntry& entry : scores.facts.hall_of_fame) {
    fame.push_back("{\"period\": " + JsonString(Trim(entry.Period)) +
                   ", \"name\": " + JsonString(TrimRight(entry.Name)) + ", \"cash\": " + PlainDigits(entry.Cash) + "}");
  }
  // JsonString and JsonBoard supply their own quotes, while the written time and the month are
  // quoted here. Every key is present in each file: with the boards off, "boards" is an empty
  // array.
  return "{\n  \"schema\": \"knbox-scores\",\n  \"version\": " + std::to_string(kWebScoresVersion) +
         ",\n  \"game\": " + JsonString(scores.title) + ",\n  \"written\": \"" + WrittenText(scores.now) +
         "\",\n  \"month\": \"" + MonthText(scores.now) + "\",\n  \"board\": " + JsonBoard(scores.board) +
         ",\n  \"top_ten\": " + JsonArray(places) + ",\n  \"boards\": " + JsonArray(boards) +
         ",\n  \"hall_of_fame\": " + JsonArray(fame) + ",\n  \"jackpot\": " + PlainDigits(scores.facts.jackpot) +
         "\n}\n";
}

std::string ScoresFragment(const WebScores& scores) {
  std::string html = "<div class=\"knbox\">\n<h2>" + HtmlText(Heading(scores)) + "</h2>\n<p class=\"knbox-updated\">" +
                     HtmlText(UpdatedText(scores.now)) + "</p>\n" + TopTenTable(scores);
  html += "<p class=\"knbox-jackpot\">Jackpot: <span class=\"knbox-cash\">" + PlainDigits(scores.facts.jackpot) +
          "</span></p>\n";
  // The boards' table is left out with its heading when there are no rows; the hall of fame keeps
  // its heading and head row even when empty.
  if (!scores.boards.empty()) html += BoardsTable(scores);
  return html + FameTable(scores) + "</div>\n";
}

// Header and footer must already be HTML, as they are joined on without escaping.
std::string ScoresPage(const WebScores& scores, std::string_view header, std::string_view footer) {
  return std::string(header) + ScoresFragment(scores) + std::string(footer);
}

// It ends inside an open body element, which the footer has to close. A sysop who replaces only
// one of the two must fit it to the other's default.
std::string DefaultPageHeader(const WebScores& scores) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         HtmlText(Heading(scores)) + "</title>\n<style>\n" + kDefaultStyle + "</style>\n</head>\n<body>\n";
}

std::string DefaultPageFooter() { return "</body>\n</html>\n"; }

std::string PageHeaderFileName(std::string_view short_name) { return Trim(short_name) + "_HEADER.html"; }

std::string PageFooterFileName(std::string_view short_name) { return Trim(short_name) + "_FOOTER.html"; }

void WriteWebScores(const WebScores& scores, std::string_view short_name) {
  const std::string stem = WebPath(scores.facts.web_dir, Stem(short_name, scores.board));
  // Header and footer names depend on the short name alone, so the sysop's own parts serve the
  // whole list's page and each board's alike. Only the default header carries the board's heading.
  const std::string header = SysopPart(PageHeaderFileName(short_name), DefaultPageHeader(scores));
  const std::string footer = SysopPart(PageFooterFileName(short_name), DefaultPageFooter());
  TextWriter json, fragment, page;
  // All three texts are built before the first file is replaced, so a failure in reading a header
  // or footer leaves the old set as it was.
  json.Raw(ScoresJson(scores));
  fragment.Raw(ScoresFragment(scores));
  page.Raw(ScoresPage(scores, header, footer));
  json.ReplaceFile(stem + ".json", Links::kRefused);
  fragment.ReplaceFile(stem + ".inc.html", Links::kRefused);
  page.ReplaceFile(stem + ".html", Links::kRefused);
}

void DeleteWebScores(std::string_view web_dir, std::string_view short_name, std::string_view board) {
  // An empty board would give the whole list's stem and delete its files; StartTopTenAfresh skips
  // that board before calling.
  const std::string stem = WebPath(web_dir, Stem(short_name, board));
  // These extensions must match the ones WriteWebScores uses, or old files would stay behind.
  for (const char* extension : {".json", ".inc.html", ".html"}) DeleteFile(stem + extension);
}

}  // namespace knbox
