// The standings by board: the month's players file, each board's top ten
// and the table of boards, their bulletins, and the files written and
// deleted under the top-ten list's lock.
#include "bulletin/board_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/fakes/temp_dir.h"
#include "tests/support/top_ten_lists.h"

namespace knbox {

// Stands outside the unnamed namespace because googletest finds PrintTo through the namespace of
// the printed type. A failed comparison then shows each player in the order of the file's columns.
void PrintTo(const BoardPlayer& p, std::ostream* os) {
  *os << p.Board << "," << p.Games << "," << p.Best << "," << p.Name;
}

namespace {

using testing::Context;
using testing::ListOf;
using testing::TempDir;

// Enters the calls in the order given into an empty list, each as name, games and score. The order
// matters, since a raised best moves a player's line.
BoardPlayers Entered(const std::vector<std::tuple<std::string, int32_t, int32_t>>& calls) {
  BoardPlayers players;
  for (const auto& [name, games, score] : calls) EnterBoardPlayer(players, ShownText(name), games, score);
  return players;
}

TEST(BoardPlayers, EachCallAddsItsGamesAndRaisesTheBest) {
  // Tag and name match whatever their case: "[ABC] ann" is Ann again, and "[abc]bob" plays for
  // ABC.
  const BoardPlayers players = Entered({{"[ABC] ANN", 3, 1500},
                                        {"CAROL", 2, 900},
                                        {"[abc]bob", 1, 2500},
                                        {"[ABC] ann", 4, 1200},  // lower: best and place kept
                                        {"Carol", 1, 1800}});    // higher: her line goes last
  // Ann has 3 + 4 = 7 games and keeps 1500 over 1200. Carol has 2 + 1 = 3 games, and her rise from
  // 900 to 1800 moves her from second line to third, behind Bob.
  EXPECT_EQ(players,
            (BoardPlayers{{"ABC", 7, 1500, "[Abc] Ann"}, {"ABC", 1, 2500, "[Abc]Bob"}, {"", 3, 1800, "Carol"}}));
}

TEST(BoardPlayers, TheFileReadsBackAsWritten) {
  // The awkward values: a comma in a name, which is why the name is the last column, an empty
  // board, a negative best, and a name whose tag differs from its board column. The board is read
  // from its column, not from the name.
  const BoardPlayers players = {{"ABC", 7, 1500, "[Abc] Ann"}, {"", 0, 0, "Smith, John"}, {"XYZ", 12, -5, "[X]"}};
  const std::string text = BoardPlayersText(players);
  EXPECT_EQ(text, "ABC,7,1500,[Abc] Ann\r\n,0,0,Smith, John\r\nXYZ,12,-5,[X]\r\n");
  EXPECT_EQ(ReadBoardPlayers(text), players);
}

TEST(BoardPlayers, LinesThatAreNotOursArePassedOver) {
  // Three of the nine lines are kept. Lines with too few commas or with a board that is no valid
  // tag are dropped: TOOLONGTAG has ten characters where eight are allowed. The last line counts
  // although it has no line end.
  const BoardPlayers players = ReadBoardPlayers(
      "ABC,1,100,Ann\r\n"
      "no commas\r\n"
      "ABC,2\r\n"
      "../../etc/x,1,100,Path\r\n"
      "TOOLONGTAG,1,100,Long\r\n"
      "A B,1,100,Blank\r\n"
      "xyz,2,200,Mal\x1b[2J\r\n"
      "\r\n"
      ",3,300,Home");
  // The lower-case tag comes back in capitals and the escape byte in "Mal" as a blank.
  EXPECT_EQ(players, (BoardPlayers{{"ABC", 1, 100, "Ann"}, {"XYZ", 2, 200, "Mal [2J"}, {"", 3, 300, "Home"}}));
}

// A board's top ten names the players the top-ten list would give them in
// the same places, had only that board's calls entered it.
TEST(BoardTopTen, PlacesTheBoardsPlayersAsTheTopTenListDoes) {
  // The fixed seed gives the same 200 runs each time, so the run and place in a failure message
  // can be found again.
  std::mt19937 random(28);
  for (int run = 0; run < 200; ++run) {
    BoardPlayers players;
    TopTenList abc = ListOf({});
    // Forty calls share 14 names for each board and six scores from 0 to 500, which brings ties,
    // returning players and lists that overflow ten places.
    for (int call = 0; call < 40; ++call) {
      // About one call in three is for XYZ. It goes into the players but not into the list to
      // compare with, so a call counted for the wrong board shows up.
      const bool ours = random() % 3 != 0;
      const std::string name = (ours ? "[ABC] P" : "[XYZ] P") + std::to_string(random() % 14);
      const int32_t score = static_cast<int32_t>(random() % 6) * 100;
      EnterBoardPlayer(players, ShownText(name), 1, score);
      if (ours) EnterScore(abc, score, ShownText(name));
    }
    const TopTenList derived = BoardTopTen(players, "ABC", "KNBOX");
    EXPECT_EQ(derived.BulletinPath, "KNBOX-ABC.BLT");
    // The unused places are compared too, so both lists must fill up with the same blank entries.
    for (size_t i = 0; i < abc.Entries.size(); ++i) {
      ASSERT_EQ(derived.Entries[i], abc.Entries[i]) << "run " << run << ", place " << i + 1;
    }
  }
}

TEST(BoardStandings, PlayersGamesAndBestCashOfEachBoard) {
  const BoardPlayers players = {{"ABC", 7, 1500, "[Abc] Ann"},
                                {"XYZ", 2, 900, "[Xyz] Ann"},
                                {"", 4, 1800, "Carol"},
                                {"ABC", 1, 2500, "[Abc]bob"},
                                {"XYZ", 0, 900, "[Xyz] Bob"}};
  // The table is ordered by best cash, highest first. ABC has 7 + 1 = 8 games and the larger of
  // 1500 and 2500; XYZ counts two players although Bob has played no games.
  EXPECT_EQ(BoardStandings(players),
            (std::vector<BoardStanding>{{"ABC", 2, 8, 2500}, {"", 1, 4, 1800}, {"XYZ", 2, 2, 900}}));
  // BoardsOf does not sort by cash: here the boards come in the order in which the players first
  // name them.
  EXPECT_EQ(BoardsOf(players), (std::vector<std::string>{"ABC", "XYZ", ""}));
  EXPECT_TRUE(BoardStandings({}).empty());
}

TEST(BoardFiles, NamesBesideTheTopTensOwn) {
  EXPECT_EQ(BoardPlayersFileName("KNBOX"), "KNBOX.BRD");
  EXPECT_EQ(BoardBulletinPath("KNBOX", "ABC"), "KNBOX-ABC.BLT");
  EXPECT_EQ(BoardAnsiBulletinPath("KNBOX", "ABC"), "KNBOXG-ABC.BLT");
  EXPECT_EQ(BoardTablePath("KNBOX"), "KNBOX_BOARDS.BLT");
  // Blanks around the short name are trimmed before the path is built.
  EXPECT_EQ(BoardTableAnsiPath(" KNBOX "), "KNBOXG_BOARDS.BLT");
}

TEST(BoardBulletins, TheTableLaidOutLikeTheTopTen) {
  const std::vector<BoardStanding> table = {{"ABC", 2, 8, 2500}, {"", 1, 4, 1800}};
  // Headings are centred over this rule of 79: the title has 29 characters, so (79 - 29) / 2 = 25
  // blanks go before it, and the date line of 35 gets 22.
  const std::string rule(79, '=');
  const std::string plain = std::string(25, ' ') + "KNUCKLEBOX Standings By Board\r\n" + std::string(22, ' ') +
                            "Last updated on 12-22-2026 at 10:05\r\n" + rule + "\r\n" +
                            "          Board          Players     Games      Best Cash\r\n"
                            "          ABC                  2         8           2500\r\n"
                            "          (home)               1         4           1800\r\n" +
                            rule + "\r\n";
  EXPECT_EQ(PlainBoardTableText(table, Context("ANN")), plain);
  // 0xCD is the double horizontal line in CP437. The ANSI headings are placed with cursor moves of
  // the same 25 and 22 columns instead of blanks.
  const std::string ansi_rule = "\x1b[1;33;40m" + std::string(79, '\xCD') + "\r\n";
  const std::string ansi =
      "\x1b[1;37;40m\x1b[25CKNUCKLEBOX Standings By Board\r\n"
      "\x1b[1;32;40m\x1b[22CLast updated on 12-22-2026 at 10:05\r\n" +
      ansi_rule +
      "\x1b[1;33;40m          Board          Players     Games      Best Cash\r\n"
      "\x1b[1;31;40m          ABC                  2         8           2500\r\n"
      "\x1b[1;36;40m          (home)               1         4           1800\r\n" +
      ansi_rule;
  // ANN has no tag and plays for the home board, yet the ABC row is the red one: the colour marks
  // the first row, not the caller's.
  EXPECT_EQ(AnsiBoardTableText(table, Context("ANN")), ansi);
}

TEST(BoardBulletins, ABoardsTopTenIsTheTopTensBulletinUnderItsOwnHeading) {
  TempDir dir;
  const BoardPlayers players = {{"ABC", 1, 1500, "[Abc] Ann"}, {"", 1, 1800, "Carol"}, {"ABC", 1, 2500, "[Abc]bob"}};
  WriteBoards(players, BoardStandings(players), "ABC", Context("[ABC] ANN"));
  // The file lists Ann before bob; the bulletin ranks them by cash. Carol is missing because she
  // has no tag.
  const TopTenList want = ListOf({{2500, "[Abc]bob"}, {1500, "[Abc] Ann"}});
  const std::string heading = "KNUCKLEBOX Top Ten Scores [ABC]";
  EXPECT_EQ(TempDir::Read("KNBOX-ABC.BLT"), PlainBulletinText(want, heading, Context("").now));
  EXPECT_EQ(TempDir::Read("KNBOXG-ABC.BLT"), AnsiBulletinText(want, heading, Context("").now));
  // With the tag the heading has 31 characters, so its indent is (79 - 31) / 2 = 24.
  EXPECT_NE(TempDir::Read("KNBOX-ABC.BLT").find(std::string(24, ' ') + heading + "\r\n"), std::string::npos);
  EXPECT_EQ(TempDir::Read("KNBOX.BRD"), BoardPlayersText(players));
  EXPECT_EQ(TempDir::Read("KNBOX_BOARDS.BLT"), PlainBoardTableText(BoardStandings(players), Context("")));
  EXPECT_EQ(TempDir::Read("KNBOXG_BOARDS.BLT"), AnsiBoardTableText(BoardStandings(players), Context("")));
  // The home board has no bulletin of its own.
  WriteBoards(players, BoardStandings(players), "", Context("CAROL"));
  EXPECT_FALSE(TempDir::Exists("KNBOX-.BLT"));

  // The boards to delete are taken from the players, so the list must still hold last month's
  // players when this is called.
  DeleteBoardFiles(players, "KNBOX");
  for (const char* name : {"KNBOX-ABC.BLT", "KNBOXG-ABC.BLT", "KNBOX.BRD", "KNBOX_BOARDS.BLT", "KNBOXG_BOARDS.BLT"}) {
    EXPECT_FALSE(TempDir::Exists(name)) << name;
  }
}

}  // namespace
}  // namespace knbox
