// The --who listing's lines: a caller's name never reaches the sysop's
// terminal as control codes, keeps its width, and shows its CP437 letters.
#include "services/link/attach_client.h"

#include <gtest/gtest.h>

#include <string>

namespace knbox {
namespace {

using namespace std::string_literals;

// The answer as a door sends it and the listing receives it.
NodeAnswer Answer(int node, const std::string& name, int minutes_left, bool attached) {
  const link::NodeStatus sent{{node, name, minutes_left}, attached};
  return {.node = node, .status = link::ParseStatus(link::StatusPayload(sent))};
}

TEST(WhoLine, OneLineANodeWithTheNameMadeSafe) {
  struct Case {
    const char* name;
    NodeAnswer answer;
    std::string line;
  };
  const Case cases[] = {
      {"plain", Answer(1, "John Doe", 60, false),
       "Node 1    John Doe                                    60 min left  no console"},
      {"console attached, large node", Answer(32767, "JANE", 1000, true),
       "Node 32767 JANE                                      1000 min left  console attached"},
      {"control codes blanked", Answer(2, "\x1b[2J\x07Mallory\r\n\x7f"s, 5, false),
       "Node 2     [2J Mallory                                 5 min left  no console"},
      {"cut to forty", Answer(3, std::string(45, 'x'), -2, false),
       "Node 3    " + std::string(40, 'x') + "    -2 min left  no console"},
      {"CP437 letters as UTF-8", Answer(4, "J\x81rgen M\x94ller", 9, false),
       "Node 4    J\xc3\xbcrgen M\xc3\xb6ller" + std::string(27, ' ') + "     9 min left  no console"},
      {"a door that does not answer", NodeAnswer{.node = 5}, "Node 5    (the door does not answer)"},
      {"a socket not trusted", NodeAnswer{.node = 6, .refused = ".knbox-node6.sock belongs to user nobody, not root"},
       "Node 6    (not asked: .knbox-node6.sock belongs to user nobody, not root)"},
  };
  for (const Case& c : cases) EXPECT_EQ(WhoLine(c.answer), c.line) << "case " << c.name;
}

}  // namespace
}  // namespace knbox
