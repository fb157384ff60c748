// A door server's evening: callers of member boards, their tags in front
// of their names, on one play directory with the boards on and a web
// folder; the same calls with both off leave the same game files. Then
// many nodes at once, released together, leave every board's bulletin and
// the JSON files agreeing with the top-ten list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "services/text_helpers.h"
#include "tests/e2e/call.h"
#include "tests/e2e/fault_support.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/nodes.h"

namespace knbox::e2e {
namespace {

using fault::ListedPlaces;
using fault::Players;
using fault::StoredPlayer;

const char* kEvening = "2026-12-22 20:00:00";
const char* kToday = "12-22-2026";

// The places of a plain bulletin: "  n. name" then the score, which a long
// name pushes onto the next line.
std::vector<Score> BulletinPlaces(const std::string& plain) {
  std::vector<Score> places;
  static const std::regex place(R"(^ +(\d+)\. (.*?) *(?:\r\n)? *(-?\d+)\r$)");
  const std::string text = std::regex_replace(plain, std::regex("\r\n +(-?\\d+)\r\n"), "  $1\r\n");
  for (const std::string& line : LinesOfFile(text, "\n")) {
    std::smatch m;
    if (std::regex_match(line, m, place)) places.push_back({std::stoi(m[3]), m[2]});
  }
  return places;
}

// The ten places of a JSON file: name, board ("" for null) and cash.
struct JsonPlace {
  std::string name, board;
  int32_t cash;
  bool operator==(const JsonPlace&) const = default;
};
std::vector<JsonPlace> JsonPlaces(const std::string& json) {
  std::vector<JsonPlace> places;
  static const std::regex place(
      R"re(\{"place": \d+, "name": "([^"\\]*)", "board": (?:null|"([A-Z0-9]+)"), "cash": (-?\d+)\})re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), place); it != std::sregex_iterator(); ++it) {
    places.push_back({(*it)[1], (*it)[2], std::stoi((*it)[3])});
  }
  return places;
}

// The entries of the list as the JSON file should give them.
std::vector<JsonPlace> AsJson(const std::vector<Score>& places) {
  std::vector<JsonPlace> json;
  for (const Score& s : places) {
    const std::smatch tag = [&] {
      std::smatch m;
      std::regex_search(s.name, m, std::regex(R"(^\[([A-Za-z0-9]{1,8})\] ?\S)"));
      return m;
    }();
    json.push_back({s.name, tag.empty() ? "" : UpperCase(tag[1].str()), s.score});
  }
  return json;
}

// "Q" on each call at once and the leaving sequence's pauses: the scores,
// the bulletin, the hall of fame, and with the boards on a member board's
// top ten.
void LeaveTogether(const std::vector<std::pair<Call*, int>>& calls) {
  for (const auto& [call, pauses] : calls) call->Send("Q");
  for (int pause = 0; pause < 4; ++pause) {
    for (const auto& [call, pauses] : calls) {
      if (pause >= pauses) continue;
      ASSERT_TRUE(call->WaitFor(") to Continue")) << call->SinceMark();
      call->Send("\r");
    }
  }
}

bool Tagged(const std::string& name) { return name[0] == '['; }

// Each comes back today with his cash. None plays a round: the dice of two
// directories would differ, and the files compared with them.
struct ServerCaller {
  std::string name;
  int32_t cash;
};

const std::vector<ServerCaller> kServerCallers = {
    {"[ABC] ANN", 1500}, {"[ABC]BOB", 2500}, {"[XYZ] ANN", 1200}, {"CAROL", 1800}};

// A play directory of this evening: the callers have played today already.
void LayOut(const PlayDir& dir) {
  dir.AddBundledScreens();
  std::filesystem::create_directory(dir.File("web"));
  dir.Write("HOF.CHK", FameCheck(12, 26));
  std::string ledger;
  for (const ServerCaller& c : kServerCallers) ledger += PlayerRecord(c.name, kToday, 5, c.cash, c.cash);
  dir.Write("USER.DAT", ledger);
}

std::unique_ptr<Call> StartServerCall(const PlayDir& dir, const SteppedClock& clock, const std::string& name,
                                      bool boards_and_web) {
  std::vector<std::string> door_sys = DoorSysLines("COM1:", "38400", 60);
  door_sys[9] = name;
  dir.Write("DOOR.SYS", PlayDir::Lines(door_sys));
  CallOptions options;
  options.args = {"-D", dir.File("DOOR.SYS")};
  if (boards_and_web) options.args.insert(options.args.end(), {"--boards", "--web-dir", dir.File("web")});
  options.args.push_back("/FD");
  options.line = CallOptions::Line::kStdioSocket;
  options.console = false;
  options.clock = &clock;
  return std::make_unique<Call>(dir, options);
}

