/*
 * Checks a stream filter that makes a cursor home follow each clear-screen sequence, adding one
 * only where the stream has none. Text goes through Pass piece by piece, and Finish then gives out
 * whatever is still owed or held back. Sequences may be split at any byte, so the filter carries
 * state from one piece to the next.
 */
#include "door/clear_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace knbox {
namespace {

struct HomeCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string out;  // all the pieces gave, then Finish
};

TEST(HomeAfterClear, EveryClearIsFollowedByExactlyOneHome) {
  const HomeCase cases[] = {
      {"no clear", {"abc\x1b[1;1H"}, "abc\x1b[1;1H"},
      {"clear then text", {"\x1b[2Jab"}, "\x1b[2J\x1b[Hab"},
      {"clear ends the stream", {"ab\x1b[2J"}, "ab\x1b[2J\x1b[H"},
      {"home already follows", {"\x1b[2J\x1b[Hab"}, "\x1b[2J\x1b[Hab"},
      {"a position is no home", {"\x1b[2J\x1b[1;1H"}, "\x1b[2J\x1b[H\x1b[1;1H"},
      {"a colour after the clear", {"\x1b[2J\x1b[0;34m"}, "\x1b[2J\x1b[H\x1b[0;34m"},
      {"two clears", {"\x1b[2J\x1b[2J"}, "\x1b[2J\x1b[H\x1b[2J\x1b[H"},
      {"escape twice before the clear", {"\x1b\x1b[2J"}, "\x1b\x1b[2J\x1b[H"},
      {"clear split between pieces", {"a\x1b[", "2Jb"}, "a\x1b[2J\x1b[Hb"},
      {"clear split byte by byte", {"\x1b", "[", "2", "J", "b"}, "\x1b[2J\x1b[Hb"},
      {"home split between pieces", {"\x1b[2J\x1b", "[Hb"}, "\x1b[2J\x1b[Hb"},
      {"half a home ends the stream", {"\x1b[2J\x1b["}, "\x1b[2J\x1b[H\x1b["},
      {"other erasures", {"\x1b[J\x1b[0J\x1b[12J\x1b[2j\x1b[2K"}, "\x1b[J\x1b[0J\x1b[12J\x1b[2j\x1b[2K"},
      {"empty", {}, ""},
  };
  for (const HomeCase& c : cases) {
    // Each case needs a fresh filter, because a clear left open by one stream would add a home to
    // the next.
    HomeAfterClear filter;
    std::string out;
    for (const std::string& piece : c.pieces) out += filter.Pass(piece);
    // A clear at the very end gets its home only here, since until then the next piece might still
    // bring one.
    out += filter.Finish();
    EXPECT_EQ(out, c.out) << "case " << c.name;
  }
}

TEST(HomeAfterClear, HoldsBackOnlyWhatMayBeTheHome) {
  HomeAfterClear filter;
  EXPECT_EQ(filter.Pass("a\x1b[2J"), "a\x1b[2J");
  // These two bytes could begin a home, so they are held and nothing comes out.
  EXPECT_EQ(filter.Pass("\x1b["), "");
  // The "1" settles that this is a position and no home, so the owed home goes out first, then the
  // held bytes and the rest.
  EXPECT_EQ(filter.Pass("1;1H"), "\x1b[H\x1b[1;1H");
  EXPECT_EQ(filter.Finish(), "");
}

}  // namespace
}  // namespace knbox
