// Scores for the web: the top ten, the table of boards, the hall of fame
// and the jackpot, written into a web folder the sysop names beside every
// rewrite of the bulletins (top_ten.h), for a web page or a script to
// show. In the folder, "KNBOX" being the short name and ABC a board:
//
//   KNBOX.json       the scores as JSON (docs/knbox-scores.schema.json;
//                    "version" 1): the month, the ten places with each
//                    name's board, the table of boards, the hall of fame,
//                    the jackpot and when it was written
//   KNBOX.inc.html   an HTML fragment to include in a page of one's own:
//                    tables with classes to style, no script
//   KNBOX.html       a whole page: a header, the fragment and a footer;
//                    the files KNBOX_HEADER.html and KNBOX_FOOTER.html in
//                    the play directory, when there, replace the default
//                    header (with a style like the ANSI bulletin's) and
//                    footer
//   KNBOX-ABC.json, KNBOX-ABC.inc.html, KNBOX-ABC.html
//                    the same for board ABC's top ten, with the boards on
//
// Each is written whole beside itself and renamed over the old one, so a
// web server never sends half a file. Names are the shown ones, escaped
// for HTML and JSON (services/web_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/board_table.h"
#include "bulletin/top_ten.h"

namespace knbox {

constexpr int kWebScoresVersion = 1;

// One set of web files: the whole list's, or a board's.
struct WebScores {
  std::string title;  // the program's title, "KNUCKLEBOX"
  std::string board;  // the board whose top ten this is; empty: the whole list
  ClockReading now;
  TopTenList top_ten;
  std::vector<BoardStanding> boards;
  WebFacts facts;
};

std::string ScoresJson(const WebScores& scores);
std::string ScoresFragment(const WebScores& scores);
// The page around the fragment between header and footer.
std::string ScoresPage(const WebScores& scores, std::string_view header, std::string_view footer);
std::string DefaultPageHeader(const WebScores& scores);
std::string DefaultPageFooter();

// "KNBOX_HEADER.html", "KNBOX_FOOTER.html": the sysop's own, in the play
// directory.
std::string PageHeaderFileName(std::string_view short_name);
std::string PageFooterFileName(std::string_view short_name);

// The three files into facts.web_dir.
void WriteWebScores(const WebScores& scores, std::string_view short_name);
// A board's three files deleted from web_dir.
void DeleteWebScores(std::string_view web_dir, std::string_view short_name, std::string_view board);

}  // namespace knbox