TEST(DoorServer, MemberBoardsGetTheirOwnStandingsAndTheGamesFilesStayAsWithout) {
  PlayDir server, lone;
  LayOut(server);
  LayOut(lone);
  // Both clocks stand still, so both directories see the same dice and
  // the same times.
  SteppedClock server_clock(server, kEvening), lone_clock(lone, kEvening);
  for (const ServerCaller& c : kServerCallers) {
    std::unique_ptr<Call> calls[] = {StartServerCall(server, server_clock, c.name, true),
                                     StartServerCall(lone, lone_clock, c.name, false)};
    for (auto& call : calls) ASSERT_TRUE(call->EnterGame()) << c.name << ": " << call->Received();
    LeaveTogether({{calls[0].get(), Tagged(c.name) ? 4 : 3}, {calls[1].get(), 3}});
    if (::testing::Test::HasFatalFailure()) return;
    for (auto& call : calls) EXPECT_EQ(call->Wait(), 0) << c.name;
    // A member board's caller sees his board's top ten after the whole list's.
    const std::string& seen = calls[0]->Received();
    const size_t own = seen.find(kTopTenTitle + " [");
    EXPECT_EQ(own != std::string::npos, Tagged(c.name)) << c.name;
    if (own != std::string::npos) {
      EXPECT_LT(seen.find(kTopTenTitle), own) << c.name;
    }
    EXPECT_EQ(calls[1]->Received().find(kTopTenTitle + " ["), std::string::npos) << c.name;
  }

  for (const char* name : {"USER.DAT", "KNBOX.BUL", "KNBOX.BLT", "KNBOXG.BLT", "HOF.DAT", "HOF.CHK", "JACKPOT.DAT"}) {
    EXPECT_EQ(server.Read(name), lone.Read(name)) << name;
  }
  std::map<std::string, int32_t> cash;
  for (const StoredPlayer& p : Players(server)) cash[p.name] = p.cash;
  EXPECT_EQ(cash.size(), 4u);
  for (const ServerCaller& c : kServerCallers)
    EXPECT_EQ(cash.count(c.name), 1u) << c.name << " filed by his whole name";

  const std::string hhmm = "20:00";
  const std::vector<Score> abc = {{2500, "[Abc]Bob"}, {1500, "[Abc] Ann"}};
  EXPECT_EQ(server.Read("KNBOX-ABC.BLT"), PlainBulletin(abc, kToday, hhmm, kTopTenTitle + " [ABC]"));
  EXPECT_EQ(server.Read("KNBOXG-ABC.BLT"), AnsiBulletin(abc, kToday, hhmm, kTopTenTitle + " [ABC]"));
  EXPECT_EQ(server.Read("KNBOX-XYZ.BLT"), PlainBulletin({{1200, "[Xyz] Ann"}}, kToday, hhmm, kTopTenTitle + " [XYZ]"));
  EXPECT_FALSE(server.Exists("KNBOX-.BLT"));

  // The table: ABC's two players, the home board's one, XYZ's one; the
  // best cash first.
  EXPECT_EQ(
      LinesOfFile(server.Read("KNBOX_BOARDS.BLT")),
      (std::vector<std::string>{std::string(25, ' ') + "KNUCKLEBOX Standings By Board",
                                std::string(22, ' ') + UpdatedLine(kToday, hhmm), std::string(79, '='),
                                "          Board          Players     Games      Best Cash",
                                "          ABC                  2         0           2500",
                                "          (home)               1         0           1800",
                                "          XYZ                  1         0           1200", std::string(79, '=')}));

  const std::vector<Score> listed = ListedPlaces(server);
  EXPECT_EQ(JsonPlaces(server.Read("web/KNBOX.json")), AsJson(listed));
  EXPECT_EQ(BulletinPlaces(server.Read("KNBOX.BLT")).size(), 10u);
  EXPECT_EQ(JsonPlaces(server.Read("web/KNBOX-ABC.json")), AsJson(TenPlaces(abc)));
  EXPECT_NE(server.Read("web/KNBOX.html").find("<td class=\"knbox-name\">[Abc]Bob</td>"), std::string::npos);
  for (const char* name : {"KNBOX.BRD", "KNBOX-ABC.BLT", "KNBOX_BOARDS.BLT"}) EXPECT_FALSE(lone.Exists(name)) << name;
  EXPECT_TRUE(std::filesystem::is_empty(lone.File("web")));
  EXPECT_FALSE(server.Exists("PORTICO.ERR")) << server.Read("PORTICO.ERR");
}

