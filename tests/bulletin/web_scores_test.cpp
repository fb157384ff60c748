// The scores for the web: the JSON file's text, the HTML fragment and page,
// the sysop's own header and footer, and the files in the web folder.
#include "bulletin/web_scores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "services/failure.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/top_ten_lists.h"

namespace knbox {
namespace {

using testing::Context;
using testing::ListOf;
using testing::TempDir;

// Pins the web scores' exact JSON text, telling pieces of their HTML, and the files they end up
// in, all against one fixed sample. Sample supplies a full set of scores with two top-ten entries,
// two board rows and two hall of fame periods. Tests that need another case change their own copy.
// The text builders are checked first; the file tests then compare what lies on disk with what
// those same builders return. Their paths are relative, so the TempDir object is made before any
// file or folder.
WebScores Sample(const std::string& web_dir = "web") {
  return {"KNUCKLEBOX",
          "",
          Context("").now,
          ListOf({{2500, "[Abc]bob"}, {1800, "Tom & <script>X</script>"}}),
          {{"ABC", 2, 8, 2500}, {"", 1, 4, 1800}},
          {web_dir, 4321, {{"11/26 ", "BOB \"B\" SMITH", 2500}, {"12/26 ", "*** No Winner ***", 0}}}};
}

TEST(WebScores, TheJsonFileOfTheWholeList) {
  std::string want =
      "{\n"
      "  \"schema\": \"knbox-scores\",\n"
      "  \"version\": 1,\n"
      "  \"game\": \"KNUCKLEBOX\",\n"
      "  \"written\": \"2026-12-22T10:05:07\",\n"
      "  \"month\": \"2026-12\",\n"
      "  \"board\": null,\n"
      "  \"top_ten\": [\n"
      "    {\"place\": 1, \"name\": \"[Abc]bob\", \"board\": \"ABC\", \"cash\": 2500},\n"
      "    {\"place\": 2, \"name\": \"Tom & \\u003cscript>X\\u003c/script>\", \"board\": null, \"cash\": 1800},\n";
  // The sample holds two scores, so places 3 to 10 are filled up with NO NAME and 0. Place 10 gets
  // no comma, since JSON allows none after the last element.
  for (int place = 3; place <= 10; ++place) {
    want += "    {\"place\": " + std::to_string(place) + ", \"name\": \"NO NAME\", \"board\": null, \"cash\": 0}" +
            (place < 10 ? ",\n" : "\n");
  }
  // The periods lose the trailing blank they have in the sample ("11/26 " becomes "11/26"), quotes
  // inside a name are escaped, and an empty board name is written as null.
  want +=
      "  ],\n"
      "  \"boards\": [\n"
      "    {\"board\": \"ABC\", \"players\": 2, \"games\": 8, \"best_cash\": 2500},\n"
      "    {\"board\": null, \"players\": 1, \"games\": 4, \"best_cash\": 1800}\n"
      "  ],\n"
      "  \"hall_of_fame\": [\n"
      "    {\"period\": \"11/26\", \"name\": \"BOB \\\"B\\\" SMITH\", \"cash\": 2500},\n"
      "    {\"period\": \"12/26\", \"name\": \"*** No Winner ***\", \"cash\": 0}\n"
      "  ],\n"
      "  \"jackpot\": 4321\n"
      "}\n";
  EXPECT_EQ(ScoresJson(Sample()), want);
}

TEST(WebScores, ABoardsJsonNamesItsBoardAndEmptyTablesStayArrays) {
  WebScores scores = Sample();
  scores.board = "ABC";
  scores.boards.clear();
  scores.facts.hall_of_fame.clear();
  const std::string json = ScoresJson(scores);
  EXPECT_NE(json.find("  \"board\": \"ABC\",\n"), std::string::npos) << json;
  // The searched text runs to the closing brace, so it also proves that the jackpot comes last and
  // has no comma after it.
  EXPECT_NE(json.find("  \"boards\": [],\n  \"hall_of_fame\": [],\n  \"jackpot\": 4321\n}\n"), std::string::npos)
      << json;
}

TEST(WebScores, TheFragmentIsTablesWithClassesAndNamesAsText) {
  const std::string html = ScoresFragment(Sample());
  // Each part is looked for on its own, so neither their order nor the text between them is tested
  // here.
  for (const char* part :
       {"<div class=\"knbox\">\n<h2>KNUCKLEBOX Top Ten Scores</h2>\n",
        "<p class=\"knbox-updated\">Last updated on 12-22-2026 at 10:05</p>\n", "<table class=\"knbox-top-ten\">",
        "<tr class=\"knbox-first\"><td class=\"knbox-place\">1.</td><td class=\"knbox-name\">[Abc]bob</td><td "
        "class=\"knbox-cash\">2500</td></tr>",
        "<tr><td class=\"knbox-place\">2.</td><td class=\"knbox-name\">Tom &amp; &lt;script&gt;X&lt;/script&gt;</td>",
        "<td class=\"knbox-place\">10.</td><td class=\"knbox-name\">NO NAME</td><td class=\"knbox-cash\">0</td>",
        "<p class=\"knbox-jackpot\">Jackpot: <span class=\"knbox-cash\">4321</span></p>",
        "<table class=\"knbox-boards\">",
        "<td class=\"knbox-board\">ABC</td><td class=\"knbox-count\">2</td><td class=\"knbox-count\">8</td>",
        "<td class=\"knbox-board\">(home)</td>", "<table class=\"knbox-fame\">",
        "<td class=\"knbox-period\">11/26</td><td class=\"knbox-name\">BOB &quot;B&quot; SMITH</td>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part << "\nin\n" << html;
  }
  // The second sample name holds a script tag, so this fails as soon as a name is written without
  // escaping.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // The pattern wants a blank, "on", at least one letter and then an equals sign. "updated on
  // 12-22-2026" does not match, because a blank follows "on".
  EXPECT_FALSE(std::regex_search(html, std::regex(" on[a-z]+="))) << "no event attributes";
  WebScores no_boards = Sample();
  no_boards.boards.clear();
  // Without board rows the HTML drops the whole table, where the JSON keeps an empty array.
  EXPECT_EQ(ScoresFragment(no_boards).find("knbox-boards"), std::string::npos);
  WebScores board = Sample();
  board.board = "ABC";
  EXPECT_NE(ScoresFragment(board).find("<h2>KNUCKLEBOX Top Ten Scores [ABC]</h2>"), std::string::npos);
}

TEST(WebScores, ThePageIsTheFragmentBetweenHeaderAndFooter) {
  const WebScores scores = Sample();
  const std::string header = DefaultPageHeader(scores);
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with".
  EXPECT_EQ(header.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
  EXPECT_NE(header.find("<title>KNUCKLEBOX Top Ten Scores</title>"), std::string::npos);
  EXPECT_NE(header.find("<style>\nbody { background: #000;"), std::string::npos);
  EXPECT_EQ(header.find("<script"), std::string::npos);
  // The short markers show that the page puts nothing of its own between the three parts.
  EXPECT_EQ(ScoresPage(scores, "<H>", "<F>"), "<H>" + ScoresFragment(scores) + "<F>");
  EXPECT_EQ(DefaultPageFooter(), "</body>\n</html>\n");
}

TEST(WebScores, WritesTheThreeFilesWithTheSysopsHeaderAndFooter) {
  TempDir dir;
  // The folder has to exist before the write; a missing one is a failure, as the last test shows.
  std::filesystem::create_directory("web");
  const WebScores scores = Sample();
  WriteWebScores(scores, "KNBOX");
  EXPECT_EQ(TempDir::Read("web/KNBOX.json"), ScoresJson(scores));
  EXPECT_EQ(TempDir::Read("web/KNBOX.inc.html"), ScoresFragment(scores));
  EXPECT_EQ(TempDir::Read("web/KNBOX.html"), ScoresPage(scores, DefaultPageHeader(scores), DefaultPageFooter()));

  // These two lie beside the web folder, not in it, and replace the built-in header and footer
  // completely. They are made only now, so the first write above still used the built-in ones.
  TempDir::Write("KNBOX_HEADER.html", "<html><body><h1>The Dice Pit</h1>\n");
  TempDir::Write("KNBOX_FOOTER.html", "<p>See you</p></body></html>\n");
  // The slash at the end must lead to the same files as plain "web".
  WebScores board = Sample("web/");
  board.board = "ABC";
  WriteWebScores(board, "KNBOX");
  EXPECT_EQ(TempDir::Read("web/KNBOX-ABC.html"),
            "<html><body><h1>The Dice Pit</h1>\n" + ScoresFragment(board) + "<p>See you</p></body></html>\n");
  EXPECT_EQ(TempDir::Read("web/KNBOX-ABC.json"), ScoresJson(board));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("web")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    ++files;
  }
  // Three files from the first write and three from the board's.
  EXPECT_EQ(files, 6u);

  DeleteWebScores("web", "KNBOX", "ABC");
  for (const char* name : {"web/KNBOX-ABC.json", "web/KNBOX-ABC.inc.html", "web/KNBOX-ABC.html"}) {
    EXPECT_FALSE(TempDir::Exists(name)) << name;
  }
  // Deleting a board's files must leave those of the whole list alone.
  EXPECT_TRUE(TempDir::Exists("web/KNBOX.html"));
}

TEST(WebScores, AMissingFolderIsAFailureNamingTheFile) {
  TempDir dir;
  try {
    WriteWebScores(Sample("no/such/folder"), "KNBOX");
    // Reached only when the write did not throw.
    ADD_FAILURE() << "written into a missing folder";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kPathNotFound);
    EXPECT_NE(failure.subject.find("no/such/folder/KNBOX.json"), std::string::npos) << failure.subject;
  }
}

}  // namespace
}  // namespace knbox