TEST(DoorServer, ManyNodesAtOnceLeaveEveryBoardAgreeingWithTheList) {
  PlayDir dir;
  dir.Write("HOF.CHK", FameCheck(12, 26));
  std::filesystem::create_directory(dir.File("web"));
  const char* boards[] = {"ABC", "XYZ", "Q7", ""};
  std::vector<std::string> callers;
  for (int i = 0; i < 12; ++i) {
    const std::string board = boards[i % 4];
    const std::string handle = "Player " + std::to_string(10 + i);
    callers.push_back(board.empty() ? handle : "[" + board + (i % 3 == 0 ? "] " : "]") + handle);
  }
  // Every leaving node writes its board's files and the web files under the
  // list's lock too: the clock runs only five times fast, so a node waiting
  // its turn on a busy machine still has a second of real time.
  Nodes nodes(dir, callers, "@2026-12-22 10:00:00 x5", kNodeGameItems, {"--boards", "--web-dir", "web"});
  ASSERT_TRUE(nodes.AllAtIntro());
  nodes.SendAll("\r");
  std::string why;
  ASSERT_TRUE(nodes.AllShow(CommandPrompt(), why)) << why;
  nodes.SendAll("B");
  ASSERT_TRUE(nodes.AllShow("Bet How Much? $(1 - 10000) ", why)) << why;
  // Bets of a few sizes, so some of the cash ties and some does not.
  for (size_t i = 0; i < nodes.Count(); ++i) nodes[i].Send(std::to_string(100 * (i % 3 + 1)) + "\r");
  ASSERT_TRUE(nodes.AllShow("How many rolls to match? (1-5) ", why)) << why;
  nodes.SendAll("1\r");
  ASSERT_TRUE(nodes.AllShow(CommandPrompt(), why)) << why;
  nodes.SendAll("R");
  ASSERT_TRUE(nodes.AllShow(CommandPrompt(), why)) << why;
  nodes.SendAll("Q");
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(nodes.AllShow(") to Continue", why)) << why << "\nKNBOX.LOG:\n" << dir.Read("KNBOX.LOG");
    nodes.SendAll("\r");
  }
  for (size_t i = 0; i < nodes.Count(); ++i) {
    if (!Tagged(callers[i])) continue;
    ASSERT_TRUE(nodes[i].WaitFor(") to Continue")) << callers[i] << ": his board's top ten";
    nodes[i].Send("\r");
  }
  for (int code : nodes.WaitAll()) EXPECT_EQ(code, 0);

  std::map<std::string, int32_t> cash;
  for (const StoredPlayer& p : Players(dir)) cash[p.name] = p.cash;
  ASSERT_EQ(cash.size(), callers.size());
  const std::vector<Score> listed = ListedPlaces(dir);
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(JsonPlaces(dir.Read("web/KNBOX.json")), AsJson(listed));
  EXPECT_EQ(AsJson(BulletinPlaces(dir.Read("KNBOX.BLT"))), AsJson(listed));

  const std::vector<std::string> table = LinesOfFile(dir.Read("KNBOX_BOARDS.BLT"));
  for (const std::string board : boards) {
    std::vector<Score> own;  // the board's callers, best first, as listed
    std::vector<std::string> members;
    for (const std::string& name : callers) {
      if (board.empty() ? !Tagged(name) : name.rfind("[" + board + "]", 0) == 0) members.push_back(UpperCase(name));
    }
    // The table's row: every caller of the board, each with his one round.
    const std::string label = board.empty() ? "(home)" : board;
    const auto row = std::find_if(table.begin(), table.end(), [&](const std::string& line) {
      return line.rfind("          " + label + " ", 0) == 0;
    });
    ASSERT_NE(row, table.end()) << label;
    int32_t best = 0;
    for (const std::string& m : members) best = std::max(best, cash[m]);
    std::string counts = Trim(row->substr(10 + 12));
    EXPECT_EQ(std::regex_replace(counts, std::regex(" +"), " "),
              std::to_string(members.size()) + " " + std::to_string(members.size()) + " " + std::to_string(best))
        << label;
    if (board.empty()) continue;

    const std::vector<Score> shown = BulletinPlaces(dir.Read("KNBOX-" + board + ".BLT"));
    ASSERT_EQ(shown.size(), 10u) << board;
    EXPECT_EQ(JsonPlaces(dir.Read("web/KNBOX-" + board + ".json")), AsJson(shown)) << board;
    // Each of the board's callers is in its bulletin with his cash, the
    // best first; the list's entries of the board stand in the same order.
    std::vector<Score> of_board_in_list;
    for (const Score& s : listed) {
      if (std::find(members.begin(), members.end(), UpperCase(s.name)) != members.end()) of_board_in_list.push_back(s);
    }
    size_t in_list = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (i >= members.size()) {
        EXPECT_EQ(shown[i].name, "NO NAME") << board << " place " << i + 1;
        continue;
      }
      const std::string key = UpperCase(shown[i].name);
      ASSERT_EQ(cash.count(key), 1u) << board << ": " << shown[i].name;
      EXPECT_EQ(shown[i].score, cash[key]) << board << ": " << shown[i].name;
      if (i > 0) {
        EXPECT_GE(shown[i - 1].score, shown[i].score) << board << " place " << i + 1;
      }
      if (in_list < of_board_in_list.size() && of_board_in_list[in_list].name == shown[i].name) ++in_list;
    }
    EXPECT_EQ(in_list, of_board_in_list.size()) << board << ": the list's order of its players";
  }
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

}  // namespace
}  // namespace knbox::e2e
